// Task reminders: the 60 earliest kept, each rung once at its minute over a notification
// service of the test's own on the session bus, user timers as exact command lines, and the
// reminder prompt writing the task line.
#include "ModelFixture.h"
#include "model/AppModel.h"
#include "model/ReminderScheduler.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QVariantMap>

using namespace zelk;
using namespace zelk::test;
using namespace Qt::Literals::StringLiterals;

// Records every Notify it receives, as a desktop's notification server would show them.
class NotificationRecorder : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // What the tests compare of one Notify call. The slot leaves its icon, actions, hints and
    // timeout unnamed and drops them.
    struct Call
    {
        QString app;
        // In the notification protocol 0 asks for a new notification, and another value names the
        // shown one to replace.
        uint replaces = 0;
        QString summary;
        QString body;
    };
    QList<Call> calls;

public Q_SLOTS:
    // D-Bus finds this slot by its name and argument types, so renaming it or changing a type
    // would make incoming calls miss it.
    uint Notify(const QString &app, uint replaces, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int)
    {
        calls.append({app, replaces, summary, body});
        // The id is taken after the append, so the first call is answered with 101 and the second
        // with 102. The replacement test relies on that 101.
        return 100 + uint(calls.size());
    }
};

namespace {

// A fixed local time for the test clock, so that no result depends on the day the tests run.
const QDateTime start(QDate(2030, 1, 1), QTime(8, 0));

// Puts the recorder on the session bus under the desktop service's own name and hands each model a
// clock and a command runner that the test controls.
class ReminderTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // A connection with its own name can be dropped in TearDown without touching the shared
        // session connection.
        bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"recorder"_s);
        // The object goes up before the name, so whoever finds the service also finds something to
        // call. Claiming the name fails when another notification server already owns it on this
        // bus, and the test then stops here.
        ASSERT_TRUE(bus.registerObject(u"/org/freedesktop/Notifications"_s, &recorder, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(u"org.freedesktop.Notifications"_s));
    }
    void TearDown() override
    {
        // Every test connects under the same connection name and claims the same service name, so
        // both must be given back before the next SetUp.
        bus.unregisterService(u"org.freedesktop.Notifications"_s);
        bus.unregisterObject(u"/org/freedesktop/Notifications"_s);
        QDBusConnection::disconnectFromBus(u"recorder"_s);
        ModelTest::TearDown();
    }

    // A model over the vault whose reminders use `now` and, unless told, find no user manager;
    // notify-send answers `notifySend` (-1: not installed).
    void prepare(AppModel &model, int probeAnswer = 1, int notifySend = 0)
    {
        // The lambda reads the member at each call, so a test moves the model's time just by
        // assigning `now`.
        model.reminders()->setClock([this] { return now; });
        // Answers come before the runner returns, so a test can check `commands` straight after a
        // rescan, without waiting. The probe is told apart first; of the rest, `systemctl --user
        // show` has "show" at index 2 and gets `probeAnswer`, while stopping or starting timers
        // gets 0. `value(2)` gives an empty string for a shorter list, where an index would be out
        // of range.
        model.reminders()->setCommandRunner([this, probeAnswer, notifySend](const QStringList &command, std::function<void(int)> done) {
            commands.append(command);
            if (command == ReminderScheduler::notifySendProbe())
                done(notifySend);
            else
                done(command.value(2) == u"show"_s ? probeAnswer : 0);
        });
        // The clock and the runner are in place before this scan, so the first set of reminders is
        // already built with them.
        model.setVault(Vault(vault.path()));
        model.rescan();
    }

    QDateTime now = start;
    // Commands in the order they were started. The list is not cleared between rescans, so the
    // sizes the tests check are running totals.
    QList<QStringList> commands;
    NotificationRecorder recorder;
    // QDBusConnection has no default constructor, so the member needs an argument here; SetUp
    // assigns the real connection.
    QDBusConnection bus{QString()};
};

