// Draws the planner in the main window at 1280 by 800, light and dark, its clocks on Wednesday
// 4 March 2026 10:30, beside a calendar service of its own (run it under scripts/with-eds, whose
// other calendar program adds the meetings): the hours panel's two prompts, the week with its
// backlog, tinted cards and meetings, a card's task menu open over it, and the day, over its
// capacity, with the hours showing overlapping events, a task block and the now line.
// Usage: planner_screenshots [output folder]; build/screenshots/planner by default.
#include "design/Appearance.h"
#include "design/Paged.h"
#include "design/Popups.h"
#include "model/AppModel.h"
#include "model/PlannerSettings.h"
#include "model/ReminderScheduler.h"
#include "ScreenshotSupport.h"
#include "support/Clock.h"
#include "views/planner/PlannerCards.h"
#include "views/planner/PlannerColumns.h"
#include "views/planner/PlannerHours.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>

using namespace zelk;
using namespace zelk::screenshots;
using namespace Qt::Literals::StringLiterals;

namespace {

// One pass runs per language and appearance. The vault and the calendar's meetings are written
// once, before the loop; each pass then builds a fresh model and window, steps them through the
// planner's states and saves a grab after each. The dates in the vault's text are fixed strings,
// so they have to move together with this constant. A calendar that can't be filled or never
// answers ends the run, while a missing block or menu only sets the failure flag, so the remaining
// pictures are still saved.
const QDateTime wednesday(QDate(2026, 3, 4), QTime(10, 30));

// The time is taken as local and written in UTC, so the events land on the same local hours in any
// time zone. In a UTC+1 zone, 11:00 with days 0 becomes 20260304T100000Z; days 2 is Friday 6
// March.
QString stamp(const QTime &time, int days = 0)
{
    return QDateTime(wednesday.date().addDays(days), time).toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
}

// Whatever is passed as extra sits directly before END:VEVENT, so each of its lines must bring its
// own CRLF. The texts are filled in by one arg call, which doesn't expand a percent sign inside a
// title again.
QString event(const QString &uid, const QString &title, const QTime &start, const QTime &end, int days,
              const QString &extra = {})
{
    return u"BEGIN:VEVENT\r\nUID:%1\r\nSUMMARY:%2\r\nDTSTART:%3\r\nDTEND:%4\r\n%5END:VEVENT\r\n"_s.arg(
        uid, title, stamp(start, days), stamp(end, days), extra);
}

// The other calendar program adds the week's meetings.
bool addMeetings()
{
    // Three meetings fall on Wednesday, and the drawn check below counts on that number. Lunch and
    // the supplier call share 13:30 to 14:00, which gives the hours panel its overlap.
    const QString calendar = u"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Peer//EN\r\n"_s
                             + event(u"review"_s, u"Design review"_s, QTime(11, 0), QTime(12, 0), 0,
                                     u"ATTENDEE;CN=Ana:mailto:ana@example.com\r\nATTENDEE;CN=Bruno:mailto:bruno@example.com\r\n"
                                     "ATTENDEE;CN=Carla:mailto:carla@example.com\r\nLOCATION:https://meet.google.com/abc-defg-hij\r\n"_s)
                             + event(u"lunch"_s, u"Lunch with Ana"_s, QTime(13, 0), QTime(14, 0), 0,
                                     u"ATTENDEE;CN=Ana:mailto:ana@example.com\r\n"_s)
                             + event(u"call"_s, u"Supplier call"_s, QTime(13, 30), QTime(14, 30), 0)
                             + event(u"standup"_s, u"Standup"_s, QTime(9, 0), QTime(9, 15), 1)
                             + event(u"retro"_s, u"Sprint retro"_s, QTime(16, 0), QTime(17, 0), 2)
                             + u"END:VCALENDAR\r\n"_s;
    QProcess peer;
    peer.start(u"/usr/bin/python3"_s, {QStringLiteral(ZELK_CALENDAR_PEER), u"add"_s, u"system-calendar"_s});
    peer.waitForStarted();
    peer.write(calendar.toUtf8());
    // Closing the channel gives the script an end of input; without it, a script that reads to the
    // end would wait until the timeout.
    peer.closeWriteChannel();
    // A program that didn't start or ran past a minute fails the first test, so the exit code is
    // read only after a finished run.
    return peer.waitForFinished(60000) && peer.exitCode() == 0;
}

void writeVault(const QString &root)
{
    QDir(root).mkpath(u"Inbox"_s);
    // Opening a file for writing doesn't create its folder, so both folders come first.
    QDir(root).mkpath(u".zelk"_s);
    QFile appearance(root + u"/.zelk/appearance.json"_s);
    appearance.open(QIODevice::WriteOnly);
    appearance.write(R"({"folderIcons":{},"tagColors":{"design":"1F6FA8","home":"2F855A","urgent":"C8483C"}})");
    appearance.close();
    QFile plan(root + u"/Inbox/Plan.md"_s);
    plan.open(QIODevice::WriteOnly);
    // Wednesday's open tasks take 90 + 120 + 15 = 225 minutes. The meetings cover another 150,
    // 11:00 to 12:00 and 13:00 to 14:30, so together they reach 375 against the 360 of a six-hour
    // day. Only the launch brief has a time, which makes it the one task with a block in the
    // hours. The passport is due before the clock's day, and the last three tasks have no date.
    plan.write("# Plan\n\n"
               "- [ ] Write the launch brief #due/2026-03-04 #at/15:00 #dur/90 #design #block/5c1d2e3f\n"
               "- [ ] Review the pricing page #due/2026-03-04 #dur/120 #design\n"
               "- [ ] Book the dentist #due/2026-03-04 #dur/15 #home\n"
               "- [x] Send the invoice #due/2026-03-04\n"
               "- [ ] Prepare the workshop #due/2026-03-05 #dur/180\n"
               "- [ ] Call the plumber #due/2026-03-06 #home\n"
               "- [ ] Renew the passport #due/2026-03-02 #urgent\n"
               "- [ ] Read the research notes #dur/45\n"
               "- [ ] Sketch the onboarding flow #design\n"
               "- [ ] Clean up the shared drive\n");
}

} // namespace

