#pragma once
// A LaTeX formula as the IP document keeps it (grammar in docs/latex-tags.md):
// its metadata tags replaced by references and collected as MetadataItems,
// outer white space removed, its label or tag found.

#include <HtmlToIp/IpFileComponents.h>

#include <string_view>

namespace HtmlToIp::detail
{
    // Any text gives a formula. Throws only std::bad_alloc.
    IpLatexFormula ParseLatexFormula(std::wstring_view latex);
}
