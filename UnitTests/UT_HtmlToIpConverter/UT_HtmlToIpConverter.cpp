// Entry point of the test module: hands the runner the suite of all test cases.

#include "TestCaseSupport.h"

#include "converter_tests/ConstructionTests.h"
#include "converter_tests/UnitMappingTests.h"
#include "converter_tests/ContentTypeTests.h"
#include "converter_tests/StateFileTests.h"
#include "converter_tests/PathEncodingSizeTests.h"
#include "converter_tests/StyleSheetOutputRepetitionTests.h"
#include "parser_tests/CssParserCoreTests.h"
#include "parser_tests/CssParserBoundaryTests.h"
#include "parser_tests/TextParserTests.h"
#include "parser_tests/TableParserTests.h"
#include "parser_tests/LatexParserTests.h"
#include "parser_tests/PictureParserTests.h"
#include "parser_tests/CommonTestableTests.h"
#include "parser_tests/ContentStructureTests.h"

#if defined(_AFXDLL)
// The module is an MFC dynamic library when built with MFC: one application
// object, constructed when the module loads. Builds without MFC leave it out.
class CUTHtmlToIpConverterApp : public CWinApp
{
public:
    // All behaviour comes from CWinApp; the class adds only the message map declared below.
    CUTHtmlToIpConverterApp() {}
    // Declares the message map that BEGIN_MESSAGE_MAP and END_MESSAGE_MAP define after the class;
    // both must name the same class.
    DECLARE_MESSAGE_MAP()
};

// An empty map with CWinApp as its base: every message falls through to the base class's handlers.
BEGIN_MESSAGE_MAP(CUTHtmlToIpConverterApp, CWinApp)
END_MESSAGE_MAP()

CUTHtmlToIpConverterApp theApp;
#endif

