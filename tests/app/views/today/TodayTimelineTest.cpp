// The day timeline at fixed moments: its hours, height and block places for tables of events,
// the overlap columns, what long and short blocks show, the dimming of ended events, the now
// line that lets clicks through, an event that runs past midnight, and the layouts it skips.
#include "TodayFixture.h"
#include "app/ShownToolTip.h"

#include "design/Chip.h"
#include "views/meetings/MeetingsText.h"
#include "views/today/DayTimeline.h"

#include <QTest>

namespace zelk::test {
namespace {

// The date that event() and at() build on, so events and the current moment share one day unless a
// test gives another end day.
const QDate day = todayNow.date();

// The title follows from the id, so events in one table can be told apart. An event past midnight
// is made by passing a later endDay, since an end time alone would lie before the start.
AgendaEvent event(const QString &id, const QTime &start, const QTime &end, const QDate &endDay = day)
{
    AgendaEvent event;
    event.id = id;
    event.title = u"Event "_s + id;
    event.start = QDateTime(day, start);
    event.end = QDateTime(endDay, end);
    return event;
}

QDateTime at(int hour, int minute) { return QDateTime(day, QTime(hour, minute)); }

// A timeline 400 wide: W = 360 beside the 40-point ruler.
struct Shown
{
    // Without a status function no block gets a chip. The click callback holds this object's
    // address, so a Shown must stay where it was made.
    explicit Shown(const QList<AgendaEvent> &events, const QDateTime &now,
                   DayTimeline::StatusOf status = [](const AgendaEvent &) { return std::nullopt; })
        : timeline(status, [this](const AgendaEvent &event) { opened << event.id; })
    {
        // Only the width matters here; the timeline sets its own height from the hours it shows.
        timeline.resize(400, 100);
        timeline.show(events, now);
        // The timeline's own show(events, now) hides the one inherited from QWidget, so that one
        // has to be named in full.
        timeline.QWidget::show();
    }
    // A block's place with the inset at the top taken off, so that y counts from the line of the
    // first hour, as the timeline's y() does.
    QRect block(int index) const
    {
        return timeline.blocks().at(index)->geometry().translated(0, -DayTimeline::inset);
    }
    DayTimeline timeline;
    QStringList opened;
};

struct HoursCase
{
    const char *name;
    QList<AgendaEvent> events;
    QDateTime now;
    int first;
    int last;
    // The height of the hours alone, 48 for each and 8 more at the end, without the inset above
    // them.
    int height;
    // Defined as a friend inside the struct, where GoogleTest still finds it through the
    // parameter's type.
    friend void PrintTo(const HoursCase &row, std::ostream *out) { *out << row.name; }
};

class TodayTimelineHours : public ::testing::TestWithParam<HoursCase>
{};

TEST_P(TodayTimelineHours, RunFromTheEarlierOfNowAndTheFirstStartToTheLastEnd)
{
    const HoursCase &row = GetParam();
    Shown shown(row.events, row.now);
    EXPECT_EQ(shown.timeline.firstHour(), row.first);
    EXPECT_EQ(shown.timeline.lastHour(), row.last);
    EXPECT_EQ(shown.timeline.timelineHeight(), row.height);
    EXPECT_EQ(shown.timeline.height(), DayTimeline::inset + row.height);
}

// An end on the hour adds nothing, while one minute past opens a new hour: 16:00 ends at 16 and
// 16:01 at 17. At 09:40 with an end at 11:00, the range 9 to 11 is stretched to three hours, 3 *
// 48 + 8 = 152.
INSTANTIATE_TEST_SUITE_P(
    Table, TodayTimelineHours,
    ::testing::Values(HoursCase{"NoEventsEarly", {}, at(8, 15), 8, 18, 10 * 48 + 8},
                      HoursCase{"ThreeHoursAtLeast", {event(u"a"_s, QTime(10, 0), QTime(11, 0))}, at(9, 40), 9, 12, 152},
                      HoursCase{"EndPastTheHour", {event(u"a"_s, QTime(12, 0), QTime(16, 1))}, at(12, 0), 12, 17, 5 * 48 + 8},
                      HoursCase{"EndOnTheHour", {event(u"a"_s, QTime(12, 0), QTime(16, 0))}, at(12, 0), 12, 16, 4 * 48 + 8},
                      HoursCase{"PastMidnightEndsAt24",
                                {event(u"a"_s, QTime(23, 0), QTime(1, 0), day.addDays(1))},
                                at(10, 0),
                                10,
                                24,
                                14 * 48 + 8}),
    [](const ::testing::TestParamInfo<HoursCase> &info) { return std::string(info.param.name); });

TEST(TodayTimeline, AnHourLongEventIsPlacedByItsMinutes)
{
    Shown shown({event(u"a"_s, QTime(10, 0), QTime(11, 0))}, at(9, 40));
    ASSERT_EQ(shown.timeline.blocks().size(), 1);
    // The hours start at 9, so 10:00 lies at 48. The block starts one point lower and is two
    // shorter than its hour, 49 and 46, and it starts after the ruler of 40 and leaves 4 free of
    // its width.
    EXPECT_EQ(shown.block(0), QRect(40, 49, 360 - 4, 46));
    EXPECT_EQ(shown.timeline.y(at(10, 30)), 72);
    // The now line at 09:40, centred on its 8-point dot.
    ASSERT_TRUE(shown.timeline.nowY());
    // Forty minutes after 9:00 at 48 an hour is 32; the small tolerance is for the floating-point
    // division.
    EXPECT_NEAR(*shown.timeline.nowY(), 48 * 40 / 60.0, 0.01);
}

TEST(TodayTimeline, AnEndedEventIsDimmedUnderTheNowLine)
{
    Shown shown({event(u"a"_s, QTime(14, 0), QTime(14, 30))}, at(15, 0));
    EXPECT_EQ(shown.timeline.firstHour(), 14);
    // The event and the current moment need only the hours up to 15; the minimum of three hours
    // brings the end to 17.
    EXPECT_EQ(shown.timeline.lastHour(), 17);
    TimelineBlock *block = shown.timeline.blocks().first();
    EXPECT_TRUE(block->isPast());
    EXPECT_DOUBLE_EQ(block->drawnOpacity(), 0.55);
    ASSERT_TRUE(shown.timeline.nowY());
    EXPECT_EQ(*shown.timeline.nowY(), 48);

    // The now line is drawn over the blocks and lets a click through to the one below it.
    Shown covered({event(u"b"_s, QTime(14, 40), QTime(15, 30))}, at(15, 0));
    // The inset is added back because childAt() works in the timeline's own coordinates. The line
    // lies at 48 and the block runs from 33 to about 71, so the point is on both.
    const QPoint onLine(100, DayTimeline::inset + int(*covered.timeline.nowY()));
    // childAt() passes over widgets that are transparent to the mouse. A now line that took clicks
    // itself would be returned here instead of the block.
    QWidget *under = covered.timeline.childAt(onLine);
    ASSERT_EQ(under, covered.timeline.blocks().first());
    // The point is turned into the block's coordinates, as the click is sent to the block
    // directly.
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&covered.timeline, onLine));
    EXPECT_EQ(covered.opened, QStringList{u"b"_s});
}

