#include "LatexParserTests.h"

CLatexParserBasicTest::CLatexParserBasicTest()
{
    InitTestDescription(*this, L"LatexEquationParser basic formula parsing", L"LatexEquationParser");
}

void CLatexParserBasicTest::run()
{
}

CLatexParserWithMetadataTest::CLatexParserWithMetadataTest()
{
    InitTestDescription(*this, L"LatexEquationParser with metadata tags", L"LatexEquationParser");
}

void CLatexParserWithMetadataTest::run()
{
}

CLatexParserEmptyInputTest::CLatexParserEmptyInputTest()
{
    InitTestDescription(*this, L"LatexEquationParser with empty input", L"LatexEquationParser");
}

void CLatexParserEmptyInputTest::run()
{
}

CLatexParserComplexFormulaTest::CLatexParserComplexFormulaTest()
{
    InitTestDescription(*this, L"LatexEquationParser with complex formula", L"LatexEquationParser");
}

void CLatexParserComplexFormulaTest::run()
{
}

CLatexParserWithKeyTest::CLatexParserWithKeyTest()
{
    InitTestDescription(*this, L"LatexEquationParser with dt-k translation key", L"LatexEquationParser");
}

void CLatexParserWithKeyTest::run()
{
}

CLatexParserSpecialSymbolsTest::CLatexParserSpecialSymbolsTest()
{
    InitTestDescription(*this, L"LatexEquationParser with special symbols", L"LatexEquationParser");
}

void CLatexParserSpecialSymbolsTest::run()
{
}

CLatexParserVeryLongFormulaTest::CLatexParserVeryLongFormulaTest()
{
    InitTestDescription(*this, L"LatexEquationParser with very long formula", L"LatexEquationParser");
}

void CLatexParserVeryLongFormulaTest::run()
{
}

CLatexParserInvalidLatexTest::CLatexParserInvalidLatexTest()
{
    InitTestDescription(*this, L"LatexEquationParser handling invalid LaTeX", L"LatexEquationParser");
}

void CLatexParserInvalidLatexTest::run()
{
}
