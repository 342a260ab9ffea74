// The Meetings screen's lists and its current item: day groups with their dividers, two
// occurrences of a recurring event told apart, the past days latest first, and the choice that
// stays while its item exists and falls back to the first item once it is gone.
#include "TestSupport.h"

#include "views/meetings/MeetingsLists.h"
#include "views/meetings/MeetingsListView.h"
#include "views/meetings/MeetingsText.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace zelk::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Builds events and recorded entries around one fixed Monday morning, passes them with that moment
// and a locale to the static MeetingsLists functions, and compares the rows, keys and matches that
// come back. shape() flattens rows to strings, so one assertion covers a whole list. The last test
// carries such rows on into a MeetingsListView, where it reads the model, clicks, renders pixels
// and counts signals. There the order matters: the view is filled and put on screen before
// rectangles are measured, and each spy is attached just before the step it observes.
const QDateTime now(QDate(2027, 1, 11), QTime(9, 0));
// Pins day and month names, so headings such as "Tue, Jan 12" are expected alike on a machine with
// another locale.
const QLocale en(u"en_US"_s);

// The end is derived from the start: the default 30 minutes add 1800 seconds, so an event starting
// at 08:00 ends at 08:30 and counts as ended at the fixed 09:00.
AgendaEvent event(const QString &id, const QString &title, const QDateTime &start, int minutes = 30)
{
    AgendaEvent made;
    made.id = id;
    made.title = title;
    made.start = start;
    made.end = start.addSecs(minutes * 60);
    return made;
}

// The id doubles as the title, and the creation time decides the day the entry is listed under. A
// test that matches by title overwrites the title afterwards.
MeetingEntry entry(const QString &id, const QDateTime &created)
{
    MeetingEntry made;
    made.note.id = id;
    made.note.title = id;
    made.note.created = created;
    return made;
}

// "H:…" for a heading, "-" for a divider, the title or id for an item.
QStringList shape(const QList<MeetingsRow> &rows)
{
    QStringList out;
    for (const MeetingsRow &row : rows) {
        switch (row.kind) {
        case MeetingsRow::Kind::heading: out << u"H:"_s + row.heading; break;
        case MeetingsRow::Kind::divider: out << u"-"_s; break;
        case MeetingsRow::Kind::event: out << row.event.title; break;
        case MeetingsRow::Kind::entry: out << row.entry.id(); break;
        }
    }
    return out;
}

TEST(MeetingsLists, UpcomingDaysAreGroupsWithDividersBeforeTheSecondAndThird)
{
    // The starts are 09:30 and 11:00 today, 09:00 tomorrow and 09:00 on January 14. January 13 has
    // no event and must leave no heading behind, so nine rows result: three headings, four events
    // and two dividers.
    const QList<AgendaEvent> events{event(u"a"_s, u"Standup"_s, now.addSecs(1800)),
                                    event(u"b"_s, u"Review"_s, now.addSecs(7200)),
                                    event(u"c"_s, u"Planning"_s, now.addDays(1)),
                                    event(u"d"_s, u"Retro"_s, now.addDays(3))};
    EXPECT_EQ(shape(MeetingsLists::upcoming(events, now, en)),
              (QStringList{u"H:Today, Mon, Jan 11"_s, u"Standup"_s, u"Review"_s, u"-"_s, u"H:Tomorrow, Tue, Jan 12"_s,
                           u"Planning"_s, u"-"_s, u"H:Thu, Jan 14"_s, u"Retro"_s}));
}

TEST(MeetingsLists, OccurrencesOfARecurringEventAreRowsChosenApart)
{
    // Both occurrences share the id and the title, as a recurring event's do; the start is all
    // that can tell their keys apart.
    const QList<AgendaEvent> daily{event(u"daily"_s, u"Daily"_s, now.addSecs(3600)),
                                   event(u"daily"_s, u"Daily"_s, now.addDays(1).addSecs(3600))};
    const QList<MeetingsRow> rows = MeetingsLists::upcoming(daily, now, en);
    // The rows are heading, event, divider, heading, event, which puts the occurrences at 1 and 4.
    // Asserting the size first keeps the indexing below in range.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_NE(rows[1].selection(), rows[4].selection());
    // The second occurrence chosen stays chosen; the first is not.
    const auto chosen = MeetingsLists::current(rows[4].selection(), MeetingsSpan::upcoming, daily, daily, {});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, rows[4].selection());
}

