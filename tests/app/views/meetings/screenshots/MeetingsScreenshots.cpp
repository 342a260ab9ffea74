// Draws the Meetings screen in the main window at 1280 by 800, light and dark, its clock on
// Monday 11 January 2027 09:00, beside a calendar service of its own (started through
// scripts/with-eds when the program runs without one) whose other program writes three days of
// calls with Zoom, Meet and Teams links: the access card before the calendar is connected;
// Upcoming with the Zoom call chosen, its call card, its brief ready (from the stand-in
// assistant) and its people; the new-meeting popup; Past with both chips; the review card of a
// summary's action items over that summary's detail; the empty Past.
// Usage: meetings_screenshots [output folder]; build/screenshots/meetings by default.
#include "ai/AIAccess.h"
#include "design/Controls.h"
#include "model/AppModel.h"
#include "model/ChatModel.h"
#include "model/MeetingModel.h"
#include "model/ReminderScheduler.h"
#include "ScreenshotSupport.h"
#include "support/Clock.h"
#include "views/meetings/MeetingsView.h"
#include "views/meetings/NewMeetingForm.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>
#include <unistd.h>

using namespace zelk;
using namespace zelk::screenshots;
using namespace Qt::Literals::StringLiterals;

namespace {

// Takes the real model and main window through the states of the Meetings screen and saves a
// picture of each. The surroundings are prepared once: a home, a vault, an assistant script and
// the calendar's events. Each round of language and appearance then builds a new model and window
// over them, and puts back the settings and the folder it changed. Most steps finish later, so the
// code waits for a condition before it grabs. Where little could be drawn after a failure the
// program stops; otherwise it marks the failure, goes on and returns 1 at the end.
const QDateTime monday(QDate(2027, 1, 11), QTime(9, 0));

// Turns a local time, counted in days from monday, into the UTC form iCalendar uses. On a machine
// three hours behind UTC, day 0 at 9:30 gives 20270111T123000Z, which the screen shows as 9:30
// again.
QString stamp(int days, const QTime &time) { return QDateTime(monday.date().addDays(days), time).toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s); }

// The extra text must be whole property lines, each with its own CRLF, because END:VEVENT follows
// it directly.
QString event(const QString &uid, const QString &title, int days, const QTime &start, const QTime &end, const QString &extra = {})
{
    // All five values go into one arg call, which replaces them in a single pass. Chained calls
    // could take the %3 inside the Teams link for a placeholder.
    return u"BEGIN:VEVENT\r\nUID:%1\r\nSUMMARY:%2\r\nDTSTART:%3\r\nDTEND:%4\r\n%5END:VEVENT\r\n"_s.arg(
        uid, title, stamp(days, start), stamp(days, end), extra);
}

bool addMeetings()
{
    // Two attendees carry their address as their common name, so the people list also has names to
    // derive from addresses.
    const QString people = u"ATTENDEE;CN=first.last@x.com:mailto:first.last@x.com\r\nATTENDEE;CN=Bea Silva:mailto:bea@x.com\r\n"
                           "ATTENDEE;CN=Cy Moreau:mailto:cy@x.com\r\nATTENDEE;CN=sales_team@x.com:mailto:sales_team@x.com\r\n"_s;
    // The three call links sit in three different properties: LOCATION, URL and DESCRIPTION. The
    // dentist has neither link nor people, and the standup repeats once, on days 1 and 2.
    const QString calendar
        = u"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Peer//EN\r\n"_s
          + event(u"zoom"_s, u"Design sync"_s, 0, QTime(9, 30), QTime(10, 15),
                  u"LOCATION:https://us02web.zoom.us/j/12345678901\r\n"_s + people)
          + event(u"meet"_s, u"Weekly planning with the product and design team"_s, 0, QTime(14, 0), QTime(15, 0),
                  u"URL:https://meet.google.com/abc-defg-hij\r\nATTENDEE;CN=Bea Silva:mailto:bea@x.com\r\n"_s)
          + event(u"dentist"_s, u"Dentist"_s, 1, QTime(10, 0), QTime(10, 30))
          + event(u"standup"_s, u"Standup"_s, 1, QTime(9, 0), QTime(9, 15), u"RRULE:FREQ=DAILY;COUNT=2\r\n"_s)
          + event(u"teams"_s, u"Quarterly review"_s, 2, QTime(11, 0), QTime(12, 30),
                  u"DESCRIPTION:Join at https://teams.microsoft.com/l/meetup-join/19%3ameeting\r\n"_s)
          + u"END:VCALENDAR\r\n"_s;
    QProcess peer;
    peer.start(u"/usr/bin/python3"_s, {QStringLiteral(ZELK_CALENDAR_PEER), u"add"_s, u"system-calendar"_s});
    peer.waitForStarted();
    peer.write(calendar.toUtf8());
    // Ends the script's standard input, so a reader waiting for the end of the calendar gets it.
    peer.closeWriteChannel();
    return peer.waitForFinished(60000) && peer.exitCode() == 0;
}

