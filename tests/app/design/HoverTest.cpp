// Hover feedback as the pointer and the window's activation drive it: rings lit only in the
// active window, their place and radius read back from the painted window, and surfaces
// whose selection outweighs hover and press.
#include "DesignTestSupport.h"
#include "TestSupport.h"

#include "design/Controls.h"
#include "design/PointerButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

// Hover is driven by a hand-made event, so the real cursor need not move. sendEvent delivers it
// before returning, which lets a test check the tracker on the very next line.
void enter(QWidget *widget)
{
    // The centre, kept in floating point so that odd sizes are not cut. The event wants the same
    // point in three frames: the widget's, its window's and the screen's.
    const QPointF inside(widget->width() / 2.0, widget->height() / 2.0);
    QEnterEvent event(inside, widget->mapTo(widget->window(), inside), widget->mapToGlobal(inside));
    QApplication::sendEvent(widget, &event);
}

void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// Returns false if the window does not become active in time, so callers assert on it. The window
// must be shown first. Activating one window is also how these tests take activation away from
// another.
bool activate(QWidget *window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return waitUntil([window] { return window->isActiveWindow(); });
}

// A white page holding one button at (40, 40).
struct Page
{
    // Takes a button made with new: setParent hands it to the window, which deletes it when the
    // page goes. A test must not delete it, nor use its pointer after the page is gone.
    explicit Page(Button *button)
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::white);
        window.setPalette(palette);
        window.resize(300, 140);
        button->setParent(&window);
        button->move(40, 40);
        // No layout manages the window, so the size has to be set by hand. A test may resize the
        // button again afterwards.
        button->resize(button->sizeHint());
    }

    QWidget window;
};

} // namespace

TEST(HoverTest, RingLightsOnlyInTheActiveWindow)
{
    useAppearance(false);
    auto *button = new PrimaryButton(QStringLiteral("Save"));
    Page page(button);
    QWidget other;
    other.resize(100, 100);
    page.window.show();
    other.show();
    ASSERT_TRUE(activate(&other));
    ASSERT_FALSE(page.window.isActiveWindow());

    HoverBorder *ring = button->hoverBorder();
    enter(button);
    // Hovering and lit are separate states: the enter is remembered in an inactive window, and
    // that memory is what lets activation alone light the ring further down.
    EXPECT_TRUE(ring->tracker()->isHovering());
    EXPECT_FALSE(ring->tracker()->isLit());
    EXPECT_EQ(ring->progress()->animation()->state(), QAbstractAnimation::Stopped);
    // Three columns left of the button, halfway down: with the button at x = 40 this samples x =
    // 37, where a lit ring's stroke runs.
    const QPoint outside(button->x() - 3, button->y() + button->height() / 2);
    EXPECT_EQ(grabbed(&page.window).pixelColor(outside), QColor(Qt::white));

    // The pointer rests on the button while its window becomes active: the ring comes.
    ASSERT_TRUE(activate(&page.window));
    EXPECT_TRUE(ring->tracker()->isLit());
    EXPECT_EQ(ring->progress()->animation()->duration(), 180);
    // The fade is brought to its end before any pixel is read; halfway through, the stroke would
    // be a blend of accent and page.
    finish(ring->progress()->animation());
    EXPECT_DOUBLE_EQ(ring->progress()->value(), 1.0);
    EXPECT_LE(colourDistance(grabbed(&page.window).pixelColor(outside), Theme::accent()), 3);

    // And goes with the window's activation.
    ASSERT_TRUE(activate(&other));
    EXPECT_FALSE(ring->tracker()->isLit());
    finish(ring->progress()->animation());
    EXPECT_DOUBLE_EQ(ring->progress()->value(), 0.0);
    EXPECT_EQ(grabbed(&page.window).pixelColor(outside), QColor(Qt::white));
}

