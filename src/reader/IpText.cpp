// The public reading of IP text markup, over the library's own decoder.
#include <HtmlToIp/IpText.h>

#include "facade/PublicCall.h"

#include "common/IpTextMarkup.h"

namespace HtmlToIp
{
    namespace
    {
        // Maps each internal inline style to the public style of the same name.
        IpTextStyle PublicStyle(detail::InlineStyle style) noexcept
        {
            switch (style)
            {
            case detail::InlineStyle::Bold: return IpTextStyle::Bold;
            case detail::InlineStyle::Italic: return IpTextStyle::Italic;
            case detail::InlineStyle::Underline: return IpTextStyle::Underline;
            case detail::InlineStyle::Subscript: return IpTextStyle::Subscript;
            case detail::InlineStyle::Superscript: return IpTextStyle::Superscript;
            }
            // Reached only for a value outside the five listed enumerators, which then reads as
            // Bold.
            return IpTextStyle::Bold;
        }
    }

    bool DecodeIpText(const std::wstring& ipText, IpDecodedText& decoded) noexcept
    {
        // The outputs are emptied first, so nothing the caller left in them survives a call.
        decoded.plain.clear();
        decoded.ranges.clear();
        // The second callable turns a detail::Error into false, so a decoder error reads the same
        // as a failed decode.
        const bool decodedWhole = detail::PublicCall(
            [&] {
                auto text = detail::DecodeIpText(ipText);
                if (!text)
                    return false;
                decoded.ranges.reserve(text->spans.size());
                for (const detail::StyledSpan& span : text->spans)
                    decoded.ranges.push_back({PublicStyle(span.style), span.begin, span.end});
                // The plain text is moved in only after every range is pushed.
                decoded.plain = std::move(text->plain);
                return true;
            },
            [](const detail::Error&) noexcept { return false; });
        // Clearing again on failure means the caller never sees ranges pushed before an error
        // broke off the lambda.
        if (!decodedWhole)
        {
            decoded.plain.clear();
            decoded.ranges.clear();
        }
        return decodedWhole;
    }
}
