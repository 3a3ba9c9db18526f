#pragma once
// One standalone HTML page of an IP document, for people to look at: every
// section with its headings, paragraphs (alignment and width), list items,
// tables (with their spans), pictures inline and formulas typeset by KaTeX.
// KaTeX, its style sheet and its fonts are embedded, and the page's content
// security policy lets it load nothing, so it works offline.

#include <HtmlToIp/IpDocument.h>

#include <filesystem>
#include <string>

namespace ipdump
{
    // Where Debian's libjs-katex puts KaTeX.
    inline const char* const kDefaultKatexDirectory = "/usr/share/javascript/katex";

    // The page of document, with KaTeX read from katexDirectory. False with
    // error set when KaTeX cannot be read.
    bool BuildHtmlPage(const HtmlToIp::IpDocument& document, const std::filesystem::path& katexDirectory,
                       std::string& page, std::string& error);
}
