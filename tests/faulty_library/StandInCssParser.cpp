// CssParser of the stand-in: comments dropped, rules split at braces,
// selector lists at commas, declarations at semicolons; property names
// matched without regard to case. Its faults bend each answer the way a
// plausible bug would.
#include "Faults.h"
#include "StandInText.h"

#include <HtmlToIp/CssParser.h>

#include <cmath>
#include <cwchar>

namespace HtmlToIp
{
    namespace
    {
        std::wstring WithoutComments(const std::wstring& text)
        {
            std::wstring out;
            for (std::size_t i = 0; i < text.size();)
            {
                if (text.compare(i, 2, L"/*") == 0)
                {
                    const auto end = text.find(L"*/", i + 2);
                    i = end == std::wstring::npos ? text.size() : end + 2;
                }
                else
                    out += text[i++];
            }
            return out;
        }

        // "CssParser.property-case = lower-store": names stored in lower
        // case, queries compared as given; "as-written": names kept as written.
        std::wstring StoredName(const std::wstring& name, const std::string& propertyCase)
        {
            // Any setting other than "as-written", including none, stores the name in lower case.
            return propertyCase == "as-written" ? name : StandIn::Lower(name);
        }

        std::wstring QueriedName(const std::wstring& name, const std::string& propertyCase)
        {
            // Queries are lowered only when no setting is given. Under "lower-store" a query for
            // "Width" misses the stored "width", and under "as-written" matching is
            // case-sensitive.
            return propertyCase.empty() ? StandIn::Lower(name) : name;
        }

        std::string PropertyCase() { return StandIn::Setting("CssParser.property-case").value_or(""); }

        // The value of property for selector, unless the call's fault
        // "missing" names that selector.
        std::optional<std::wstring> Declared(const CssParser& sheet, const StandIn::Call& call,
                                             const std::wstring& selector, const wchar_t* property)
        {
            // The fault is compared with the UTF-8 form of the selector, so "missing = td.num"
            // hides only that exact selector's rule.
            if (call.Fault("missing") == StandIn::Utf8(selector))
                return std::nullopt;
            const auto rule = sheet.rules.find(selector);
            // The property is looked up exactly as passed, not through QueriedName. Under
            // "as-written", a sheet that declares "Width:" therefore gives no width.
            if (rule == sheet.rules.end() || !rule->second.count(property))
                return std::nullopt;
            return rule->second.at(property);
        }
    }

    CssParser::CssParser()
    {
        StandIn::Call("CssParser").ThrowIfSet();
    }

    CssParser::~CssParser() = default;

    bool CssParser::LoadFromFile(const std::wstring& path)
    {
        StandIn::Call call("LoadFromFile");
        call.ThrowIfSet();
        // An unreadable file returns false and leaves the rules as they were.
        const auto bytes = StandIn::ReadFile(path);
        if (!bytes)
            return false;
        // "tabs = not-blank": only blanks and line ends count as white space.
        const wchar_t* blanks = StandIn::Setting("CssParser.tabs") == "not-blank" ? L" \r\n" : L" \t\r\n\f";
        const std::string propertyCase = PropertyCase();
        const std::wstring text = WithoutComments(StandIn::Wide(*bytes));
        // Rules are never cleared here, so a second file adds to the first and replaces any value
        // it declares again. Text after the last '{' is ignored.
        for (std::size_t at = 0; at < text.size();)
        {
            const auto open = text.find(L'{', at);
            if (open == std::wstring::npos)
                break;
            auto close = text.find(L'}', open);
            // A rule with no closing brace takes the rest of the text as its block, and the loop
            // then ends because at passes the end.
            if (close == std::wstring::npos)
                close = text.size();
            const std::wstring selectors = text.substr(at, open - at);
            const std::wstring block = text.substr(open + 1, close - open - 1);
            // The loop runs to s == size so that the last selector after the final comma is read.
            // For "h1, h2 { color: red }", both h1 and h2 get color.
            for (std::size_t s = 0; s <= selectors.size();)
            {
                auto comma = selectors.find(L',', s);
                if (comma == std::wstring::npos)
                    comma = selectors.size();
                const std::wstring selector = StandIn::Trim(selectors.substr(s, comma - s), blanks);
                // An empty selector, as from a trailing comma, gets no declarations.
                for (std::size_t d = 0; d < block.size() && !selector.empty();)
                {
                    auto semicolon = block.find(L';', d);
                    if (semicolon == std::wstring::npos)
                        semicolon = block.size();
                    const std::wstring declaration = block.substr(d, semicolon - d);
                    // The value is split at the first colon only, so "background: url(a:b)" keeps
                    // "url(a:b)". A declaration without any colon is skipped.
                    if (const auto colon = declaration.find(L':'); colon != std::wstring::npos)
                    {
                        const std::wstring name = StandIn::Trim(declaration.substr(0, colon), blanks);
                        const std::wstring value = StandIn::Trim(declaration.substr(colon + 1), blanks);
                        // A later declaration of the same name replaces an earlier one. An empty
                        // name or value is dropped and keeps any earlier value.
                        if (!name.empty() && !value.empty())
                            rules[selector][StoredName(name, propertyCase)] = value;
                    }
                    d = semicolon + 1;
                }
                s = comma + 1;
            }
            at = close + 1;
        }
        return true;
    }

