/*
 * Pins down how quantities are shown: FormatFixed rounds to a fixed number of decimals,
 * ParseQuantityValue accepts only plain decimal text, and FormatQuantity turns a quantity name and
 * a written SI value into display text. The cases show its order: the name selects a category and
 * a factor to SI, a UnitMappings entry for that category then supplies unit, factor and decimals,
 * and with no entry, or when the scaled value overflows, the trimmed SI text is shown with its SI
 * unit.
 */
#include "picture/QuantityFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace HtmlToIp::detail
{
    namespace
    {
        // Rounding follows the decimal value as written even where the binary double lies a hair
        // below the half, as with 2.675 and 28.499999999999996; a carry can add a digit, as 9.995
        // becomes 10.00.
        TEST(FormatFixed, RoundsHalfAwayFromZeroOnDecimalDigits)
        {
            struct Case
            {
                double value;
                int decimals;
                const wchar_t* expected;
            };
            const Case cases[] = {
                {1.0, 2, L"1.00"},
                {1000.0 * 0.001, 2, L"1.00"},
                {2.675, 2, L"2.68"}, // binary value lies just below 2.675
                {-2.675, 2, L"-2.68"},
                {0.285 * 100.0, 0, L"29"}, // product is 28.499999999999996
                {0.5, 0, L"1"},
                {1234.5, 0, L"1235"},
                {9.995, 2, L"10.00"},
                {999.96, 1, L"1000.0"},
                {-0.005, 2, L"-0.01"},
                {0.049, 1, L"0.0"},
                {1e-7, 3, L"0.000"},
                {123456789.0, 2, L"123456789.00"},
                {1e20, 0, L"100000000000000000000"},
                {0.000123456, 6, L"0.000123"},
            };
            for (const Case& c : cases)
                EXPECT_EQ(FormatFixed(c.value, c.decimals), c.expected) << c.value << " with " << c.decimals;
        }

        // A value that rounds to zero shows no minus sign, while -0.005 at two decimals still
        // shows -0.01 above.
        TEST(FormatFixed, NeverShowsNegativeZero)
        {
            EXPECT_EQ(FormatFixed(-0.0, 1), L"0.0");
            EXPECT_EQ(FormatFixed(-0.004, 2), L"0.00");
            EXPECT_EQ(FormatFixed(-0.4, 0), L"0");
            EXPECT_EQ(FormatFixed(-1e-300, 3), L"0.000");
        }

        TEST(FormatFixed, ClampsDecimalsAndRejectsNonFiniteValues)
        {
            // Negative decimals count as zero, so 1.5 rounds to 2; 99 is cut to
            // kMaxDisplayDecimals, so 0.1 shows a 1 followed by that count minus one of zeros. NaN
            // and infinities give an empty string.
            EXPECT_EQ(FormatFixed(1.5, -3), L"2");
            EXPECT_EQ(FormatFixed(0.1, 99), L"0." + std::wstring(L"1") + std::wstring(kMaxDisplayDecimals - 1, L'0'));
            EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 2), L"");
            EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::infinity(), 2), L"");
        }

        TEST(ParseQuantityValue, AcceptsPlainDecimalNumbersOnly)
        {
            // Surrounding whitespace, signs, exponents and a leading point are accepted; commas,
            // unit suffixes, words, hex, doubled or lone signs, a trailing no-break space and
            // values beyond double's range are refused.
            EXPECT_EQ(ParseQuantityValue(L"1000.0"), 1000.0);
            EXPECT_EQ(ParseQuantityValue(L"  -2.5e3\n"), -2500.0);
            EXPECT_EQ(ParseQuantityValue(L"+4"), 4.0);
            EXPECT_EQ(ParseQuantityValue(L".5"), 0.5);
            for (const wchar_t* bad : {L"", L"   ", L"abc", L"1,5", L"12kN", L"inf", L"nan", L"1e400", L"0x10",
                                       L"--1", L"+", L"1\u00A0"})
                EXPECT_FALSE(ParseQuantityValue(bad).has_value()) << "accepted a bad value";
        }

        // The display mappings of the unit categories, as an application sets them.
        UnitMappings DisplayMappings()
        {
            // Each category maps to a unit, a factor from SI and a number of decimals: a force of
            // 1000.0 N times 0.001 with two decimals gives 1.00 kN.
            return {
                {L"TL_F", {L"kN", 0.001, 2}},        {L"TL_FL", {L"kNm", 0.001, 2}},
                {L"T_F_LL", {L"MPa", 1e-6, 1}},      {L"TP_L", {L"mm", 1000.0, 1}},
                {L"TC_RATIO", {L"%", 100.0, 0}},     {L"T_STAGE_TIME", {L"day", 86400.0, 1}},
                {L"TC_COEFF", {L"", 1.0, 3}},
            };
        }

        TEST(FormatQuantity, ShowsMappedQuantitiesInDisplayUnits)
        {
            struct Case
            {
                const wchar_t* quantity;
                const wchar_t* value;
                const wchar_t* expected;
            };
            // Quantity names match in any case; a moment of -1 scales to -0.001 and shows as an
            // unsigned 0.00, 0.285 × 100 rounds up to 29, and an empty unit adds no space.
            const Case cases[] = {
                {L"FORCE", L"1000.0", L"1.00 kN"},
                {L"force", L"1000.0", L"1.00 kN"},
                {L"MOMENT", L"-12345.678", L"-12.35 kNm"},
                {L"MOMENT", L"-1", L"0.00 kNm"},
                {L"STRESS", L"2.5e8", L"250.0 MPa"},
                {L"THICKNESS", L"0.0025", L"2.5 mm"},
                {L"RATIO", L"0.285", L"29 %"},
                {L"TIME", L"1", L"86400.0 day"},
                {L"COEFFICIENT", L"0.12345", L"0.123"},
            };
            const UnitMappings mappings = DisplayMappings();
            for (const Case& c : cases)
                EXPECT_EQ(FormatQuantity(c.quantity, c.value, mappings), c.expected) << c.quantity << " " << c.value;
        }

        TEST(FormatQuantity, KeepsSiValueWithoutMapping)
        {
            struct Case
            {
                const wchar_t* quantity;
                const wchar_t* value;
                const wchar_t* expected;
            };
            // Without a mapping the value is trimmed and given its SI unit, or no unit when
            // dimensionless, and a name missing from the conversion map shows the bare value.
            const Case cases[] = {
                {L"FORCE", L"1000.0", L"1000.0 N"},      // category has no mapping
                {L"STRESS", L" 2.5e8 ", L"2.5e8 Pa"},    // written form is kept
                {L"STRAIN", L"0.002", L"0.002"},         // dimensionless
                {L"NO_SUCH_QUANTITY", L"7.25", L"7.25"}, // not in the conversion map
            };
            for (const Case& c : cases)
                EXPECT_EQ(FormatQuantity(c.quantity, c.value, UnitMappings{}), c.expected) << c.quantity;

            // Overflow in display units falls back to SI as well.
            const UnitMappings huge = {{L"TL_F", {L"kN", 1e10, 2}}};
            EXPECT_EQ(FormatQuantity(L"FORCE", L"1e308", huge), L"1e308 N");
        }

        TEST(FormatQuantity, AppliesTheConversionFactorToSi)
        {
            // 180 degrees times π/180 gives π, shown as 3.141592653589793 rad when TG_A has no
            // mapping and with four decimals when it has one.
            const ConversionMap conversions = {{L"ANGLE_IN_DEGREES", {L"TG_A", std::numbers::pi / 180.0}}};
            EXPECT_EQ(FormatQuantity(L"ANGLE_IN_DEGREES", L"180", {}, conversions), L"3.141592653589793 rad");
            const UnitMappings radians = {{L"TG_A", {L"rad", 1.0, 4}}};
            EXPECT_EQ(FormatQuantity(L"ANGLE_IN_DEGREES", L"180", radians, conversions), L"3.1416 rad");
        }

        TEST(FormatQuantity, RejectsValuesThatAreNotNumbers)
        {
            // Text that is not a number gives no result at all rather than a fallback.
            EXPECT_FALSE(FormatQuantity(L"FORCE", L"placeholder", DisplayMappings()).has_value());
            EXPECT_FALSE(FormatQuantity(L"FORCE", L"", DisplayMappings()).has_value());
        }
    }
}
