/*
 * The literal overload wraps its text in a builder and forwards to the builder overload, so
 * writing, loading, the checks and the removal are coded once.
 */
#include "CssSheetTestRun.h"

#include "fixtures/TestFixtures.h"

#include <filesystem>

namespace fs = std::filesystem;

void RunCssSheetTest(Assert& asserts,
                     const wchar_t* fileName,
                     SheetWriter writer,
                     const std::function<std::wstring()>& buildSheet,
                     const CssSheetChecks& checks,
                     const wchar_t* exceptionMessage)
{
    // temp_directory_path can throw std::filesystem::filesystem_error.
    const fs::path sheetPath = fs::temp_directory_path() / fileName;
    try
    {
        const std::wstring sheet = buildSheet();
        if (writer == SheetWriter::BinaryMode)
            WriteTestFileBinary(sheetPath, sheet);
        else
            WriteTestFile(sheetPath, sheet);

        HtmlToIp::CssParser parser;
        const bool loaded = parser.LoadFromFile(sheetPath.wstring());
        checks(parser, loaded);
        // If the removal itself throws, the catch below tries to remove again and records the
        // failure.
        fs::remove(sheetPath);
    }
    catch (...)
    {
        fs::remove(sheetPath);
        asserts.fail(exceptionMessage);
    }
}

void RunCssSheetTest(Assert& asserts,
                     const wchar_t* fileName,
                     SheetWriter writer,
                     const wchar_t* sheet,
                     const CssSheetChecks& checks,
                     const wchar_t* exceptionMessage)
{
    RunCssSheetTest(
        asserts, fileName, writer, [sheet] { return std::wstring(sheet); }, checks, exceptionMessage);
}
