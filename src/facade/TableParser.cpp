/*
 * Parses an HTML fragment and builds an IpTable from its first table element, styled by the CSS
 * parser's rules when one was given. An unparsable fragment or any exception gives a default
 * IpTable. FirstTable walks the tree depth-first with a loop rather than recursion, so nesting
 * depth does not grow the stack.
 */
#include <HtmlToIp/TableParser.h>

#include "facade/PublicCall.h"
#include "html/HtmlReader.h"
#include "table/TableBuilder.h"

#include <HtmlToIp/CssParser.h>

namespace HtmlToIp
{
    using namespace detail;

    namespace
    {
        // The first table element below root in document order (iterative).
        pugi::xml_node FirstTable(const pugi::xml_node& root)
        {
            pugi::xml_node current = root.first_child();
            while (current)
            {
                if (current.type() == pugi::node_element && std::wstring_view(current.name()) == L"table")
                    return current;
                if (current.first_child())
                {
                    current = current.first_child();
                    continue;
                }
                // Climbs until it reaches a node that has a next sibling, never rising past root.
                while (current && current != root && !current.next_sibling())
                    current = current.parent();
                // Back at root means every descendant has been visited without finding a table.
                if (!current || current == root)
                    break;
                current = current.next_sibling();
            }
            return {};
        }
    }

    // Parse reads css on every call, so it must outlive this parser. Null means no rules.
    TableParser::TableParser(const CssParser* css) : cssParser(css) {}

    TableParser::~TableParser() = default;

    IpTable TableParser::Parse(const std::wstring& html) const
    {
        // A table has no error field: any failure gives a default one.
        return PublicCall(
            [&] {
                pugi::xml_document doc;
                const Result<pugi::xml_node> body = ParseHtmlFragment(html, doc);
                if (!body)
                    return IpTable();
                // The nodes point into doc, so the table is built before doc goes out of scope.
                return BuildTable(FirstTable(*body), cssParser ? &cssParser->rules : nullptr);
            },
            [](const Error&) { return IpTable(); });
    }
}