// Day 0 rings at 09:15 on the day the clock reads 08:00, so it still counts as future. Of days 0
// to 69 the first sixty stay, which makes Task 59, due 2030-03-01, the last.
TEST_F(ReminderTest, SeventyFutureRemindersScheduleTheSixtyEarliest)
{
    QString lines;
    // Latest first in the file, so the order must come from the moments.
    for (int day = 69; day >= 0; --day)
        lines += u"- [ ] Task %1 #due/%2 #remind/09:15\n"_s.arg(day).arg(start.date().addDays(day).toString(Qt::ISODate));
    // A finished task, one without a day and one already past. If kept, Done would sort before
    // Task 1 and Passed before everything, so they would land among the sixty and fail the title
    // check below.
    lines += u"- [x] Done #due/2030-01-02 #remind/09:00\n- [ ] Undated #remind/09:00\n- [ ] Passed #due/2029-12-31 #remind/10:00\n"_s;
    vault.writeText(u"Inbox/Plan.md"_s, u"# Plan\n\n"_s + lines);
    AppModel model;
    prepare(model);
    const QList<ReminderRequest> &pending = model.reminders()->pending();
    // An ASSERT, because `first()` and `last()` below must not be called on an empty list.
    ASSERT_EQ(pending.size(), 60);
    EXPECT_EQ(pending.first().title, u"Task 0"_s);
    EXPECT_EQ(pending.first().moment, QDateTime(start.date(), QTime(9, 15)));
    EXPECT_EQ(pending.last().title, u"Task 59"_s);
    for (const ReminderRequest &request : pending) {
        EXPECT_TRUE(request.title.startsWith(u"Task "_s)) << request.title.toStdString();
        EXPECT_TRUE(request.id.startsWith(u"zelk-Inbox/Plan.md#"_s));
    }
}

// Steps the clock up to and onto the first of two moments, then moves that reminder later to see
// the old notification replaced.
TEST_F(ReminderTest, ClockPastTheMomentRingsOnceWithBothTitles)
{
    vault.writeText(u"Inbox/Calls.md"_s, u"# Calls\n\n- [ ] Call Sam #due/2030-01-01 #remind/09:30\n- [ ] Call Kim #due/2030-01-01 #remind/11:00\n"_s);
    AppModel model;
    prepare(model);
    ASSERT_EQ(model.reminders()->pending().size(), 2);
    model.reminders()->ringDue();
    // One second early: still nothing may ring.
    now = QDateTime(start.date(), QTime(9, 29, 59));
    model.reminders()->ringDue();
    // A moment equal to the clock is due. The second `ringDue()` at the same minute must find the
    // reminder already taken out of the pending set.
    now = QDateTime(start.date(), QTime(9, 30));
    model.reminders()->ringDue();
    model.reminders()->ringDue();
    // The call crosses the bus, so it arrives some time after `ringDue()` returns. Waiting for "at
    // least one" lets a double ring reach the exact count below instead of timing out here.
    ASSERT_TRUE(waitFor([&] { return recorder.calls.size() >= 1; }));
    // Gives a wrong second Notify time to arrive; without the pause the count of one would prove
    // little.
    QTest::qWait(200);
    ASSERT_EQ(recorder.calls.size(), 1);
    EXPECT_EQ(recorder.calls[0].app, u"Zelk"_s);
    EXPECT_EQ(recorder.calls[0].summary, u"Call Sam"_s);
    EXPECT_EQ(recorder.calls[0].body, u"Calls"_s);
    EXPECT_EQ(model.reminders()->pending().size(), 1);
    // The model's own rescan rebuilds the set from the file: the rung one is past now.
    model.rescan();
    EXPECT_EQ(model.reminders()->pending().size(), 1);

    // Moved to later, the same task's next ring replaces what the server showed for it.
    vault.writeText(u"Inbox/Calls.md"_s, u"# Calls\n\n- [ ] Call Sam #due/2030-01-01 #remind/09:45\n- [ ] Call Kim #due/2030-01-01 #remind/11:00\n"_s);
    model.rescan();
    // The clock stood at 09:30 during the rescan, so 09:45 was still ahead and the task was
    // pending again.
    now = QDateTime(start.date(), QTime(9, 45));
    model.reminders()->ringDue();
    ASSERT_TRUE(waitFor([&] { return recorder.calls.size() == 2; }));
    EXPECT_EQ(recorder.calls[1].summary, u"Call Sam"_s);
    // 101 is what the recorder answered to the first ring, so the scheduler has to keep the
    // returned id across the rescans in between.
    EXPECT_EQ(recorder.calls[1].replaces, 101u);
}

