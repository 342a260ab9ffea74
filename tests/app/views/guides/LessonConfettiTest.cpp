// The confetti on a clock the test moves, and the speech bubble's height.
#include "LessonSupport.h"

namespace zelk::test {
namespace {

TEST(LessonConfetti, TheBurstFliesFallsAndFades)
{
    MotionScope motion(false);
    const QSizeF size(400, 400);
    const auto start = GuideConfetti::pieces(size, 0);
    // Asserted, as single pieces are picked by index below.
    ASSERT_EQ(start.size(), 36);
    for (const auto &piece : start) {
        EXPECT_EQ(piece.topLeft, QPointF(200, 220));
        EXPECT_DOUBLE_EQ(piece.color.alphaF(), 1.0);
    }
    // rgb() leaves out the alpha, so the colour is compared apart from the fading.
    EXPECT_EQ(start[3].color.rgb(), Theme::accentSoft().color().rgb());
    // Half of the 2.6 s burst: the first piece has moved 117 right and 152.1 down from (200, 220),
    // and its alpha is down to a half.
    const auto middle = GuideConfetti::pieces(size, 1.3);
    EXPECT_NEAR(middle[0].topLeft.x(), 317, 1e-9);
    EXPECT_NEAR(middle[0].topLeft.y(), 372.1, 1e-9);
    EXPECT_EQ(middle[0].color.rgb(), QColor(Theme::accent()).rgb());
    EXPECT_NEAR(middle[0].color.alphaF(), 0.5, 0.01);
    EXPECT_TRUE(GuideConfetti::pieces(size, 2.6).isEmpty());
}

TEST(LessonConfetti, TheTimerStopsOnceTheBurstIsOver)
{
    MotionScope motion(false);
    GuideConfetti confetti;
    confetti.resize(400, 400);
    confetti.show();
    settle();
    EXPECT_TRUE(confetti.isTicking());
    testClock() += 1.0;
    confetti.frame();
    confetti.repaint();
    const int painted = confetti.paintCount();
    EXPECT_GT(painted, 0);
    // The clock now stands at 2.7 s, past the end. The next frame stops the timer, and a forced
    // repaint must not raise the paint count.
    testClock() += 1.7;
    confetti.frame();
    EXPECT_FALSE(confetti.isTicking());
    confetti.repaint();
    EXPECT_EQ(confetti.paintCount(), painted);
    confetti.hide();
}

TEST(LessonConfetti, ReducedMotionDrawsNothing)
{
    MotionScope motion(true);
    GuideConfetti confetti;
    // At 0.3 s the burst would be in full flight, so an empty result shows that reduced motion
    // outranks the fixed time.
    confetti.setFixedTime(0.3);
    confetti.resize(400, 400);
    confetti.show();
    confetti.repaint();
    EXPECT_EQ(confetti.paintCount(), 0);
    EXPECT_FALSE(confetti.isTicking());
}

TEST(LessonConfetti, TheBubbleIs68HighAndGrowsForLongText)
{
    QWidget box;
    auto *layout = new QVBoxLayout(&box);
    auto *shortOne = new SpeechBubble(str("Hi."), Mascot::Pose::hello, &box);
    QString text;
    for (int i = 0; i < 40; ++i)
        text += str("A long remark that wraps. ");
    auto *longOne = new SpeechBubble(text, Mascot::Pose::think, &box);
    layout->addWidget(shortOne);
    layout->addWidget(longOne);
    // The stretch takes up the spare height, so the short bubble isn't pulled beyond its 68
    // pixels.
    layout->addStretch(1);
    box.resize(600, 800);
    box.show();
    settle();
    EXPECT_EQ(shortOne->height(), 68);
    EXPECT_GT(longOne->height(), 68);
}

} // namespace
} // namespace zelk::test