int main(int argc, char **argv)
{
    OwnHome home;
    QApplication app(argc, argv);
    useOutput(argc, argv);
    // Fixes the date and number formats, which would otherwise follow the machine's own locale.
    QLocale::setDefault(QLocale(u"en_US"_s));
    // The Linux wording of the calendar prompt.
    QTranslator english;
    if (english.load(u":/i18n/zelk_en.qm"_s))
        QCoreApplication::installTranslator(&english);
    QTemporaryDir vault;
    writeVault(vault.path());
    // Done once for all passes: adding the meetings inside the loop would repeat them and break
    // the count of blocks.
    if (!addMeetings()) {
        std::fprintf(stderr, "the calendar's other program could not add the meetings (run under scripts/with-eds)\n");
        return 1;
    }
    AppEntry::registerScreens();
    ManualClock clock(wednesday);
    for (const QString &language : languages())
    for (const bool dark : {false, true}) {
        // A named language is drawn in light only; the empty entry gets both. An empty entry and
        // one named language thus make three passes.
        if (!language.isEmpty() && dark)
            continue;
        // Declared before the model and the window, so it is destroyed after them and holds for
        // the whole pass.
        const Speaking speaking(language);
        QSettings settings(u"Zelk"_s, u"Zelk"_s);
        settings.setValue(u"appearance"_s, dark ? u"dark"_s : u"light"_s);
        // An earlier pass has connected the calendar; dropping the stored choice lets this one
        // start at the connect prompt again.
        settings.remove(u"calendarConnected"_s);
        settings.setValue(u"plannerWorkHours"_s, 6);
        settings.sync();
        Appearance::shared().refresh();
        const QString suffix = dark ? u"-dark"_s : u"-light"_s;
        AppModel model;
        // The clocks are set before the vault is loaded, so nothing gets dated by the real time.
        model.agenda()->setClock(clock);
        model.reminders()->setClock([] { return wednesday; });
        // Answers 1 at once instead of starting a command, which keeps the reminders from touching
        // the system.
        model.reminders()->setCommandRunner([](const QStringList &, std::function<void(int)> done) { done(1); });
        model.setVault(Vault(vault.path()));
        model.rescan();
        model.setPlannerDay(wednesday.date());
        AppEntry entry(&model, false);
        RootView *window = entry.window();
        window->resize(1280, 800);
        window->show();
        PlannerSettings::shared().setMode(PlannerMode::week);
        model.setRoute(Route::tasks);
        settle();
        save(window->grab().toImage(), u"prompt-connect"_s + suffix);
        // The status is forced on the agenda, so the second prompt appears without the service
        // having refused anything.
        model.agenda()->setStatus(CalendarAgenda::Status::denied);
        settle();
        save(window->grab().toImage(), u"prompt-service"_s + suffix);

        model.agenda()->connect();
        // Every later picture needs the calendar's events, so silence here ends the run instead of
        // just marking it failed.
        if (!waitFor([&] { return model.agenda()->revision() > 0; })) {
            std::fprintf(stderr, "the calendar never answered\n");
            return 1;
        }
        // The timed task's block reaches the calendar and comes back to the hours.
        const bool drawn = waitFor([&] {
            // Looked up on each poll, since the panel may not exist yet and a kept pointer could
            // outlive a rebuild.
            auto *hours = window->findChild<PlannerHours *>();
            if (!hours)
                return false;
            const QList<HoursBlock *> blocks = hours->blocks();
            // Four blocks are Wednesday's three meetings and the 15:00 task. The second test makes
            // sure one of them really belongs to a task.
            return blocks.size() == 4 && std::any_of(blocks.cbegin(), blocks.cend(), [](HoursBlock *block) { return bool(block->task()); });
        });
        if (!drawn) {
            std::fprintf(stderr, "the hours never showed the task's block beside the meetings\n");
            failed = true;
        }
        settle();
        save(window->grab().toImage(), u"week"_s + suffix);

        // A card's task menu, opened by a secondary click, its Status entry under the pointer;
        // drawn where it opens over the window, as a compositing desktop shows it.
        Popups::pinComposited(true);
        // The card is painted into its list: the click goes to the list where the card shows.
        QWidget *list = nullptr;
        QPoint at;
        for (PlannerDay *column : window->findChildren<PlannerDay *>()) {
            Paged *cards = column->cards();
            for (int row = 0; cards && row < cards->model()->rowCount(); ++row) {
                const QModelIndex index = cards->model()->index(row, 0);
                if (column->card(index) && column->card(index)->task().title == u"Review the pricing page"_s) {
                    list = cards->view()->viewport();
                    const QRect shown = cards->view()->visualRect(index);
                    // The row's rectangle is in the viewport's coordinates and the card's is
                    // relative to the row, so their sum is the point the viewport expects.
                    at = shown.topLeft() + column->card(index)->rect().center();
                }
            }
        }
        if (!list) {
            std::fprintf(stderr, "no card to open the task menu on\n");
            failed = true;
        } else {
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, list->mapToGlobal(at));
            // The event is delivered before this call returns, so the menu has to open without an
            // event loop of its own; otherwise the lines below would wait for it to close.
            QCoreApplication::sendEvent(list, &click);
            settle();
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) {
                std::fprintf(stderr, "the task menu did not open\n");
                failed = true;
            } else {
                for (QAction *action : menu->actions())
                    if (action->text() == u"Status"_s)
                        menu->setActiveAction(action);
                settle();
                // The menu is a top-level window of its own and is absent from the main window's
                // grab, so it is painted in at its screen position mapped back to the window.
                QImage shot = window->grab().toImage();
                QPainter painter(&shot);
                painter.drawPixmap(window->mapFromGlobal(menu->pos()), menu->grab());
                painter.end();
                save(shot, u"menu"_s + suffix);
                menu->close();
                settle();
            }
        }
        Popups::pinComposited(std::nullopt);

        PlannerSettings::shared().setMode(PlannerMode::day);
        settle();
        // Lets the block's sync end before the day is grabbed. Running out of time here doesn't
        // count as a failure.
        waitFor([&] { return !model.isSyncingBlocks(); });
        settle();
        save(window->grab().toImage(), u"day"_s + suffix);
        // The mode is shared by all passes, so the next window would otherwise open on the day.
        PlannerSettings::shared().setMode(PlannerMode::week);
    }
    return failed ? 1 : 0;
}
