// Tooltips of outside text show it exactly as written, whatever markup it holds.
#include "app/ShownToolTip.h"
#include "design/ToolTip.h"

#include <gtest/gtest.h>

using namespace zelk;

TEST(ToolTip, ShowsOutsideTextAsWritten)
{
    for (const QString &text : test::markupLikeTexts())
        EXPECT_EQ(test::shownToolTip(ToolTip::plain(text)), text) << text.toStdString();
    // No text, no tooltip.
    EXPECT_TRUE(ToolTip::plain(QString()).isEmpty());
}
