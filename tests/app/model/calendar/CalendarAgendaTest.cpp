// The agenda over the real calendar service: access, refreshes and change views, what is read
// of events another calendar program wrote, meeting links, the block marker, and time-block
// events written and read back.
#include "CalendarFixture.h"
#include "model/CalendarAgenda.h"

#include <QSignalSpy>

namespace zelk::test {
namespace {

// Runs the agenda against a running calendar service, with the clock fixed at testNow() and a
// second program, reached through peer(), writing to and reading from the same calendars. The
// helpers turn the agenda's callbacks into blocking calls, so a test can connect, ask and compare
// in plain order. Connecting comes before the events and blocks are read. The two parameterized
// suites need neither service nor fixture, since they pass text straight to static functions of
// the agenda.
class CalendarAgendaTest : public ModelTest
{
protected:
    ManualClock clock{testNow()};
    QDate today = testNow().date();

    // Returns once the revision has left 0, which means the first read after connecting is in.
    // ASSERT macros need a function returning void, so they work here, while the two helpers below
    // return lists and use EXPECT.
    void connect(CalendarAgenda &agenda)
    {
        agenda.connect();
        ASSERT_TRUE(waitFor([&] { return agenda.revision() > 0; }, 60000));
    }

    // The callback writes into locals captured by reference, so the wait for done has to come
    // before the return: it keeps them alive until the answer is in.
    QList<AgendaEvent> eventsBetween(CalendarAgenda &agenda, const QDateTime &from, const QDateTime &to)
    {
        QList<AgendaEvent> result;
        bool done = false;
        agenda.events(from, to, [&](const QList<AgendaEvent> &events, const CalendarAgenda::Failure &failure) {
            EXPECT_FALSE(failure) << failure.value_or(QString()).toStdString();
            result = events;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }, 60000));
        return result;
    }

    QList<TaskBlock> blocksBetween(CalendarAgenda &agenda, const QDateTime &from, const QDateTime &to)
    {
        QList<TaskBlock> result;
        bool done = false;
        agenda.blocks(from, to, {}, [&](const QList<TaskBlock> &blocks, const CalendarAgenda::Failure &failure) {
            EXPECT_FALSE(failure) << failure.value_or(QString()).toStdString();
            result = blocks;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }, 60000));
        return result;
    }
};

TEST_F(CalendarAgendaTest, RefreshesOnlyAfterConnectWithOneViewPerCalendar)
{
    // Added before the agenda exists, so the very first read already has an event to find.
    peerAdd(vevent(u"standup"_s, u"Standup"_s, berlin(today.addDays(1), 10, 0), berlin(today.addDays(1), 10, 30)));
    CalendarAgenda agenda(nullptr, clock);
    QSignalSpy eventsChanged(&agenda, &CalendarAgenda::eventsChanged);
    int changes = 0;
    agenda.onChange = [&] { ++changes; };

    EXPECT_EQ(agenda.status(), CalendarAgenda::Status::notDetermined);
    // A refresh before connect must not read anything; the revision still stands at 0.
    agenda.refresh();
    EXPECT_EQ(agenda.revision(), 0);

    agenda.connect();
    // Waiting for exactly 1 gives the two refreshes below a known base: 1 + 2 makes the 3 expected
    // further down.
    ASSERT_TRUE(waitFor([&] { return agenda.revision() == 1; }, 60000));
    agenda.refresh();
    agenda.refresh();
    ASSERT_TRUE(waitFor([&] { return agenda.revision() >= 3; }, 60000)) << agenda.revision() << " " << int(agenda.status());
    EXPECT_EQ(agenda.status(), CalendarAgenda::Status::fullAccess);
    // The wait above accepts 3 or more, so this exact check is what catches a read too many.
    EXPECT_EQ(agenda.revision(), 3);
    EXPECT_EQ(changes, 3);
    // onChange runs for each of the three reads, but eventsChanged only when the list differs: the
    // first read goes from no event to one, and the next two find the same one.
    EXPECT_EQ(eventsChanged.count(), 1);
    // Compared with the peer's own list, so the check holds however many calendars the service
    // offers. Views opened again by each refresh would make the number larger.
    EXPECT_EQ(agenda.watchedCalendars(), peer({u"calendars"_s}).toArray().size());
    EXPECT_TRUE(userDefaults().value(u"calendarConnected"_s).toBool());
    ASSERT_EQ(agenda.events().size(), 1);
    EXPECT_EQ(agenda.events()[0].title, u"Standup"_s);

    // Another program's change reaches the agenda through the views.
    peerAdd(vevent(u"lunch"_s, u"Lunch"_s, berlin(today.addDays(2), 12, 0), berlin(today.addDays(2), 13, 0)));
    EXPECT_TRUE(waitFor([&] { return agenda.events().size() == 2; }, 60000));
}

