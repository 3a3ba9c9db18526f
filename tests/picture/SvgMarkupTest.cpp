/*
 * Checks PrepareSvgMarkup, which takes SVG as wide text or as encoded bytes, together with unit
 * mappings, and returns UTF-8 markup or an empty optional. The tests cover several behaviours:
 * replacing the text of tspan elements that carry a quantity, adding the SVG and XLink namespace
 * declarations, dropping the doctype, rejecting anything that is not one well-formed svg root, and
 * decoding UTF-8 and UTF-16 input. Most checks look for one fragment in the output, so attribute
 * order and spacing elsewhere are free to change.
 */
#include "picture/SvgMarkup.h"

#include <gtest/gtest.h>

namespace HtmlToIp::detail
{
    namespace
    {
        // Each search restarts one character past the last hit, so overlapping matches are
        // counted. An empty part matches at every position and gives text.size() + 1.
        std::size_t CountOf(const std::string& text, const std::string& part)
        {
            std::size_t count = 0;
            for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
                ++count;
            return count;
        }

        // The FORCE cases expect kN, so FORCE resolves to this TL_F entry. Their numbers show the
        // SI value is multiplied by 0.001 and printed with 2 decimals: 1000 gives 1.00 kN and -250
        // gives -0.25 kN.
        const UnitMappings kForceInKiloNewton = {{L"TL_F", {L"kN", 0.001, 2}}};

        TEST(PrepareSvgMarkup, ShowsQuantityElementsInDisplayUnits)
        {
            struct Case
            {
                const wchar_t* svg;
                const char* expectedPart;
            };
            // In the second case, class is matched as a list of blank- or tab-separated tokens,
            // and the converted element's inner text and child tspan are replaced as a whole.
            // Without a mapping, the dt-v text is printed as written, not reformatted. A value of
            // 1 at two decimals rounds to 0.00. The escaped text is dropped with the rest of the
            // content, and é becomes its UTF-8 bytes.
            const Case cases[] = {
                {L"<svg><text><tspan class=\"convert\" dt-t=\"FORCE\" dt-v=\"1000.0\">placeholder</tspan></text></svg>",
                 ">1.00 kN</tspan>"},
                {L"<svg><text><tspan class=\" label  convert\tbig\" dt-t=\"FORCE\" dt-v=\"-250\">x<tspan>y</tspan></tspan></text></svg>",
                 ">-0.25 kN</tspan>"},
                // No mapping for the category: SI value and unit.
                {L"<svg><text><tspan class=\"convert\" dt-t=\"STRESS\" dt-v=\"2.5e8\">?</tspan></text></svg>",
                 ">2.5e8 Pa</tspan>"},
                // Not a number: the element keeps its text.
                {L"<svg><text><tspan class=\"convert\" dt-t=\"FORCE\" dt-v=\"n/a\">placeholder</tspan></text></svg>",
                 ">placeholder</tspan>"},
                // Not a quantity element: other class, missing attribute, other element.
                {L"<svg><text><tspan class=\"converted\" dt-t=\"FORCE\" dt-v=\"1\">keep</tspan></text></svg>",
                 ">keep</tspan>"},
                {L"<svg><text><tspan class=\"convert\" dt-v=\"1\">keep</tspan></text></svg>", ">keep</tspan>"},
                {L"<svg><text class=\"convert\" dt-t=\"FORCE\" dt-v=\"1\">keep</text></svg>", ">keep</text>"},
                // Blanks between elements and other text are kept as they are.
                {L"<svg><text>F = <tspan class=\"convert\" dt-t=\"FORCE\" dt-v=\"1500\">p</tspan> <tspan>(max)</tspan></text></svg>",
                 "<text>F = <tspan class=\"convert\" dt-t=\"FORCE\" dt-v=\"1500\">1.50 kN</tspan> <tspan>(max)</tspan></text>"},
                // Nested quantity elements: the outer one wins.
                {L"<svg><text><tspan class=\"convert\" dt-t=\"FORCE\" dt-v=\"3000\"><tspan class=\"convert\" dt-t=\"FORCE\" dt-v=\"5\">i</tspan></tspan></text></svg>",
                 "<text><tspan class=\"convert\" dt-t=\"FORCE\" dt-v=\"3000\">3.00 kN</tspan></text>"},
                {L"<svg><text><tspan class=\"convert\" dt-t=\"FORCE\" dt-v=\"1\">&lt;&amp;</tspan>\u00e9</text></svg>",
                 ">0.00 kN</tspan>\xC3\xA9</text>"},
            };
            for (const Case& c : cases)
            {
                const auto prepared = PrepareSvgMarkup(c.svg, kForceInKiloNewton);
                ASSERT_TRUE(prepared.has_value()) << c.svg;
                // Printing the whole prepared markup on failure shows what came out instead of the
                // fragment.
                EXPECT_NE(prepared->find(c.expectedPart), std::string::npos) << *prepared;
            }
        }

