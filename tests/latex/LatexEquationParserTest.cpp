// Formulas with metadata tags: references, metadata items, display text.

#include <HtmlToIp/LatexEquationParser.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using HtmlToIp::IpLatexFormula;
using HtmlToIp::LatexEquationParser;
using HtmlToIp::MetadataItem;

namespace
{
    // Expected text for a translation-key tag: the key is placed between fixed prefix and suffix
    // strings, which are used as they stand.
    std::wstring X(const std::wstring& key) { return L"#[X;" + key + L";Brindle\\EWN\\dce_lang_en]#"; }

    // One parameterized case: name labels it, input is parsed, formula is the expected output and
    // metadataCount the number of metadata items expected.
    struct FormulaCase
    {
        const char* name;
        const wchar_t* input;
        std::wstring formula;
        std::size_t metadataCount;
    };

    // Lets gtest print a failing case by its name instead of its raw contents.
    void PrintTo(const FormulaCase& c, std::ostream* os) { *os << c.name; }

    class FormulaTest : public ::testing::TestWithParam<FormulaCase> {};

    TEST_P(FormulaTest, GivesFormulaAndMetadata)
    {
        const FormulaCase& c = GetParam();
        const IpLatexFormula result = LatexEquationParser().Parse(c.input);
        EXPECT_EQ(result.formula, c.formula);
        EXPECT_EQ(result.metadata.size(), c.metadataCount);
    }

    // Plain LaTeX comes back as given apart from trimmed outer blanks; a blank after a double
    // backslash is trimmed but an escaped blank is kept. A dt-k tag becomes a key reference, drops
    // the display words after it up to an operator, command, closing brace or line end, and yields
    // no metadata even with unit fields. A dt-u tag needs dt-t and adds one item per tag. Any
    // malformed tag is left as written.
    const FormulaCase kFormulaCases[] = {
        // Plain LaTeX passes through.
        {"Plain", L"E = mc^2", L"E = mc^2", 0},
        {"Commands", L"\\frac{a^2 + b^2}{c^2} = \\sqrt{x}", L"\\frac{a^2 + b^2}{c^2} = \\sqrt{x}", 0},
        {"OuterBlanksTrimmed", L" \t a + b \n", L"a + b", 0},
        {"ControlSpaceKept", L"a\\ ", L"a\\ ", 0},
        {"EscapedBackslashThenBlank", L"a\\\\ ", L"a\\\\", 0},
        {"Empty", L"", L"", 0},
        {"Blank", L"   \n\t  ", L"", 0},
        {"UnbalancedBraces", L"\\frac{x}{y", L"\\frac{x}{y", 0},
        {"Dollars", L"$$x = $$y$$$$", L"$$x = $$y$$$$", 0},
        {"PlainComment", L"x % comment", L"x % comment", 0},
        // Translation keys.
        {"KeyAlone", L"%{dt-k:my_key}%", X(L"my_key"), 0},
        {"KeyDropsDisplayText", L"%{dt-k:label_key}% some display text", X(L"label_key"), 0},
        {"KeyDisplayStopsAtOperator", L"%{dt-k:desc}% label + b", X(L"desc") + L" + b", 0},
        {"KeyDisplayStopsAtCommand", L"F = %{dt-k:force}% Force \\cdot 2", L"F = " + X(L"force") + L" \\cdot 2", 0},
        {"KeyDisplayStopsAtLineEnd", L"%{dt-k:k}% shown\nx", X(L"k") + L"\nx", 0},
        {"KeyWithoutDisplayKeepsBlank", L"%{dt-k:a}% + b", X(L"a") + L" + b", 0},
        {"KeyInsideGroup", L"\\text{%{dt-k:w}% Width}", L"\\text{" + X(L"w") + L"}", 0},
        {"KeyNamesAnyCaseValueTrimmed", L"%{ DT-K : key }%", X(L"key"), 0},
        {"KeyWinsOverUnit", L"%{dt-k:k,dt-u:mm,dt-t:Length}% 5 mm", X(L"k"), 0},
        {"UnknownNamesIgnored", L"%{dt-k:k,dt-x:y}%", X(L"k"), 0},
        // Units.
        {"UnitWithValue", L"%{dt-v:100,dt-u:mm,dt-t:Length}% 100mm", L"#[U;Length;mm;100]#", 1},
        {"UnitWithoutValue", L"a = %{dt-u:kN,dt-t:FORCE}%", L"a = #[U;FORCE;kN;]#", 1},
        {"UnitSignedDisplay", L"%{dt-u:kN,dt-t:FORCE}% -5.5 kN", L"#[U;FORCE;kN;]#", 1},
        {"Mixed", L"%{dt-k:desc_key}% label + %{dt-u:mm,dt-t:Length}% mm",
         X(L"desc_key") + L" + #[U;Length;mm;]#", 1},
        {"TwoUnits", L"%{dt-u:m,dt-t:L}% = %{dt-u:s,dt-t:T}%", L"#[U;L;m;]# = #[U;T;s;]#", 2},
        // Malformed tags stay literal.
        {"Unclosed", L"%{dt-k:abc x", L"%{dt-k:abc x", 0},
        {"ClosedOnNextLine", L"%{dt-k:a\n}% b", L"%{dt-k:a\n}% b", 0},
        {"EscapedPercent", L"\\%{dt-k:abc}%", L"\\%{dt-k:abc}%", 0},
        {"LineBreakThenTag", L"\\\\%{dt-k:abc}%", L"\\\\" + X(L"abc"), 0},
        {"NoKnownKind", L"%{dt-v:5}% x", L"%{dt-v:5}% x", 0},
        {"UnitWithoutType", L"%{dt-u:mm}% x", L"%{dt-u:mm}% x", 0},
        {"RepeatedName", L"%{dt-k:a,dt-k:b}%", L"%{dt-k:a,dt-k:b}%", 0},
        {"ReservedCharInValue", L"%{dt-k:a;b}%", L"%{dt-k:a;b}%", 0},
        {"EmptyValue", L"%{dt-k:}%", L"%{dt-k:}%", 0},
        {"MissingColon", L"%{dt-k}%", L"%{dt-k}%", 0},
        {"EmptyTag", L"%{}%", L"%{}%", 0},
        {"PercentAtEnd", L"50%", L"50%", 0},
    };

