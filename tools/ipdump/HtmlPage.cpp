/*
 * Renders an IP document as one self-contained HTML page. BuildHtmlPage reads KaTeX's script and
 * style sheet, inlines the style's fonts as base64 data URLs, then writes a header and every
 * section's records through AppendRecord, which formats record text with TextHtml and escapes
 * every other string taken from the document. Formulas and tables carry their LaTeX or original
 * markup in data attributes beside a plain fallback; the page script, placed after KaTeX, typesets
 * the former and rebuilds the latter from a whitelist of elements.
 */
#include "HtmlPage.h"

#include <HtmlToIp/IpText.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace ipdump
{
    namespace
    {
        using namespace HtmlToIp;

        // Shown when the page is opened: the layout of the document's parts.
        const char* const kPageStyle = R"(
body { font-family: "DejaVu Sans", sans-serif; max-width: 60em; margin: 2em auto; padding: 0 1em; color: #222; }
header.ip-document { border-bottom: 1px solid #ccc; margin-bottom: 1em; }
section.ip-section { border-left: 3px solid #9bd; padding-left: 1em; margin: 2em 0; }
.ip-section-name { font: small monospace; color: #579; }
.ip-width { font: small monospace; color: #975; margin-left: 1em; }
.ip-list-item { margin: 0.2em 0; }
.ip-marker { display: inline-block; min-width: 1.5em; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { border: 1px solid #888; padding: 0.2em 0.5em; }
figure { margin: 1em 0; }
figure img { max-width: 100%; border: 1px dotted #aaa; }
.ip-error { color: #b00; }
.ip-formula { margin: 1em 0; }
.ip-formula-tag { float: right; }
.ip-metadata { font-size: small; color: #555; }
)";

        // Typesets the formulas with KaTeX and builds each table from the
        // markup it keeps: the browser parses that markup inertly, and only
        // table structure, spans, simple formatting and text are copied.
        const char* const kPageScript = R"(
'use strict';
(function () {
  function readable(latex) {
    return latex
      .replace(/#\[X;([^;\]]*);[^\]]*\]#/g, function (_, key) { return '\\text{' + key.replace(/_/g, '\\_') + '}'; })
      .replace(/#\[U;([^;\]]*);([^;\]]*);([^\]]*)\]#/g, function (_, quantity, unit, value) {
        return '\\text{' + (value || quantity).replace(/_/g, '\\_') + '\\,' + unit.replace(/_/g, '\\_') + '}';
      });
  }
  document.querySelectorAll('.ip-formula-body').forEach(function (element) {
    katex.render(readable(element.dataset.latex), element, { displayMode: true, throwOnError: false });
  });

  var kept = ['TABLE', 'THEAD', 'TBODY', 'TFOOT', 'TR', 'TH', 'TD',
              'B', 'STRONG', 'I', 'EM', 'U', 'SUB', 'SUP', 'BR'];
  var dropped = ['CAPTION', 'SCRIPT', 'STYLE', 'TEMPLATE', 'NOSCRIPT', 'IFRAME', 'OBJECT', 'EMBED'];
  function copy(from, to) {
    from.childNodes.forEach(function (node) {
      if (node.nodeType === Node.TEXT_NODE) {
        to.appendChild(document.createTextNode(node.textContent));
      } else if (node.nodeType === Node.ELEMENT_NODE && dropped.indexOf(node.tagName) < 0) {
        if (kept.indexOf(node.tagName) < 0) {
          copy(node, to);
          return;
        }
        var element = document.createElement(node.tagName);
        ['colspan', 'rowspan'].forEach(function (name) {
          if (node.hasAttribute(name) && (node.tagName === 'TD' || node.tagName === 'TH'))
            element.setAttribute(name, node.getAttribute(name));
        });
        copy(node, element);
        to.appendChild(element);
      }
    });
  }
  document.querySelectorAll('.ip-table').forEach(function (holder) {
    var parsed = new DOMParser().parseFromString(holder.dataset.html, 'text/html');
    var table = parsed.querySelector('table');
    if (!table) return;
    var wrapper = document.createElement('div');
    copy({ childNodes: [table] }, wrapper);
    holder.replaceChildren.apply(holder, wrapper.childNodes);
  });
})();
)";

        std::string Utf8(const std::wstring& text) { return pugi::as_utf8(text); }

        // Works byte by byte: UTF-8 multibyte sequences pass through untouched, since none of
        // their bytes is an ASCII character. The same output serves element text and double-quoted
        // attribute values such as data-latex and data-html, which the browser unescapes back to
        // the original text.
        void AppendEscaped(std::string& out, const std::string& utf8)
        {
            for (const char c : utf8)
            {
                switch (c)
                {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                case '\'': out += "&#39;"; break;
                default: out.push_back(c);
                }
            }
        }

        std::string Escaped(const std::wstring& text)
        {
            std::string out;
            AppendEscaped(out, Utf8(text));
            return out;
        }

        std::string Base64(const unsigned char* data, std::size_t size)
        {
            static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
            std::string out;
            // Four digits per started group of three bytes: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
            out.reserve((size + 2) / 3 * 4);
            for (std::size_t i = 0; i < size; i += 3)
            {
                // n is below 3 only in the last group; the missing bytes stay zero in group.
                const std::size_t n = size - i < 3 ? size - i : 3;
                std::uint32_t group = std::uint32_t{data[i]} << 16;
                if (n > 1)
                    group |= std::uint32_t{data[i + 1]} << 8;
                if (n > 2)
                    group |= data[i + 2];
                for (std::size_t k = 0; k < 4; ++k)
                    out.push_back(k <= n ? kDigits[(group >> (18 - 6 * k)) & 0x3F] : '=');
            }
            return out;
        }

        bool ReadFile(const std::filesystem::path& path, std::string& bytes)
        {
            std::ifstream in(path, std::ios::binary);
            if (!in)
                return false;
            bytes.assign(std::istreambuf_iterator<char>(in), {});
            // An empty file still yields true with empty bytes; only failing to open or a read
            // error gives false.
            return !in.bad();
        }

        // The style sheet with every font as a data URL of its WOFF2 file.
        bool InlineFonts(std::string& css, const std::filesystem::path& katex, std::string& error)
        {
            // Each match is one font's src declaration whose first URL is relative to the fonts
            // directory.
            const std::string marker = "src:url(fonts/";
            for (std::size_t at = css.find(marker); at != std::string::npos; at = css.find(marker, at))
            {
                const std::size_t nameBegin = at + marker.size();
                const std::size_t nameEnd = css.find(')', nameBegin);
                // The declaration ends at the first ';' or '}' after the name; everything from
                // "src:" up to it, any further fallback URLs included, is replaced below by the
                // one WOFF2 data URL.
                const std::size_t declarationEnd = css.find_first_of(";}", nameBegin);
                // Without a closing parenthesis or an end of declaration the loop stops, and the
                // check after the loop then reports the leftover reference.
                if (nameEnd == std::string::npos || declarationEnd == std::string::npos)
                    break;
                const std::string name = css.substr(nameBegin, nameEnd - nameBegin);
                std::string font;
                // Only WOFF2 files are embedded, and a font that cannot be read fails the whole
                // page.
                if (name.size() < 6 || name.compare(name.size() - 6, 6, ".woff2") != 0 ||
                    !ReadFile(katex / "fonts" / name, font))
                {
                    error = "cannot read the KaTeX font " + (katex / "fonts" / name).string();
                    return false;
                }
                const std::string replacement =
                    "src:url(data:font/woff2;base64," +
                    Base64(reinterpret_cast<const unsigned char*>(font.data()), font.size()) + ") format('woff2')";
                css.replace(at, declarationEnd - at, replacement);
                // The search resumes after the inserted text; the base64 digits hold no ':' or
                // '(', so they could never match the marker anyway.
                at += replacement.size();
            }
            // A font reference still pointing into fonts/, such as one written "src: url(fonts/"
            // with a blank, would be blocked by the page's font-src data: policy, so it is
            // reported instead of leaving a font silently missing.
            if (css.find("url(fonts/") != std::string::npos)
            {
                error = "the KaTeX style sheet names fonts in a way this version of ipdump does not embed";
                return false;
            }
            return true;
        }

        const char* PictureType(const std::vector<std::uint8_t>& bytes)
        {
            auto startsWith = [&](std::initializer_list<std::uint8_t> signature) {
                // Compares the leading bytes with the signature; data shorter than the signature
                // never matches.
                return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
            };
            // Leading signature bytes of PNG, JPEG and GIF files; anything else yields null, and
            // AppendRecord then shows an error line in place of an img.
            if (startsWith({0x89, 'P', 'N', 'G'}))
                return "image/png";
            if (startsWith({0xFF, 0xD8, 0xFF}))
                return "image/jpeg";
            if (startsWith({'G', 'I', 'F', '8'}))
                return "image/gif";
            return nullptr;
        }

        const char* TagOf(IpTextStyle style)
        {
            switch (style)
            {
            case IpTextStyle::Bold: return "b";
            case IpTextStyle::Italic: return "i";
            case IpTextStyle::Underline: return "u";
            case IpTextStyle::Subscript: return "sub";
            case IpTextStyle::Superscript: return "sup";
            }
            // Any style value not listed falls back to a plain span, so opening and closing tags
            // still pair up.
            return "span";
        }

        // IP text as HTML: formatting as elements, line feeds as <br>.
        std::string TextHtml(const std::wstring& ipText)
        {
            IpDecodedText decoded;
            // Text that fails to decode is shown raw, escaped, inside an error span rather than
            // dropped.
            if (!DecodeIpText(ipText, decoded))
                return "<span class=\"ip-error\" title=\"malformed IP text\">" + Escaped(ipText) + "</span>";
            std::string out;
            std::vector<IpStyledRange> open;
            std::size_t next = 0;
            std::size_t runBegin = 0; // characters not yet written
            const std::wstring& plain = decoded.plain;
            auto flush = [&](std::size_t end) {
                if (end > runBegin)
                    AppendEscaped(out, Utf8(plain.substr(runBegin, end - runBegin)));
                runBegin = end;
            };
            // i runs one past the end so that ranges ending at the text's end close and the last
            // run is written. At each position the pending run is flushed first, then ranges
            // ending there close from the top of the open stack, then ranges beginning there open
            // in stored order. For plain "ab\ncd" with Bold over [1, 4) this yields
            // a<b>b<br>c</b>d.
            for (std::size_t i = 0; i <= plain.size(); ++i)
            {
                const bool closes = !open.empty() && open.back().end == i;
                const bool opens = next < decoded.ranges.size() && decoded.ranges[next].begin == i;
                const bool breaks = i < plain.size() && plain[i] == L'\n';
                if (closes || opens || breaks || i == plain.size())
                    flush(i);
                while (!open.empty() && open.back().end == i)
                {
                    out += std::string("</") + TagOf(open.back().style) + ">";
                    open.pop_back();
                }
                while (next < decoded.ranges.size() && decoded.ranges[next].begin == i)
                {
                    out += std::string("<") + TagOf(decoded.ranges[next].style) + ">";
                    open.push_back(decoded.ranges[next++]);
                }
                if (breaks)
                {
                    // The line feed itself is replaced by <br> and skipped by moving runBegin past
                    // it.
                    out += "<br>";
                    runBegin = i + 1;
                }
            }
            return out;
        }

        void AppendRecord(std::string& out, const IpRecord& record)
        {
            switch (record.Kind())
            {
            // Records of kind None add nothing to the page.
            case IpRecordKind::None: break;
            case IpRecordKind::Paragraph:
            {
                out += "<p class=\"ip-paragraph\"";
                if (const auto alignment = record.Alignment())
                {
                    static const char* const kAlign[] = {"left", "center", "right", "justify"};
                    // The low two bits of the alignment value index kAlign, so any value picks one
                    // of the four names.
                    out += std::string(" style=\"text-align: ") + kAlign[static_cast<int>(*alignment) & 3] + "\"";
                }
                // width stays empty when the record has none, and that later decides whether the
                // width label is shown.
                char width[64] = "";
                if (const auto w = record.Width())
                {
                    // The document keeps the number, not its unit, so it is shown rather than applied.
                    std::snprintf(width, sizeof width, "%g", *w);
                    // width holds the %g text of the value, so 12.5 reads "12.5" and 100 reads
                    // "100".
                    out += std::string(" data-width=\"") + width + "\"";
                }
                out += ">" + TextHtml(record.Text());
                if (*width)
                    out += std::string("<span class=\"ip-width\">[width ") + width + "]</span>";
                out += "</p>\n";
                break;
            }
            case IpRecordKind::Heading:
            {
                // Levels outside 1 to 6 are shown as h6, since HTML has no other heading elements.
                const std::string level = std::to_string(record.HeadingLevel() < 1 || record.HeadingLevel() > 6
                                                             ? 6
                                                             : record.HeadingLevel());
                out += "<h" + level + " class=\"ip-heading\">" + TextHtml(record.Text()) + "</h" + level + ">\n";
                break;
            }
            case IpRecordKind::ListItem:
            {
                // Each level past the first indents by 2em: depth 3 gives 4em, depth 0 or 1 none.
                const int indent = record.ListDepth() > 1 ? 2 * (record.ListDepth() - 1) : 0;
                out += "<div class=\"ip-list-item\" data-depth=\"" + std::to_string(record.ListDepth()) +
                       "\" style=\"margin-left: " + std::to_string(indent) + "em\"><span class=\"ip-marker\">" +
                       Escaped(record.ListMarker()) + "</span>" + TextHtml(record.Text()) + "</div>\n";
                break;
            }
            case IpRecordKind::Table:
            {
                const IpTable& table = *record.Table();
                // The table's original markup goes escaped into data-html, where the page script
                // parses it and copies only whitelisted elements and colspan or rowspan on cells;
                // the rows written below are the fallback it replaces.
                out += "<figure class=\"ip-table-figure\"><figcaption>" + Escaped(table.title) +
                       "</figcaption><div class=\"ip-table\" data-html=\"" + Escaped(table.html) + "\">";
                // Without scripts: the cells as the document keeps them, without spans.
                out += "<table>";
                for (const auto& row : table.rows)
                {
                    out += "<tr>";
                    for (const auto& cell : row)
                        out += "<td>" + TextHtml(cell) + "</td>";
                    out += "</tr>";
                }
                out += "</table></div></figure>\n";
                break;
            }
            case IpRecordKind::Picture:
            {
                const IpPicture& picture = *record.Picture();
                out += "<figure class=\"ip-picture\">";
                // Only a recognised picture type becomes a data URL, the only image source the
                // page's img-src data: policy admits.
                if (const char* type = PictureType(picture.source))
                    out += std::string("<img src=\"data:") + type + ";base64," +
                           Base64(picture.source.data(), picture.source.size()) + "\" alt=\"" +
                           Escaped(picture.title) + "\">";
                else
                    out += "<p class=\"ip-error\">" +
                           (picture.errorMessage.empty() ? std::string("not a PNG, JPEG or GIF picture")
                                                         : Escaped(picture.errorMessage)) +
                           "</p>";
                // The caption repeats the title that also serves as the alt text.
                out += "<figcaption>" + Escaped(picture.title) + "</figcaption></figure>\n";
                break;
            }
            case IpRecordKind::Formula:
            {
                const IpLatexFormula& formula = *record.Formula();
                out += "<div class=\"ip-formula\">";
                if (!formula.tag.empty())
                    out += "<span class=\"ip-formula-tag\">(" + Escaped(formula.tag) + ")</span>";
                // The LaTeX appears twice: in data-latex for KaTeX to render, and as visible code
                // that remains if scripts do not run. Before rendering, the page script turns
                // #[X;...]# and #[U;...]# markers into \text{} pieces.
                out += "<div class=\"ip-formula-body\" data-latex=\"" + Escaped(formula.formula) + "\"><code>" +
                       Escaped(formula.formula) + "</code></div>";
                if (!formula.metadata.empty())
                {
                    out += "<ul class=\"ip-metadata\">";
                    // Each metadata item is shown as field1, a colon, then field3 and field2 in
                    // that order.
                    for (const MetadataItem& item : formula.metadata)
                        out += "<li>" + Escaped(item.field1) + ": " + Escaped(item.field3) + " " +
                               Escaped(item.field2) + "</li>";
                    out += "</ul>";
                }
                out += "</div>\n";
                break;
            }
            case IpRecordKind::LineBreak: out += "<br class=\"ip-line-break\">\n"; break;
            }
        }
    }

    bool BuildHtmlPage(const IpDocument& document, const std::filesystem::path& katexDirectory, std::string& page,
                       std::string& error)
    {
        std::string katexScript, katexStyle;
        // The minified script is preferred; the full one is read only when the minified one cannot
        // be.
        if (!ReadFile(katexDirectory / "katex.min.js", katexScript) &&
            !ReadFile(katexDirectory / "katex.js", katexScript))
        {
            error = "cannot read KaTeX from " + katexDirectory.string() +
                    " (install libjs-katex, or name its directory with --katex)";
            return false;
        }
        // InlineFonts sets error itself, so an empty error afterwards means the style sheet could
        // not be read.
        if (!ReadFile(katexDirectory / "katex.min.css", katexStyle) || !InlineFonts(katexStyle, katexDirectory, error))
        {
            if (error.empty())
                error = "cannot read " + (katexDirectory / "katex.min.css").string();
            return false;
        }
        // Inside a script element the text "</script" would end the element early, so a script
        // holding it cannot be inlined.
        if (katexScript.find("</script") != std::string::npos)
        {
            error = "the KaTeX script cannot be embedded (it holds </script)";
            return false;
        }

        const IpFormatVersion version = document.FormatVersion();
        // The policy admits only inline styles and scripts and data: images and fonts, which is
        // why KaTeX, its fonts and every picture are embedded in the page.
        page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
               "font-src data:; style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
               "<title>IP document " +
               Escaped(document.DocumentGuid()) + "</title>\n<style>" + katexStyle + "</style>\n<style>" +
               kPageStyle + "</style>\n</head>\n<body>\n<header class=\"ip-document\"><p>IP document, format " +
               std::to_string(version.major) + "." + std::to_string(version.minor) + ", GUID " +
               Escaped(document.DocumentGuid()) + ", " + std::to_string(document.SectionCount()) +
               " sections</p>";
        // The damaged tail's size is the file size minus the intact prefix that was read.
        if (!document.IsIntact())
            page += "<p class=\"ip-error\">" + std::to_string(document.FileSize() - document.IntactSize()) +
                    " bytes at the end are incomplete or damaged and were not read.</p>";
        page += "</header>\n";
        for (const IpSection section : document.Sections())
        {
            // The escaped section name serves both as element id and as visible label.
            page += "<section class=\"ip-section\" id=\"" + Escaped(section.Name()) +
                    "\">\n<p class=\"ip-section-name\">" + Escaped(section.Name()) + "</p>\n";
            for (const IpRecord record : section.Records())
                AppendRecord(page, record);
            page += "</section>\n";
        }
        // KaTeX comes before the page script, which calls katex.render, and both run at the end of
        // the body, once every element they work on exists.
        page += "<script>" + katexScript + "</script>\n<script>" + kPageScript + "</script>\n</body>\n</html>\n";
        return true;
    }
}
