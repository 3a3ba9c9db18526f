#include "html/HtmlReader.h"

#include "common/Unicode.h"
#include "html/EncodingSniffer.h"
#include "html/GumboTreeConverter.h"
#include "platform/Charset.h"
#include "platform/LargeStackThread.h"

#include <gumbo.h>

#include <algorithm>
#include <climits>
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
            bool succeeded = false;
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

        void RunParse(void* context)
        {
            auto& job = *static_cast<ParseJob*>(context);
            try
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
                    return;
                if (job.fragment)
                {
                    pugi::xml_node html = job.doc->append_child(L"html");
                    html.append_child(L"head");
                    pugi::xml_node body = html.append_child(L"body");
                    AppendGumboChildren(*output.get()->root, body);
                    job.fragmentParent = body;
                }
                else
                {
                    AppendGumboChildren(*output.get()->document, *job.doc);
                }
                job.succeeded = true;
            }
            catch (...)
            {
                job.doc->reset();
                job.fragmentParent = pugi::xml_node();
                job.succeeded = false;
            }
        }

        bool Parse(std::wstring_view html, pugi::xml_document& doc, bool fragment, pugi::xml_node* fragmentParent)
        {
            try
            {
                ParseJob job;
                job.utf8 = ToUtf8(html);
                if (job.utf8.size() > UINT_MAX / 2)
                {
                    doc.reset();
                    return false;
                }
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
                if (fragmentParent != nullptr)
                    *fragmentParent = job.fragmentParent;
                return job.succeeded;
            }
            catch (...)
            {
                doc.reset();
                return false;
            }
        }
    }

    std::wstring DecodeHtmlBytes(std::string_view bytes)
    {
        try
        {
            const DocumentEncoding encoding = SniffDocumentEncoding(bytes);
            const std::string_view content = bytes.substr(encoding.bomLength);
            switch (encoding.kind)
            {
            case DocumentEncodingKind::Utf16Le: return FromUtf16Le(content);
            case DocumentEncodingKind::Utf16Be: return FromUtf16Be(content);
            case DocumentEncodingKind::Legacy:
                if (auto decoded = platform::DecodeCharset(content, encoding.label))
                    return std::move(*decoded);
                return FromUtf8(content); // a charset the system does not know
            case DocumentEncodingKind::Utf8: break;
            }
            return FromUtf8(content);
        }
        catch (...)
        {
            return {};
        }
    }

    bool ParseHtmlDocument(std::wstring_view html, pugi::xml_document& doc)
    {
        return Parse(html, doc, false, nullptr);
    }

    pugi::xml_node ParseHtmlFragment(std::wstring_view html, pugi::xml_document& doc)
    {
        pugi::xml_node parent;
        if (!Parse(html, doc, true, &parent))
            return {};
        return parent;
    }
}