TEST(MeetingsLists, PastDaysComeLatestFirstAndKeepTheirOrder)
{
    // The first two were made at 08:50 and 08:00 today, the third two days back. The input is
    // already newest first, and grouping must not turn the entries of a day around.
    const QList<MeetingEntry> meetings{entry(u"c.md"_s, now.addSecs(-600)), entry(u"b.md"_s, now.addSecs(-3600)),
                                       entry(u"a.md"_s, now.addDays(-2))};
    EXPECT_EQ(shape(MeetingsLists::past(meetings, now, en)),
              (QStringList{u"H:Today, Mon, Jan 11"_s, u"c.md"_s, u"b.md"_s, u"-"_s, u"H:Sat, Jan 9"_s, u"a.md"_s}));
    // Without meetings there is no row at all, not even a heading for today.
    EXPECT_TRUE(MeetingsLists::past({}, now, en).isEmpty());
}

TEST(MeetingsLists, AChoiceStaysWhileItsItemExistsThenFallsBack)
{
    // Runs from 08:00 to 08:30, so it is over at 09:00: it belongs to the loaded events but not to
    // the upcoming ones. The two lists below differ by just this event.
    const AgendaEvent ended = event(u"e"_s, u"Ended"_s, now.addSecs(-3600));
    const AgendaEvent next = event(u"n"_s, u"Next"_s, now.addSecs(600));
    const QList<AgendaEvent> events{ended, next};
    const QList<AgendaEvent> upcoming{next};
    const MeetingsSelection endedKey{MeetingsSelection::Kind::event, MeetingsText::selectionKey(ended)};
    const MeetingsSelection nextKey{MeetingsSelection::Kind::event, MeetingsText::selectionKey(next)};

    // Nothing chosen: the earliest event not ended.
    EXPECT_EQ(MeetingsLists::current(std::nullopt, MeetingsSpan::upcoming, events, upcoming, {}), nextKey);
    // An ended choice stays while the agenda holds it.
    EXPECT_EQ(MeetingsLists::current(endedKey, MeetingsSpan::upcoming, events, upcoming, {}), endedKey);
    // Moved in the calendar: another key, so the choice falls back.
    AgendaEvent moved = ended;
    // The id stays "e" and only the start goes from 08:00 to 08:15. That is enough to make the old
    // key match nothing.
    moved.start = ended.start.addSecs(900);
    EXPECT_EQ(MeetingsLists::current(endedKey, MeetingsSpan::upcoming, {moved, next}, upcoming, {}), nextKey);
    EXPECT_EQ(MeetingsLists::current(std::nullopt, MeetingsSpan::upcoming, {}, {}, {}), std::nullopt);

    // The past list: the newest recorded meeting, until the chosen one is deleted.
    const QList<MeetingEntry> meetings{entry(u"new.md"_s, now), entry(u"old.md"_s, now.addDays(-1))};
    const MeetingsSelection old{MeetingsSelection::Kind::entry, u"old.md"_s};
    const MeetingsSelection newest{MeetingsSelection::Kind::entry, u"new.md"_s};
    // The event lists are passed here too, but for the past span the fallback comes from the
    // recorded meetings.
    EXPECT_EQ(MeetingsLists::current(std::nullopt, MeetingsSpan::past, events, upcoming, meetings), newest);
    EXPECT_EQ(MeetingsLists::current(old, MeetingsSpan::past, events, upcoming, meetings), old);
    // Only the newer note is left in the list, so the chosen key finds nothing and the first entry
    // takes over; with an empty list the result is no selection.
    EXPECT_EQ(MeetingsLists::current(old, MeetingsSpan::past, events, upcoming, {meetings.first()}), newest);
    EXPECT_EQ(MeetingsLists::current(old, MeetingsSpan::past, events, upcoming, {}), std::nullopt);
}

TEST(MeetingsLists, AnEventsRecordedMeetingIsTheNewestOfItsDayUnderItsTitleInAnyCase)
{
    // Newest first, as the snapshot gives them; titles are the notes' headings.
    MeetingEntry newer = entry(u"newer.md"_s, now.addSecs(3600));
    newer.note.title = u"Design SYNC"_s;
    MeetingEntry older = entry(u"older.md"_s, now);
    older.note.title = u"design sync - Summary"_s;
    MeetingEntry yesterday = entry(u"yesterday.md"_s, now.addDays(-1));
    yesterday.note.title = u"Standup"_s;
    const MeetingsLists::RecordedIndex index = MeetingsLists::recordedIndex({newer, older, yesterday});
    // The event starts at 09:10. The older note, made at 09:00, is nearer in time than the one
    // made at 10:00, yet the later one wins: the day and the title decide, then the newest comes
    // first.
    const std::optional<MeetingEntry> found = MeetingsLists::recordedFor(event(u"a"_s, u"Design sync"_s, now.addSecs(600)), index);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id(), u"newer.md"_s);
    // Title and day must both agree. "Design sync" has no note on the following day, and the
    // "Standup" note of January 10 does not serve an event of January 11; asked for on its own
    // day, it is found in lower case too.
    EXPECT_FALSE(MeetingsLists::recordedFor(event(u"b"_s, u"Design sync"_s, now.addDays(1)), index));
    EXPECT_FALSE(MeetingsLists::recordedFor(event(u"c"_s, u"Standup"_s, now), index));
    EXPECT_TRUE(MeetingsLists::recordedFor(event(u"d"_s, u"standup"_s, now.addDays(-1)), index));
}

