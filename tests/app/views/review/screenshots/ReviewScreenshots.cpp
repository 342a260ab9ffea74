// Draws the context health screen, a project's context card and the weekly review at 1280 by
// 800 in the main window, light and dark: the health groups, "All clear", the card with its
// summary and with a failed job, the focus step and the done view.
#include "ScreenshotSupport.h"

#include "model/AppModel.h"
#include "model/InterfaceLanguage.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"

#include <QApplication>

using namespace zelk;
using namespace zelk::screenshots;

namespace {

// Takes pictures of the context health screen, the context card and the weekly review from copies
// of test vaults, light and dark. Files are aged by setting their modification time, since a fresh
// copy would not reliably look old. A table of scenes pairs a vault with a function that puts the
// model into the wanted state, and one loop opens a window for each and saves it. The done view is
// drawn apart, because it needs a vault with a review note in it.
void age(const QString &path, int days)
{
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime().addDays(-days), QFileDevice::FileModificationTime);
}

} // namespace

int main(int argc, char **argv)
{
    OwnHome home;
    QApplication app(argc, argv);
    InterfaceLanguage::start();
    useOutput(argc, argv);
    QTemporaryDir place;
    const QString health = place.path() + QStringLiteral("/Health");
    const QString clean = place.path() + QStringLiteral("/Clean");
    copyTree(QStringLiteral(ZELK_TEST_DATA "/health"), health);
    copyTree(QStringLiteral(ZELK_TEST_DATA "/clean"), clean);
    // The ages are counted back from the real time, as no test clock is set here, so the pictures
    // show the same number of days whenever they are drawn.
    age(health + QStringLiteral("/Resources/Old recipe.md"), 200);
    age(health + QStringLiteral("/Areas/Health/Log.md"), 40);
    AppEntry::registerScreens();
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // The function runs after the vault is scanned and the window shown, so it only has to set
        // model state and, last, the route.
        struct Scene
        {
            const char *name;
            QString vault;
            std::function<void(AppModel &)> set;
        };
        const Scene scenes[] = {
            {"health-groups", health, [](AppModel &model) { model.setRoute(Route::health); }},
            {"health-all-clear", clean, [](AppModel &model) { model.setRoute(Route::health); }},
            {"context-card", health, [](AppModel &model) { model.setRoute(Route::folder(QStringLiteral("Projects/Website"))); }},
            {"context-card-failed", health,
             [](AppModel &model) {
                 // The failure is put into the model under the project's folder before the route
                 // opens that folder, so the card shows it without any job having run.
                 model.setAIJobs({{QStringLiteral("Projects/Garden"),
                                   AppModel::AIJob::failedWith(QStringLiteral("Connect Claude or Codex in AI & MCP first, then try again."))}});
                 model.setRoute(Route::folder(QStringLiteral("Projects/Garden")));
             }},
            {"review-focus", health,
             [](AppModel &model) {
                 // Step 3 is the focus step. Two of its three fields are filled and one is left
                 // blank, so the picture shows both looks.
                 model.setReviewStep(3);
                 model.setReviewFocus({QStringLiteral("Call Ana about the launch"), QStringLiteral("Plan the trip"), QString()});
                 model.setRoute(Route::review);
             }},
            {"review-context", health,
             [](AppModel &model) {
                 model.setReviewStep(2);
                 model.setRoute(Route::review);
             }},
        };
        for (const Scene &scene : scenes) {
            // Each scene starts from its own model, so a review step or a failed job set for one
            // cannot show up in the next.
            AppModel model;
            model.setVault(Vault(scene.vault));
            model.rescan();
            AppEntry entry(&model, false);
            RootView *window = entry.window();
            window->resize(1280, 800);
            window->show();
            scene.set(model);
            settle();
            save(window->grab().toImage(), QStringLiteral("%1-%2").arg(QLatin1String(scene.name), suffix));
        }
        // The done view, once this week's review note exists.
        QTemporaryDir reviewed;
        // A separate copy, because a review note written into the shared clean vault would still
        // be there when the dark round draws "All clear".
        copyTree(QStringLiteral(ZELK_TEST_DATA "/clean"), reviewed.path());
        QDir().mkpath(reviewed.path() + QStringLiteral("/Resources/Reviews"));
        QFile note(reviewed.path() + QStringLiteral("/Resources/Reviews/Weekly review.md"));
        if (note.open(QIODevice::WriteOnly))
            note.write("---\ntags: [weekly-review]\n---\n- [ ] Call Ana\n");
        // Closing writes out what QFile still buffers. Without it the scan below could read an
        // empty file, find no weekly-review tag and show the steps instead of the done view.
        note.close();
        AppModel model;
        model.setVault(Vault(reviewed.path()));
        model.rescan();
        AppEntry entry(&model, false);
        RootView *window = entry.window();
        window->resize(1280, 800);
        window->show();
        // The note was created moments ago by the real clock, well within the six days, so the
        // review opens on its done view.
        model.setRoute(Route::review);
        settle();
        save(window->grab().toImage(), QStringLiteral("review-done-%1").arg(suffix));
    }
    // The pictures are still attempted after a failure; the exit code reports it at the end.
    return failed ? 1 : 0;
}
