// Every menu in the design system's look, opened by clicking a real drop-down menu: the panel
// colour of the appearance, rows with room around them, the accent under the active row, and
// corners that are rounded and see-through while a compositor runs, square and opaque where
// none does (an X11 desktop without one paints see-through corners black). The application's
// own popups follow the same rule for their corners.
#include "TestSupport.h"
#include "design/Appearance.h"
#include "design/Controls.h"
#include "design/Popups.h"
#include "design/Theme.h"

#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace zelk::test {

namespace {

void choose(bool dark)
{
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(QStringLiteral("appearance"),
                                                                       dark ? QStringLiteral("dark") : QStringLiteral("light"));
    Appearance::shared().refresh();
}

int distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

struct LookCase
{
    const char *name;
    bool dark;
    bool composited;
    friend void PrintTo(const LookCase &row, std::ostream *out) { *out << row.name; }
};

class PopupsMenu : public ::testing::TestWithParam<LookCase>
{
protected:
    void SetUp() override
    {
        Popups::install();
        choose(GetParam().dark);
        Popups::pinComposited(GetParam().composited);
    }
    void TearDown() override
    {
        Popups::pinComposited(std::nullopt);
        choose(false);
    }
};

TEST_P(PopupsMenu, OpensInTheDesignsLook)
{
    QWidget window;
    window.resize(300, 200);
    auto *select = new SelectMenu(QStringLiteral("Status"), 30, false, &window);
    select->move(20, 20);
    QAction *first = select->entries()->addAction(QStringLiteral("To do"));
    select->entries()->addAction(QStringLiteral("Doing"));
    select->entries()->addSeparator();
    select->entries()->addAction(QStringLiteral("Done"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QImage picture;
    QRect row;
    bool translucent = true;
    int fontSize = 0;
    QTimer::singleShot(0, [&] {
        QMenu *menu = select->entries();
        if (!QTest::qWaitFor([&] { return menu->isVisible(); }, 10000))
            return;
        menu->setActiveAction(first);
        translucent = menu->testAttribute(Qt::WA_TranslucentBackground);
        fontSize = menu->font().pixelSize();
        row = menu->actionGeometry(first);
        picture = menu->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        menu->close();
    });
    QTest::mouseClick(select, Qt::LeftButton);
    ASSERT_FALSE(picture.isNull()) << "the menu never opened";

    const QColor panel = Theme::panel.color();
    // The padding above the first row is the panel.
    EXPECT_LE(distance(picture.pixelColor(picture.width() / 2, 3), panel), 3);
    EXPECT_EQ(row.top(), Popups::menuPadding);
    EXPECT_EQ(row.left(), Popups::menuPadding);
    EXPECT_EQ(row.height(), Popups::menuRowHeight);
    EXPECT_EQ(fontSize, 13);
    // The active row on the accent, its text in white.
    EXPECT_EQ(picture.pixelColor(row.left() + 3, row.center().y()), Theme::accent());
    bool white = false;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            white = white || distance(picture.pixelColor(x, y), QColor(Qt::white)) < 30;
    EXPECT_TRUE(white);

    EXPECT_EQ(translucent, GetParam().composited);
    const QColor corner = picture.pixelColor(0, 0);
    if (GetParam().composited) {
        EXPECT_EQ(corner.alpha(), 0);
    } else {
        EXPECT_EQ(corner.alpha(), 255);
        EXPECT_LE(distance(corner, panel), 3 * 30);
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, PopupsMenu,
                         ::testing::Values(LookCase{"LightComposited", false, true}, LookCase{"DarkComposited", true, true},
                                           LookCase{"LightOpaque", false, false}, LookCase{"DarkOpaque", true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

} // namespace zelk::test
