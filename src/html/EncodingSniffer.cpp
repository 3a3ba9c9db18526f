/*
 * Works out a document's character encoding from its raw bytes. SniffDocumentEncoding checks for a
 * UTF-8, UTF-16LE or UTF-16BE byte-order mark first. Without one, it runs PrescanMetaCharset over
 * the first 1024 bytes and passes the charset found there to EncodingForLabel. The prescan walks
 * the markup byte by byte, skipping comments and other tags. It hands each meta tag to
 * CharsetOfMeta, which reads the tag's attributes through ReadAttribute and, for a content
 * attribute, uses CharsetFromContentType.
 */
#include "html/EncodingSniffer.h"

#include "common/AsciiText.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace HtmlToIp::detail
{
    namespace
    {
        // Only this many leading bytes are scanned, so a declaration further into the document is
        // not seen.
        constexpr std::size_t kPrescanLimit = 1024;

        bool IsSpace(char c) { return IsHtmlWhitespace(c); }
        bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

        struct Attribute
        {
            std::string name;
            std::string value;
        };

        // One attribute of a tag from pos, as the prescan reads it; nullopt at
        // the tag's end. pos ends after the attribute (or the '>').
        std::optional<Attribute> ReadAttribute(std::string_view s, std::size_t& pos)
        {
            // Spaces and slashes between attributes are skipped; reaching '>' consumes it, so the
            // caller resumes right after the tag.
            while (pos < s.size() && (IsSpace(s[pos]) || s[pos] == '/'))
                ++pos;
            if (pos >= s.size() || s[pos] == '>')
            {
                if (pos < s.size())
                    ++pos;
                return std::nullopt;
            }
            Attribute attribute;
            // The first character may be '=' (kept in the name, as the prescan does).
            attribute.name.push_back(FoldAsciiCase(s[pos++]));
            // Names and values are case-folded as they are read, which is what lets CharsetOfMeta
            // compare them with lower-case literals such as "http-equiv".
            while (pos < s.size() && s[pos] != '=' && !IsSpace(s[pos]) && s[pos] != '/' && s[pos] != '>')
                attribute.name.push_back(FoldAsciiCase(s[pos++]));
            while (pos < s.size() && IsSpace(s[pos]))
                ++pos;
            // An attribute without '=' has an empty value.
            if (pos >= s.size() || s[pos] != '=')
                return attribute;
            ++pos;
            while (pos < s.size() && IsSpace(s[pos]))
                ++pos;
            if (pos >= s.size())
                return attribute;
            // A quoted value runs to the matching quote, which is consumed; without one it runs to
            // the end of the scanned bytes.
            if (s[pos] == '"' || s[pos] == '\'')
            {
                const char quote = s[pos++];
                while (pos < s.size() && s[pos] != quote)
                    attribute.value.push_back(FoldAsciiCase(s[pos++]));
                if (pos < s.size())
                    ++pos;
                return attribute;
            }
            // An unquoted value stops only at white space or '>', so a '/' stays part of it.
            while (pos < s.size() && !IsSpace(s[pos]) && s[pos] != '>')
                attribute.value.push_back(FoldAsciiCase(s[pos++]));
            return attribute;
        }

        // The charset parameter of a Content-Type value ("text/html; charset=x").
        std::string CharsetFromContentType(std::string_view content)
        {
            // Example: for "text/html; charset = koi8-r" the search finds "charset", skips the
            // spaces around '=', and returns "koi8-r", which ends at the next space, ';' or the
            // end.
            std::size_t pos = 0;
            while ((pos = content.find("charset", pos)) != std::string_view::npos)
            {
                // Moving past the match before any continue keeps the loop advancing, so
                // "charsetx" or a "charset" with no '=' makes the search resume after it.
                pos += 7;
                std::size_t p = pos;
                while (p < content.size() && IsSpace(content[p]))
                    ++p;
                if (p >= content.size() || content[p] != '=')
                    continue;
                ++p;
                while (p < content.size() && IsSpace(content[p]))
                    ++p;
                if (p >= content.size())
                    return {};
                if (content[p] == '"' || content[p] == '\'')
                {
                    const char quote = content[p++];
                    const std::size_t end = content.find(quote, p);
                    // An unclosed quote gives no charset at all, not the rest of the value.
                    if (end == std::string_view::npos)
                        return {};
                    return std::string(content.substr(p, end - p));
                }
                std::size_t end = p;
                while (end < content.size() && !IsSpace(content[end]) && content[end] != ';')
                    ++end;
                return std::string(content.substr(p, end - p));
            }
            return {};
        }

        // Reads a <meta ...> tag's attributes; the declared charset or empty.
        std::string CharsetOfMeta(std::string_view s, std::size_t& pos)
        {
            bool gotPragma = false;
            bool needPragma = false;
            bool haveCharset = false;
            std::string charset;
            std::vector<std::string> seen;
            while (auto attribute = ReadAttribute(s, pos))
            {
                // A repeated attribute name is ignored, so its first occurrence wins.
                if (std::find(seen.begin(), seen.end(), attribute->name) != seen.end())
                    continue;
                seen.push_back(attribute->name);
                if (attribute->name == "http-equiv" && attribute->value == "content-type")
                    gotPragma = true;
                else if (attribute->name == "content" && !haveCharset)
                {
                    // Reached only while no charset is known, so a content attribute never
                    // overrides an earlier charset attribute.
                    std::string fromContent = CharsetFromContentType(attribute->value);
                    if (!fromContent.empty())
                    {
                        charset = std::move(fromContent);
                        haveCharset = true;
                        needPragma = true;
                    }
                }
                else if (attribute->name == "charset")
                {
                    charset = attribute->value;
                    haveCharset = true;
                    needPragma = false;
                }
            }
            // Example: <meta content="text/html; charset=koi8-r"> without http-equiv yields empty,
            // and the prescan goes on to later tags.
            if (!haveCharset || (needPragma && !gotPragma))
                return {};
            return std::string(TrimHtmlWhitespace(std::string_view(charset)));
        }
    }

    std::string PrescanMetaCharset(std::string_view bytes)
    {
        const std::string_view s = bytes.substr(0, std::min(bytes.size(), kPrescanLimit));
        std::size_t pos = 0;
        while (pos < s.size())
        {
            if (s[pos] != '<')
            {
                ++pos;
                continue;
            }
            // The search for "-->" starts at the first dash, so "<!-->" closes at once. An
            // unterminated comment ends the prescan with no charset.
            if (s.compare(pos, 4, "<!--") == 0)
            {
                const std::size_t end = s.find("-->", pos + 2);
                if (end == std::string_view::npos)
                    return {};
                pos = end + 3;
            }
            else if (StartsWithAsciiNoCase(s.substr(pos), "<meta") && pos + 5 < s.size() && (IsSpace(s[pos + 5]) || s[pos + 5] == '/'))
            {
                // Reached only when "<meta", in any case, is followed by white space or '/';
                // "<metax" falls to the generic tag branch. An empty result means this meta
                // declared nothing usable, and the scan resumes where its attributes ended.
                pos += 5;
                std::string charset = CharsetOfMeta(s, pos);
                if (!charset.empty())
                    return charset;
            }
            else if (pos + 1 < s.size() && (IsAsciiLetter(s[pos + 1]) ||
                                            (s[pos + 1] == '/' && pos + 2 < s.size() && IsAsciiLetter(s[pos + 2]))))
            {
                // Another tag: skip its name and attributes.
                pos += 1;
                // The tag name runs to white space or '>'; ReadAttribute then reads attributes
                // until it consumes the closing '>'.
                while (pos < s.size() && !IsSpace(s[pos]) && s[pos] != '>')
                    ++pos;
                while (ReadAttribute(s, pos))
                {
                }
            }
            else if (pos + 1 < s.size() && (s[pos + 1] == '!' || s[pos + 1] == '/' || s[pos + 1] == '?'))
            {
                // Markup such as "<!DOCTYPE", "</3" or "<?x" is skipped to its first '>'; with
                // none, the prescan stops.
                const std::size_t end = s.find('>', pos + 1);
                if (end == std::string_view::npos)
                    return {};
                pos = end + 1;
            }
            else
            {
                // A '<' that starts none of the above is treated as text.
                ++pos;
            }
        }
        return {};
    }

    DocumentEncoding EncodingForLabel(std::string_view label)
    {
        // The label is trimmed and lower-cased, so " UTF8 " and "utf8" are treated alike.
        const std::string name = ToAsciiLower(TrimHtmlWhitespace(label));
        static constexpr std::string_view kUtf8Labels[] = {
            "utf-8", "utf8", "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "x-unicode20utf8",
            // A document that a byte-oriented prescan could read is not UTF-16.
            "utf-16", "utf-16le", "utf-16be", "unicode", "unicodefffe", "ucs-2", "iso-10646-ucs-2"};
        static constexpr std::string_view kWindows1252Labels[] = {
            "ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1",
            "iso-ir-100", "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1",
            "us-ascii", "windows-1252", "x-cp1252", "x-user-defined"};
        DocumentEncoding encoding;
        // An empty label (no declaration found) and every UTF-8 or UTF-16 label keep the default
        // UTF-8 encoding.
        if (name.empty() || std::find(std::begin(kUtf8Labels), std::end(kUtf8Labels), name) != std::end(kUtf8Labels))
            return encoding;
        encoding.kind = DocumentEncodingKind::Legacy;
        // Aliases of windows-1252, x-user-defined among them, collapse to that one name; any other
        // label is passed on lower-cased as a legacy encoding.
        encoding.label = std::find(std::begin(kWindows1252Labels), std::end(kWindows1252Labels), name) !=
                                 std::end(kWindows1252Labels)
                             ? "windows-1252"
                             : name;
        return encoding;
    }

    DocumentEncoding SniffDocumentEncoding(std::string_view bytes)
    {
        DocumentEncoding encoding;
        // The UTF-8 mark keeps the default Utf8 kind and only sets bomLength, so the three mark
        // bytes are skipped.
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        {
            encoding.bomLength = 3;
            return encoding;
        }
        if (bytes.substr(0, 2) == "\xFF\xFE")
        {
            encoding.kind = DocumentEncodingKind::Utf16Le;
            encoding.bomLength = 2;
            return encoding;
        }
        if (bytes.substr(0, 2) == "\xFE\xFF")
        {
            encoding.kind = DocumentEncodingKind::Utf16Be;
            encoding.bomLength = 2;
            return encoding;
        }
        // Without a byte-order mark, a document with no meta charset gives an empty label and so
        // UTF-8.
        return EncodingForLabel(PrescanMetaCharset(bytes));
    }
}