TEST_F(ReminderTest, EveryAppliedReloadRebuildsTheSet)
{
    vault.writeText(u"Inbox/Calls.md"_s, u"# Calls\n\n- [ ] Call Sam #due/2030-01-01 #remind/09:30\n"_s);
    AppModel model;
    prepare(model);
    ASSERT_EQ(model.reminders()->pending().size(), 1);
    vault.writeText(u"Inbox/More.md"_s, u"# More\n\n- [ ] Pay rent #due/2030-01-03 #remind/08:00\n"_s);
    // Unlike `rescan()`, whose result the other tests read at once, the reload is waited for. The
    // new task is due two days after the first, so it comes last.
    model.reload(false);
    ASSERT_TRUE(waitFor([&] { return model.reminders()->pending().size() == 2; }));
    EXPECT_EQ(model.reminders()->pending().last().title, u"Pay rent"_s);
    EXPECT_EQ(model.reminders()->pending().last().body, u"More"_s);
}

TEST_F(ReminderTest, WithAUserManagerTheSetBecomesTimersAndNothingRingsHere)
{
    vault.writeText(u"Inbox/Calls.md"_s, u"# Calls\n\n- [ ] Call Sam #due/2030-01-01 #remind/09:30\n"_s);
    AppModel model;
    // Answer 0 to the first probe means a user manager is there; notify-send answers 0 by default.
    prepare(model, 0);
    // Two probes, one stop of the older timers and one timer for the single reminder.
    ASSERT_EQ(commands.size(), 4);
    EXPECT_EQ(commands[0], QStringList({u"systemctl"_s, u"--user"_s, u"show"_s, u"--property=Version"_s}));
    EXPECT_EQ(commands[1], QStringList({u"notify-send"_s, u"--version"_s}));
    // Only checks that the commands for the pending set are the ones run; their exact text is
    // pinned in CommandsAreExactArgumentLists.
    EXPECT_EQ(commands.mid(2), ReminderScheduler::timerCommands(model.reminders()->pending()));
    now = QDateTime(start.date(), QTime(10, 0));
    model.reminders()->ringDue();
    // An absence cannot be waited for, so a fixed pause gives a wrong ring time to show up.
    QTest::qWait(200);
    EXPECT_TRUE(recorder.calls.isEmpty());
    // A changed set replaces the timers whole; the manager is asked once; an unchanged set
    // starts no command.
    model.rescan();
    // At 10:00 the 09:30 reminder is past, so the set is now empty and the stop command alone is
    // added: 4 + 1 = 5. The next rescan finds the set empty again and adds nothing.
    EXPECT_EQ(commands.size(), 5);
    EXPECT_EQ(commands[4], ReminderScheduler::timerCommands({}).first());
    model.rescan();
    EXPECT_EQ(commands.size(), 5);
}

// A user manager without notify-send (Debian's libnotify-bin) would take timers that never
// ring: the reminders ring here instead, and no timer is made for them.
TEST_F(ReminderTest, WithoutNotifySendTheUserManagerGetsNoTimersAndZelkRings)
{
    vault.writeText(u"Inbox/Calls.md"_s, u"# Calls\n\n- [ ] Call Sam #due/2030-01-01 #remind/09:30\n"_s);
    AppModel model;
    prepare(model, 0, -1);
    // The optional holds false, which differs from an empty one: the choice has been made, against
    // timers.
    EXPECT_EQ(model.reminders()->usesUserTimers(), std::optional<bool>(false));
    // Both probes and nothing after them, not even the stop of older timers.
    EXPECT_EQ(commands, (QList<QStringList>{{u"systemctl"_s, u"--user"_s, u"show"_s, u"--property=Version"_s},
                                            ReminderScheduler::notifySendProbe()}));
    now = QDateTime(start.date(), QTime(9, 30));
    model.reminders()->ringDue();
    ASSERT_TRUE(waitFor([&] { return recorder.calls.size() == 1; }));
    EXPECT_EQ(recorder.calls[0].summary, u"Call Sam"_s);
    model.rescan();
    // The ring emptied the set, yet the changed set starts no command and neither probe is
    // repeated.
    EXPECT_EQ(commands.size(), 2);
}

