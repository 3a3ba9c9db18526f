#pragma once
// Reading style-sheet text into rules (rules and error recovery are
// described in docs/css.md).

#include <map>
#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    // Selector to property name (lower case) to value: the rules of a sheet,
    // as CssParser::rules holds them.
    using StyleRules = std::map<std::wstring, std::map<std::wstring, std::wstring>>;

    // Adds the rules of text to into. A later declaration of a property
    // for a selector replaces an earlier one, unless the earlier one was marked
    // !important in this same text and the later one is not. Syntax errors drop
    // the declaration or rule they occur in; the rest is read. Throws only
    // std::bad_alloc, possibly after some rules were added.
    void ParseStyleSheet(std::wstring_view text, StyleRules& into);

    // The declarations of a style attribute ("color: red; width: 5px"), read
    // with the same rules and error recovery: property name to value.
    std::map<std::wstring, std::wstring> ParseDeclarationList(std::wstring_view declarations);

    // A selector as the keys of StyleRules spell it: surrounding white
    // space removed and each inner run of white space made one blank.
    std::wstring NormalizeSelectorText(std::wstring_view selector);

    // A property name as StyleRules store it: ASCII letters lower-cased,
    // except custom properties ("--name"), which are case-sensitive.
    std::wstring NormalizePropertyName(std::wstring_view name);
}
