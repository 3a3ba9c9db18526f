#pragma once
// Where the converter's style sheet comes from: the path given to the
// converter names a sheet file or a directory holding
// Styles/DocumentStyles.css; anything else means the built-in sheet.

#include <HtmlToIp/CssParser.h>

#include <string>

namespace HtmlToIp::detail
{
    // The rules every converter starts from (center, th, caption).
    void LoadBuiltInStyleSheet(CssParser& sheet);

    // The built-in rules, then the rules of cssPath (a file, or a directory
    // holding Styles/DocumentStyles.css) over them. Returns true when a sheet
    // file was read.
    bool LoadConverterStyleSheet(const std::wstring& cssPath, CssParser& sheet);
}
