// Time blocks kept in step between the task lines of a real vault and the real calendar service,
// with the other calendar program moving and deleting events, restarts of the model, a calendar
// that refuses writes, no calendar service at all, and a calendar factory that goes away.
#include "CalendarFixture.h"
#include "model/AppModel.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <csignal>

namespace zelk::test {
namespace {

// Lets the app model keep task lines in a vault and events in the calendar in step, and compares
// both sides from outside: the note as it stands on disk and the events as the peer reports them.
// A test writes its notes, starts the model, changes one side, waits for the other to follow and
// then calls settle() to show that the passes come to rest. The later tests take away write
// access, the service or the whole bus, and check that the task line keeps its time.
class TimeBlockSync : public ModelTest
{
protected:
    ManualClock clock{testNow()};
    QDate today = testNow().date();
    // Held by pointer so that a test can end one model and start another on the same vault.
    std::unique_ptr<AppModel> model;

    // An offset from the fixed day as the tags write it: day(1) is 2027-01-12.
    QString day(int offset) const { return today.addDays(offset).toString(Qt::ISODate); }

    void TearDown() override
    {
        // The model goes first, so that it no longer runs while the base class takes its fixture
        // down.
        model.reset();
        ModelTest::TearDown();
    }

    // A model on the vault with the calendar connected and the first passes done.
    void startModel(bool connecting = true)
    {
        model = std::make_unique<AppModel>();
        // Set before the vault opens and the calendar connects, so that the passes count their
        // window from testNow().
        model->agenda()->setClock(clock);
        model->open(vault.path());
        // The tasks are loaded before connecting, so the first pass already has them. The vault
        // therefore needs at least one task before this call.
        ASSERT_TRUE(waitFor([&] { return !model->tasks().isEmpty(); }, 30000));
        if (!connecting)
            return;
        model->agenda()->connect();
        // Waits for any decision and checks it afterwards, so a denied calendar fails at once
        // instead of running into the timeout.
        ASSERT_TRUE(waitFor([&] { return model->agenda()->status() != CalendarAgenda::Status::notDetermined; }, 60000));
        ASSERT_EQ(model->agenda()->status(), CalendarAgenda::Status::fullAccess);
        settle();
    }

    // Runs passes until one finds everything in step; that pass must leave the calendar as
    // the other program sees it.
    void settle()
    {
        // A pass that changes something is followed by another: after a new task, one pass creates
        // the event and reports 1, and the next reports 0 and ends the loop. Two sides that keep
        // overwriting each other use up the twelve passes and fail.
        for (int pass = 0; pass < 12; ++pass) {
            // A pass still running from earlier would otherwise send its signal to the new spy and
            // be taken for the one started below.
            ASSERT_TRUE(waitFor([&] { return !model->isSyncingBlocks(); }, 60000));
            QSignalSpy synced(model.get(), &AppModel::blocksSynced);
            const QJsonArray before = peerEvents();
            model->syncBlocks();
            ASSERT_TRUE(waitFor([&] { return !synced.isEmpty() && !model->isSyncingBlocks(); }, 60000));
            // The signal carries 0 when nothing was left to do, 1 for a single create and -1 when
            // the calendar could not be read. A second signal means another pass has run
            // meanwhile, so the snapshot taken before is not trusted for the comparison.
            if (synced.first().first().toInt() == 0 && synced.size() == 1) {
                EXPECT_EQ(peerEvents(), before);
                return;
            }
        }
        FAIL() << "the passes never came to rest";
    }

    void writeNote(const QString &text)
    {
        vault.writeText(u"Inbox/Plan.md"_s, text);
        model->reload(true);
    }
    // Reads the file and not the model, so the tests see what was really written.
    QString note() const { return QString::fromUtf8(vault.read(u"Inbox/Plan.md"_s)); }

