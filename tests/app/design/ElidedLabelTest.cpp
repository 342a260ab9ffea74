// A one-line label cut to its width shows its whole text as the tooltip (and then takes the
// pointer, so the tooltip can show), none while it fits, and a tooltip its view gave it stays.
#include "TestSupport.h"

#include "app/ShownToolTip.h"
#include "design/ElidedLabel.h"
#include "design/Theme.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace zelk::test {
namespace {

const QString longText = QStringLiteral("A title far too long for the little room it is given here");

TEST(ElidedLabelTip, ACutTextShowsWholeAsItsTooltip)
{
    ElidedLabel label(longText, Theme::font(13), Theme::ink);
    label.show();
    label.resize(80, 20);
    EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026))) << label.shownText().toStdString();
    EXPECT_EQ(shownToolTip(label.toolTip()), longText);
    EXPECT_FALSE(label.testAttribute(Qt::WA_TransparentForMouseEvents));

    label.resize(2000, 20);
    EXPECT_EQ(label.shownText(), longText);
    EXPECT_EQ(label.toolTip(), QString());
    EXPECT_TRUE(label.testAttribute(Qt::WA_TransparentForMouseEvents));

    label.setText(QStringLiteral("Short"));
    label.resize(80, 20);
    EXPECT_EQ(label.toolTip(), QString());
}

TEST(ElidedLabelTip, TheViewsOwnTooltipStays)
{
    ElidedLabel label(longText, Theme::font(13), Theme::ink);
    label.setToolTip(QStringLiteral("Why it failed, in full"));
    label.show();
    label.resize(80, 20);
    EXPECT_EQ(label.toolTip(), QStringLiteral("Why it failed, in full"));
}

} // namespace
} // namespace zelk::test
