// Draws the Today screen in the main window over copies of the fixture vaults, its clock on
// Tuesday 31 March 2026, light and dark: at 1280 by 800 (the columns side by side) and 1000 by
// 800 (stacked), the today and the week span, and the empty state, before the calendar is
// connected (its prompt); then the full dashboard beside a calendar service of its own (started
// through scripts/with-eds when the program runs without one) whose other program writes the
// day's meetings, with mail waiting in a mail store of its own and proposals queued: the next
// meeting, mail rows with their steps, suggestions, the timeline with overlaps and the now line,
// and the week list.
// Usage: today_screenshots [output folder]; build/screenshots by default.
#include "mailstore/MailStore.h"
#include "model/AppModel.h"
#include "model/MailModel.h"
#include "model/MeetingModel.h"
#include "model/ReminderScheduler.h"
#include "ScreenshotSupport.h"
#include "support/Clock.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"
#include "views/today/TodayView.h"

#include <QApplication>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

using namespace zelk;
using namespace zelk::screenshots;

namespace {

// The fixed present of the pictures, in local time. Mail dates and proposal dates are counted back
// from it, so their ages come out the same on each run. Of the day's meetings, Standup is over by
// then, Design sync is half done and Customer call starts at this very minute.
const QDateTime tuesday(QDate(2026, 3, 31), QTime(10, 30));

// Saves one picture for each pair of width and span, from a model that has no mail, proposals or
// calendar connection set up here. The fixture is copied first, so whatever the model writes lands
// in the copy and not in the source tree.
void shoot(const QString &fixture, const QList<std::pair<QString, TodaySpan>> &spans, const QString &name, bool dark)
{
    // Declared ahead of the model and the window, because locals are destroyed in reverse order:
    // the folder is still there until both are gone.
    QTemporaryDir vault;
    copyTree(QStringLiteral(ZELK_TEST_DATA "/today/") + fixture, vault.path());
    AppModel model;
    model.reminders()->setClock([] { return tuesday; });
    // Calls back with 1 at once and starts nothing, so a reminder that falls due while drawing
    // runs no command on this machine.
    model.reminders()->setCommandRunner([](const QStringList &, std::function<void(int)> done) { done(1); });
    model.setVault(Vault(vault.path()));
    model.rescan();
    AppEntry entry(&model, false);
    RootView *window = entry.window();
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    for (const int width : {1280, 1000}) {
        window->resize(width, 800);
        window->show();
        model.setRoute(Route::today);
        settle();
        for (const auto &[spanName, span] : spans) {
            // A missing view only marks the run as failed. The picture is still saved, which shows
            // what was on screen instead, and main returns 1 at the end.
            if (auto *screen = window->findChild<TodayView *>())
                screen->setSpan(span);
            else
                failed = true;
            settle();
            // The wide picture carries no size in its name. With an empty name, the span "week",
            // width 1000 and light, the result is "today-week-stacked-light".
            const QString size = width == 1280 ? QString() : QStringLiteral("-stacked");
            save(window->grab().toImage(), QStringLiteral("today-") + name + spanName + size + suffix);
        }
    }
}

// Turns a day offset from the fixed Tuesday and a local time into a UTC time in iCalendar's basic
// form. On a machine two hours ahead of UTC, 1 and 9:00 give 20260401T070000Z, which is shown as
// 9:00 again there. The meetings therefore keep their place beside the local clock in whatever
// zone the program runs.
QString stamp(int days, const QTime &time)
{
    return QDateTime(tuesday.date().addDays(days), time).toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// Builds one VEVENT. The extra text goes in just before END:VEVENT, so it must be empty or made of
// whole lines that end in CRLF. The five values are filled in by a single arg call, which does not
// look for place markers inside the values already put in.
QString event(const QString &uid, const QString &title, int days, const QTime &start, const QTime &end, const QString &extra = {})
{
    return QStringLiteral("BEGIN:VEVENT\r\nUID:%1\r\nSUMMARY:%2\r\nDTSTART:%3\r\nDTEND:%4\r\n%5END:VEVENT\r\n")
        .arg(uid, title, stamp(days, start), stamp(days, end), extra);
}

// Hands the whole calendar to a separate process, and succeeds only if that process ends within 60
// seconds with exit code 0.
bool addMeetings()
{
    const QString people = QStringLiteral("ATTENDEE;CN=Bea Silva:mailto:bea@x.com\r\nATTENDEE;CN=Cy Moreau:mailto:cy@x.com\r\n"
                                          "ATTENDEE;CN=Ana Lima:mailto:ana@x.com\r\nATTENDEE;CN=Dee Park:mailto:dee@x.com\r\n");
    // The number after each title is the day offset: five meetings fall on Tuesday, Dentist on
    // Wednesday and Quarterly review on Thursday. Design sync and Customer call overlap from 10:30
    // to 11:00, which gives the timeline its overlap to draw.
    const QString calendar = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Peer//EN\r\n")
                             + event(QStringLiteral("standup"), QStringLiteral("Standup"), 0, QTime(9, 0), QTime(9, 15))
                             + event(QStringLiteral("sync"), QStringLiteral("Design sync"), 0, QTime(10, 0), QTime(11, 0),
                                     QStringLiteral("URL:https://meet.google.com/abc-defg-hij\r\n") + people)
                             + event(QStringLiteral("call"), QStringLiteral("Customer call"), 0, QTime(10, 30), QTime(11, 30))
                             + event(QStringLiteral("lunch"), QStringLiteral("Lunch with Bea"), 0, QTime(12, 30), QTime(13, 15))
                             + event(QStringLiteral("roadmap"), QStringLiteral("Roadmap review"), 0, QTime(14, 0), QTime(15, 30))
                             + event(QStringLiteral("dentist"), QStringLiteral("Dentist"), 1, QTime(9, 0), QTime(9, 30))
                             + event(QStringLiteral("quarterly"), QStringLiteral("Quarterly review"), 2, QTime(11, 0), QTime(12, 30))
                             + QStringLiteral("END:VCALENDAR\r\n");
    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ZELK_CALENDAR_PEER), QStringLiteral("add"),
                                                  QStringLiteral("system-calendar")});
    peer.waitForStarted();
    peer.write(calendar.toUtf8());
    // Ends the peer's standard input. A program that reads its input to the end would otherwise
    // wait for more until the time limit.
    peer.closeWriteChannel();
    return peer.waitForFinished(60000) && peer.exitCode() == 0;
}

