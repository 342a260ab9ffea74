// The copy row and the switch, driven by clicks.
#include "TestSupport.h"

#include "design/Controls.h"
#include "design/CopyRow.h"
#include "design/PointerButton.h"
#include "design/Toggle.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace zelk::test {
namespace {

// The row gets a value to copy and a separate text to show, and the test checks that the two are
// never mixed up.
TEST(CopyRowTest, APreviewIsShownButTheFullValueIsCopied)
{
    const QString snippet = QStringLiteral("{\n  \"mcpServers\": {\n    \"zelk\": {\n      \"args\": [],\n      \"command\": \"/opt/zelk-mcp\"\n    }\n  }\n}");
    CopyRow row(QStringLiteral("JSON"), snippet, QStringLiteral("For apps that take a settings file"));
    row.resize(600, 44);
    row.show();
    EXPECT_EQ(row.shownText(), QStringLiteral("For apps that take a settings file"));
    EXPECT_EQ(row.button()->text(), QStringLiteral("Copy"));
    QTest::mouseClick(row.button(), Qt::LeftButton, {}, row.button()->rect().center());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), snippet);
    EXPECT_TRUE(row.didCopy());
    EXPECT_EQ(row.button()->text(), QStringLiteral("Copied"));
    // The button goes back to its first wording by itself once copiedMs has passed. The wait ends
    // as soon as it does; four times that span only leaves room for a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row.didCopy(); }, CopyRow::copiedMs * 4));
    EXPECT_EQ(row.button()->text(), QStringLiteral("Copy"));
}

TEST(CopyRowTest, ALongValueKeepsItsBeginningAndEndAroundAnEllipsis)
{
    // No preview text is given here, so the row has to show the path itself, which is too long for
    // a width of 360.
    const QString path = QStringLiteral("/home/someone/Applications/Zelk 2.4 beta/a very long folder name indeed/bin/zelk-mcp");
    CopyRow row(QStringLiteral("Command"), path);
    row.resize(360, 44);
    row.show();
    QCoreApplication::processEvents();
    const QString shown = row.shownText();
    ASSERT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    // The text before the first ellipsis must open the path and all the text after it must close
    // it. An empty piece would pass both checks, so the next one also asks for "/h" and "mcp".
    EXPECT_TRUE(path.startsWith(shown.section(QChar(0x2026), 0, 0)));
    EXPECT_TRUE(path.endsWith(shown.section(QChar(0x2026), 1)));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/h")) && shown.endsWith(QStringLiteral("mcp"))) << shown.toStdString();
    QTest::mouseClick(row.button(), Qt::LeftButton, {}, row.button()->rect().center());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
}

TEST(ZelkToggleTest, TwoQuickPressesEndWhereTheyBegan)
{
    QWidget window;
    auto *toggle = new ZelkToggle(false, &window);
    window.show();
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(16, 10));
    // The second press lands while the knob is still on its way.
    ASSERT_EQ(toggle->animation()->state(), QAbstractAnimation::Running);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(16, 10));
    EXPECT_FALSE(toggle->isOn());
    // isOn() answers at once while the knob lags behind, so its place is read only after the
    // animation has stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggle->animation()->state() == QAbstractAnimation::Stopped; }, 5000));
    EXPECT_EQ(toggle->position(), 0.0);
}

TEST(ZelkToggleTest, AValueChangedElsewhereIsShownWithoutAPress)
{
    QWidget window;
    auto *toggle = new ZelkToggle(false, &window);
    window.show();
    int presses = 0;
    QObject::connect(toggle, &ZelkToggle::switched, [&] { ++presses; });
    toggle->setOn(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggle->animation()->state() == QAbstractAnimation::Stopped; }, 5000));
    EXPECT_EQ(toggle->position(), 1.0);
    // Counted after the animation has ended, so a signal sent at any point of the move would show
    // up here.
    EXPECT_EQ(presses, 0);
}

} // namespace
} // namespace zelk::test
