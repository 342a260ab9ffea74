// Draws the sync screen at 1280 by 800 in the main window, light and dark: not connected, three
// changes pending with a history, a failed sync's problem, and a vault in iCloud Drive.
#include "ScreenshotSupport.h"

#include "model/AppModel.h"
#include "model/InterfaceLanguage.h"
#include "services/ICloudDrive.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"

#include <QApplication>

using namespace zelk;
using namespace zelk::screenshots;

namespace {

// Renders the sync screen into eight images, four scenes in each of two appearances, with names
// like sync-pending-light. The same notes are copied to a temporary folder and to the iCloud Drive
// folder, and a scene chooses one of the two by its path. A scene gets its own model and window,
// so no status or route carries over to the next. The exit code is 1 when `failed` is set.
SyncStatus connected(int pending)
{
    SyncStatus status;
    status.isConnected = true;
    status.remote = QStringLiteral("git@github.com:you/notes.git");
    status.pending = pending;
    const QStringList subjects{QStringLiteral("Update 3 notes"), QStringLiteral("Update 1 note"), QStringLiteral("Update 12 notes"),
                               QStringLiteral("Update 2 notes"), QStringLiteral("Update 5 notes")};
    // Newest first and 90 minutes apart: the first commit is 5400 seconds old with the id 71a9c0e,
    // the fifth 27000 seconds old with 31a9c0e.
    for (int i = 0; i < subjects.size(); ++i)
        status.history.append({QStringLiteral("%1a9c0e").arg(7 - i), subjects[i], QDateTime::currentDateTime().addSecs(-5400 * (i + 1))});
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // Stands before anything that looks up a path in the home folder, since settings are written
    // and a vault is copied into iCloud Drive further down.
    OwnHome home;
    QApplication app(argc, argv);
    InterfaceLanguage::start();
    useOutput(argc, argv);
    QTemporaryDir place;
    const QString plain = place.path() + QStringLiteral("/Notes");
    copyTree(QStringLiteral(ZELK_TEST_DATA "/zelk"), plain);
    const QString cloud = ICloudDrive::directory() + QStringLiteral("/Notes");
    copyTree(QStringLiteral(ZELK_TEST_DATA "/zelk"), cloud);
    AppEntry::registerScreens();
    // The same age as the newest commit from connected(), so the state and the history agree in
    // the images.
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk"))
        .setValue(QStringLiteral("lastSyncDate"), QDateTime::currentDateTime().addSecs(-5400));
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        struct Scene
        {
            const char *name;
            QString vault;
            // Without a value the scene shows the status the model has by itself.
            std::optional<SyncStatus> status;
        };
        SyncStatus problem = connected(2);
        problem.problem = QStringLiteral("The same notes changed in two places. Nothing was lost, but this needs fixing in Git.");
        const Scene scenes[] = {{"not-connected", plain, std::nullopt}, {"pending", plain, connected(3)},
                                {"problem", plain, problem}, {"icloud", cloud, std::nullopt}};
        for (const Scene &scene : scenes) {
            AppModel model;
            model.setVault(Vault(scene.vault));
            model.rescan();
            AppEntry entry(&model, false);
            RootView *window = entry.window();
            window->resize(1280, 800);
            window->show();
            model.setRoute(Route::sync);
            // Showing the sync screen refreshes the status from the vault, so that has to finish
            // before the scene's status is set, or it could replace it.
            settle();
            if (scene.status)
                model.setSync(*scene.status);
            settle();
            save(window->grab().toImage(), QStringLiteral("sync-%1-%2").arg(QLatin1String(scene.name), suffix));
        }
    }
    return failed ? 1 : 0;
}