// A mail store with one account and five flagged mails waiting, read or not.
QString seedMail(const QString &directory)
{
    MailStore store(directory);
    const MailAccount account = MailAccount::make(QStringLiteral("ACCOUNT-1"), QStringLiteral("Work"), QStringLiteral("me@example.com"),
                                                  std::nullopt, std::nullopt, MailServer{QStringLiteral("127.0.0.1"), 1, MailSecurity::tls},
                                                  MailServer{QStringLiteral("127.0.0.1"), 1, MailSecurity::tls}, false);
    // The account is saved before its folder and mails, which are both filed under its id.
    store.save(account);
    store.saveFolders({IMAPFolder{QStringLiteral("INBOX"), QStringLiteral("Inbox"), MailFolderRole::inbox}}, account.id);
    // Minutes are the age of the mail at the fixed time: 12 gives 10:18 on Tuesday, 95 gives
    // 08:55, and 1500, or 25 hours, gives Monday 09:30. The third mail has neither a sender name
    // nor a subject, so a row without them is drawn too.
    const struct
    {
        const char *name;
        const char *address;
        const char *subject;
        int minutes;
        bool read;
    } mails[] = {{"Bea Silva", "bea@x.com", "Copy deck for the launch", 12, false},
                 {"Cy Moreau", "cy@x.com", "Budget for Q2", 95, false},
                 {"", "billing@vendor.example", "", 300, true},
                 {"Ana Lima", "ana@x.com", "Can we move Thursday?", 1500, true},
                 {"Dee Park", "dee@x.com", "Contract draft", 3000, false}};
    QList<MailRecord> records;
    quint32 uid = 1;
    for (const auto &mail : mails) {
        MailRecord record;
        record.uid = uid++;
        record.isRead = mail.read;
        record.isFlagged = true;
        record.mail.subject = QString::fromUtf8(mail.subject);
        record.mail.from = MailAddress{QString::fromUtf8(mail.name), QString::fromUtf8(mail.address)};
        record.mail.text = QStringLiteral("Hello.");
        record.mail.messageID = QStringLiteral("m%1@example.org").arg(record.uid);
        record.mail.date = tuesday.addSecs(-60 * mail.minutes);
        records << record;
    }
    store.insert(records, account.id, QStringLiteral("INBOX"));
    return account.id;
}

// Makes four proposals that are 1, 21, 41 and 61 hours old at the fixed time, so the suggestions
// range from the same day to days before.
QList<Proposal> proposals()
{
    QList<Proposal> list;
    const char *titles[] = {"Create note “Launch checklist”", "Add tag “q2” to “Budget”", "Move “Old ideas” to Archive",
                            "Edit “Roadmap”"};
    int hours = 1;
    for (const char *title : titles) {
        Proposal proposal;
        proposal.title = QString::fromUtf8(title);
        proposal.tool = QStringLiteral("create_note");
        proposal.date = tuesday.addSecs(-3600 * hours);
        hours += 20;
        list << proposal;
    }
    return list;
}

