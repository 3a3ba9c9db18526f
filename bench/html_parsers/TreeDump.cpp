/*
 * Formats the html5lib tree-construction dump that the parser backends produce for comparison with
 * expected trees. Backends call TreeDump::Line in document order with texts built by ElementLine,
 * AppendAttributes and DoctypeLine, then Take the finished string once, moving it out.
 */
#include "ParserBackend.h"

#include <algorithm>

namespace HtmlParsers
{
    void TreeDump::Line(std::size_t depth, std::string_view text)
    {
        // The newline goes between lines, never after the last, so the result has no trailing
        // newline, matching the trimmed "#document" text.
        if (!text_.empty())
            text_ += '\n';
        text_ += "| ";
        // Depth 2 yields "| " followed by four spaces.
        text_.append(2 * depth, ' ');
        text_ += text;
    }

    std::string ElementLine(std::string_view name, std::string_view namespacePrefix)
    {
        std::string line = "<";
        if (!namespacePrefix.empty())
        {
            line += namespacePrefix;
            line += ' ';
        }
        line += name;
        line += '>';
        return line;
    }

    void AppendAttributes(TreeDump& dump, std::size_t depth, std::vector<AttributeText> attributes)
    {
        // The sort is byte-wise on the name, and stable, so duplicate names keep their input
        // order.
        std::stable_sort(attributes.begin(), attributes.end(),
                         [](const AttributeText& a, const AttributeText& b) { return a.name < b.name; });
        for (const auto& attribute : attributes)
            dump.Line(depth, attribute.name + "=\"" + attribute.value + "\"");
    }

    // "html" without ids gives <!DOCTYPE html>. With hasIds, both ids are quoted even if one is
    // empty, e.g. <!DOCTYPE html "" "sys">.
    std::string DoctypeLine(std::string_view name, std::string_view publicId, std::string_view systemId, bool hasIds)
    {
        std::string line = "<!DOCTYPE ";
        line += name;
        if (hasIds)
        {
            line += " \"";
            line += publicId;
            line += "\" \"";
            line += systemId;
            line += '"';
        }
        line += '>';
        return line;
    }
}
