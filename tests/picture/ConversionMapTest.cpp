/*
 * Checks the built-in table, which maps quantity names to a pair of a unit category and a number,
 * and SiUnitOfCategory, which names a category's SI unit. Every table entry must use one of the 30
 * listed categories with a nonzero number, and every category must be used. SiUnitOfCategory must
 * return empty only for the three dimensionless categories and for unknown names.
 */
#include "common/ConversionMap.h"
#include "picture/QuantityFormatter.h"

#include <gtest/gtest.h>

#include <set>

namespace HtmlToIp::detail
{
    namespace
    {
        // The unit categories that applications map to display units.
        const std::set<std::wstring> kUnitCategories = {
            L"TD_A",      L"TG_A",        L"TG_L",       L"T_L",          L"TP_L",
            L"TP_LL",     L"TP_LLL",      L"TP_LLLL",    L"TP_SECTION_FACTOR_1__L",
            L"T_RF_RESLL", L"T_RF_RESLLLL", L"T_DL_GL",  L"TL_F_L",       L"TC_RFAREA__M",
            L"TC_RFAREA", L"TL_F",        L"TL_FL",      L"T_F_LL",       L"TC_F_LL",
            L"T_TEMP",    L"T_G",         L"T_W_LLL",    L"T_DA_GL",      L"T_M__S2",
            L"TS_F_LL",   L"T_STAGE_TIME", L"TC_RATIO",  L"TC_STRAIN",    L"TC_COEFF",
            L"TC_CRACK_L",
        };

        TEST(BuiltInConversionMap, ReachesEveryUnitCategoryAndNoOther)
        {
            // The count catches a repeated name in the initializer, which the set would otherwise
            // drop silently.
            ASSERT_EQ(kUnitCategories.size(), 30u);
            std::set<std::wstring> reached;
            for (const auto& [quantity, conversion] : BuiltInConversionMap())
            {
                // conversion.first is the category and conversion.second the number.
                EXPECT_TRUE(kUnitCategories.count(conversion.first)) << "unknown category for a quantity";
                EXPECT_NE(conversion.second, 0.0);
                reached.insert(conversion.first);
            }
            // Set equality also proves that no listed category is left unused.
            EXPECT_EQ(reached, kUnitCategories);
        }

        TEST(BuiltInConversionMap, MapsTheMainQuantities)
        {
            const ConversionMap& map = BuiltInConversionMap();
            const std::pair<const wchar_t*, const wchar_t*> expected[] = {
                {L"FORCE", L"TL_F"}, {L"MOMENT", L"TL_FL"}, {L"STRESS", L"T_F_LL"},
                {L"LENGTH", L"T_L"}, {L"TEMPERATURE", L"T_TEMP"}, {L"STRAIN", L"TC_STRAIN"},
            };
            for (const auto& [quantity, category] : expected)
            {
                // Each main quantity must be present and map to its category; the number is not
                // checked here.
                const auto entry = map.find(quantity);
                ASSERT_NE(entry, map.end()) << "missing quantity";
                EXPECT_EQ(entry->second.first, category);
            }
        }

        TEST(SiUnitOfCategory, NamesUnitsForDimensionedCategories)
        {
            const std::set<std::wstring> dimensionless = {L"TC_RATIO", L"TC_STRAIN", L"TC_COEFF"};
            for (const std::wstring& category : kUnitCategories)
                EXPECT_EQ(SiUnitOfCategory(category).empty(), dimensionless.count(category) == 1);
            EXPECT_EQ(SiUnitOfCategory(L"TL_F"), L"N");
            EXPECT_EQ(SiUnitOfCategory(L"T_F_LL"), L"Pa");
            EXPECT_TRUE(SiUnitOfCategory(L"NOT_A_CATEGORY").empty());
        }
    }
}