TEST(HoverTest, PrimaryRingStandsThreeOutsideWithTheRadiusGrown)
{
    useAppearance(false);
    for (const bool large : {false, true}) {
        auto *button = new PrimaryButton(QStringLiteral("Create"), large);
        Page page(button);
        page.window.show();
        ASSERT_TRUE(activate(&page.window));
        HoverBorder *ring = button->hoverBorder();
        // With the button at (40, 40) the ring starts at (37, 37) and is 6 wider and 6 higher than
        // the button.
        EXPECT_EQ(ring->geometry(), button->geometry().adjusted(-3, -3, 3, 3));
        // The radius grows by the same 3 as the distance, 7 to 10 and 8 to 11 for the large
        // button, so the ring's corners stay concentric with the button's.
        EXPECT_DOUBLE_EQ(ring->cornerRadius(), (large ? 8 : 7) + 3);
        enter(button);
        finish(ring->progress()->animation());

        const QImage image = grabbed(&page.window);
        const int middle = button->y() + button->height() / 2;
        // The 1.5-wide stroke covers the column 3 outside; between it and the button, the page.
        EXPECT_LE(colourDistance(image.pixelColor(button->x() - 3, middle), Theme::accent()), 3);
        EXPECT_EQ(image.pixelColor(button->x() - 1, middle), QColor(Qt::white));
        // The button's last column is x + width - 1, so x + width + 2 is the third column outside,
        // the mirror of x - 3 on the left.
        EXPECT_LE(colourDistance(image.pixelColor(button->x() + button->width() + 2, middle), Theme::accent()), 3);
        // The rounded corner: at the outer rectangle's corner pixel nothing is drawn.
        EXPECT_EQ(image.pixelColor(button->x() - 3, button->y() - 3), QColor(Qt::white));

        leave(button);
        EXPECT_FALSE(ring->tracker()->isLit());
    }
}

// Unlike the primary ring, this one has the button's own rectangle and its radius of 7, so it
// paints over the edge instead of around it.
TEST(HoverTest, SecondaryRingIsFlushWithItsEdge)
{
    useAppearance(false);
    auto *button = new SecondaryButton(QStringLiteral("Cancel"));
    Page page(button);
    page.window.show();
    ASSERT_TRUE(activate(&page.window));
    EXPECT_EQ(button->hoverBorder()->geometry(), button->geometry());
    EXPECT_DOUBLE_EQ(button->hoverBorder()->cornerRadius(), 7);
    const int middle = button->y() + button->height() / 2;
    const QColor edgeBefore = grabbed(&page.window).pixelColor(button->x(), middle);
    // The edge must differ clearly from the accent beforehand; otherwise the check after the enter
    // could pass with no ring drawn.
    EXPECT_GT(colourDistance(edgeBefore, Theme::accent()), 40);
    enter(button);
    finish(button->hoverBorder()->progress()->animation());
    const QImage image = grabbed(&page.window);
    EXPECT_LE(colourDistance(image.pixelColor(button->x(), middle), Theme::accent()), 3);
    EXPECT_EQ(image.pixelColor(button->x() - 1, middle), QColor(Qt::white));
}

TEST(HoverTest, HiddenButtonDropsItsHover)
{
    auto *button = new PrimaryButton(QStringLiteral("Save"));
    Page page(button);
    page.window.show();
    ASSERT_TRUE(activate(&page.window));
    enter(button);
    ASSERT_TRUE(button->hoverBorder()->tracker()->isLit());
    // The test sends no leave event: hiding alone has to end the hover, or the ring would be lit
    // when the button returns.
    button->hide();
    EXPECT_FALSE(button->hoverBorder()->tracker()->isLit());
    EXPECT_FALSE(button->hoverBorder()->isVisible());
    // Shown again under a pointer that may have moved: no ring until the pointer enters.
    button->show();
    EXPECT_FALSE(button->hoverBorder()->tracker()->isLit());
}