    std::wstring CssParser::GetValue(const std::wstring& selector, const std::wstring& property) const
    {
        StandIn::Call call("GetValue");
        call.ThrowIfSet();
        const auto rule = rules.find(selector);
        if (rule == rules.end())
            return {};
        // GetValue lowers the property when no case setting is given, unlike the width and
        // alignment lookups.
        const auto value = rule->second.find(QueriedName(property, PropertyCase()));
        if (value == rule->second.end())
            return {};
        // The "prefix" and "suffix" faults wrap the stored text on both sides.
        return call.WideFault("prefix") + value->second + call.WideFault("suffix");
    }

    std::optional<double> CssParser::GetWidth(const std::wstring& selector) const
    {
        StandIn::Call call("GetWidth");
        call.ThrowIfSet();
        const auto declared = Declared(*this, call, selector, L"width");
        if (!declared)
            return std::nullopt;
        const std::wstring& text = *declared;
        wchar_t* end = nullptr;
        // wcstod reads the leading number and the rest is taken as the unit. "120px" gives 120 and
        // "50%" gives 50, while "12em", "px" and "120 px" (unit " px") give nothing.
        double width = std::wcstod(text.c_str(), &end);
        const std::wstring unit = StandIn::Lower(end);
        if (end == text.c_str() || !(unit.empty() || unit == L"px" || unit == L"%"))
            return std::nullopt;
        // Negative widths pass through unless the "negative = reject" fault is set.
        if (width < 0 && call.Fault("negative") == "reject")
            return std::nullopt;
        // -0.0 compares equal to 0 but carries a sign, so only a check of the sign or of printed
        // text sees this fault.
        if (width == 0 && call.Fault("zero") == "negative")
            width = -0.0;
        if (call.Has("ulp"))
            width = std::nextafter(width, HUGE_VAL);
        if (const auto offset = call.Fault("offset"))
            width += std::stod(*offset);
        return width;
    }

    std::optional<HorizontalAlignment> CssParser::GetHorizontalAlignment(const std::wstring& selector) const
    {
        StandIn::Call call("GetHorizontalAlignment");
        call.ThrowIfSet();
        const auto declared = Declared(*this, call, selector, L"text-align");
        if (!declared)
            return std::nullopt;
        // Keywords match in any case, so "CENTER" is Center. Any other value gives nothing unless
        // the "unknown = left" fault is set.
        const std::wstring value = StandIn::Lower(*declared);
        if (value == L"left")
            return HorizontalAlignment::Left;
        if (value == L"center")
            return HorizontalAlignment::Center;
        if (value == L"right")
            return HorizontalAlignment::Right;
        if (value == L"justify")
            return HorizontalAlignment::Justify;
        if (call.Fault("unknown") == "left")
            return HorizontalAlignment::Left;
        return std::nullopt;
    }
}