    // The name generator turns each case name into its test name, so names must stay unique and
    // use only letters, digits and underscores.
    INSTANTIATE_TEST_SUITE_P(Formulas, FormulaTest, ::testing::ValuesIn(kFormulaCases),
                             [](const auto& info) { return std::string(info.param.name); });

    TEST(FormulaMetadataTest, UnitTagFillsOneItemInOrder)
    {
        // The second tag lists its names in another order with a blank after the comma, which must
        // still parse.
        const IpLatexFormula result = LatexEquationParser().Parse(
            L"%{dt-v:100,dt-u:mm,dt-t:Length}% 100 mm + %{dt-t:FORCE, dt-u:kN}% * 2");
        ASSERT_EQ(result.metadata.size(), 2u);
        const MetadataItem& first = result.metadata[0];
        EXPECT_EQ(first.field1, L"Length");
        EXPECT_EQ(first.field2, L"mm");
        EXPECT_EQ(first.field3, L"100");
        // The display text after the first tag runs up to the plus sign and keeps its inner blank;
        // the second tag is followed at once by an operator, so it has none.
        EXPECT_EQ(first.field4, L"100 mm");
        const MetadataItem& second = result.metadata[1];
        EXPECT_EQ(second.field1, L"FORCE");
        EXPECT_EQ(second.field2, L"kN");
        EXPECT_EQ(second.field3, L"");
        EXPECT_EQ(second.field4, L"");
        EXPECT_EQ(result.formula, L"#[U;Length;mm;100]# + #[U;FORCE;kN;]# * 2");
    }

    TEST(FormulaMetadataTest, LabelBecomesTag)
    {
        LatexEquationParser parser;
        // \label gives its argument as the tag, also after a key tag; without one the tag is
        // empty.
        EXPECT_EQ(parser.Parse(L"E = mc^2 \\label{eq:einstein}").tag, L"eq:einstein");
        EXPECT_EQ(parser.Parse(L"%{dt-k:k}% x \\label{a}").tag, L"a");
        EXPECT_EQ(parser.Parse(L"E = mc^2").tag, L"");
    }

    TEST(FormulaMetadataTest, LongFormulaKeptWhole)
    {
        std::wstring input;
        // A thousand plain terms must come back unchanged, with no length cap.
        for (int i = 0; i < 1000; ++i)
            input += L"x_" + std::to_wstring(i) + L" + ";
        input += L"y";
        EXPECT_EQ(LatexEquationParser().Parse(input).formula, input);

        std::wstring tags;
        // A thousand unit tags yield one item each, in input order, so the last holds value 999.
        for (int i = 0; i < 1000; ++i)
            tags += L"%{dt-u:m,dt-t:L,dt-v:" + std::to_wstring(i) + L"}% " + std::to_wstring(i) + L" m + ";
        const IpLatexFormula result = LatexEquationParser().Parse(tags);
        EXPECT_EQ(result.metadata.size(), 1000u);
        EXPECT_EQ(result.metadata.back().field3, L"999");
    }

    TEST(FormulaMetadataTest, HostileInputDoesNotThrow)
    {
        // Long runs of percent signs or braces, tags and commands cut off at the end, and a lone
        // NUL character.
        const std::wstring inputs[] = {
            std::wstring(100000, L'%'), std::wstring(50000, L'{'), L"%{", L"%{dt-k:", L"}%", L"\\",
            std::wstring(1, L'\0'), L"%{dt-k:a}%%{dt-k:b}%%{dt-k:c", L"\\label{", L"\\tag*",
        };
        // One parser serves every input, so each call also runs after the previous ones.
        LatexEquationParser parser;
        for (const std::wstring& input : inputs)
            EXPECT_NO_THROW(parser.Parse(input));
    }
}
