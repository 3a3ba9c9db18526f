#pragma once
// The name a formula is referred to by.

#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    // The argument of the formula's first \label{...}, else of its first
    // \tag{...} or \tag*{...}, with surrounding blanks removed; empty when
    // there is none or its braces are not closed. Commands inside LaTeX
    // comments and escaped backslashes ("\\label" is a line break and a
    // word) are not taken.
    std::wstring FindFormulaLabel(std::wstring_view latex);
}