        TEST(PrepareSvgMarkup, DeclaresTheNamespacesThatHtmlImplies)
        {
            const auto bare = PrepareSvgMarkup(L"<svg width=\"1\" height=\"1\"></svg>", {});
            ASSERT_TRUE(bare.has_value());
            // rfind with start position 0 is a starts-with test: the root tag must begin with both
            // declarations, in this order.
            EXPECT_EQ(bare->rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"", 0), 0u)
                << *bare;

            // Declarations that are there already are not repeated.
            const auto declared = PrepareSvgMarkup(
                L"<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"/>", {});
            ASSERT_TRUE(declared.has_value());
            // Each declaration appears exactly once when the input already has it.
            EXPECT_EQ(CountOf(*declared, "xmlns="), 1u);
            EXPECT_EQ(CountOf(*declared, "xmlns:xlink="), 1u);

            // A prefixed root gets its own prefix bound to the SVG namespace, so prefixed element
            // names still resolve.
            const auto prefixed = PrepareSvgMarkup(L"<s:svg><s:rect/></s:svg>", {});
            ASSERT_TRUE(prefixed.has_value());
            EXPECT_NE(prefixed->find("xmlns:s=\"http://www.w3.org/2000/svg\""), std::string::npos) << *prefixed;
        }

        TEST(PrepareSvgMarkup, DropsTheDoctypeAndItsEntities)
        {
            // The entity is declared in the doctype and used in the text. The output must hold
            // neither the declaration nor the doctype.
            const auto prepared = PrepareSvgMarkup(
                L"<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><svg><text>&e;</text></svg>",
                {});
            ASSERT_TRUE(prepared.has_value());
            EXPECT_EQ(prepared->find("DOCTYPE"), std::string::npos) << *prepared;
            EXPECT_EQ(prepared->find("ENTITY"), std::string::npos) << *prepared;
        }

        TEST(PrepareSvgMarkup, RejectsWhatIsNotAnSvgDocument)
        {
            // The inputs are, in order: empty, an unterminated tag, a mismatched close tag, a root
            // other than svg, text without markup, and two roots.
            for (const wchar_t* bad : {L"", L"<svg", L"<svg><g></svg>", L"<html><svg/></html>", L"plain text",
                                       L"<svg/><svg/>"})
                EXPECT_FALSE(PrepareSvgMarkup(bad, {}).has_value()) << bad;
        }

        TEST(PrepareSvgMarkup, ReadsEncodedBytes)
        {
            const std::string utf8 = "<svg><text><tspan class=\"convert\" dt-t=\"FORCE\" dt-v=\"2000\">x</tspan>\xC3\xA9</text></svg>";
            // The bytes carry no byte-order mark and are read as UTF-8; é stays as the same two
            // UTF-8 bytes in the output.
            const auto fromUtf8 = PrepareSvgMarkup(
                std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()),
                kForceInKiloNewton);
            ASSERT_TRUE(fromUtf8.has_value());
            EXPECT_NE(fromUtf8->find(">2.00 kN</tspan>\xC3\xA9"), std::string::npos) << *fromUtf8;

            // UTF-16 with a byte-order mark comes out as UTF-8 as well.
            const std::u16string text = u"\uFEFF<svg><text>\u00e9</text></svg>";
            // The byte span covers the UTF-16 code units in host byte order, two bytes each,
            // including the leading byte-order mark.
            const auto fromUtf16 = PrepareSvgMarkup(
                std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size() * 2), {});
            ASSERT_TRUE(fromUtf16.has_value());
            EXPECT_NE(fromUtf16->find("<text>\xC3\xA9</text>"), std::string::npos) << *fromUtf16;
        }
    }
}
