#pragma once
// Reads a LaTeX formula with its metadata tags (grammar in docs/latex-tags.md).
// Never throws.

#include <HtmlToIp/Export.h>
#include <HtmlToIp/IpFileComponents.h>

#include <string>

namespace HtmlToIp
{
    class HTMLTOIP_API LatexEquationParser
    {
    public:
        LatexEquationParser() = default;
        HTMLTOIP_HEADER_API LatexEquationParser& operator=(const LatexEquationParser&) { return *this; }
        HTMLTOIP_HEADER_API LatexEquationParser& operator=(LatexEquationParser&&) noexcept { return *this; }

        IpLatexFormula Parse(const std::wstring& latex) const;
    };
}