TEST(TodayTimeline, AnEventPastMidnightEndsAtTheBottomAndIsClipped)
{
    Shown shown({event(u"late"_s, QTime(23, 0), QTime(1, 0), day.addDays(1))}, at(10, 0));
    const QRect block = shown.block(0);
    // 23:00 is 13 hours after the first hour shown, plus the one point of space above a block.
    EXPECT_EQ(block.top(), 13 * 48 + 1);
    // Only the hour before midnight counts: the event lasts two hours, but its block is 46 high
    // and not 94.
    EXPECT_EQ(block.height(), 48 - 2);
    // Nothing reaches below the timeline, whose own bounds clip its children.
    EXPECT_LE(block.bottom(), shown.timeline.timelineHeight());
}

struct ColumnsCase
{
    const char *name;
    QList<AgendaEvent> events;
    // One entry for each event in the same order: its column, counted from 0, and the number of
    // columns its group is split into.
    QList<TimelineColumn> columns;
    friend void PrintTo(const ColumnsCase &row, std::ostream *out) { *out << row.name; }
};

class TodayTimelineColumns : public ::testing::TestWithParam<ColumnsCase>
{};

TEST_P(TodayTimelineColumns, OverlapsShareTheWidthOfTheirGroup)
{
    const ColumnsCase &row = GetParam();
    const QHash<QString, TimelineColumn> layout = DayTimeline::columns(row.events);
    for (qsizetype i = 0; i < row.events.size(); ++i) {
        // Looked up by the event's selection key, so the events of one row need different keys.
        const TimelineColumn place = layout.value(MeetingsText::selectionKey(row.events[i]));
        EXPECT_EQ(place, row.columns[i]) << "event " << i << " at column " << place.column << " of " << place.of;
    }
    // The moment lies before the events in the table, and only x and width are compared, so the
    // hours shown do not matter.
    Shown shown(row.events, at(8, 0));
    ASSERT_EQ(shown.timeline.blocks().size(), row.events.size());
    for (qsizetype i = 0; i < row.events.size(); ++i) {
        // With two columns each is 180 wide: the second starts at 40 + 180 = 220, and a block in
        // it is 176 wide after the 4 left free.
        const qreal width = 360.0 / row.columns[i].of;
        EXPECT_EQ(shown.block(int(i)).x(), qRound(40 + row.columns[i].column * width));
        EXPECT_EQ(shown.block(int(i)).width(), qRound(width - 4));
    }
}