// Pins the whole command lines. The stop comes first, since its pattern also matches the names of
// the new timers and would end them if it ran later.
TEST(ReminderTimers, CommandsAreExactArgumentLists)
{
    // The id and title hold characters that need care. In the unit name "/" becomes "-", a space
    // \x20, a real "-" \x2d and "#" \x23. The title's leading dash is kept from being read as an
    // option by "--", and "$" is doubled because systemd expands variables in a command. The
    // moment is in UTC, so the expected calendar text is the same on every machine.
    const ReminderRequest request{u"zelk-Inbox/Call Sam-2.md#3"_s, u"-Pay $HOME's bill"_s, u"Call Sam-2"_s,
                                  QDateTime(QDate(2030, 1, 1), QTime(9, 30), QTimeZone::utc())};
    const QList<QStringList> expected{
        {u"systemctl"_s, u"--user"_s, u"stop"_s, u"--"_s, u"zelk-reminder-*.timer"_s},
        {u"systemd-run"_s, u"--user"_s, u"--quiet"_s, u"--collect"_s,
         u"--unit=zelk-reminder-Inbox-Call\\x20Sam\\x2d2.md\\x233"_s, u"--on-calendar=2030-01-01 09:30:00 UTC"_s,
         u"--timer-property=AccuracySec=1s"_s, u"--"_s, u"notify-send"_s, u"-a"_s, u"Zelk"_s, u"--"_s,
         u"-Pay $$HOME's bill"_s, u"Call Sam-2"_s},
    };
    EXPECT_EQ(ReminderScheduler::timerCommands({request}), expected);
}

// Compares `unitName` with the system's own tool on spaces, non-ASCII letters, a backslash, "$"
// and quotes.
TEST(ReminderTimers, UnitNamesAreEscapedAsSystemdEscapes)
{
    if (QStandardPaths::findExecutable(u"systemd-escape"_s).isEmpty())
        GTEST_SKIP() << "systemd-escape is not installed";
    for (const QString &id : {u"Inbox/Call Sam.md#12"_s, u"Projects/Café – plan/ä.md#1"_s, u"a\\b$c'd\"e.md#2"_s}) {
        QProcess escape;
        // QProcess starts the program without a shell, so the quotes, "$" and backslash reach it
        // unchanged.
        escape.start(u"systemd-escape"_s, {u"--"_s, id});
        ASSERT_TRUE(escape.waitForFinished());
        // The tool gets the id without "zelk-", because `unitName` swaps that prefix for
        // "zelk-reminder-" and escapes only the rest.
        EXPECT_EQ(ReminderScheduler::unitName(u"zelk-"_s + id),
                  u"zelk-reminder-"_s + QString::fromUtf8(escape.readAllStandardOutput().trimmed()))
            << id.toStdString();
    }
}

TEST(ReminderTimers, DeepNotePathsGetNamesSystemdTakes)
{
    // Each é is two bytes in UTF-8 and each byte escapes to four characters, so 120 of them would
    // take 960, far over systemd's limit of 255 for a unit name.
    const QString deep = u"zelk-"_s + QString(120, u'é') + u"/Call.md#1"_s;
    const QString name = ReminderScheduler::unitName(deep);
    EXPECT_TRUE(name.startsWith(u"zelk-reminder-"_s));
    // The 6 leaves room for ".timer".
    EXPECT_LE(name.size() + 6, 255);
    EXPECT_EQ(name, ReminderScheduler::unitName(deep));
    // The two ids differ only in their last character, so simply cutting the long name would give
    // both tasks the same unit.
    EXPECT_NE(name, ReminderScheduler::unitName(u"zelk-"_s + QString(120, u'é') + u"/Call.md#2"_s));
}

struct TimeCase
{
    const char *name;
    QString entered;
    // The time expected in the file, or nothing when the text must be refused.
    std::optional<QString> stored;
};

