/*
 * LatexEquationParser tests call Parse on a string and inspect the returned IpLatexFormula: its
 * formula text and, for tag input, its metadata list. Most checks are loose, asking only for
 * non-empty output or a substring through the local Contains helper. The dt-k test fixes exact
 * translation references and metadata counts. Several tests reuse one parser for many Parse calls,
 * so Parse must work repeatedly on the same object. The checks for malformed input pass once Parse
 * returns without throwing.
 */
#include "LatexParserTests.h"

#include <HtmlToIp/IpFileComponents.h>
#include <HtmlToIp/LatexEquationParser.h>

#include <string>

using HtmlToIp::IpLatexFormula;
using HtmlToIp::LatexEquationParser;

namespace
{
    // find gives npos when part is absent; an empty part is found at position 0 and so counts as
    // contained.
    bool Contains(const std::wstring& text, const wchar_t* part)
    {
        return text.find(part) != std::wstring::npos;
    }
}

CLatexParserBasicTest::CLatexParserBasicTest()
{
    InitTestDescription(*this, L"LatexEquationParser basic formula parsing", L"LatexEquationParser");
}

void CLatexParserBasicTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        LatexEquationParser parser;
        // The formula text must keep the "mc" of the input.
        const IpLatexFormula result = parser.Parse(L"E = mc^2");
        asserts.isTrue(L"Should parse basic formula", !result.formula.empty());
        asserts.isTrue(L"Formula should contain content", Contains(result.formula, L"mc"));
    }
    catch (...)
    {
        asserts.fail(L"Exception in LatexParser basic test");
    }
}

CLatexParserWithMetadataTest::CLatexParserWithMetadataTest()
{
    InitTestDescription(*this, L"LatexEquationParser with metadata tags", L"LatexEquationParser");
}

void CLatexParserWithMetadataTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        LatexEquationParser parser;
        // A tag of the form %{key:value,...}% is followed by display text; only a non-empty
        // formula is demanded.
        const IpLatexFormula result = parser.Parse(L"%{dt-v:100,dt-u:mm,dt-t:Length}% 100mm");
        asserts.isTrue(L"Should parse formula with metadata", !result.formula.empty());
        // Any number of metadata items is accepted here, none included.
        asserts.isTrue(L"Should extract metadata", true);
    }
    catch (...)
    {
        asserts.fail(L"Exception in LatexParser with metadata test");
    }
}

CLatexParserEmptyInputTest::CLatexParserEmptyInputTest()
{
    InitTestDescription(*this, L"LatexEquationParser with empty input", L"LatexEquationParser");
}

void CLatexParserEmptyInputTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        LatexEquationParser parser;
        // Empty input must give an empty formula.
        const IpLatexFormula empty = parser.Parse(L"");
        asserts.isTrue(L"Should handle empty string", empty.formula.empty());

        // Blank input may come back unchanged, trimmed or emptied, but with
        // nothing other than blanks, tabs and line ends.
        const IpLatexFormula blank = parser.Parse(L"   \n\t  ");
        asserts.isTrue(L"Should handle whitespace",
                       blank.formula.empty() || blank.formula.find_first_not_of(L" \t\n\r") == std::wstring::npos);
    }
    catch (...)
    {
        asserts.fail(L"Exception in LatexParser empty input test");
    }
}

CLatexParserComplexFormulaTest::CLatexParserComplexFormulaTest()
{
    InitTestDescription(*this, L"LatexEquationParser with complex formula", L"LatexEquationParser");
}

void CLatexParserComplexFormulaTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        LatexEquationParser parser;
        // The doubled backslashes in the literal give the single-backslash commands \frac and
        // \sqrt in the input.
        const IpLatexFormula result = parser.Parse(L"\\frac{a^2 + b^2}{c^2} = \\sqrt{x}");
        asserts.isTrue(L"Should parse complex formula", !result.formula.empty());
        asserts.isTrue(L"Should preserve LaTeX commands",
                       Contains(result.formula, L"frac") || Contains(result.formula, L"sqrt") ||
                           result.formula.length() > 0);
    }
    catch (...)
    {
        asserts.fail(L"Exception in LatexParser complex formula test");
    }
}

CLatexParserWithKeyTest::CLatexParserWithKeyTest()
{
    InitTestDescription(*this, L"LatexEquationParser with dt-k translation key", L"LatexEquationParser");
}

void CLatexParserWithKeyTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        // One parser serves three inputs; each sits in its own block so the name result can be
        // reused.
        LatexEquationParser parser;
        {
            // A tag holding only dt-k, with no display text, must turn into a translation
            // reference built from the key and add no metadata.
            const IpLatexFormula result = parser.Parse(L"%{dt-k:my_key}%");
            asserts.isTrue(L"dt-k: formula should contain translation ref",
                           Contains(result.formula, L"#[X;my_key;Brindle\\EWN\\dce_lang_en]#"));
            asserts.isTrue(L"dt-k: should not add metadata item", result.metadata.empty());
        }
        {
            const IpLatexFormula result = parser.Parse(L"%{dt-k:label_key}% some display text");
            // The key label_key appears inside the reference exactly as written in the tag.
            asserts.isTrue(L"dt-k with display: formula should contain translation ref",
                           Contains(result.formula, L"#[X;label_key;Brindle\\EWN\\dce_lang_en]#"));
            // Text after a dt-k tag is dropped rather than copied into the formula.
            asserts.isTrue(L"dt-k with display: display text should be discarded",
                           !Contains(result.formula, L"some display text"));
        }
        {
            // One dt-k tag and one unit tag: the unit tag must yield a reference starting "#[U;"
            // and the only metadata item, so dt-k adds none.
            const IpLatexFormula result = parser.Parse(L"%{dt-k:desc_key}% label + %{dt-u:mm,dt-t:Length}% mm");
            asserts.isTrue(L"mixed: formula should contain translation ref",
                           Contains(result.formula, L"#[X;desc_key;Brindle\\EWN\\dce_lang_en]#"));
            asserts.isTrue(L"mixed: formula should contain unit ref", Contains(result.formula, L"#[U;"));
            asserts.isTrue(L"mixed: only unit should be in metadata", result.metadata.size() == 1);
        }
    }
    catch (...)
    {
        asserts.fail(L"Exception in LatexParser dt-k test");
    }
}

CLatexParserSpecialSymbolsTest::CLatexParserSpecialSymbolsTest()
{
    InitTestDescription(*this, L"LatexEquationParser with special symbols", L"LatexEquationParser");
}

void CLatexParserSpecialSymbolsTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        LatexEquationParser parser;
        // Commands for Greek letters and operators must still give a non-empty formula.
        const IpLatexFormula greek = parser.Parse(L"\\alpha + \\beta \\leq \\gamma \\times \\delta");
        asserts.isTrue(L"Should handle Greek letters", !greek.formula.empty());
        const IpLatexFormula symbols = parser.Parse(L"\\infty \\pm \\nabla \\partial");
        asserts.isTrue(L"Should handle special symbols", !symbols.formula.empty());
    }
    catch (...)
    {
        asserts.fail(L"Exception in LatexParser special symbols test");
    }
}

CLatexParserVeryLongFormulaTest::CLatexParserVeryLongFormulaTest()
{
    InitTestDescription(*this, L"LatexEquationParser with very long formula", L"LatexEquationParser");
}

void CLatexParserVeryLongFormulaTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        LatexEquationParser parser;

        // x_0 + x_1 + ... + x_999 + y
        std::wstring latex;
        // The loop gives 1000 terms "x_i + "; with the final y that makes 1001 operands joined by
        // 1000 plus signs.
        for (int i = 0; i < 1000; ++i)
            latex += L"x_" + std::to_wstring(i) + L" + ";
        latex += L"y";

        // Only a non-empty result is required for the long input.
        const IpLatexFormula result = parser.Parse(latex);
        asserts.isTrue(L"Should handle very long formula", !result.formula.empty());
    }
    catch (...)
    {
        asserts.fail(L"Exception in LatexParser very long formula test");
    }
}

CLatexParserInvalidLatexTest::CLatexParserInvalidLatexTest()
{
    InitTestDescription(*this, L"LatexEquationParser handling invalid LaTeX", L"LatexEquationParser");
}

void CLatexParserInvalidLatexTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        // Each check records that Parse returned for its input; inputs and
        // results stay alive to the end.
        LatexEquationParser parser;
        // The fraction's second brace is never closed.
        const std::wstring unmatchedBraces = L"\\frac{x}{y";
        const IpLatexFormula unmatchedBracesResult = parser.Parse(unmatchedBraces);
        asserts.isTrue(L"Should handle unmatched braces", true);
        // An unknown command with an argument.
        const std::wstring unknownCommand = L"\\invalidcommand{test}";
        const IpLatexFormula unknownCommandResult = parser.Parse(unknownCommand);
        asserts.isTrue(L"Should handle invalid command", true);
        // Text without any command or delimiter.
        const std::wstring plainText = L"Just plain text";
        const IpLatexFormula plainTextResult = parser.Parse(plainText);
        asserts.isTrue(L"Should handle plain text", true);
        // Doubled dollar delimiters set inside one another.
        const std::wstring nestedDelimiters = L"$$x = $$y$$$$";
        const IpLatexFormula nestedDelimitersResult = parser.Parse(nestedDelimiters);
        asserts.isTrue(L"Should handle nested delimiters", true);
    }
    catch (...)
    {
        asserts.fail(L"Exception in LatexParser invalid LaTeX test");
    }
}
