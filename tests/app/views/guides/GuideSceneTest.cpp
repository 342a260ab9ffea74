// The scene table, and the card's drawings grabbed at fixed times and probed where their
// pieces must be.
#include "LessonSupport.h"

namespace zelk::test {
namespace {

using Kind = GuideScene::Kind;

class GuideSceneCard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings(str("Zelk"), str("Zelk")).clear();
        Appearance::shared().refresh();
    }
    // Draws the scene without showing the view. A time pins the drawing to that moment, while
    // nullopt leaves the moment to the view. The probes index the grabbed image directly, so their
    // coordinates are image pixels.
    QImage at(GuideScene scene, std::optional<double> t, std::optional<int> focus = std::nullopt)
    {
        GuideSceneView view(scene, Mascot::Pose::hello, focus, {str("Inbox"), str("Sources")});
        view.setFixedTime(t);
        return view.grab().toImage();
    }
    MotionScope motion{false};
};

// The tolerance is the sum over red, green and blue; the probes of flat areas below tighten it to
// 4.
bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance;
}

// The backdrop of the drawings: a probe that finds this colour has hit no piece, while the panel
// colour means a tile or paper is there.
QColor soft()
{
    return Theme::accentSoft().color();
}

QColor panel()
{
    return Theme::panel.color();
}

TEST_F(GuideSceneCard, TheTableGivesEveryStepItsScene)
{
    const auto zelk = GuideScene::all(str("zelk-method"));
    // Asserted, since the next line indexes the list.
    ASSERT_EQ(zelk.size(), 5);
    EXPECT_EQ(zelk[0], (GuideSceneEntry{{Kind::idea}, Mascot::Pose::idea}));
    EXPECT_EQ(GuideScene::all(str("capture")).size(), 4);
    const auto layered = GuideScene::all(str("layered-summary"));
    EXPECT_EQ(GuideScene::all(QString()), layered);
    // Ids are matched by case: the capitals aren't recognised and get the layered-summary list as
    // the fallback, while the lowercase id has a list of its own.
    EXPECT_EQ(GuideScene::all(str("PARA")), layered);
    EXPECT_NE(GuideScene::all(str("para")), layered);
    // A step past the list draws a neutral note.
    EXPECT_EQ(GuideScene::at(str("capture"), 9).scene, GuideScene::noteAt(0));
}

TEST_F(GuideSceneCard, ScenesCompareByTheirPayload)
{
    EXPECT_NE(GuideScene::rowsOf(str("folder")), GuideScene::rowsOf(str("areas")));
    EXPECT_NE(GuideScene::noteAt(1), GuideScene::noteAt(2));
    EXPECT_EQ(GuideScene{Kind::idea}, GuideScene{Kind::idea});
}

TEST_F(GuideSceneCard, TheRingFillsClockwiseFromTheTop)
{
    // The flags say whether the ring is lit at three and at nine o'clock. The two probes lie 85
    // pixels right and left of (176, 148). At 1.4 s only the right one is lit, which proves the
    // direction; at 2.6 s both are.
    struct Case { double t; bool three; bool nine; };
    for (const Case c : {Case{0.2, false, false}, Case{1.4, true, false}, Case{2.6, true, true}}) {
        SCOPED_TRACE(c.t);
        const QImage image = at({Kind::ring}, c.t);
        const QColor three = image.pixelColor(261, 148);
        const QColor nine = image.pixelColor(91, 148);
        EXPECT_TRUE(near(three, c.three ? Theme::accent() : QColor(Qt::white))) << three.name().toStdString();
        EXPECT_TRUE(near(nine, c.nine ? Theme::accent() : QColor(Qt::white))) << nine.name().toStdString();
    }
}

TEST_F(GuideSceneCard, FoldersAreUnseenAtTheStart)
{
    // At 0 s the probe sees bare backdrop; by 2 s a folder tile covers its own probe point.
    EXPECT_TRUE(near(at({Kind::folders}, 0).pixelColor(122, 102), soft(), 4));
    EXPECT_TRUE(near(at({Kind::folders}, 2).pixelColor(80, 75), panel(), 4));
}

