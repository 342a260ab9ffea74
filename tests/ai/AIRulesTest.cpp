#include "ai/AIRules.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace zelk;
using namespace Qt::Literals::StringLiterals;

TEST(AIRules, CountsOnlyHyphenItems)
{
    struct Case
    {
        QByteArray text;
        int rules;
    };
    const std::vector<Case> cases{
        {"# Rules\n\n  - Keep notes short.\n-word\n* starred item\n", 1},
        {"# Rules for the AI\n\n- Write in English.\n", 1},
        {"- one\n\t- two\n- three\r\n1. four\n-\n- \n", 3},
        {"", 0},
        {"- not utf-8 \xff\n- second\n", 0},
    };
    for (const Case &c : cases) {
        test::TempFolder vault;
        vault.write(u"AGENTS.md"_s, c.text);
        EXPECT_EQ(AIRules::count(vault.path()), c.rules) << c.text.toStdString();
    }
    test::TempFolder empty;
    EXPECT_EQ(AIRules::count(empty.path()), 0);
    EXPECT_EQ(AIRules::url(empty.path()), empty.path() + u"/AGENTS.md"_s);
}
