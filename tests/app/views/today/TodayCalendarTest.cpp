// The Today screen's calendar lists over the real calendar service: events another calendar
// program wrote reach the agenda, and the span's meetings and the next meeting are taken from
// them at a fixed moment.
#include "CalendarFixture.h"
#include "TodayFixture.h"

#include "views/today/TodayView.h"

namespace zelk::test {
namespace {

class TodayListsCalendar : public TodayTest
{
protected:
    zelk::ManualClock clock{todayNow};
};

QStringList titles(const QList<AgendaEvent> &events)
{
    QStringList result;
    for (const AgendaEvent &event : events)
        result << event.title;
    return result;
}

TEST_F(TodayListsCalendar, MeetingsOfTheSpanAndTheNextMeetingOfToday)
{
    const QDate today = todayNow.date();
    const auto at = [](const QDate &day, int hour, int minute) { return QDateTime(day, QTime(hour, minute)); };
    peerAdd(vevent(u"late"_s, u"Late call"_s, at(today.addDays(-1), 22, 0), at(today, 1, 0))
            + vevent(u"ended"_s, u"Ended just now"_s, at(today, 9, 30), todayNow)
            + vevent(u"alpha"_s, u"Alpha"_s, at(today, 14, 0), at(today, 15, 0))
            + vevent(u"beta"_s, u"Beta"_s, at(today, 14, 0), at(today, 14, 30))
            + vevent(u"midnight"_s, u"Early tomorrow"_s, at(today.addDays(1), 0, 0), at(today.addDays(1), 0, 30))
            + vevent(u"sixth"_s, u"Sixth day"_s, at(today.addDays(6), 0, 0), at(today.addDays(6), 1, 0))
            + vevent(u"seventh"_s, u"Seventh day"_s, at(today.addDays(7), 0, 0), at(today.addDays(7), 1, 0)));

    model.agenda()->setClock(clock);
    open(u"lists"_s);
    TodayView view(&model);
    EXPECT_FALSE(view.lists().nextMeeting);
    model.agenda()->connect();
    ASSERT_TRUE(waitUntil([&] { return model.agenda()->revision() > 0; }, 60000));
    settleEvents();

    const QList<AgendaEvent> &events = model.agenda()->events();
    const QStringList order = titles(events);
    ASSERT_TRUE(order.contains(u"Alpha"_s) && order.contains(u"Beta"_s)) << order.join(u", ").toStdString();
    const QString firstAtTwo = order.indexOf(u"Alpha"_s) < order.indexOf(u"Beta"_s) ? u"Alpha"_s : u"Beta"_s;
    const QString secondAtTwo = firstAtTwo == u"Alpha"_s ? u"Beta"_s : u"Alpha"_s;

    // Yesterday's call runs past midnight and the other ended this very moment: neither is next.
    const zelk::TodayLists day = zelk::TodayLists::derive(model.tasks(), events, TodaySpan::today, todayNow);
    ASSERT_TRUE(day.nextMeeting);
    EXPECT_EQ(day.nextMeeting->title, firstAtTwo);
    EXPECT_EQ(titles(day.meetings), (QStringList{u"Ended just now"_s, firstAtTwo, secondAtTwo}));

    const zelk::TodayLists week = zelk::TodayLists::derive(model.tasks(), events, TodaySpan::week, todayNow);
    EXPECT_EQ(titles(week.meetings),
              (QStringList{u"Ended just now"_s, firstAtTwo, secondAtTwo, u"Early tomorrow"_s, u"Sixth day"_s}));
    EXPECT_EQ(week.nextMeeting, day.nextMeeting);

    // The screen took the agenda's change.
    EXPECT_EQ(view.lists().meetings, day.meetings);
    EXPECT_EQ(view.summary(), u"2 tasks to do, 2 overdue, and 3 meetings"_s);

    // An event under way without a recorded meeting is happening now.
    const AgendaEvent &ended = day.meetings.first();
    EXPECT_FALSE(TodayText::status(ended, {}, todayNow));
    const std::optional<StatusChip> now = TodayText::status(ended, {}, todayNow.addSecs(-60));
    ASSERT_TRUE(now);
    EXPECT_EQ(now->text, u"Happening now"_s);
}

} // namespace
} // namespace zelk::test
