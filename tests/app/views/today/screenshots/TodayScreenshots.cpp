// Draws the Today screen in the main window over copies of the fixture vaults, its clock on
// Tuesday 31 March 2026, light and dark: at 1280 by 800 (the columns side by side) and 1000 by
// 800 (stacked), the today and the week span, and the empty state.
// Usage: today_screenshots [output folder]; build/screenshots by default.
#include "ScreenshotSupport.h"
#include "model/AppModel.h"
#include "model/ReminderScheduler.h"
#include "views/AppEntry.h"
#include "views/RootView.h"
#include "views/today/TodayView.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>

using namespace zelk;
using namespace zelk::screenshots;

namespace {

const QDateTime tuesday(QDate(2026, 3, 31), QTime(10, 30));

void shoot(const QString &fixture, const QList<std::pair<QString, TodaySpan>> &spans, const QString &name, bool dark)
{
    QTemporaryDir vault;
    copyTree(QStringLiteral(ZELK_TEST_DATA "/today/") + fixture, vault.path());
    AppModel model;
    model.reminders()->setClock([] { return tuesday; });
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
            if (auto *screen = window->findChild<TodayView *>())
                screen->setSpan(span);
            else
                failed = true;
            settle();
            const QString size = width == 1280 ? QString() : QStringLiteral("-stacked");
            save(window->grab().toImage(), QStringLiteral("today-") + name + spanName + size + suffix);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    OwnHome home;
    QApplication app(argc, argv);
    useOutput(argc, argv);
    // The summary's list joins as in American English on any machine.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    AppEntry::registerScreens();
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        shoot(QStringLiteral("lists"), {{QStringLiteral("day"), TodaySpan::today}, {QStringLiteral("week"), TodaySpan::week}},
              QString(), dark);
        shoot(QStringLiteral("empty"), {{QStringLiteral("empty"), TodaySpan::today}}, QString(), dark);
    }
    return failed ? 1 : 0;
}