TEST_F(GuideSceneCard, AFocusBeyondTheTilesDimsThemAll)
{
    const QColor dimmed = at({Kind::folders}, 2, 4).pixelColor(80, 75);
    // A dimmed tile is the panel colour at 45 % over the backdrop, worked out for each channel:
    // from 0.8 towards 1.0 it gives 0.89.
    const QColor expected = QColor::fromRgbF(soft().redF() + 0.45 * (panel().redF() - soft().redF()),
                                             soft().greenF() + 0.45 * (panel().greenF() - soft().greenF()),
                                             soft().blueF() + 0.45 * (panel().blueF() - soft().blueF()));
    EXPECT_TRUE(near(dimmed, expected, 9)) << dimmed.name().toStdString();
}

TEST_F(GuideSceneCard, MessyPapersLineUpAfterASecond)
{
    // One point is probed twice: bare while the papers lie about, covered once they have lined up.
    EXPECT_TRUE(near(at({Kind::messy}, 0).pixelColor(180, 70), soft(), 4));
    EXPECT_TRUE(near(at({Kind::messy}, 1.9).pixelColor(180, 70), panel(), 4));
}

TEST_F(GuideSceneCard, TheCyclePaperJumpsBackEveryFourAndAHalfSeconds)
{
    // Just before 4.5 s the paper is at the right-hand point, and at 4.5 s at the left-hand one.
    // The last check shows that it has left the right and isn't drawn at both.
    EXPECT_TRUE(near(at({Kind::cycle}, 4.4).pixelColor(312, 191), panel(), 4));
    EXPECT_TRUE(near(at({Kind::cycle}, 4.5).pixelColor(88, 191), panel(), 4));
    EXPECT_FALSE(near(at({Kind::cycle}, 4.5).pixelColor(312, 191), panel(), 4));
}

TEST_F(GuideSceneCard, FilingRestsOnAreasWithReducedMotion)
{
    // 2.535 s: the second phase (Areas), the paper arrived and faded out.
    const QImage resting = at({Kind::filing}, 2.535);
    const QImage flying = at({Kind::filing}, 2.0);
    // Opened only after the two timed grabs, so those are drawn with motion on. The third has no
    // time, and the view must pick its resting moment itself, equal to 2.535 s pixel for pixel.
    MotionScope reduced(true);
    const QImage still = at({Kind::filing}, std::nullopt);
    EXPECT_EQ(still, resting);
    EXPECT_NE(still, flying);
    // The drawers' top edges: Areas in the accent colour, Projects plain.
    EXPECT_TRUE(near(still.pixelColor(252, 126), Theme::accent(), 90)) << still.pixelColor(252, 126).name().toStdString();
    // The edge of Projects lies 70 pixels above that of Areas and must stay outside even the wide
    // tolerance of 90.
    EXPECT_FALSE(near(still.pixelColor(252, 56), Theme::accent(), 90));
}

TEST_F(GuideSceneCard, OnlyTheIdeaSceneHasNoCornerMascot)
{
    GuideSceneView idea({Kind::idea}, Mascot::Pose::idea, std::nullopt, {});
    EXPECT_EQ(idea.cornerMascot(), nullptr);
    GuideSceneView ring({Kind::ring}, Mascot::Pose::hello, std::nullopt, {});
    ASSERT_NE(ring.cornerMascot(), nullptr);
    // QRect::bottomRight is one less than position plus size, hence the extra 1. With a margin of
    // 10 in a 400 by 340 view that is (389, 329).
    EXPECT_EQ(ring.cornerMascot()->geometry().bottomRight(), QPoint(400 - 10 - 1, 340 - 10 - 1));
}

TEST_F(GuideSceneCard, AFocusChangeKeepsTheTime)
{
    GuideSceneView view({Kind::folders}, Mascot::Pose::happy, 0, {});
    view.show();
    settle();
    EXPECT_TRUE(view.isTicking());
    // Moves the test's clock by hand. A change of focus must not restart the scene, so the time
    // still reads 1.5 s afterwards.
    testClock() += 1.5;
    view.setFocus(1);
    EXPECT_NEAR(view.time(), 1.5, 1e-9);
    testClock() += 2;
    // Runs one frame by hand at 3.5 s, since the timer is only stopped when a frame notices that
    // the entrance has ended.
    view.frame();
    // The entrance is over: the timer stops.
    EXPECT_FALSE(view.isTicking());
    view.hide();
}

} // namespace
} // namespace zelk::test
