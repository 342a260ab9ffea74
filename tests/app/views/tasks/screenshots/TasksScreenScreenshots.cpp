// Draws the tasks screen in the main window at 1280 by 800 over a copy of the fixture vault, its
// clock on Wednesday 4 March 2026, light and dark: the list with its five sections, the folder
// menu open, the kanban board with a card hovering over "Doing", the month with today, chips,
// "+N" and the chosen day's cards, and the week's place with the hours panel.
// Usage: tasksscreen_screenshots [output folder]; build/screenshots/tasks by default.
#include "design/Appearance.h"
#include "design/Controls.h"
#include "model/AppModel.h"
#include "model/PlannerSettings.h"
#include "model/ReminderScheduler.h"
#include "ScreenshotSupport.h"
#include "views/shell/AppEntry.h"
#include "views/shell/DetailRouting.h"
#include "views/shell/MainView.h"
#include "views/shell/RootView.h"
#include "views/tasks/CalendarGrid.h"
#include "views/tasks/KanbanColumn.h"
#include "views/tasks/TasksView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

using namespace zelk;
using namespace zelk::screenshots;

namespace {

const QDateTime wednesday(QDate(2026, 3, 4), QTime(10, 30));

TasksView *screenOf(RootView *window)
{
    return window->findChild<TasksView *>();
}

void useMode(const char *raw)
{
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(QStringLiteral("plannerMode"), QString::fromLatin1(raw));
}

} // namespace

int main(int argc, char **argv)
{
    OwnHome home;
    QApplication app(argc, argv);
    useOutput(argc, argv);
    QTemporaryDir vault;
    copyTree(QStringLiteral(ZELK_TEST_DATA "/screenshot-vault"), vault.path());
    AppEntry::registerScreens();
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        AppModel model;
        model.reminders()->setClock([] { return wednesday; });
        model.reminders()->setCommandRunner([](const QStringList &, std::function<void(int)> done) { done(1); });
        model.setVault(Vault(vault.path()));
        model.rescan();
        AppEntry entry(&model, false);
        RootView *window = entry.window();
        window->resize(1280, 800);
        window->show();

        useMode("list");
        model.setRoute(Route::tasks);
        settle();
        save(window->grab().toImage(), QStringLiteral("screen-list") + suffix);

        // The folder menu open under its button.
        TasksView *screen = screenOf(window);
        SelectMenu *menu = screen->folderMenu();
        QMenu *entries = menu->entries();
        entries->popup(menu->mapToGlobal(QPoint(0, menu->height() + 4)));
        settle();
        QImage shot = window->grab().toImage();
        {
            QPainter painter(&shot);
            // Under the button, its right edges flush with the button's.
            const QPoint below = menu->mapTo(window, QPoint(menu->width() - entries->width(), menu->height() + 4));
            painter.drawPixmap(below, entries->grab());
        }
        save(shot, QStringLiteral("screen-folders") + suffix);
        entries->hide();
        entries->actions().at(2)->trigger();
        settle();
        save(window->grab().toImage(), QStringLiteral("screen-list-filtered") + suffix);
        entries->actions().at(0)->trigger();

        PlannerSettings::shared().setMode(PlannerMode::kanban);
        settle();
        screen = screenOf(window);
        KanbanColumn *doing = screen->columns().at(1);
        QMimeData data;
        data.setText(AppModel::dragPayload(model.tasks().first()));
        QDragEnterEvent enter(doing->rect().center(), Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(doing, &enter);
        settle();
        if (!doing->isTargeted()) {
            std::fprintf(stderr, "the Doing column took no hovering drag\n");
            failed = true;
        }
        save(window->grab().toImage(), QStringLiteral("screen-kanban") + suffix);
        QDragLeaveEvent leave;
        QApplication::sendEvent(doing, &leave);

        PlannerSettings::shared().setMode(PlannerMode::calendar);
        settle();
        screen = screenOf(window);
        if (CalendarDay *day = screen->grid()->day(QStringLiteral("2026-03-12")))
            day->clicked();
        settle();
        save(window->grab().toImage(), QStringLiteral("screen-month") + suffix);

        PlannerSettings::shared().setMode(PlannerMode::week);
        settle();
        save(window->grab().toImage(), QStringLiteral("screen-week") + suffix);
        useMode("list");
    }
    return failed ? 1 : 0;
}