// In the first row c starts just as a ends and takes over column 0, yet it stays at half width
// because b overlaps both and ties them into one group. Events that merely touch do not overlap,
// so the second row gives each the full width.
INSTANTIATE_TEST_SUITE_P(
    Table, TodayTimelineColumns,
    ::testing::Values(ColumnsCase{"ThirdReusesTheFreedColumn",
                                  {event(u"a"_s, QTime(10, 0), QTime(11, 0)), event(u"b"_s, QTime(10, 30), QTime(11, 30)),
                                   event(u"c"_s, QTime(11, 0), QTime(12, 0))},
                                  {{0, 2}, {1, 2}, {0, 2}}},
                      ColumnsCase{"BackToBackIsFullWidth",
                                  {event(u"a"_s, QTime(9, 0), QTime(10, 0)), event(u"b"_s, QTime(10, 0), QTime(11, 0))},
                                  {{0, 1}, {0, 1}}},
                      ColumnsCase{"EqualStartsHalfWidth",
                                  {event(u"a"_s, QTime(10, 0), QTime(10, 30)), event(u"b"_s, QTime(10, 0), QTime(11, 0))},
                                  {{0, 2}, {1, 2}}}),
    [](const ::testing::TestParamInfo<ColumnsCase> &info) { return std::string(info.param.name); });

TEST(TodayTimeline, ALongBlockAddsItsTimesAndChipAShortOneIsOneLine)
{
    const StatusChip ready{u"Summary ready"_s, Theme::green};
    Shown shown({event(u"short"_s, QTime(9, 0), QTime(9, 30)), event(u"long"_s, QTime(10, 0), QTime(10, 45))}, at(8, 0),
                [&](const AgendaEvent &) { return std::optional<StatusChip>(ready); });
    const TimelineBlock *brief = shown.timeline.blocks().at(0);
    const TimelineBlock *full = shown.timeline.blocks().at(1);
    EXPECT_EQ(brief->titleLines(), 1);
    EXPECT_TRUE(brief->rangeText().isEmpty());
    // The status function offers a chip for both events, so it is the short block itself that
    // leaves it out.
    EXPECT_FALSE(brief->chip());
    EXPECT_EQ(full->titleLines(), 2);
    EXPECT_EQ(full->rangeText(), u"10:00 – 10:45"_s);
    ASSERT_TRUE(full->chip());
    EXPECT_EQ(full->chip()->text, u"Summary ready"_s);
    // Under 37.5 minutes at 48 an hour, a block is 28 high.
    EXPECT_EQ(shown.block(0).height(), 28);
    EXPECT_EQ(shown.block(1).height(), 36 - 2);
}

// At 48 an hour an hour-long block is shorter than a long block's label: its status chip still
// shows under the time range, hanging below the block's ground. Looked for in the painting.
TEST(TodayTimeline, AnHourLongBlockShowsItsChipUnderItsTimes)
{
    cleanDefaults();
    const quint32 accent = Theme::palette().accent;
    const StatusChip happening{u"Happening now"_s, ZColor{accent, accent}};
    Shown shown({event(u"a"_s, QTime(10, 0), QTime(11, 0))}, at(10, 20),
                [&](const AgendaEvent &) { return std::optional<StatusChip>(happening); });
    // Converted to a format without transparency, so each pixel can be compared directly with an
    // opaque colour.
    const QImage picture = shown.timeline.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect block = shown.timeline.blocks().first()->geometry();
    ASSERT_EQ(block.height(), 46);

    // The capsule is the one ground of the surface colour, right of the block's bar.
    const QRgb capsule = Theme::surface().color().rgb();
    QRect found;
    // Starts 12 points into the block to stay clear of its bar. Each match widens the rectangle,
    // which ends up around the whole capsule; it relies on one picture pixel for each point.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = block.left() + 12; x < picture.width(); ++x)
            if (picture.pixel(x, y) == capsule)
                found |= QRect(x, y, 1, 1);
    ASSERT_FALSE(found.isNull()) << "no chip painted";
    EXPECT_NEAR(found.height(), Chip::chipHeight, 1);
    // The space of 5 at the top, one line of title and one line of times: the chip may not start
    // above their sum.
    const int textBelow = 5 + QFontMetrics(Theme::font(12, QFont::Medium)).height() + QFontMetrics(Theme::font(11)).height();
    EXPECT_GE(found.top(), block.top() + textBelow);
    // Proof that the chip really hangs out of the block: its last row lies below the block's own.
    EXPECT_GT(found.bottom(), block.bottom());

    // Its dot in the accent colour, at the capsule's leading end.
    const QColor dot = Theme::accent();
    bool dotFound = false;
    for (int y = found.top(); y <= found.bottom(); ++y)
        for (int x = found.left(); x < found.left() + 16; ++x) {
            // Smooth edges mix colours, so a difference of less than 12 in each channel counts as
            // a match.
            const QColor seen(picture.pixel(x, y));
            dotFound = dotFound || (std::abs(seen.red() - dot.red()) < 12 && std::abs(seen.green() - dot.green()) < 12
                                    && std::abs(seen.blue() - dot.blue()) < 12);
        }
    EXPECT_TRUE(dotFound);
}

