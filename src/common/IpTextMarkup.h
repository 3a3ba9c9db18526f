#pragma once
// The inline markup of IP text (docs/ip-text-markup.md): plain characters,
// U+000A for a line break, the escapes \\ \{ \} \| for literal markup
// characters, and properly nested spans {b}..{/b}, {i}..{/i}, {u}..{/u},
// {sub}..{/sub}, {sup}..{/sup}. Encoding escapes every markup character, so
// any text round-trips; decoding is strict and reports the first fault.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace HtmlToIp::detail
{
    enum class InlineStyle
    {
        Bold,
        Italic,
        Underline,
        Subscript,
        Superscript
    };

    // A formatted range [begin, end) of the decoded plain text.
    struct StyledSpan
    {
        InlineStyle style;
        std::size_t begin;
        std::size_t end;

        bool operator==(const StyledSpan&) const = default;
    };

    struct DecodedIpText
    {
        std::wstring plain;
        // In the order their opening tags appear (outer before inner).
        std::vector<StyledSpan> spans;
    };

    // The tag name of a style ("b", "i", "u", "sub", "sup").
    std::wstring_view StyleTagName(InlineStyle style);
    std::optional<InlineStyle> StyleFromTagName(std::wstring_view name);

    // Appends text with every markup character escaped.
    void AppendEscaped(std::wstring& out, std::wstring_view text);
    std::wstring EscapeIpText(std::wstring_view text);

    // Builds IP text from plain text and spans. Spans must nest properly
    // (no partial overlap) and lie inside the text; otherwise nullopt.
    // Empty spans are dropped.
    std::optional<std::wstring> EncodeIpText(std::wstring_view plain, const std::vector<StyledSpan>& spans);

    // Reads IP text back. On malformed input (unknown tag, unbalanced or
    // crossed tags, a lone '{', '}' or '|' escape fault) gives nullopt and,
    // if errorOffset is not null, the offset of the fault.
    std::optional<DecodedIpText> DecodeIpText(std::wstring_view ipText, std::size_t* errorOffset = nullptr);

    // Splits a table header at its unescaped '|' separators; the cells stay IP text.
    std::vector<std::wstring> SplitHeaderCells(std::wstring_view header);
}
