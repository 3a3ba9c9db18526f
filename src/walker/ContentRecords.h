#pragma once
// What the walker makes of an HTML document: content records in document
// order, the values that a section of an IP document holds.

#include <HtmlToIp/IpFileComponents.h>
#include <HtmlToIp/Types.h>

#include "css/CssValues.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace HtmlToIp::detail
{
    struct ParagraphRecord
    {
        IpParagraph paragraph; // text in IP inline markup
        std::optional<HorizontalAlignment> alignment;
        std::optional<double> width; // as the style sheet gives it, in widthUnit
        CssLengthUnit widthUnit = CssLengthUnit::Number;
    };

    struct HeadingRecord
    {
        int level = 1; // 1 to 6
        std::wstring text;
    };

    struct ListItemRecord
    {
        std::wstring marker; // "•" for unordered lists; "3.", "c." or "iii." for ordered ones (their type)
        int depth = 1;       // 1 for a top-level list
        std::wstring text;
    };

    struct LineBreakRecord
    {
    };

    using ContentRecord = std::variant<ParagraphRecord, HeadingRecord, ListItemRecord, IpTable, IpPicture,
                                       IpLatexFormula, LineBreakRecord>;
}
