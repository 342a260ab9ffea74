// Draws the main window at 1280 by 800 over a copy of the linked fixture vault, light and dark:
// the connection map as first fitted (map-light.png), a selected subject with its connections
// (map-selected-*.png), and the overview with the saved-notes chart (chart-*.png) and with its
// tooltip under the pointer (chart-tooltip-*.png). The notes' creation days are spread over the
// last two weeks so the chart has bars to show.
// Usage: map_screenshots [output folder].
#include "design/Appearance.h"
#include "model/AppModel.h"
#include "model/Greeting.h"
#include "model/InterfaceLanguage.h"
#include "ScreenshotSupport.h"
#include "views/browse/MapCanvas.h"
#include "views/browse/MapView.h"
#include "views/browse/SavedChart.h"
#include "views/home/HomeView.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QSettings>
#include <QTest>

using namespace zelk;
using namespace zelk::screenshots;

int main(int argc, char **argv)
{
    OwnHome home;
    QApplication app(argc, argv);
    InterfaceLanguage::start();
    useOutput(argc, argv);

    const QDateTime now(QDate::currentDate(), QTime(9, 30));
    HomeView::now = [now] { return now; };
    Greeting::accountName = [] { return QStringLiteral("Ada Lovelace"); };

    QTemporaryDir vault;
    copyTree(QStringLiteral(ZELK_TEST_DATA "/linked"), vault.path());

    AppEntry::registerScreens();
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");

        AppModel model;
        model.setVault(Vault(vault.path()));
        model.rescan();
        VaultSnapshot snapshot = model.snapshot();
        static constexpr int daysAgo[] = {0, 1, 1, 3, 4, 4, 4, 6, 8, 9, 9, 11, 12, 14, 2, 4};
        for (qsizetype i = 0; i < snapshot.notes.size(); ++i)
            snapshot.notes[i].created = now.addDays(-daysAgo[i % std::size(daysAgo)]);
        model.setSnapshot(snapshot);

        AppEntry entry(&model, false);
        RootView *window = entry.window();
        window->resize(1280, 800);
        window->show();

        model.setRoute(Route::map);
        settle();
        auto *map = window->findChild<MapView *>();
        if (!map) {
            std::fprintf(stderr, "the map screen is not shown\n");
            return 1;
        }
        // The first picture is drawn on threads of its own.
        if (!waitFor([&] { return map->canvas()->isExact(); })) {
            std::fprintf(stderr, "the map's first picture is not drawn\n");
            return 1;
        }
        save(window->grab().toImage(), QStringLiteral("map-") + suffix);
        map->canvas()->setSelected(QStringLiteral("Projects/Website launch"));
        settle();
        save(window->grab().toImage(), QStringLiteral("map-selected-") + suffix);

        model.setRoute(Route::home);
        settle();
        auto *chart = window->findChild<SavedChart *>();
        if (!chart) {
            std::fprintf(stderr, "the overview shows no chart\n");
            return 1;
        }
        save(window->grab().toImage(), QStringLiteral("chart-") + suffix);
        QTest::mouseMove(chart, chart->columnRect(10).center().toPoint());
        settle();
        save(window->grab().toImage(), QStringLiteral("chart-tooltip-") + suffix);
    }
    return failed ? 1 : 0;
}