// Back to back, the next block would cover the chip hanging below the first: it stands beside
// the first's time range instead, inside its block, painted whole; a block with nothing after it
// keeps its chip under its times.
TEST(TodayTimeline, BackToBackTheNextBlockLeavesTheChipWhole)
{
    cleanDefaults();
    const quint32 accent = Theme::palette().accent;
    const StatusChip happening{u"Happening now"_s, ZColor{accent, accent}};
    Shown shown({event(u"a"_s, QTime(10, 0), QTime(11, 0)), event(u"b"_s, QTime(11, 0), QTime(12, 0))}, at(10, 20),
                [&](const AgendaEvent &event) {
                    // Only the first event has a status, so a capsule found in the picture can
                    // belong to no other block.
                    return event.id == u"a"_s ? std::optional<StatusChip>(happening) : std::nullopt;
                });
    const QRect first = shown.timeline.blocks().at(0)->geometry();
    const QRect next = shown.timeline.blocks().at(1)->geometry();
    // QRect's bottom() is the last row inside the rectangle. Each block leaves one point free at
    // its end of the hour, so two empty rows lie between them and the next top is three further
    // on.
    ASSERT_EQ(next.top(), first.bottom() + 3);

    const QImage picture = shown.timeline.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb capsule = Theme::surface().color().rgb();
    QRect found;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = first.left() + 12; x < picture.width(); ++x)
            if (picture.pixel(x, y) == capsule)
                found |= QRect(x, y, 1, 1);
    ASSERT_FALSE(found.isNull()) << "no chip painted";
    EXPECT_NEAR(found.height(), Chip::chipHeight, 1);
    EXPECT_TRUE(first.contains(found)) << "the chip lies inside its own block";
    EXPECT_FALSE(found.intersects(next));
    // Right of the time range, on its line.
    const QFontMetrics range(Theme::font(11));
    // The offsets 5, 3 and 8 lead to where the times begin; adding their painted width gives the
    // place the chip has to clear.
    EXPECT_GT(found.left(), first.left() + 5 + 3 + 8 + range.horizontalAdvance(u"10:00 – 11:00"_s));
    // Starting above the lower edge of the times is what tells this place from the one underneath
    // them.
    EXPECT_LT(found.top(), first.top() + 5 + QFontMetrics(Theme::font(12, QFont::Medium)).height() + range.height());
}

TEST(TodayTimeline, TheTooltipShowsMarkupAsTyped)
{
    for (const QString &title : markupLikeTexts()) {
        AgendaEvent tagged = event(u"a"_s, QTime(10, 0), QTime(11, 0));
        tagged.title = title;
        Shown shown({tagged}, at(8, 0));
        // The title must come out of the tooltip character for character, with nothing in it taken
        // as formatting, followed by the times.
        EXPECT_EQ(shownToolTip(shown.timeline.blocks().first()->toolTip()), title + u", 10:00 – 11:00"_s);
    }
}

TEST(TodayTimeline, LaysOutAgainOnlyForNewEventsWidthOrMinute)
{
    const QList<AgendaEvent> events{event(u"a"_s, QTime(10, 0), QTime(11, 0))};
    Shown shown(events, at(9, 40));
    // The count after the first showing is the base, so the test does not depend on how many
    // layouts that took.
    const int first = shown.timeline.layouts();
    // Thirty seconds later it is still 09:40, and with equal events and width nothing needs
    // placing again.
    shown.timeline.show(events, at(9, 40).addSecs(30));
    EXPECT_EQ(shown.timeline.layouts(), first);
    shown.timeline.show(events, at(9, 41));
    EXPECT_EQ(shown.timeline.layouts(), first + 1);
    shown.timeline.resize(500, 100);
    EXPECT_EQ(shown.timeline.layouts(), first + 2);
    // The width left beside the ruler grows with the widget: 500 - 40 = 460, less the 4 left free.
    EXPECT_EQ(shown.block(0).width(), 460 - 4);
    // The times, the width and the minute are the same as before; the different event alone must
    // bring a new layout.
    shown.timeline.show({event(u"b"_s, QTime(10, 0), QTime(11, 0))}, at(9, 41));
    EXPECT_EQ(shown.timeline.layouts(), first + 3);
}

} // namespace
} // namespace zelk::test
