/*
 * Writes an AGENTS.md into a temporary vault folder and checks how many rules AIRules counts in
 * it, and which path it gives for that file.
 */
#include "ai/AIRules.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace zelk;
using namespace Qt::Literals::StringLiterals;

// One row per AGENTS.md: how many rules it counts.
struct RulesCase
{
    const char *name;
    QByteArray text;
    int rules;
};

class AIRulesCount : public ::testing::TestWithParam<RulesCase>
{
};

TEST_P(AIRulesCount, CountsOnlyHyphenItems)
{
    test::TempFolder vault;
    vault.write(u"AGENTS.md"_s, GetParam().text);
    EXPECT_EQ(AIRules::count(vault.path()), GetParam().rules);
}

// In the tab row "- one", the tab-indented "- two" and "- three" with its carriage return make 3;
// the numbered line, the bare hyphen and the hyphen with a blank add nothing. One invalid byte
// brings the whole file to 0, valid second item included.
INSTANTIATE_TEST_SUITE_P(
    EachFile, AIRulesCount,
    ::testing::Values(RulesCase{"indentedItemOnly", "# Rules\n\n  - Keep notes short.\n-word\n* starred item\n", 1},
                      RulesCase{"headingAndOneItem", "# Rules for the AI\n\n- Write in English.\n", 1},
                      RulesCase{"tabsCarriageReturnsAndEmptyItems", "- one\n\t- two\n- three\r\n1. four\n-\n- \n", 3},
                      RulesCase{"empty", "", 0},
                      RulesCase{"notUtf8", "- not utf-8 \xff\n- second\n", 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AIRules, NoFileCountsNothing)
{
    test::TempFolder empty;
    EXPECT_EQ(AIRules::count(empty.path()), 0);
    EXPECT_EQ(AIRules::url(empty.path()), empty.path() + u"/AGENTS.md"_s);
}