    // Without events it returns an empty object, so callers read empty text or 0. Used inside a
    // waitFor, it records a failure on every poll that does not find exactly one event, which also
    // shows that an event is not doubled or lost on the way.
    QJsonObject onlyEvent()
    {
        const QJsonArray events = peerEvents();
        EXPECT_EQ(events.size(), 1) << QJsonDocument(events).toJson().toStdString();
        return events.isEmpty() ? QJsonObject() : events[0].toObject();
    }
    static qint64 seconds(const QJsonObject &event, const char *key) { return qint64(event[QLatin1String(key)].toDouble()); }
};

TEST_F(TimeBlockSync, GivesOnlyATimedTaskOfTheWindowOneEvent)
{
    // Only the first task has date, start and block id and lies in the window. Day 90, 11 April,
    // is already outside, so the window's end is exclusive. The adjacent literals are joined
    // before arg() runs, so %1 is filled in on all the lines that use it.
    vault.writeText(u"Inbox/Plan.md"_s,
                    u"- [ ] Review #due/%1 #at/10:00 #dur/45 #block/1a2b3c4d\n"
                    "- [ ] No start #due/%1 #dur/45\n"
                    "- [ ] No block #due/%1 #at/11:00\n"
                    "- [ ] Yesterday #due/%2 #at/10:00 #block/2b2b2b2b\n"
                    "- [ ] Today and 90 #due/%3 #at/10:00 #block/3c3c3c3c\n"_s.arg(day(1), day(-1), day(90)));
    startModel();
    const QJsonObject event = onlyEvent();
    EXPECT_EQ(event[u"summary"_s].toString(), u"Review"_s);
    EXPECT_EQ(seconds(event, "start"), berlin(today.addDays(1), 10, 0).toSecsSinceEpoch());
    EXPECT_EQ(seconds(event, "end"), berlin(today.addDays(1), 10, 45).toSecsSinceEpoch());
    EXPECT_EQ(event[u"url"_s].toString(), u"zelk://block/1a2b3c4d"_s);
}

TEST_F(TimeBlockSync, FollowsTheCalendarAndTheTask)
{
    vault.writeText(u"Inbox/Plan.md"_s, u"- [ ] Review #due/%1 #at/10:00 #dur/45 #block/1a2b3c4d\n"_s.arg(day(1)));
    startModel();
    // Kept to show at the end that the same event was changed throughout, not deleted and created
    // anew.
    const QString uid = onlyEvent()[u"uid"_s].toString();

    // Moved in the other program: 14:30 the next day, an hour long.
    peer({u"move"_s, uid, QString::number(berlin(today.addDays(2), 14, 30).toSecsSinceEpoch()), u"60"_s});
    ASSERT_TRUE(waitFor([&] { return note().contains(u"#at/14:30"_s); }, 60000)) << note().toStdString();
    // Date, start and length all come from the event. The rewritten line has #dur before #at,
    // although the note began with them the other way round.
    EXPECT_EQ(note(), u"- [ ] Review #due/%1 #dur/60 #at/14:30 #block/1a2b3c4d\n"_s.arg(day(2)));
    // Both sides must agree before the next edit, or the new note text would compete with the
    // calendar's change.
    settle();

    // The task's new start moves the event; the title alone renames it.
    writeNote(u"- [ ] Review #due/%1 #dur/60 #at/16:00 #block/1a2b3c4d\n"_s.arg(day(2)));
    ASSERT_TRUE(waitFor([&] { return seconds(onlyEvent(), "start") == berlin(today.addDays(2), 16, 0).toSecsSinceEpoch(); }, 60000));
    settle();
    writeNote(u"- [ ] Review budget #due/%1 #dur/60 #at/16:00 #block/1a2b3c4d\n"_s.arg(day(2)));
    ASSERT_TRUE(waitFor([&] { return onlyEvent()[u"summary"_s].toString() == u"Review budget"_s; }, 60000));
    settle();
    const QJsonObject event = onlyEvent();
    EXPECT_EQ(seconds(event, "start"), berlin(today.addDays(2), 16, 0).toSecsSinceEpoch());
    // The start moved from 14:30 to 16:00 and the 60 minutes stayed, so the event ends at 17:00.
    EXPECT_EQ(seconds(event, "end"), berlin(today.addDays(2), 17, 0).toSecsSinceEpoch());
    EXPECT_EQ(event[u"uid"_s].toString(), uid);
}

TEST_F(TimeBlockSync, UnschedulesDeletedEventsAndDeletesEventsOfGoneTasks)
{
    vault.writeText(u"Inbox/Plan.md"_s, u"- [ ] Review #due/%1 #at/10:00 #dur/45 #block/1a2b3c4d\n"
                                        "- [ ] Call #due/%1 #at/12:00 #block/2b2b2b2b\n"_s.arg(day(1)));
    vault.writeText(u"Inbox/Trip.md"_s, u"- [ ] Pack #due/%1 #at/18:00 #block/3c3c3c3c\n"_s.arg(day(1)));
    startModel();
    ASSERT_EQ(peerEvents().size(), 3);
    // Found by its summary, because the order in which the peer lists events is not relied on.
    QString reviewUID;
    for (const QJsonValue &event : peerEvents())
        if (event[u"summary"_s].toString() == u"Review"_s)
            reviewUID = event[u"uid"_s].toString();

    peer({u"remove"_s, reviewUID});
    ASSERT_TRUE(waitFor([&] { return !note().contains(u"#at/10:00"_s); }, 60000));
    settle();
    // Losing the event takes #at and #block from the line, while date and length stay. Only the
    // beginning is compared, since the line of the other task follows.
    EXPECT_TRUE(note().startsWith(u"- [ ] Review #due/%1 #dur/45\n"_s.arg(day(1)))) << note().toStdString();
    EXPECT_EQ(peerEvents().size(), 2);

    // The line goes: its event goes.
    writeNote(u"- [ ] Review #due/%1 #dur/45\n"_s.arg(day(1)));
    // Of the three events, Review was removed by the peer and Call goes with its line, so Pack is
    // the one left.
    ASSERT_TRUE(waitFor([&] { return peerEvents().size() == 1; }, 60000));
    settle();
    // The note is archived: its task leaves the tasks, its event the calendar.
    vault.mkdir(u"Archive"_s);
    // The file is moved on disk behind the model's back, so the reload below has to find out. The
    // folder must exist first, since a rename does not create it.
    ASSERT_TRUE(QFile::rename(vault.file(u"Inbox/Trip.md"_s), vault.file(u"Archive/Trip.md"_s)));
    model->reload(true);
    ASSERT_TRUE(waitFor([&] { return peerEvents().isEmpty(); }, 60000));
    settle();
}

TEST_F(TimeBlockSync, ANewModelLetsTheCalendarWinAndKeepsOrphans)
{
    vault.writeText(u"Inbox/Plan.md"_s, u"- [ ] Moved #due/%1 #at/10:00 #block/1a1a1a1a\n"
                                        "- [ ] Orphan #due/%1 #at/11:00 #block/2b2b2b2b\n"
                                        "- [ ] Lost #due/%1 #at/12:00 #block/3c3c3c3c\n"
                                        "- [ ] Twice #due/%1 #at/09:00 #block/4d4d4d4d\n"_s.arg(day(1)));
    startModel();
    ASSERT_EQ(peerEvents().size(), 4);
    // Everything from here to the next startModel() happens while no model is watching.
    model.reset();

    QHash<QString, QString> uids;
    for (const QJsonValue &event : peerEvents())
        uids.insert(event[u"summary"_s].toString(), event[u"uid"_s].toString());
    peer({u"move"_s, uids[u"Moved"_s], QString::number(berlin(today.addDays(1), 15, 0).toSecsSinceEpoch()), u"30"_s});
    peer({u"remove"_s, uids[u"Lost"_s]});
    // A second event with the same block id, at 13:00, beside the one the first model created for
    // 09:00.
    peerAdd(vevent(u"second"_s, u"Twice"_s, berlin(today.addDays(1), 13, 0), berlin(today.addDays(1), 13, 30),
                   u"URL:zelk://block/4d4d4d4d\r\n"_s));
    // The Orphan line is gone here, while its event is still in the calendar.
    vault.writeText(u"Inbox/Plan.md"_s, u"- [ ] Moved #due/%1 #at/10:00 #block/1a1a1a1a\n"
                                        "- [ ] Lost #due/%1 #at/12:00 #block/3c3c3c3c\n"
                                        "- [ ] Twice #due/%1 #at/09:00 #block/4d4d4d4d\n"_s.arg(day(1)));

    startModel();
    // The moved event wins over the line and brings its 30 minutes. Lost keeps its time although
    // its event was deleted: a running model would unschedule the task, but a new one did not see
    // the deletion and creates the event again.
    EXPECT_EQ(note(), u"- [ ] Moved #due/%1 #dur/30 #at/15:00 #block/1a1a1a1a\n"
                      "- [ ] Lost #due/%1 #at/12:00 #block/3c3c3c3c\n"
                      "- [ ] Twice #due/%1 #at/09:00 #block/4d4d4d4d\n"_s.arg(day(1)));
    QStringList summaries;
    for (const QJsonValue &event : peerEvents())
        summaries << event[u"summary"_s].toString() + u"@"_s + QDateTime::fromSecsSinceEpoch(qint64(event[u"start"_s].toDouble())).toString(u"HH:mm"_s);
    summaries.sort();
    // Orphan survives because this model never knew its line. Of the two events for Twice, one
    // remains, at the time in the task. The times are in local time, which is Berlin's here.
    EXPECT_EQ(summaries, strings({"Lost@12:00", "Moved@15:00", "Orphan@11:00", "Twice@09:00"}));
}

TEST_F(TimeBlockSync, ACopiedLineLeavesTheOriginalItsTime)
{
    vault.writeText(u"Inbox/Plan.md"_s, u"- [ ] Review #due/%1 #at/10:00 #block/1a2b3c4d\n"_s.arg(day(1)));
    startModel();
    model->reload(true);
    // The copy carries the same block id with another day and time, so two tasks now claim one
    // event.
    writeNote(u"- [ ] Review #due/%1 #at/10:00 #block/1a2b3c4d\n- [ ] Review #due/%2 #at/15:00 #block/1a2b3c4d\n"_s.arg(day(1), day(3)));
    ASSERT_TRUE(waitFor([&] { return model->tasks().size() == 2; }, 30000));
    settle();
    // Settling twice shows that the state holds and that the two lines do not take turns moving
    // the event.
    settle();
    EXPECT_EQ(note(), u"- [ ] Review #due/%1 #at/10:00 #block/1a2b3c4d\n- [ ] Review #due/%2 #at/15:00 #block/1a2b3c4d\n"_s.arg(day(1), day(3)));
    EXPECT_EQ(seconds(onlyEvent(), "start"), berlin(today.addDays(1), 10, 0).toSecsSinceEpoch());
}

TEST_F(TimeBlockSync, FollowsAnEventMovedPastTheWindow)
{
    vault.writeText(u"Inbox/Plan.md"_s, u"- [ ] Review #due/%1 #at/10:00 #block/1a2b3c4d\n"_s.arg(day(1)));
    startModel();
    // Day 120 is well past the 90 days, so a read of the window alone no longer finds the event.
    // That must not pass for a deletion, which would take the time from the task.
    peer({u"move"_s, onlyEvent()[u"uid"_s].toString(), QString::number(berlin(today.addDays(120), 10, 0).toSecsSinceEpoch()), u"30"_s});
    ASSERT_TRUE(waitFor([&] { return note().contains(day(120)); }, 60000)) << note().toStdString();
    settle();
    // The line had no #dur before; the 30 minutes come from the moved event.
    EXPECT_EQ(note(), u"- [ ] Review #due/%1 #dur/30 #at/10:00 #block/1a2b3c4d\n"_s.arg(day(120)));
    EXPECT_EQ(seconds(onlyEvent(), "start"), berlin(today.addDays(120), 10, 0).toSecsSinceEpoch());
}

TEST_F(TimeBlockSync, ACalendarRefusingWritesKeepsTheTasksTime)
{
    // New events now go to the birthdays calendar, which refuses writes.
    peer({u"default"_s, u"birthdays"_s});
    const QString line = u"- [ ] Review #due/%1 #at/10:00 #block/1a2b3c4d\n"_s.arg(day(1));
    vault.writeText(u"Inbox/Plan.md"_s, line);
    // startModel() cannot be used, because it ends in settle() and no pass here ever reports 0.
    model = std::make_unique<AppModel>();
    // Set up before the vault opens, so the messages are counted from the beginning.
    QSignalSpy errors(model.get(), &AppModel::errorMessageChanged);
    model->agenda()->setClock(clock);
    model->open(vault.path());
    ASSERT_TRUE(waitFor([&] { return !model->tasks().isEmpty(); }, 30000));
    model->agenda()->connect();
    ASSERT_TRUE(waitFor([&] { return model->errorMessage().has_value(); }, 60000));
    const int shown = int(errors.size());
    // Passes after it try again, keep the time and say it no more.
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_TRUE(waitFor([&] { return !model->isSyncingBlocks(); }, 60000));
        QSignalSpy synced(model.get(), &AppModel::blocksSynced);
        model->syncBlocks();
        ASSERT_TRUE(waitFor([&] { return !synced.isEmpty(); }, 60000));
        EXPECT_EQ(synced.first().first().toInt(), 1) << "the create is tried again";
    }
    // The count has not grown over three more failed passes, so the refusal is told once and not
    // repeated.
    EXPECT_EQ(errors.size(), shown);
    EXPECT_EQ(note(), line);
    // Both calendars are checked: nothing got into the refusing one, and nothing was diverted to
    // the usual one.
    EXPECT_TRUE(peerEvents(u"birthdays"_s).isEmpty());
    EXPECT_TRUE(peerEvents().isEmpty());
}

// A model that connects on another bus: prints the status it ends with.
TEST(TimeBlockSyncChild, ConnectsAndPrintsTheStatus)
{
    // No clock is set here, so this model lives at the real date, unlike those of the fixture
    // above.
    AppModel model;
    model.open(qEnvironmentVariable("ZELK_CHILD_VAULT"));
    ASSERT_TRUE(waitFor([&] { return !model.tasks().isEmpty(); }, 30000));
    model.agenda()->connect();
    ASSERT_TRUE(waitFor([&] { return model.agenda()->status() != CalendarAgenda::Status::notDetermined; }, 60000));
    // The parent test searches the output for this exact form, so the two must change together.
    std::printf("status=%d\n", int(model.agenda()->status()));
}

struct NoServiceCase
{
    const char *name;
    // True gives a working bus that offers no service; false gives an address where no bus
    // listens.
    bool bus;
};

// Takes the parameter interface alone, because TestWithParam would bring in the gtest base class a
// second time beside ModelTest.
class TimeBlockSyncWithoutService : public ModelTest, public ::testing::WithParamInterface<NoServiceCase>
{
};

TEST_P(TimeBlockSyncWithoutService, ConnectGivesDeniedAndWritesNothing)
{
    // Counted from the real date, because the child runs without the fixed clock; a day of 2027
    // could lie outside its window.
    const QString line = u"- [ ] Review #due/%1 #at/10:00 #block/1a2b3c4d\n"_s.arg(QDate::currentDate().addDays(1).toString(Qt::ISODate));
    vault.writeText(u"Inbox/Plan.md"_s, line);
    // Lives until the end of the test, so its daemon outlasts the child.
    EmptyBus bus;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ZELK_CHILD_VAULT"_s, vault.path());
    // Only the child's environment changes. This process stays on its own bus, so the peer below
    // still asks the real calendar service.
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, GetParam().bus ? bus.address() : u"unix:path=/nonexistent/zelk-bus"_s);
    child.setProcessEnvironment(environment);
    // Qt keeps one session bus connection for a process, so another bus needs another process:
    // this same binary, limited to the one child test.
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=TimeBlockSyncChild.ConnectsAndPrintsTheStatus"_s});
    // Longer than the child's own waits of 30 and 60 seconds together, so a child that hangs
    // reports its own failure first.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString() << child.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains(u"status=%1"_s.arg(int(CalendarAgenda::Status::denied)))) << output.toStdString();
    EXPECT_EQ(QString::fromUtf8(vault.read(u"Inbox/Plan.md"_s)), line);
    EXPECT_TRUE(peerEvents().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(TimeBlockSync, TimeBlockSyncWithoutService,
                         ::testing::Values(NoServiceCase{"no_calendar_service", true}, NoServiceCase{"no_session_bus", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TimeBlockSync, SurvivesTheFactoryGoingAwayAndComingBack)
{
    const QString line = u"- [ ] Review #due/%1 #at/10:00 #dur/45 #block/1a2b3c4d\n"_s.arg(day(1));
    vault.writeText(u"Inbox/Plan.md"_s, line);
    startModel();
    ASSERT_EQ(peerEvents().size(), 1);

    const pid_t factory = pid_t(qEnvironmentVariableIntValue("ZELK_EDS_FACTORY_PID"));
    // The variable reads as 0 when it is not set, and kill() with 0 would signal the whole process
    // group, this test included.
    ASSERT_GT(factory, 0);
    ASSERT_EQ(::kill(factory, SIGTERM), 0);
    // The name has to leave the bus first, or the rescan could still reach the old service.
    ASSERT_TRUE(waitFor([] { return !calendarServiceRuns(); }, 30000));

    QSignalSpy synced(model.get(), &AppModel::blocksSynced);
    model->rescan();
    ASSERT_TRUE(waitFor([&] { return !synced.isEmpty(); }, 60000));
    EXPECT_EQ(synced.first().first().toInt(), -1) << "the read fails: no calendar is read as empty";
    ASSERT_TRUE(waitFor([&] { return model->agenda()->status() == CalendarAgenda::Status::denied; }, 60000));
    // Had the failed read counted as an empty calendar, the event would have passed for deleted
    // and the line would have lost #at and #block.
    EXPECT_EQ(note(), line);

    QProcess restarted;
    // Split at each space, so no single argument of the command may contain one.
    const QStringList command = qEnvironmentVariable("ZELK_EDS_FACTORY").split(u' ');
    restarted.start(command.first(), command.mid(1));
    ASSERT_TRUE(restarted.waitForStarted());
    ASSERT_TRUE(waitFor([] { return calendarServiceRuns(); }, 30000));

    synced.clear();
    // Sent by hand as if the app had come to the front. That alone must bring the access back,
    // without another connect().
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(waitFor([&] { return !synced.isEmpty() && !model->isSyncingBlocks(); }, 60000));
    EXPECT_EQ(model->agenda()->status(), CalendarAgenda::Status::fullAccess);
    // The first pass after the return finds the old event still matching its task, so it neither
    // creates a second one nor touches the line.
    EXPECT_EQ(synced.first().first().toInt(), 0);
    EXPECT_EQ(note(), line);
    EXPECT_EQ(peerEvents().size(), 1);

    // The model ends before the service does, so it does not live through the factory going away a
    // second time.
    model.reset();
    restarted.terminate();
    restarted.waitForFinished();
}

} // namespace
} // namespace zelk::test
