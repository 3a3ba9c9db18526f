#pragma once
// Where the converter's style sheet comes from: the path given to the
// converter names a sheet file or a directory holding
// Styles/DocumentStyles.css; anything else means the built-in sheet.

#include <HtmlToIp/CssParser.h>

#include <string>

namespace HtmlToIp::detail
{
    // The rules that apply when no usable sheet is given.
    void LoadBuiltInStyleSheet(CssParser& sheet);

    // Fills sheet from cssPath, falling back to the built-in sheet. Returns
    // true when a sheet file was read.
    bool LoadConverterStyleSheet(const std::wstring& cssPath, CssParser& sheet);
}
