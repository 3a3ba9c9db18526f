#include "html/HtmlReader.h"

#include "common/Unicode.h"
#include "html/EncodingSniffer.h"
#include "html/GumboTreeConverter.h"
#include "platform/Charset.h"
#include "platform/LargeStackThread.h"

#include <gumbo.h>

#include <algorithm>
#include <climits>
#include <new>
#include <string>

namespace HtmlToIp::detail
{
    namespace
    {
        // gumbo builds and frees its tree recursively, using well under 256
        // bytes of stack per level; a document cannot nest deeper than it has
        // '<' characters. Below this many, the caller's stack is plenty.
        constexpr std::size_t kInlineParseTagLimit = 2000;
        constexpr std::size_t kStackBytesPerTag = 256;
        constexpr std::size_t kMinimumParseStack = std::size_t{8} << 20;
        constexpr std::size_t kMaximumParseStack = std::size_t{1} << 30;

        struct ParseJob
        {
            std::string utf8;
            bool fragment = false;
            pugi::xml_document* doc = nullptr;
            pugi::xml_node fragmentParent;
            Result<void> outcome = Error{ErrorKind::Malformed, L"The HTML tree was not built", {}};
        };

        class GumboOutputHolder
        {
        public:
            GumboOutputHolder(const GumboOptions& options, GumboOutput* output) : options_(options), output_(output) {}
            ~GumboOutputHolder()
            {
                if (output_ != nullptr)
                    gumbo_destroy_output(&options_, output_);
            }
            GumboOutputHolder(const GumboOutputHolder&) = delete;
            GumboOutputHolder& operator=(const GumboOutputHolder&) = delete;
            const GumboOutput* get() const { return output_; }

        private:
            GumboOptions options_;
            GumboOutput* output_;
        };

        Result<void> BuildTree(ParseJob& job)
        {
            job.doc->reset();
            GumboOptions options = kGumboDefaultOptions;
            options.max_errors = 0; // parse errors are of no use here; do not collect them
            if (job.fragment)
            {
                options.fragment_context = GUMBO_TAG_BODY;
                options.fragment_namespace = GUMBO_NAMESPACE_HTML;
            }
            GumboOutputHolder output(options, gumbo_parse_with_options(&options, job.utf8.data(), job.utf8.size()));
            if (output.get() == nullptr || output.get()->document == nullptr || output.get()->root == nullptr)
                return Error::OutOfMemory(); // gumbo gives no tree only when its allocations fail
            if (!job.fragment)
                return AppendGumboChildren(*output.get()->document, *job.doc);
            pugi::xml_node html = job.doc->append_child(L"html");
            const pugi::xml_node head = html.append_child(L"head");
            const pugi::xml_node body = html.append_child(L"body");
            if (!head || !body) // pugixml reports a failed allocation by a null node
                return Error::OutOfMemory();
            job.fragmentParent = body;
            return AppendGumboChildren(*output.get()->root, body);
        }

        // Runs on a thread of its own: the C++ exceptions of the tree
        // building (std::bad_alloc) cannot cross the thread's start routine,
        // so every failure becomes the job's outcome here.
        void RunParse(void* context)
        {
            auto& job = *static_cast<ParseJob*>(context);
            try
            {
                job.outcome = BuildTree(job);
            }
            catch (const std::bad_alloc&)
            {
                job.outcome = Error::OutOfMemory();
            }
            catch (...)
            {
                // Tree building throws nothing else; should it, the job fails
                // without allocating (the caller names the document).
                job.outcome = Error{ErrorKind::Malformed, {}, {}};
            }
            if (!job.outcome)
            {
                job.doc->reset();
                job.fragmentParent = pugi::xml_node();
            }
        }

        Result<pugi::xml_node> Parse(std::wstring_view html, pugi::xml_document& doc, bool fragment)
        {
            doc.reset();
            ParseJob job;
            job.utf8 = ToUtf8(html);
            if (job.utf8.size() > UINT_MAX / 2) // gumbo counts positions in unsigned int
                return Error{ErrorKind::Unsupported, L"The HTML document is too large", {}};
            job.fragment = fragment;
            job.doc = &doc;
            const auto tags = static_cast<std::size_t>(std::count(job.utf8.begin(), job.utf8.end(), '<'));
            bool ran = false;
            if (tags > kInlineParseTagLimit)
            {
                const std::size_t stack =
                    std::clamp(kMinimumParseStack + tags * kStackBytesPerTag, kMinimumParseStack, kMaximumParseStack);
                ran = platform::RunOnLargeStack(stack, &RunParse, &job);
            }
            if (!ran)
                RunParse(&job);
            if (!job.outcome)
                return std::move(job.outcome).error();
            return fragment ? job.fragmentParent : pugi::xml_node(doc);
        }
    }

    std::wstring DecodeHtmlBytes(std::string_view bytes)
    {
        const DocumentEncoding encoding = SniffDocumentEncoding(bytes);
        const std::string_view content = bytes.substr(encoding.bomLength);
        switch (encoding.kind)
        {
        case DocumentEncodingKind::Utf16Le: return FromUtf16Le(content);
        case DocumentEncodingKind::Utf16Be: return FromUtf16Be(content);
        case DocumentEncodingKind::Legacy:
            if (Result<std::wstring> decoded = platform::DecodeCharset(content, encoding.label))
                return std::move(*decoded);
            return FromUtf8(content); // a charset the system does not know
        case DocumentEncodingKind::Utf8: break;
        }
        return FromUtf8(content);
    }

    Result<void> ParseHtmlDocument(std::wstring_view html, pugi::xml_document& doc)
    {
        Result<pugi::xml_node> parsed = Parse(html, doc, false);
        if (!parsed)
            return std::move(parsed).error();
        return Success();
    }

    Result<pugi::xml_node> ParseHtmlFragment(std::wstring_view html, pugi::xml_document& doc)
    {
        return Parse(html, doc, true);
    }
}