TEST_F(CalendarAgendaTest, ReadsTimedInstancesInTheirZonesAndSortsPeople)
{
    // The Tokyo event names its zone by TZID, so the definition travels in the same calendar text.
    // One STANDARD part is enough because the offset is +0900 on both sides.
    const QString tokyo = u"BEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                          "TZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nTZNAME:JST\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"_s;
    // Seen from 11 January, this gives an all-day event on the 13th, a cancelled one on the 12th,
    // a weekly one on the 12th, 19th and 26th, and a Tokyo call on the 14th.
    peerAdd(tokyo
            + u"BEGIN:VEVENT\r\nUID:allday\r\nSUMMARY:Holiday\r\nDTSTART;VALUE=DATE:20270113\r\nDTEND;VALUE=DATE:20270114\r\nEND:VEVENT\r\n"_s
            + vevent(u"cancelled"_s, u"Cancelled"_s, berlin(today.addDays(1), 15, 0), berlin(today.addDays(1), 16, 0), u"STATUS:CANCELLED\r\n"_s)
            + vevent(u"weekly"_s, u"Weekly"_s, berlin(today.addDays(1), 8, 0), berlin(today.addDays(1), 8, 30), u"RRULE:FREQ=WEEKLY;COUNT=3\r\n"_s)
            + u"BEGIN:VEVENT\r\nUID:tokyo\r\nSUMMARY:Tokyo call\r\nDTSTART;TZID=Asia/Tokyo:20270114T090000\r\n"
              "DTEND;TZID=Asia/Tokyo:20270114T100000\r\nATTENDEE;CN=Ann 10:mailto:a@example.com\r\n"
              "ATTENDEE;CN=ann 2:mailto:b@example.com\r\nATTENDEE:mailto:c@example.com\r\nEND:VEVENT\r\n"_s);
    CalendarAgenda agenda(nullptr, clock);
    connect(agenda);

    const QList<AgendaEvent> events = agenda.events();
    // The all-day and the cancelled event are dropped. The weekly instance of the 26th, 15 days
    // ahead, is not in the agenda's own list, but the 40-day range below does return it.
    ASSERT_EQ(events.size(), 3) << pluck(events, &AgendaEvent::title).join(u", "_s).toStdString();
    EXPECT_EQ(pluck(events, &AgendaEvent::title), strings({"Weekly", "Tokyo call", "Weekly"}));
    EXPECT_EQ(events[0].start, berlin(today.addDays(1), 8, 0));
    EXPECT_EQ(events[2].start, berlin(today.addDays(8), 8, 0));
    EXPECT_EQ(events[2].end, berlin(today.addDays(8), 8, 30));
    // Instances of one recurring event share their UID, so the id needs a part that tells them
    // apart.
    EXPECT_NE(events[0].id, events[2].id);
    EXPECT_EQ(events[1].start, QDateTime(QDate(2027, 1, 14), QTime(9, 0), QTimeZone("Asia/Tokyo")));
    // 09:00 in Tokyo is 00:00 UTC, which is 01:00 in Berlin in winter.
    EXPECT_EQ(events[1].start, berlin(QDate(2027, 1, 14), 1, 0));
    // Names sort without regard to case and with numbers by value, so 2 comes before 10; a plain
    // text sort would put "Ann 10" first. The attendee without a CN is left out.
    EXPECT_EQ(events[1].people, strings({"ann 2", "Ann 10"}));
    EXPECT_TRUE(events[0].people.isEmpty());
    // The id starts with calendar and UID, each followed by the separator 0x1f. The escape ends at
    // the t of tokyo because t is no hex digit; a UID starting with a to f would be swallowed by
    // it.
    EXPECT_TRUE(events[1].id.startsWith(u"system-calendar\x1ftokyo\x1f"_s));
    EXPECT_TRUE(events[1].color.has_value());

    // The same filter holds for any range and for the blocks.
    const QList<AgendaEvent> month = eventsBetween(agenda, today.startOfDay(), today.addDays(40).startOfDay());
    EXPECT_EQ(pluck(month, &AgendaEvent::title), strings({"Weekly", "Tokyo call", "Weekly", "Weekly"}));
    // None of these events has a block URL, so the same range gives no blocks.
    EXPECT_TRUE(blocksBetween(agenda, today.startOfDay(), today.addDays(40).startOfDay()).isEmpty());
}

