/*
 * Gathers the class, id, style and hidden attributes of a pugixml element in a single walk over
 * its attribute list, dispatching on each name's first character so that most names cost one
 * comparison. The first class, id and style attributes seen win and are kept as views into their
 * values; any hidden attribute sets the flag.
 */
#include "html/PresentationAttributes.h"

#include "html/ClassList.h"

namespace HtmlToIp::detail
{
    namespace
    {
        // name == expected, without measuring name first.
        bool NameIs(const wchar_t* name, std::wstring_view expected)
        {
            // Stops at the first differing character. A shorter name fails on its NUL and a longer
            // one on the final check, so ids does not match id.
            for (const wchar_t c : expected)
                if (*name++ != c)
                    return false;
            return *name == L'\0';
        }
    }

    PresentationAttributes ReadPresentationAttributes(const pugi::xml_node& element)
    {
        PresentationAttributes found;
        if (element.type() != pugi::node_element)
            return found;
        bool hasClass = false;
        bool hasId = false;
        bool hasStyle = false;
        for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
             attribute = attribute.next_attribute())
        {
            const wchar_t* name = attribute.name();
            switch (name[0])
            {
            // Only the class name is matched in either letter case; id, style and hidden must be
            // lower case.
            case L'c':
            case L'C':
                if (!hasClass && IsClassAttributeName(name))
                {
                    found.classes = attribute.value();
                    hasClass = true;
                }
                break;
            case L'i':
                if (!hasId && NameIs(name, L"id"))
                {
                    found.id = attribute.value();
                    hasId = true;
                }
                break;
            case L's':
                if (!hasStyle && NameIs(name, L"style"))
                {
                    found.style = attribute.value();
                    hasStyle = true;
                }
                break;
            case L'h':
                // hidden needs no first-match flag: any occurrence sets it, and its value is never
                // read.
                found.hidden = found.hidden || NameIs(name, L"hidden");
                break;
            default:
                break;
            }
        }
        return found;
    }
}