// Makes the parent folders first, since QFile does not, and replaces the content of an existing
// file.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// The second meeting differs by its meeting-transcript tag, which is what gives Past both kinds of
// chip. The welcome note has no meeting tag.
void writeVault(const QString &root)
{
    write(root + u"/Inbox/Welcome.md"_s, "# Welcome\n");
    write(root + u"/Resources/Meetings/Customer call - Summary.md"_s,
          "---\ntags: [meeting]\n---\n# Customer call\n\nThey want the March date.\n\n## Decisions\n\n"
          "- Launch in the second week of March.\n- Bea owns the copy deck.\n");
    write(root + u"/Resources/Meetings/Roadmap - Transcript.md"_s,
          "---\ntags: [meeting, meeting-transcript]\n---\n**[09:05] Me:** The roadmap first.\n");
}

// The runner tests' stand-in `claude` on the login shell's path, answering with the brief.
void standInAssistant(const QString &scenario)
{
    const QString bin = QDir::homePath() + u"/.local/bin"_s;
    QDir().mkpath(bin);
    QFile::copy(QStringLiteral(ZELK_STANDIN_SCRIPT), bin + u"/claude"_s);
    // The copy needs its execute bit to be run as a program.
    QFile::setPermissions(bin + u"/claude"_s, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("ZELK_STANDIN", scenario.toUtf8());
    write(scenario + u"/status"_s, "0");
    // The doubled backslashes leave \n as a JSON escape in the file. Real line breaks would be
    // invalid inside a JSON string and would split the one-line message.
    const QByteArray text = "**What they want:** a date for the launch.\\n\\n- You owe Bea the copy deck.\\n- Ask Cy about the budget.";
    write(scenario + u"/stdout"_s,
          R"({"type":"system","subtype":"init","session_id":"s-1"})" "\n"
          R"({"type":"stream_event","session_id":"s-1","event":{"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":")"
              + text + "\"}}}\n");
    // Loaded before it is changed, so that saving alters this one permission and keeps the others.
    AIAccess access = AIAccess::load(AIAccess::defaultDirectory());
    access.allowsClaude = true;
    access.save(AIAccess::defaultDirectory());
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before everything else because the program may be started anew here, and earlier work
    // would be done twice.
    if (!besideCalendarService(argc, argv, ZELK_WITH_EDS))
        return 1;
    OwnHome home;
    QApplication app(argc, argv);
    useOutput(argc, argv);
    QLocale::setDefault(QLocale(u"en_US"_s));
    // The Linux wording of the keys that name another system's parts.
    QTranslator english;
    // Installing does not take ownership, so the translator lives in main beside the application.
    if (english.load(u":/i18n/zelk_en.qm"_s))
        QCoreApplication::installTranslator(&english);
    QTemporaryDir vault;
    QTemporaryDir scenario;
    writeVault(vault.path());
    standInAssistant(scenario.path());
    if (!addMeetings()) {
        std::fprintf(stderr, "the calendar's other program could not add the meetings\n");
        return 1;
    }
    AppEntry::registerScreens();
    ManualClock clock(monday);
    for (const QString &language : languages())
    for (const bool dark : {false, true}) {
        // The longer languages in the light appearance only.
        if (!language.isEmpty() && dark)
            continue;
        const Speaking speaking(language);
        useAppearance(dark);
        QSettings settings(u"Zelk"_s, u"Zelk"_s);
        // An earlier round has connected the calendar; without this the access card would be
        // missing from the next one.
        settings.remove(u"calendarConnected"_s);
        settings.remove(u"meetingsSpan"_s);
        settings.sync();
        const QString suffix = dark ? u"-dark"_s : u"-light"_s;
        AppModel model;
        model.meetings()->captureAvailable = [] { return true; };
        model.meetings()->setApp(&model);
        model.agenda()->setClock(clock);
        model.reminders()->setClock([] { return monday; });
        // Runs no command and reports 1 at once, so reminders leave the system alone.
        model.reminders()->setCommandRunner([](const QStringList &, std::function<void(int)> done) { done(1); });
        model.setVault(Vault(vault.path()));
        model.rescan();
        AppEntry entry(&model, false);
        RootView *window = entry.window();
        window->resize(1280, 800);
        window->show();
        model.setRoute(Route::meetings);
        settle();
        save(window->grab().toImage(), u"meetings-access"_s + suffix);

        model.agenda()->connect();
        // A revision above 0 means the calendar has been read. The pictures that follow need its
        // events, so the program stops here otherwise.
        if (!waitFor([&] { return model.agenda()->revision() > 0; })) {
            std::fprintf(stderr, "the calendar never answered\n");
            return 1;
        }
        model.chat()->refreshStatus();
        if (!waitFor([&] { return model.meetings()->canBrief(); })) {
            std::fprintf(stderr, "the stand-in assistant was never ready\n");
            failed = true;
        }
        // Must equal the event's title to the letter, or its chip would not say that the brief is
        // ready.
        model.meetings()->prepareBrief(u"Design sync"_s);
        // Waits for the text and for the end of the run, since a brief may exist while it is still
        // being written.
        if (!waitFor([&] { return model.meetings()->brief().has_value() && !model.meetings()->isAgentRunning(); }))
            failed = true;
        settle();
        save(window->grab().toImage(), u"meetings-upcoming"_s + suffix);

        auto *screen = window->findChild<MeetingsView *>();
        if (!screen) {
            std::fprintf(stderr, "the Meetings screen is not shown\n");
            return 1;
        }
        screen->openNewMeeting();
        settle();
        if (screen->form()) {
            screen->form()->titleField()->setText(u"Budget review"_s);
            settle();
            // The popup is a window of its own: laid over the main window where it stands.
            QImage picture = window->grab().toImage();
            QPainter painter(&picture);
            // The popup's position is on the screen and the picture starts at the window's corner:
            // with the window at (100, 50), a popup at (400, 200) is drawn at (300, 150).
            painter.drawImage(window->mapFromGlobal(screen->popup()->pos()), screen->popup()->grab().toImage());
            painter.end();
            save(picture, u"meetings-popover"_s + suffix);
            screen->popup()->close();
        } else {
            failed = true;
        }
        settle();

        screen->setSpan(MeetingsSpan::past);
        settle();
        save(window->grab().toImage(), u"meetings-past"_s + suffix);
        // The summary's action items waiting above its detail.
        const QString summary = u"Resources/Meetings/Customer call - Summary.md"_s;
        // The review names its summary by the path within the vault, and the same path is chosen
        // below so that the card stands over that note's detail.
        model.meetings()->setReview(MeetingReview{summary, u"Resources/Meetings"_s,
                                                  {u"Send Bea the copy deck by Friday"_s, u"Ask Cy about the budget"_s,
                                                   u"Book the launch review"_s}});
        screen->choose({MeetingsSelection::Kind::entry, summary});
        settle();
        save(window->grab().toImage(), u"meetings-review"_s + suffix);
        model.meetings()->setReview(std::nullopt);

        // Meetings are found by their tag wherever they lie: the folder leaves the vault for a while.
        const QString folder = vault.path() + u"/Resources/Meetings"_s;
        // Lies outside the vault, so the rescan cannot find the notes there. It is deleted with
        // its content when the round ends, so the folder has to be moved back before that.
        QTemporaryDir aside;
        const QString kept = aside.path() + u"/Meetings"_s;
        QDir().rename(folder, kept);
        model.rescan();
        if (!waitFor([&] { return screen->meetings().isEmpty(); })) {
            std::fprintf(stderr, "the meetings stayed after their folder left\n");
            failed = true;
        }
        settle();
        save(window->grab().toImage(), u"meetings-past-empty"_s + suffix);
        // The next round shows the same two meetings and needs the folder in place.
        QDir().rename(kept, folder);
        settings.remove(u"meetingsSpan"_s);
    }
    return failed ? 1 : 0;
}
