// The four exercises driven by clicks over the built-in English data, with motion reduced:
// wrong and right picks, catching by position, the review clock, and bolding the key sentences.
#include "LessonSupport.h"

#include <QSignalSpy>

namespace zelk::test {
namespace {

// Both lookups are dereferenced unchecked, so the id has to name a guide that exists in English
// and has a practice.
Guide::Practice practiceOf(const char *id)
{
    return *Guide::named(str(id), Guide::Language::english)->practice(Guide::Language::english);
}

class GuidePractice : public ::testing::Test
{
protected:
    // Empties the stored settings before the shared appearance is refreshed, so that choices left
    // by an earlier test don't reach the colours probed below.
    void SetUp() override
    {
        QSettings(str("Zelk"), str("Zelk")).clear();
        Appearance::shared().refresh();
    }
    // Takes ownership of the raw page and hands it back in a unique_ptr. The fixed size and the
    // settle call give the widgets real geometry, which clicks, grabs and position checks all
    // depend on.
    template<typename Page>
    std::unique_ptr<Page> shown(Page *page)
    {
        page->resize(680, 600);
        page->show();
        settle();
        return std::unique_ptr<Page>(page);
    }
    // Reduced motion holds for the whole of each test in this fixture, unless a test opens a
    // MotionScope of its own inside it.
    MotionScope motion{true};
};

// Takes a point in the widget's own coordinates. The grabbed image is in device pixels, so the
// point is scaled: at a ratio of 2, (10, 4) reads image pixel (20, 8).
QColor pixel(QWidget *widget, QPoint at)
{
    return widget->grab().toImage().pixelColor(at * widget->devicePixelRatioF());
}

// Adds up the differences of the three channels, so the tolerance is a total and not a limit per
// channel: 20 + 15 + 5 just passes at 40. Alpha is ignored.
bool near(const QColor &a, const QColor &b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST_F(GuidePractice, PlacesFollowTheGuide)
{
    QStringList zelk;
    for (const GuidePlace &place : GuidePlace::taught(*Guide::named(u"zelk-method", Guide::Language::english)))
        zelk.append(place.title);
    EXPECT_EQ(zelk, (QStringList{str("Inbox"), str("Sources"), str("Knowledge"), str("In progress"), str("Done")}));
    QStringList para;
    for (const GuidePlace &place : GuidePlace::taught(*Guide::named(u"para", Guide::Language::english)))
        para.append(place.title);
    EXPECT_EQ(para, (QStringList{str("Projects"), str("Areas"), str("Resources"), str("Archive")}));
}

TEST_F(GuidePractice, SortingKeepsAWrongCardAndFilesARightOne)
{
    // std::get throws if the guide's exercise is of another kind, which fails the test here and
    // not at a later, less clear point.
    const auto items = std::get<Guide::Practice::Sorting>(practiceOf("para").exercise).items;
    const auto places = GuidePlace::taught(*Guide::named(u"para", Guide::Language::english));
    auto page = shown(new SortingPractice(items, places));
    QSignalSpy done(page.get(), &PracticePage::completed);
    PlaceButton *wrong = nullptr;
    // Keeps the first button whose role differs from the first card's answer; without the test on
    // wrong, the last one would win.
    for (PlaceButton *button : page->placeButtons())
        if (button->place().role != items[0].answer && !wrong)
            wrong = button;
    // Samples the middle of the top edge before the click, as the later check needs the unmarked
    // border to compare with.
    const QColor before = pixel(wrong, QPoint(wrong->width() / 2, 0));
    click(wrong);
    EXPECT_EQ(page->index(), 0);
    EXPECT_TRUE(wrong->isAmber());
    // The border is drawn amber.
    const QColor edge = pixel(wrong, QPoint(wrong->width() / 2, 0));
    EXPECT_NE(edge, before);
    EXPECT_GT(edge.red(), edge.blue());
    EXPECT_EQ(page->bubble()->text(), str("Almost. Think about when you'd use it."));
    EXPECT_EQ(page->bubble()->pose(), Mascot::Pose::think);
    // With motion reduced a wrong pick leaves the card in place at once, with no swing to wait
    // for.
    EXPECT_EQ(page->shakeOffset(), 0);

    PlaceButton *right = nullptr;
    for (PlaceButton *button : page->placeButtons())
        if (button->place().role == items[0].answer)
            right = button;
    // The same card is still on top after the wrong pick. The right one moves to the next card,
    // clears the amber mark on the other button and counts only for the place that was right.
    click(right);
    EXPECT_EQ(page->index(), 1);
    EXPECT_FALSE(wrong->isAmber());
    EXPECT_EQ(page->bubble()->text(), items[0].why);
    EXPECT_EQ(page->bubble()->pose(), Mascot::Pose::happy);
    EXPECT_EQ(right->count(), 1);
    EXPECT_EQ(wrong->count(), 0);

    finish(page.get(), *Guide::named(u"para", Guide::Language::english));
    EXPECT_EQ(labelText(page.get(), str("allSorted")), str("All sorted"));
    // The counts over all places must add up to one for each card, so the wrong pick at the start
    // may not have been counted anywhere.
    int total = 0;
    for (PlaceButton *button : page->placeButtons()) {
        EXPECT_FALSE(button->isEnabled());
        total += button->count();
    }
    EXPECT_EQ(total, items.size());
    EXPECT_EQ(done.count(), 1);
    // The buttons are disabled by now, so choose is called directly. A late answer must not send
    // completed a second time.
    page->choose(items.last().answer);
    EXPECT_EQ(done.count(), 1);
}

TEST_F(GuidePractice, AShakeSwingsAndComesToRest)
{
    // Overrides the fixture's reduced motion, since without movement there would be no offset to
    // measure.
    MotionScope moving(false);
    const auto items = std::get<Guide::Practice::Sorting>(practiceOf("para").exercise).items;
    auto page = shown(new SortingPractice(items, GuidePlace::taught(*Guide::named(u"para", Guide::Language::english))));
    // Picks a place that is sure to be wrong: the archive, or the projects if the archive happens
    // to be the answer.
    page->choose(items[0].answer == Bucket::archive ? Bucket::projects : Bucket::archive);
    // Sets the animation's time in milliseconds by hand, so the swing is measured at exact moments
    // without waiting for real time.
    page->shake()->setCurrentTime(37);
    EXPECT_GT(std::abs(page->shakeOffset()), 1);
    page->shake()->setCurrentTime(300);
    EXPECT_NEAR(page->shakeOffset(), 0, 1e-6);
}

TEST_F(GuidePractice, ThoughtsDriftAboutFixedSpots)
{
    // The offset depends on the thought's index and the time alone and is measured from the middle
    // of the field, so it can be checked without a page.
    EXPECT_EQ(CatchingPractice::offset(0, 0), QPointF(-190, -42));
    const QPointF second = CatchingPractice::offset(2, 0);
    EXPECT_NEAR(second.x(), -44.09, 0.01);
    EXPECT_NEAR(second.y(), -0.90, 0.01);
}

TEST_F(GuidePractice, CatchingCountsUpAndFinishesOnce)
{
    const QStringList thoughts = std::get<Guide::Practice::Catching>(practiceOf("capture").exercise).thoughts;
    auto page = shown(new CatchingPractice(thoughts));
    QSignalSpy done(page.get(), &PracticePage::completed);
    EXPECT_EQ(labelText(page.get(), str("caughtCount")), str("0/5"));
    // Reduced motion: standing where the drift puts them at 0, no timer.
    EXPECT_FALSE(page->field()->isTicking());
    const QPoint centre(page->field()->width() / 2, page->field()->height() / 2);
    // The button should be centred on the middle of the field plus its offset. QRect::center works
    // in whole pixels, hence the tolerance of 1.5.
    const QPointF expected = centre + CatchingPractice::offset(1, 0);
    EXPECT_NEAR(page->thoughtButtons()[1]->geometry().center().x(), expected.x(), 1.5);
    int caught = 0;
    for (Button *thought : page->thoughtButtons()) {
        click(thought);
        EXPECT_EQ(labelText(page.get(), str("caughtCount")), QStringLiteral("%1/5").arg(++caught));
    }
    EXPECT_EQ(page->bubble()->text(), str("All safe. Sorting can wait."));
    EXPECT_EQ(done.count(), 1);
}

TEST_F(GuidePractice, TwoEqualThoughtsAreCaughtApart)
{
    // The texts are equal on purpose: a thought must be tracked by its position, or catching one
    // would take both. After the first catch index 1 remains, and the button list still has both
    // entries.
    auto page = shown(new CatchingPractice({str("Same"), str("Same")}));
    QSignalSpy done(page.get(), &PracticePage::completed);
    click(page->thoughtButtons()[0]);
    EXPECT_EQ(page->remaining(), QList<int>{1});
    EXPECT_FALSE(page->thoughtButtons()[1]->isHidden());
    click(page->thoughtButtons()[1]);
    EXPECT_EQ(done.count(), 1);
}

TEST_F(GuidePractice, TheClockAddsUpTheTickedParts)
{
    const auto items = std::get<Guide::Practice::Checklist>(practiceOf("weekly-review").exercise).items;
    auto page = shown(new ChecklistPractice(items));
    QSignalSpy done(page.get(), &PracticePage::completed);
    EXPECT_EQ(page->clock()->usedText(), str("0"));
    EXPECT_EQ(page->clock()->budgetText(), str("/ 20 min"));
    int eight = 0;
    // Looks up the part by its minutes, so the order of the list doesn't matter. The loop has no
    // end check and relies on an 8-minute part being there.
    while (items[eight].minutes != 8)
        ++eight;
    click(page->rows()[eight]);
    EXPECT_EQ(page->clock()->usedText(), str("8"));
    // 8 of 20 is 144°: lit at 72° clockwise from the top, still the surface at 216°.
    const auto onRing = [&](double degrees) {
        // Turns degrees clockwise from the top into a point 61 pixels from the centre (68, 68).
        // The sine moves right and the cosine up, so 72° gives (126, 49) and 216° gives (32, 117).
        const double radians = degrees * M_PI / 180;
        return QPoint(qRound(68 + 61 * std::sin(radians)), qRound(68 - 61 * std::cos(radians)));
    };
    EXPECT_TRUE(near(pixel(page->clock(), onRing(72)), Theme::accent()));
    EXPECT_TRUE(near(pixel(page->clock(), onRing(216)), Theme::surface().color(), 12));
    // Skips the part already ticked, because a second click would untick it and the sum would fall
    // short of 20.
    for (int i = 0; i < items.size(); ++i)
        if (i != eight)
            click(page->rows()[i]);
    EXPECT_EQ(page->clock()->usedText(), str("20"));
    EXPECT_EQ(page->bubble()->text(), str("That's the whole review. See you next Sunday."));
    EXPECT_EQ(done.count(), 1);
    // Unticking one part brings back the opening remark but sends nothing. Ticking it again
    // completes the list anew, so unlike the sorting page this one can send completed more than
    // once.
    click(page->rows()[0]);
    EXPECT_EQ(page->bubble()->text(), str("Tick each part and watch the clock."));
    EXPECT_EQ(done.count(), 1);
    click(page->rows()[0]);
    EXPECT_EQ(done.count(), 2);
}

TEST_F(GuidePractice, BoldingTheKeySentencesShowsTheSummary)
{
    const auto layers = std::get<Guide::Practice::Layers>(practiceOf("layered-summary").exercise);
    auto page = shown(new LayersPractice(layers.sentences, layers.summary));
    QSignalSpy done(page.get(), &PracticePage::completed);
    // Sorts a copy, so the comparison doesn't hang on the order in which the page holds its keys.
    const QList<int> keys = [&] {
        QList<int> k(page->keys().begin(), page->keys().end());
        std::sort(k.begin(), k.end());
        return k;
    }();
    // Asserted because the clicks below take rows 1 and 3 as the key sentences and rows 0 and 2 as
    // details.
    ASSERT_EQ(keys, (QList<int>{1, 3}));
    EXPECT_TRUE(page->summaryLine()->isHidden());
    // A detail is remembered as missed by its row index, here 0. The next right pick resets it to
    // nullopt, which is why 0 and no miss have to be told apart.
    click(page->rows()[0]);
    EXPECT_EQ(page->missed(), 0);
    EXPECT_EQ(page->bubble()->text(), str("That's a detail. What would you want to find in a year?"));
    click(page->rows()[1]);
    EXPECT_TRUE(page->isBold(1));
    EXPECT_EQ(page->missed(), std::nullopt);
    EXPECT_EQ(page->bubble()->text(), str("Click the two sentences worth bolding."));
    // A second click on a bold sentence leaves it bold; it doesn't work as a toggle.
    click(page->rows()[1]);
    EXPECT_TRUE(page->isBold(1));
    click(page->rows()[3]);
    EXPECT_FALSE(page->summaryLine()->isHidden());
    EXPECT_EQ(page->bubble()->text(), str("Now the note says it in one line."));
    EXPECT_EQ(page->bubble()->pose(), Mascot::Pose::happy);
    EXPECT_EQ(done.count(), 1);
    // After the end a detail is still recorded as missed, but the closing remark stays, and the
    // click sends completed again.
    click(page->rows()[2]);
    EXPECT_EQ(page->missed(), 2);
    EXPECT_EQ(page->bubble()->text(), str("Now the note says it in one line."));
    EXPECT_EQ(done.count(), 2);
}

} // namespace
} // namespace zelk::test
