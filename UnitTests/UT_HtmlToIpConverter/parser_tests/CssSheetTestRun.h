#pragma once
// The shape shared by the style-sheet tests: write a sheet into the temporary
// directory, load it into a fresh CssParser, query it, remove the file again,
// and turn any exception into one failure with the test's own message.

#include "TestCaseSupport.h"

#include <HtmlToIp/CssParser.h>

#include <functional>
#include <string>

// Which fixture writes the sheet: WriteTestFile (text mode, line feeds become
// the platform's line end) or WriteTestFileBinary (bytes as given).
enum class SheetWriter
{
    TextMode,
    BinaryMode,
};

// The test's queries and checks; loaded is what LoadFromFile returned.
using CssSheetChecks = std::function<void(const HtmlToIp::CssParser& parser, bool loaded)>;

// The sheet's path is formed before the guarded region, so a failure there
// leaves the caller. Building and writing the sheet, loading, the checks and
// the removal are guarded; the file is removed on both paths, and the parser
// is destroyed only after the removal.
void RunCssSheetTest(Assert& asserts,
                     const wchar_t* fileName,
                     SheetWriter writer,
                     const std::function<std::wstring()>& buildSheet,
                     const CssSheetChecks& checks,
                     const wchar_t* exceptionMessage);

// The same for a sheet given as a literal.
void RunCssSheetTest(Assert& asserts,
                     const wchar_t* fileName,
                     SheetWriter writer,
                     const wchar_t* sheet,
                     const CssSheetChecks& checks,
                     const wchar_t* exceptionMessage);