class ReminderTime : public ReminderTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(ReminderTime, EnteredTextIsCheckedAndStored)
{
    vault.writeText(u"Inbox/Calls.md"_s, u"# Calls\n\n- [ ] Call Sam\n"_s);
    AppModel model;
    prepare(model);
    ASSERT_EQ(model.tasks().size(), 1);
    model.setReminder(model.tasks().first(), GetParam().entered);
    if (!GetParam().stored) {
        EXPECT_EQ(model.errorMessage(), u"Type the time as HH:MM, like 14:30."_s);
        // The file is read after `settle()` and must still hold the line without any tag.
        settle();
        EXPECT_EQ(readFile(vault.file(u"Inbox/Calls.md"_s)), "# Calls\n\n- [ ] Call Sam\n");
        return;
    }
    // No due day: it rings today.
    ASSERT_TRUE(waitFor([&] { return model.tasks().first().reminder.has_value(); }));
    EXPECT_EQ(model.tasks().first().reminder, GetParam().stored);
    // The day comes from the test clock. Midnight is stored with that same day although 00:00 is
    // already past at 08:00.
    EXPECT_EQ(readFile(vault.file(u"Inbox/Calls.md"_s)),
              (u"# Calls\n\n- [ ] Call Sam #due/2030-01-01 #remind/"_s + *GetParam().stored + u"\n"_s).toUtf8());
    EXPECT_FALSE(model.errorMessage());
}

// Only surrounding blanks are forgiven. The hour needs two digits and ends at 23, seconds are
// refused, and digits of other scripts are refused although Unicode counts them as decimal digits.
INSTANTIATE_TEST_SUITE_P(
    Reminder, ReminderTime,
    ::testing::Values(TimeCase{"OneDigitHour", u"9:30"_s, std::nullopt},
                      TimeCase{"Midnight24", u"24:00"_s, std::nullopt},
                      TimeCase{"ArabicIndicDigits", u"\u0660\u0669:\u0663\u0660"_s, std::nullopt},
                      TimeCase{"FullwidthDigits", u"\uFF10\uFF19:30"_s, std::nullopt},
                      TimeCase{"Seconds", u"09:30:00"_s, std::nullopt},
                      TimeCase{"SpacesAround", u" 09:30 "_s, u"09:30"_s},
                      TimeCase{"TabBefore", u"\t23:59"_s, u"23:59"_s},
                      TimeCase{"Midnight", u"00:00"_s, u"00:00"_s}),
    [](const auto &info) { return std::string(info.param.name); });

// The first task has a time and the second has none, so both sources of the prompt's starting text
// are covered.
TEST_F(ReminderTest, PromptOffersTheCurrentTimeAndItsAnswerWritesTheLine)
{
    vault.writeText(u"Inbox/Calls.md"_s, u"# Calls\n\n- [ ] Call Sam #due/2030-02-03 #remind/07:45\n- [ ] Call Kim\n"_s);
    AppModel model;
    prepare(model);
    model.askForReminder(model.tasks().first());
    ASSERT_TRUE(model.modal());
    EXPECT_EQ(model.modal()->title, u"Reminder"_s);
    EXPECT_EQ(model.modal()->message, u"Type a time like 14:30. It rings on the task's due day."_s);
    EXPECT_EQ(model.modal()->pose, Mascot::Pose::idea);
    // A reference into the open request, so it is not used after the answer; the second prompt is
    // fetched anew.
    const auto &prompt = std::get<ModalRequest::Prompt>(model.modal()->kind);
    EXPECT_EQ(prompt.initial, u"07:45"_s);
    EXPECT_EQ(prompt.placeholder, u"Time"_s);
    EXPECT_EQ(prompt.confirm, u"Save"_s);
    ASSERT_TRUE(ModalRequest::answer(prompt, u"18:05"_s));
    ASSERT_TRUE(waitFor([&] { return model.tasks().first().reminder == u"18:05"_s; }));
    // Saving a new time must leave the due day that was already there.
    EXPECT_EQ(model.tasks().first().due, u"2030-02-03"_s);

    model.askForReminder(model.tasks().last());
    // Call Kim has no reminder, so the prompt starts from 09:00.
    EXPECT_EQ(std::get<ModalRequest::Prompt>(model.modal()->kind).initial, u"09:00"_s);
}

} // namespace

#include "ReminderTest.moc"
