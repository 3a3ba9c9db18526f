// The label of a formula.

#include "latex/LatexLabel.h"

#include <gtest/gtest.h>

using HtmlToIp::detail::FindFormulaLabel;

namespace
{
    // Each row pairs a formula with the label FindFormulaLabel must return. The first \label wins,
    // even when it follows a \tag. Without a \label, \tag or \tag* gives the label. Nested and
    // escaped braces stay in the label, and blanks inside the braces are trimmed. Unclosed,
    // misspelled or commented-out labels give an empty string.
    TEST(LatexLabelTest, FirstLabelElseTag)
    {
        struct Case { const wchar_t* latex; const wchar_t* label; };
        const Case cases[] = {
            {L"x = 1 \\label{eq:one}", L"eq:one"},
            {L"\\label{ a b }", L"a b"},
            {L"\\label {spaced}", L"spaced"},
            {L"\\label{outer{inner}}", L"outer{inner}"},
            {L"\\label{a\\}b}", L"a\\}b"},
            {L"\\label{first} \\label{second}", L"first"},
            {L"\\tag{3} x \\label{named}", L"named"},
            {L"x \\tag{3}", L"3"},
            {L"x \\tag*{A}", L"A"},
            {L"x", L""},
            {L"\\label{open", L""},
            {L"\\labelx{a}", L""},
            {L"\\\\label{a}", L""},           // line break, then the word "label"
            {L"% \\label{c}\nx", L""},        // inside a comment
            {L"\\%\\label{d}", L"d"},          // an escaped percent is no comment
            {L"\\label", L""},
        };
        // The row's index, from pointer subtraction into the array, names the failing case.
        for (const Case& c : cases)
            EXPECT_EQ(FindFormulaLabel(c.latex), c.label) << "case #" << (&c - cases);
    }
}
