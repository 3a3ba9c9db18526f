#pragma once
// The encoding labels browsers accept (the WHATWG Encoding Standard's table):
// each label, lower case, with the name of the encoding it means.

#include <optional>
#include <string_view>

namespace HtmlToIp::detail
{
    // The encoding's name as the standard writes it, lower-cased ("utf-8",
    // "windows-1252", "shift_jis", "replacement", "utf-16le" ...); nullopt
    // for a label outside the table. The label is matched without case and
    // without surrounding ASCII white space.
    std::optional<std::string_view> EncodingOfLabel(std::string_view label);
}
