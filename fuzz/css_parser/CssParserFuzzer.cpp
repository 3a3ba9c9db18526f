// Feeds arbitrary bytes to the style-sheet reader as a file would, then
// queries every rule found. Also checks that reading is deterministic and
// that every selector key is already in its normalised form.

#include "css/CssSheetParser.h"
#include "css/CssValues.h"
#include "css/StyleResolver.h"
#include "css/StyleSheetFile.h"

#include <HtmlToIp/CssParser.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::wstring text =
        HtmlToIp::detail::DecodeStyleSheetBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    HtmlToIp::CssParser parser;
    HtmlToIp::detail::ParseStyleSheet(text, parser.rules);

    HtmlToIp::CssParser again;
    HtmlToIp::detail::ParseStyleSheet(text, again.rules);
    if (again.rules != parser.rules)
        std::abort();

    const HtmlToIp::detail::StyleResolver resolver(parser.rules);
    for (const auto& [selector, declarations] : parser.rules)
    {
        if (selector.empty() || HtmlToIp::detail::NormalizeSelectorText(selector) != selector)
            std::abort();
        for (const auto& [name, value] : declarations)
        {
            if (parser.GetValue(selector, name) != value)
                std::abort();
            (void)HtmlToIp::detail::ParseCssWidth(value);
            (void)HtmlToIp::detail::ParseTextAlign(value);
        }
        const std::vector<std::wstring_view> classes{selector};
        (void)resolver.GetValue({selector, classes, selector}, L"width");
    }
    return 0;
}
