/*
 * Exposes class lists, inner and outer HTML serialization, and the built-in conversion map as
 * public utilities. Each wraps a detail call in PublicCall, together with a fallback that gives an
 * empty value on failure.
 */
#include <HtmlToIp/CommonTestable.h>

#include "common/ConversionMap.h"
#include "facade/PublicCall.h"
#include "html/ClassList.h"
#include "html/HtmlSerializer.h"

namespace HtmlToIp::CommonTestable
{
    using namespace detail;

    // These utilities have no error channel: any failure gives an empty result.

    std::vector<std::wstring> GetClasses(const pugi::xml_node& node)
    {
        // The second lambda supplies the empty list used when the call fails with an Error.
        return PublicCall([&] { return ClassesOf(node); }, [](const Error&) { return std::vector<std::wstring>(); });
    }

    std::wstring GetInnerHtml(const pugi::xml_node& node)
    {
        return PublicCall([&] { return SerializeInnerHtml(node); }, [](const Error&) { return std::wstring(); });
    }

    std::wstring GetOuterHtml(const pugi::xml_node& node)
    {
        return PublicCall([&] { return SerializeOuterHtml(node); }, [](const Error&) { return std::wstring(); });
    }

    const ConversionMap& GetConversionMap()
    {
        // Returned directly, without a PublicCall wrapper.
        return BuiltInConversionMap();
    }
}