TEST(MeetingsLists, AnUnknownStoredSpanReadsAsUpcoming)
{
    // The span is kept as text, so reading must cope with a word it does not know: "later" gives
    // the upcoming span instead of failing.
    EXPECT_EQ(MeetingsSpans::fromText(u"past"_s), MeetingsSpan::past);
    EXPECT_EQ(MeetingsSpans::fromText(u"later"_s), MeetingsSpan::upcoming);
    EXPECT_EQ(MeetingsSpans::text(MeetingsSpan::past), u"past"_s);
}

} // namespace
} // namespace zelk::test

namespace zelk::test {
namespace {

TEST(MeetingsListsView, RowsCarryTheirChipsAndPeopleAndAClickChooses)
{
    AgendaEvent zoom = event(u"z"_s, u"Design sync"_s, now.addSecs(3600));
    zoom.joinURL = u"https://us02web.zoom.us/j/12345678901"_s;
    // Four people make the row name two and count the others, 4 - 2 = 2. The entry that is an
    // address is turned into a name, "First Last".
    zoom.people = {u"first.last@x.com"_s, u"Bea"_s, u"Cy"_s, u"Dee"_s};
    AgendaEvent plain = event(u"p"_s, u"Planning"_s, now.addDays(1));
    const QList<AgendaEvent> events{zoom, plain};
    const QList<MeetingsRow> rows = MeetingsLists::upcoming(events, now, en);

    MeetingsListView view;
    // A fixed size keeps the row geometry repeatable; the rows clicked below have to lie inside
    // the viewport.
    view.resize(340, 600);
    // The first event is current, since nothing was chosen. "Planning" is the title the brief
    // belongs to, which is why row 4 gets the "Brief ready" chip and row 1 gets none.
    view.show(rows, MeetingsLists::current(std::nullopt, MeetingsSpan::upcoming, events, events, {}), {},
              u"Planning"_s, u"Ask about the budget"_s, now);
    // The list's own show() takes rows and hides the inherited one, so the base class is named to
    // put the widget on screen.
    view.QWidget::show();
    QCoreApplication::processEvents();

    MeetingsListModel *model = view.rows();
    ASSERT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->shown(1).people, u"First Last, Bea and 2 more"_s);
    EXPECT_FALSE(model->shown(1).chip);
    ASSERT_TRUE(model->shown(4).chip);
    EXPECT_EQ(model->shown(4).chip->text, u"Brief ready"_s);
    // The divider is thin, a row at least its tile and padding.
    EXPECT_EQ(view.visualRect(model->index(2)).height(), 13);
    EXPECT_GE(view.visualRect(model->index(1)).height(), 52);

    // Attached after the first fill, so it counts clicks alone.
    QSignalSpy chosen(&view, &MeetingsListView::chosen);
    const QRect planning = view.visualRect(model->index(4));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, planning.center());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<MeetingsSelection>(), rows[4].selection());
    // Headings choose nothing.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model->index(0)).center());
    // Still the one signal from the click on the event row.
    EXPECT_EQ(chosen.count(), 1);

    // The current row is drawn on the shade, the others are not.
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // White is the baseline: wherever the view paints no shade the pixel stays white, so the shade
    // shows as a difference.
    image.fill(Qt::white);
    view.viewport()->render(&image);
    const QRect current = view.visualRect(model->index(1));
    EXPECT_NE(image.pixelColor(current.right() - 20, current.center().y()), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(planning.right() - 20, planning.top() + 4), QColor(Qt::white));

    // Drawn again with the same rows, only the highlight moves: nothing is laid out anew.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    // Both spies start after the first fill. Moving the current row from 1 to 4 must then arrive
    // as one dataChanged and no reset.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    view.show(rows, rows[4].selection(), {}, u"Planning"_s, u"Ask about the budget"_s, now);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model->current(), rows[4].selection());
    // The brief now belongs to another title, so row 4 loses its chip. Content has changed this
    // time, and the model resets once.
    view.show(rows, rows[4].selection(), {}, u"Other"_s, u"Ask about the budget"_s, now);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_FALSE(model->shown(4).chip);
}

} // namespace
} // namespace zelk::test
