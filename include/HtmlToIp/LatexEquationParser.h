#pragma once
/// @file
/// Reads a LaTeX formula with its metadata tags (grammar in docs/latex-tags.md).
/// Never throws.

#include <HtmlToIp/Export.h>
#include <HtmlToIp/IpFileComponents.h>

#include <string>

namespace HtmlToIp
{
    /// Turns LaTeX text into a formula record, its metadata tags replaced by references.
    class HTMLTOIP_API LatexEquationParser
    {
    public:
        /// A parser; it holds no state.
        LatexEquationParser() = default;
        /// Changes nothing: the parser has no state.
        HTMLTOIP_HEADER_API LatexEquationParser& operator=(const LatexEquationParser&) { return *this; }
        /// Changes nothing: the parser has no state.
        HTMLTOIP_HEADER_API LatexEquationParser& operator=(LatexEquationParser&&) noexcept { return *this; }

        /// The formula with its metadata tags resolved into references and metadata items.
        [[nodiscard]] IpLatexFormula Parse(const std::wstring& latex) const;
    };
}