struct LinkCase
{
    // Becomes the end of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char *name;
    const char *location;
    const char *url;
    const char *notes;
    // Without a value, the case expects that no link is found.
    std::optional<const char *> link;
};

class MeetingLinks : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(MeetingLinks, TakeTheFirstLinkOfLocationURLAndNotes)
{
    const LinkCase &c = GetParam();
    const auto link = CalendarAgenda::joinURL(str(c.location), str(c.url), str(c.notes));
    // The text streamed in the else branch is evaluated only when the check fails, and link then
    // holds a value, so it can be dereferenced.
    if (c.link)
        EXPECT_EQ(link, str(*c.link));
    else
        EXPECT_EQ(link, std::nullopt) << link->toStdString();
}

// The first rows fix the order location, URL, notes. The others fix what counts as a link: https
// only, a known host with at most one label before it, and something after the slash. The query
// stays part of the link, while a closing parenthesis or a quote ends it.
INSTANTIATE_TEST_SUITE_P(
    CalendarAgenda, MeetingLinks,
    ::testing::Values(
        LinkCase{"location_beats_notes", "Room 1 https://meet.google.com/abc-defg-hij", "", "join https://zoom.us/j/555",
                 "https://meet.google.com/abc-defg-hij"},
        LinkCase{"url_field_alone", "", "https://teams.microsoft.com/l/meetup-join/1", "", "https://teams.microsoft.com/l/meetup-join/1"},
        LinkCase{"url_before_notes", "Room 2", "https://teams.live.com/meet/9", "https://zoom.us/j/1", "https://teams.live.com/meet/9"},
        LinkCase{"one_label_allowed", "https://acme.zoom.us/j/123?pwd=x", "", "", "https://acme.zoom.us/j/123?pwd=x"},
        LinkCase{"plain_http", "http://zoom.us/j/123", "", "", std::nullopt},
        LinkCase{"lookalike_host", "https://zoom.us.evil.example/j", "", "", std::nullopt},
        LinkCase{"nothing_after_host", "https://zoom.us/", "", "", std::nullopt},
        LinkCase{"two_labels", "https://a.b.zoom.us/j/1", "", "", std::nullopt},
        LinkCase{"ends_before_parenthesis", "", "", "Call (https://meet.google.com/xyz-abcd-efg) now",
                 "https://meet.google.com/xyz-abcd-efg"},
        LinkCase{"ends_before_quote", "", "", "<a href=\"https://zoom.us/j/7\">", "https://zoom.us/j/7"}),
    [](const auto &info) { return std::string(info.param.name); });

struct MarkerCase
{
    const char *name;
    const char *url;
    std::optional<const char *> block;
};

class BlockMarkers : public ::testing::TestWithParam<MarkerCase>
{
};

TEST_P(BlockMarkers, ReadTheBlockIDFromSchemeAndHostExactly)
{
    const MarkerCase &c = GetParam();
    const auto block = CalendarAgenda::blockID(str(c.url));
    if (c.block)
        EXPECT_EQ(block, str(*c.block));
    else
        EXPECT_EQ(block, std::nullopt) << block->toStdString();
}

