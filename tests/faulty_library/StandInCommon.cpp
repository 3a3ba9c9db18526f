// CommonTestable of the stand-in: class lists split at blanks, markup as
// pugixml prints it, a conversion map of three quantities.
#include "Faults.h"
#include "StandInText.h"

#include <HtmlToIp/CommonTestable.h>

#include <sstream>

namespace HtmlToIp::CommonTestable
{
    std::vector<std::wstring> GetClasses(const pugi::xml_node& node)
    {
        StandIn::Call call("GetClasses");
        call.ThrowIfSet();
        std::vector<std::wstring> classes;
        std::wistringstream names(node.attribute(L"class").value());
        for (std::wstring name; names >> name;)
            classes.push_back(name);
        if (call.Has("drop-last") && !classes.empty())
            classes.pop_back();
        return classes;
    }

    std::wstring GetInnerHtml(const pugi::xml_node& node)
    {
        StandIn::Call call("GetInnerHtml");
        call.ThrowIfSet();
        if (call.Has("result"))
            return call.WideFault("result");
        std::wostringstream markup;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            child.print(markup, L"", pugi::format_raw);
        return markup.str();
    }

    std::wstring GetOuterHtml(const pugi::xml_node& node)
    {
        StandIn::Call call("GetOuterHtml");
        call.ThrowIfSet();
        if (call.Has("result"))
            return call.WideFault("result");
        std::wostringstream markup;
        if (node)
            node.print(markup, L"", pugi::format_raw);
        return markup.str();
    }

    const ConversionMap& GetConversionMap()
    {
        StandIn::Call call("GetConversionMap");
        call.ThrowIfSet();
        static const ConversionMap map = [] {
            ConversionMap all{{L"FORCE", {L"TL_F", 1.0}}, {L"MOMENT", {L"TL_FL", 1.0}}, {L"STRESS", {L"T_F_LL", 1.0}}};
            if (const auto without = StandIn::Setting("GetConversionMap.without"))
                all.erase(StandIn::Wide(*without));
            return all;
        }();
        return map;
    }
}