// The full dashboard: meetings, mail, suggestions; today at 1280 by 800, then the week. Early,
// only today, with the next meeting over an hour away.
void dashboard(bool dark, const ManualClock &clock, bool early = false)
{
    // Both folders come before the model so that they outlive it: the vault and the mail store are
    // in use until the model is destroyed.
    QTemporaryDir vault;
    QTemporaryDir support;
    copyTree(QStringLiteral(ZELK_TEST_DATA "/today/lists"), vault.path());
    // Fills the store before the mail model below is made on the same folder, so the mails are
    // already there when it starts.
    seedMail(support.path());
    AppModel model;
    model.meetings()->captureAvailable = [] { return false; };
    model.agenda()->setClock(clock);
    // The lambda holds a reference to the caller's clock, which must therefore outlive this model.
    // Main keeps both clocks outside its loops.
    model.reminders()->setClock([&clock] { return clock.now(); });
    model.reminders()->setCommandRunner([](const QStringList &, std::function<void(int)> done) { done(1); });
    MailModel::Options options;
    options.directory = support.path();
    auto *mail = new MailModel(options);
    model.setMail(mail);
    model.setVault(Vault(vault.path()));
    model.rescan();
    model.setProposals(proposals());
    // The steps below are keyed by the ids of the listed mails, so the list must be complete
    // first. A timeout marks the run as failed but still goes on to the pictures.
    if (!waitFor([&] { return mail->waiting().size() == 5; })) {
        std::fprintf(stderr, "the mail store's waiting mail never showed\n");
        failed = true;
    }
    // Two of the five mails get a step, chosen by how their subjects start, so rows with and
    // without a step appear together.
    QHash<qint64, QString> steps;
    for (const MailSummary &summary : mail->waiting()) {
        if (summary.subject.startsWith(QStringLiteral("Copy")))
            steps.insert(summary.id, QStringLiteral("Send the deck"));
        if (summary.subject.startsWith(QStringLiteral("Budget")))
            steps.insert(summary.id, QStringLiteral("Reply with numbers"));
    }
    mail->setSteps(steps);
    model.agenda()->connect();
    // A revision above 0 is taken as the calendar's first answer. Drawing before it could show the
    // day without its meetings.
    if (!waitFor([&] { return model.agenda()->revision() > 0; })) {
        std::fprintf(stderr, "the calendar never answered\n");
        failed = true;
    }
    AppEntry entry(&model, false);
    RootView *window = entry.window();
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    window->resize(1280, 800);
    window->show();
    model.setRoute(Route::today);
    settle();
    auto *screen = window->findChild<TodayView *>();
    if (!screen) {
        failed = true;
        return;
    }
    screen->setSpan(TodaySpan::today);
    settle();
    // With main's early clock at 07:51, the first meeting, Standup at 9:00, is 69 minutes away.
    if (early) {
        save(window->grab().toImage(), QStringLiteral("today-dashboard-early") + suffix);
        // Settings outlast the model, so the key is dropped here. The rounds that follow, and the
        // shoot calls in them that draw the state before connecting, then start without it.
        QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).remove(QStringLiteral("calendarConnected"));
        return;
    }
    save(window->grab().toImage(), QStringLiteral("today-dashboard") + suffix);
    screen->setSpan(TodaySpan::week);
    settle();
    save(window->grab().toImage(), QStringLiteral("today-dashboard-week") + suffix);
    // Back to the day before resizing, as the stacked picture would otherwise show the week.
    screen->setSpan(TodaySpan::today);
    // Its side column scrolled into view at the stacked width.
    window->resize(1000, 800);
    settle();
    save(window->grab().toImage(), QStringLiteral("today-dashboard-stacked") + suffix);
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).remove(QStringLiteral("calendarConnected"));
}

} // namespace

int main(int argc, char **argv)
{
    if (!besideCalendarService(argc, argv, ZELK_WITH_EDS))
        return 1;
    OwnHome home;
    QApplication app(argc, argv);
    useOutput(argc, argv);
    // The summary's list joins as in American English on any machine.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    AppEntry::registerScreens();
    // Done once for the whole run: the dashboards of all rounds read these same meetings.
    if (!addMeetings()) {
        std::fprintf(stderr, "the calendar's other program could not add the meetings\n");
        return 1;
    }
    const ManualClock clock(tuesday);
    const ManualClock early(QDateTime(tuesday.date(), QTime(7, 51)));
    for (const QString &language : languages())
    for (const bool dark : {false, true}) {
        // The longer languages light only.
        if (!language.isEmpty() && dark)
            continue;
        // Lives until the end of the round, so the windows of this round are built and drawn while
        // it is in force.
        const Speaking speaking(language);
        useAppearance(dark);
        shoot(QStringLiteral("lists"), {{QStringLiteral("day"), TodaySpan::today}, {QStringLiteral("week"), TodaySpan::week}},
              QString(), dark);
        shoot(QStringLiteral("empty"), {{QStringLiteral("empty"), TodaySpan::today}}, QString(), dark);
        dashboard(dark, clock);
        dashboard(dark, early, true);
    }
    // Failures are collected rather than acted on at once, so one bad picture does not cost the
    // others.
    return failed ? 1 : 0;
}