// QUrl turns scheme and host into lower case, so a check on its parsed parts would accept both
// case rows; the marker has to be compared as written. The id is the last path component, whatever
// stands between it and the host.
INSTANTIATE_TEST_SUITE_P(CalendarAgenda, BlockMarkers,
                         ::testing::Values(MarkerCase{"marker", "zelk://block/1a2b3c4d", "1a2b3c4d"},
                                           MarkerCase{"host_case", "zelk://Block/1a2b3c4d", std::nullopt},
                                           MarkerCase{"scheme_case", "Zelk://block/1a2b3c4d", std::nullopt},
                                           MarkerCase{"other_scheme", "https://block/1a2b3c4d", std::nullopt},
                                           MarkerCase{"other_host", "zelk://note/1a2b3c4d", std::nullopt},
                                           MarkerCase{"last_component", "zelk://block/x/1a2b3c4d", "1a2b3c4d"},
                                           MarkerCase{"no_id", "zelk://block", std::nullopt},
                                           MarkerCase{"empty", "", std::nullopt}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CalendarAgendaTest, WritesABlockThePeerSeesAndReadsItBack)
{
    CalendarAgenda agenda(nullptr, clock);
    connect(agenda);
    const QDateTime start = berlin(today.addDays(1), 10, 0);
    std::optional<QString> created;
    bool done = false;
    // The last field is the event's id, still without a value because the event does not exist
    // yet; the callback delivers it.
    agenda.create(TaskBlock{u"1a2b3c4d"_s, u"Review"_s, start, 45, std::nullopt},
                  [&](const std::optional<QString> &id, const CalendarAgenda::Failure &failure) {
                      EXPECT_FALSE(failure) << failure.value_or(QString()).toStdString();
                      created = id;
                      done = true;
                  });
    ASSERT_TRUE(waitFor([&] { return done; }, 60000));
    ASSERT_TRUE(created);

    const QJsonArray events = peerEvents();
    ASSERT_EQ(events.size(), 1);
    const QJsonObject event = events[0].toObject();
    EXPECT_EQ(event[u"summary"_s].toString(), u"Review"_s);
    // JSON numbers arrive as doubles, which hold whole seconds of this size exactly.
    EXPECT_EQ(qint64(event[u"start"_s].toDouble()), start.toSecsSinceEpoch());
    EXPECT_EQ(qint64(event[u"end"_s].toDouble()), start.addSecs(45 * 60).toSecsSinceEpoch());
    EXPECT_EQ(event[u"url"_s].toString(), u"zelk://block/1a2b3c4d"_s);
    // The start must be stored as Berlin wall time, not as UTC. Only the end of the text is
    // compared, so the zone id may carry a prefix.
    EXPECT_TRUE(event[u"dtstart"_s].toString().contains(u"Europe/Berlin:20270112T100000"_s)) << event[u"dtstart"_s].toString().toStdString();
    EXPECT_EQ(event[u"alarms"_s].toInt(), 0);
    EXPECT_TRUE(event[u"location"_s].isNull());
    EXPECT_TRUE(event[u"description"_s].isNull());

    // 44 minutes 59 seconds reads as 44.
    peerAdd(vevent(u"short"_s, u"Short"_s, berlin(today.addDays(2), 9, 0), berlin(today.addDays(2), 9, 0).addSecs(44 * 60 + 59),
                   u"URL:zelk://block/0000abcd\r\n"_s));
    // The range runs to the start of the 14th and covers both events, on the 12th and the 13th,
    // which come back in order of start.
    const QList<TaskBlock> blocks = blocksBetween(agenda, today.startOfDay(), today.addDays(3).startOfDay());
    ASSERT_EQ(blocks.size(), 2);
    // The comparison includes the event id, so the id read back must be the one create answered
    // with.
    EXPECT_EQ(blocks[0], (TaskBlock{u"1a2b3c4d"_s, u"Review"_s, start, 45, created}));
    EXPECT_EQ(blocks[1].id, u"0000abcd"_s);
    // The short event lasts 44 * 60 + 59 = 2699 seconds; whole minutes are cut, not rounded.
    EXPECT_EQ(blocks[1].minutes, 44);

    // Unknown events are no failure and change nothing.
    int answered = 0;
    // Made by the store's own function from an existing calendar and a UID nobody added, so it is
    // only the event that cannot be found.
    const QString unknown = CalendarStore::eventID(u"system-calendar"_s, u"no-such-event"_s, {});
    agenda.update(unknown, blocks[0], [&](const CalendarAgenda::Failure &failure) {
        EXPECT_FALSE(failure) << failure.value_or(QString()).toStdString();
        ++answered;
    });
    agenda.remove(unknown, [&](const CalendarAgenda::Failure &failure) {
        EXPECT_FALSE(failure) << failure.value_or(QString()).toStdString();
        ++answered;
    });
    ASSERT_TRUE(waitFor([&] { return answered == 2; }, 60000));
    // Still the two events from above: the update has not created one and the removal has not
    // taken one.
    EXPECT_EQ(peerEvents().size(), 2);
}

} // namespace
} // namespace zelk::test