namespace {

// One state of the button and the shade opacity, from 0 to 1, it must settle at. The name becomes
// part of the test's name, so it must be unique and free of spaces and punctuation.
struct SurfaceCase
{
    const char *name;
    bool selected;
    bool hovered;
    bool pressed;
    qreal fill;
};

void PrintTo(const SurfaceCase &c, std::ostream *out) { *out << c.name; }

class SurfaceTest : public ::testing::TestWithParam<SurfaceCase>
{
};

} // namespace

TEST_P(SurfaceTest, FillFollowsSelectionPressAndHover)
{
    const SurfaceCase &c = GetParam();
    auto *button = new SurfaceButton(c.selected, 8);
    Page page(button);
    button->resize(160, 32);
    page.window.show();
    // Needed before the enter, because hover does not count in an inactive window.
    ASSERT_TRUE(activate(&page.window));
    if (c.hovered)
        enter(button);
    if (c.pressed)
        QTest::mousePress(button, Qt::LeftButton);
    // The target jumps as soon as the state changes, while fillOpacity() follows through the
    // animation and matches only once that has finished.
    EXPECT_DOUBLE_EQ(button->targetFillOpacity(), c.fill);
    EXPECT_EQ(button->animation()->duration(), 150);
    finish(button->animation());
    EXPECT_DOUBLE_EQ(button->fillOpacity(), c.fill);

    // Read back: the shade (black in the light appearance) at that opacity over white.
    const QColor centre = grabbed(&page.window).pixelColor(button->geometry().center());
    // An opacity of 0.05 leaves 255 × 0.95 = 242.25, which no colour channel can hold exactly,
    // hence the tolerance of 1.
    EXPECT_LE(colourDistance(centre, composited(Qt::black, c.fill, Qt::white)), 1);
    // Ends the press so that it does not run on into the next case. The checks above do not return
    // on failure, so this is reached even when they fail.
    if (c.pressed)
        QTest::mouseRelease(button, Qt::LeftButton);
}

// All three selected rows expect 0.08: hover and press add nothing to a selection, and a plain
// press looks as strong as one.
INSTANTIATE_TEST_SUITE_P(Hover, SurfaceTest, ::testing::Values(
    SurfaceCase{"idle", false, false, false, 0},
    SurfaceCase{"hovered", false, true, false, 0.05},
    SurfaceCase{"pressed", false, true, true, 0.08},
    SurfaceCase{"selected", true, false, false, 0.08},
    SurfaceCase{"selectedHovered", true, true, false, 0.08},
    SurfaceCase{"selectedPressed", true, true, true, 0.08}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HoverTest, SurfaceIgnoresHoverInAnInactiveWindow)
{
    auto *button = new SurfaceButton(false, 8);
    Page page(button);
    QWidget other;
    page.window.show();
    other.show();
    ASSERT_TRUE(activate(&other));
    enter(button);
    EXPECT_DOUBLE_EQ(button->targetFillOpacity(), 0);
    ASSERT_TRUE(activate(&page.window));
    // No second enter is sent: activation alone moves the target from 0 to 0.05.
    EXPECT_DOUBLE_EQ(button->targetFillOpacity(), 0.05);
}

TEST(HoverTest, HoverSurfaceFadesAFaintShadeOverItsTarget)
{
    useAppearance(false);
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    window.resize(200, 100);
    auto *card = new QWidget(&window);
    card->setGeometry(20, 20, 120, 50);
    auto *surface = new HoverSurface(card, 10);
    window.show();
    ASSERT_TRUE(activate(&window));
    // The event goes to the card, not to the surface, which has to notice its target's hover by
    // itself.
    enter(card);
    EXPECT_EQ(surface->progress()->animation()->duration(), 150);
    finish(surface->progress()->animation());
    // The card's centre: 20 + 120 / 2 = 80 across and 20 + 50 / 2 = 45 down.
    EXPECT_LE(colourDistance(grabbed(&window).pixelColor(80, 45), composited(Qt::black, 0.04, Qt::white)), 1);
    leave(card);
    finish(surface->progress()->animation());
    EXPECT_EQ(grabbed(&window).pixelColor(80, 45), QColor(Qt::white));
}