// Exported with C linkage so the runner can look it up by its plain name. Each call allocates a
// new suite. The suite owns the cases added to it and deletes them in its destructor, so they must
// not be deleted separately.
extern "C" UT_MODULE_EXPORT TestSuite* getTestSuite()
{
    // __FILE__ is a narrow string, so the name goes through the UTF-8 decoding constructor of
    // CString.
    TestSuite* suite = new TestSuite(CString(__FILE__));
    // The 113 cases run from here to the end of the list, and getAt returns them in this order,
    // with this one at index 0. The cases of ConstructionTests.cpp come first, through
    // CConvertFileNotFoundTest.
    suite->addTest(new CConstructorDefaultTest());
    suite->addTest(new CConstructorWithCssTest());
    suite->addTest(new CWriteEmptyIPsTest());
    suite->addTest(new CConvertValidHtmlTest());
    suite->addTest(new CConvertHtmlWithParagraphsTest());
    suite->addTest(new CConvertHtmlWithTablesTest());
    suite->addTest(new CConvertHtmlWithImagesTest());
    suite->addTest(new CConvertHtmlSpecialCharsTest());
    suite->addTest(new CConvertHtmlNestedElementsTest());
    suite->addTest(new CConvertEmptyHtmlTest());
    suite->addTest(new CConvertMalformedHtmlTest());
    suite->addTest(new CConvertHtmlWithLatexTest());
    suite->addTest(new CConvertMultipleSectionsTest());
    // This case has no guarded region, so an exception from the converter reaches the runner
    // instead of becoming a failed assertion.
    suite->addTest(new CConvertFileNotFoundTest());
    suite->addTest(new CSetUnitMappingsEmptyMapTest());
    suite->addTest(new CSetUnitMappingsWithEntriesTest());
    suite->addTest(new CConvertAfterSetUnitMappingsTest());
    suite->addTest(new CSetUnitMappingsAllConversionMapTypesTest());
    suite->addTest(new CSetUnitMappingsBetweenConvertsTest());
    // The seven cases of ContentTypeTests.cpp, through CConvertMultipleFilesSequentiallyTest; this
    // first one is the only one there that writes a style sheet and builds the converter with it.
    suite->addTest(new CConvertHtmlWithCssStylesTest());
    suite->addTest(new CConvertHtmlWithComplexTableTest());
    suite->addTest(new CConvertHtmlWithMixedContentTest());
    suite->addTest(new CConvertHtmlWithListsTest());
    suite->addTest(new CConvertHtmlWithHeadingsTest());
    suite->addTest(new CConvertHtmlWithLineBreaksTest());
    suite->addTest(new CConvertMultipleFilesSequentiallyTest());
    suite->addTest(new CFirstRunCreatesNewStateTest());
    suite->addTest(new CSecondRunAppendsToExistingTest());
    suite->addTest(new CNewInstanceRecoversStateTest());
    suite->addTest(new CGuidPersistenceAcrossInstancesTest());
    suite->addTest(new CWriteEmptyIPsPreservesHeaderTest());
    suite->addTest(new CMissingBinaryButExistingHeaderTest());
    suite->addTest(new CCorruptedHeaderFileHandlingTest());
    suite->addTest(new CUnicodePathsTest());
    suite->addTest(new CInvalidUtf8CharactersTest());
    suite->addTest(new CVeryLargeHtmlFileTest());
    suite->addTest(new CNegativeSectionNumberTest());
    suite->addTest(new CVeryLargeSectionNumberTest());
    suite->addTest(new CReadOnlyOutputDirectoryTest());
    suite->addTest(new CInvalidHtmlPathTest());
    suite->addTest(new CMissingCssFileTest());
    suite->addTest(new CEmptyCssFileTest());
    suite->addTest(new CInvalidCssPathTest());
    suite->addTest(new CCssWithMultipleRulesTest());
    suite->addTest(new CCssChangeBetweenInstancesTest());
    suite->addTest(new CEmptyOutputPathTest());
    suite->addTest(new CZeroSectionNumberTest());
    suite->addTest(new CHtmlWithOnlyWhitespaceTest());
    suite->addTest(new CHtmlWithDeepNestingTest());
    suite->addTest(new CMultipleConverterInstancesParallelTest());
    suite->addTest(new CRapidSuccessiveConversionsTest());
    suite->addTest(new CSameOutputFileTwiceTest());
    suite->addTest(new CCssParserLoadTest());
    suite->addTest(new CCssParserGetValueTest());
    suite->addTest(new CCssParserGetWidthTest());
    suite->addTest(new CCssParserGetAlignmentTest());
    suite->addTest(new CCssParserMultipleSelectorsTest());
    suite->addTest(new CTextParserBasicTest());
    suite->addTest(new CTextParserHtmlEntitiesTest());
    suite->addTest(new CTextParserFormattingTest());
    suite->addTest(new CTextParserNestedTagsTest());
    suite->addTest(new CTableParserBasicTest());
    suite->addTest(new CTableParserWithHeaderTest());
    suite->addTest(new CTableParserWithCaptionTest());
    suite->addTest(new CTableParserMultipleRowsTest());
    suite->addTest(new CTableParserEmptyTableTest());
    suite->addTest(new CLatexParserBasicTest());
    suite->addTest(new CLatexParserWithMetadataTest());
    suite->addTest(new CLatexParserEmptyInputTest());
    suite->addTest(new CLatexParserComplexFormulaTest());
    suite->addTest(new CLatexParserWithKeyTest());
    suite->addTest(new CPictureParserEmptyInputTest());
    suite->addTest(new CPictureParserSetUnitMappingsEmptyMapTest());
    suite->addTest(new CPictureParserSetUnitMappingsPopulatedTest());
    suite->addTest(new CPictureParserSetUnitMappingsOverwriteTest());
    suite->addTest(new CPictureParserSetUnitMappingsAllTypesTest());
    suite->addTest(new CCommonGetClassesTest());
    suite->addTest(new CCommonGetInnerHtmlTest());
    suite->addTest(new CCommonGetOuterHtmlTest());
    suite->addTest(new CCommonConversionMapTest());
    suite->addTest(new CCssParserCommentsTest());
    suite->addTest(new CCssParserNestedSelectorsTest());
    suite->addTest(new CCssParserInvalidCssTest());
    suite->addTest(new CTextParserSpecialCharsTest());
    suite->addTest(new CTextParserUnicodeTest());
    suite->addTest(new CTableParserColspanRowspanTest());
    suite->addTest(new CTableParserNestedTablesTest());
    suite->addTest(new CLatexParserSpecialSymbolsTest());
    suite->addTest(new CCssParserVeryLongSelectorTest());
    suite->addTest(new CCssParserManyRulesTest());
    suite->addTest(new CTextParserVeryLongTextTest());
    suite->addTest(new CTableParserManyRowsTest());
    suite->addTest(new CTableParserManyColumnsTest());
    suite->addTest(new CLatexParserVeryLongFormulaTest());
    suite->addTest(new CCssParserWidthBoundariesTest());
    suite->addTest(new CCssParserParseAlignmentTest());
    suite->addTest(new CCssParserMultiplePropertiesTest());
    suite->addTest(new CCssParserCaseInsensitiveTest());
    suite->addTest(new CCssParserWhitespaceHandlingTest());
    suite->addTest(new CCssParserEmptySelectorTest());
    suite->addTest(new CIpParagraphStructureTest());
    suite->addTest(new CIpTableStructureTest());
    suite->addTest(new CIpLatexFormulaStructureTest());
    suite->addTest(new CIpPictureStructureTest());
    suite->addTest(new CIpSectionStructureTest());
    suite->addTest(new CTextParserMalformedHtmlTest());
    suite->addTest(new CTableParserMalformedTableTest());
    suite->addTest(new CLatexParserInvalidLatexTest());
    suite->addTest(new CCssParserMissingFileTest());
    suite->addTest(new CTextParserNestedFormattingTest());
    suite->addTest(new CTextParserUnclosedTagsTest());
    suite->addTest(new CTableParserMissingCellsTest());
    // Adding a case takes its header among the includes above and an addTest line here; a null
    // pointer would be skipped by addTest, and the case would be silently lost.
    suite->addTest(new CCommonUtilsEmptyInputTest());
    return suite;
}
