// CommonTestable of the stand-in: class lists split at blanks, markup as
// pugixml prints it, a conversion map of three quantities.
#include "Faults.h"
#include "StandInText.h"

#include <HtmlToIp/CommonTestable.h>

#include <sstream>
#include <vector>

namespace HtmlToIp::CommonTestable
{
    std::vector<std::wstring> GetClasses(const pugi::xml_node& node)
    {
        // The throw check runs before the attribute is read, so a call that throws returns no
        // classes.
        StandIn::Call call("GetClasses");
        call.ThrowIfSet();
        std::vector<std::wstring> classes;
        // Stream extraction splits at any run of white space, so class="a  b " gives {"a", "b"}. A
        // node without a class attribute reads as an empty string and gives an empty list.
        std::wistringstream names(node.attribute(L"class").value());
        for (std::wstring name; names >> name;)
            classes.push_back(name);
        // The "drop-last" fault removes only the final name, and the empty check keeps a classless
        // node from popping an empty vector.
        if (call.Has("drop-last") && !classes.empty())
            classes.pop_back();
        return classes;
    }

    namespace
    {
        // The nodes' markup as pugixml prints it, or the text that the
        // operation's fault "result" sets.
        template <typename Nodes>
        std::wstring Markup(const char* operation, const Nodes& nodes)
        {
            StandIn::Call call(operation);
            call.ThrowIfSet();
            // A "result" fault replaces the whole answer, and the nodes are not printed at all.
            if (call.Has("result"))
                return call.WideFault("result");
            std::wostringstream markup;
            for (const pugi::xml_node& node : nodes)
                node.print(markup, L"", pugi::format_raw);
            return markup.str();
        }
    }

    // Prints each child and not the node's own tags, so <p><b>x</b></p> gives "<b>x</b>".
    std::wstring GetInnerHtml(const pugi::xml_node& node) { return Markup("GetInnerHtml", node.children()); }

    std::wstring GetOuterHtml(const pugi::xml_node& node)
    {
        // A null node becomes an empty list, so its outer markup is an empty string unless a
        // "result" fault is set.
        return Markup("GetOuterHtml", node ? std::vector<pugi::xml_node>{node} : std::vector<pugi::xml_node>{});
    }

    const ConversionMap& GetConversionMap()
    {
        StandIn::Call call("GetConversionMap");
        call.ThrowIfSet();
        // The static is built once, on the first call that gets past the throw check. The
        // "without" setting is read only at that moment, so changing it later does not change the
        // map.
        static const ConversionMap map = [] {
            ConversionMap all{{L"FORCE", {L"TL_F", 1.0}}, {L"MOMENT", {L"TL_FL", 1.0}}, {L"STRESS", {L"T_F_LL", 1.0}}};
            // Erasing a quantity that the map does not hold changes nothing, so an unknown name
            // leaves all three entries in place.
            if (const auto without = StandIn::Setting("GetConversionMap.without"))
                all.erase(StandIn::Wide(*without));
            return all;
        }();
        return map;
    }
}
