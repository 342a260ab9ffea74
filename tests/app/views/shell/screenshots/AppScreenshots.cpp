// Draws the main window at 1280 by 800 over a copy of the fixture vault on the overview, the
// guides and settings, and the tray's quick capture (typing, and without a vault), light and
// dark: overview-light.png, guides-dark.png, capture-light.png and so on.
#include "design/Appearance.h"
#include "model/AppModel.h"
#include "model/Greeting.h"
#include "model/InterfaceLanguage.h"
#include "ScreenshotSupport.h"
#include "views/capture/QuickCaptureView.h"
#include "views/home/HomeView.h"
#include "views/settings/SettingsView.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cstdio>

using namespace zelk;
using namespace zelk::screenshots;

namespace {

// A note last changed `days` ago.
void note(const QString &root, const QString &path, const QString &text, int days, const QDateTime &now)
{
    const QString file = QDir(root).filePath(path);
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        // Only remembered: the run goes on with the remaining pictures, and main() turns the flag
        // into the exit code.
        failed = true;
        return;
    }
    out.write(text.toUtf8());
    // The text has to reach the disk before the time is set. A write still buffered would go out
    // on closing and bring the modification time back to the present.
    out.flush();
    out.setFileTime(now.addDays(-days), QFileDevice::FileModificationTime);
}

// The picture of a window and a top-level popup drawn where it stands over it.
QImage withPopup(QWidget *window, QWidget *popup, QPoint at)
{
    // Grabbing a window draws it and its children only. The popup is a window of its own, so its
    // picture is painted on top.
    QImage shot = window->grab().toImage();
    QPainter painter(&shot);
    painter.drawPixmap(at, popup->grab());
    return shot;
}

} // namespace

// Prepares one vault on disk first and then goes through languages and appearances, with a new
// model and window for each pass. The ages of the notes count back from a single fixed moment,
// which the home view also takes as the present.
int main(int argc, char **argv)
{
    OwnHome home;
    QApplication app(argc, argv);
    InterfaceLanguage::start();
    useOutput(argc, argv);

    // The same morning for every picture, and a name to greet.
    const QDateTime now(QDate::currentDate(), QTime(9, 30));
    HomeView::now = [now] { return now; };
    Greeting::accountName = [] { return QStringLiteral("Ada Lovelace"); };
    SettingsView::refresh = {};

    QTemporaryDir vault;
    copyTree(QStringLiteral(ZELK_TEST_DATA "/para"), vault.path());
    note(vault.path(), QStringLiteral("Projects/Website launch/Launch plan.md"),
         QStringLiteral("# Launch plan\n\n- [ ] Pick the domain\n- [ ] Write the about page\n"), 19, now);
    note(vault.path(), QStringLiteral("Projects/Website launch/Copy draft.md"), QStringLiteral("# Copy draft\n"), 23, now);
    note(vault.path(), QStringLiteral("Projects/Garden shed/Materials.md"), QStringLiteral("# Materials\n\n- [ ] Order timber\n"), 16, now);
    note(vault.path(), QStringLiteral("Projects/Podcast/Episode one.md"), QStringLiteral("# Episode one\n\n- [ ] Record\n"), 2, now);
    // A project folder without any note, so the pictures include an empty one.
    QDir(vault.path()).mkpath(QStringLiteral("Projects/Tax return"));
    note(vault.path(), QStringLiteral("Areas/Finances/Budget.md"), QStringLiteral("# Budget\n"), 41, now);
    note(vault.path(), QStringLiteral("Areas/Health/Running log.md"), QStringLiteral("# Running log\n\nMonday: 5 km.\n"), 34, now);
    note(vault.path(), QStringLiteral("Inbox/Ideas for the trip.md"), QStringLiteral("# Ideas for the trip\n"), 0, now);
    note(vault.path(), QStringLiteral("Resources/Recipes/Bread.md"), QStringLiteral("# Bread\n\nFlour, water, salt, time.\n"), 1, now);
    note(vault.path(), QStringLiteral("Reading list.md"), QStringLiteral("# Reading list\n\n- The Overstory\n"), 5, now);
    QFile::remove(QDir(vault.path()).filePath(QStringLiteral("Archive/Old trip.md")));
    note(vault.path(), QStringLiteral("Archive/Old trip.md"), QStringLiteral("# Old trip\n"), 300, now);
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(QStringLiteral("completedGuides"), QStringLiteral("capture"));

    AppEntry::registerScreens();
    for (const QString &language : languages())
    for (const bool dark : {false, true}) {
        // The empty entry stands for the default language and gets both appearances; the other
        // languages are drawn light only.
        if (!language.isEmpty() && dark)
            continue;
        const Speaking speaking(language);
        useAppearance(dark);
        const QString suffix = (dark ? QStringLiteral("dark") : QStringLiteral("light"));

        // Made anew for each pass, since the vault is closed at the end of the default language's
        // passes. It is declared before the entry that points to it and so is destroyed after it.
        AppModel model;
        model.setVault(Vault(vault.path()));
        model.rescan();
        AppEntry entry(&model, false);
        RootView *window = entry.window();
        window->show();
        for (const auto &[route, name] : {std::pair{Route::home, "overview-"}, std::pair{Route::guides, "guides-"},
                                          std::pair{Route::settings, "settings-"}}) {
            model.setRoute(route);
            settle();
            save(window->grab().toImage(), QString::fromLatin1(name) + suffix);
            // The settings in a longer language at the larger size too.
            if (!language.isEmpty() && route == Route::settings) {
                const QSize before = window->size();
                window->resize(1600, 1000);
                settle();
                save(window->grab().toImage(), QString::fromLatin1(name) + QStringLiteral("1600-") + suffix);
                // Back to the earlier size, so that pictures taken later are not drawn at 1600 by
                // 1000.
                window->resize(before);
                settle();
            }
        }
        if (!language.isEmpty())
            continue;

        // The loop above ended on the settings; the overview is to be the background of the
        // capture.
        model.setRoute(Route::home);
        settle();
        QuickCapturePopup *popup = entry.capture();
        popup->view()->editor()->setPlainText(QStringLiteral("Buy milk\nand eggs for Sunday"));
        // Sized after the text is set, so that the popup fits its content.
        popup->adjustSize();
        popup->show();
        settle();
        // Leaves 24 free at the right and 12 at the top. In a window 1280 wide, a popup of 400
        // would start at 1280 - 400 - 24 = 856.
        const QPoint at(window->width() - popup->width() - 24, 12);
        save(withPopup(window, popup, at), QStringLiteral("capture-") + suffix);
        popup->hide();

        // Window and popup share this model, so closing the vault changes both. The popup is then
        // sized again, as its content is no longer the same.
        model.closeVault();
        settle();
        popup->adjustSize();
        popup->show();
        settle();
        // Over the window, which now asks for a folder.
        save(withPopup(window, popup, QPoint(window->width() - popup->width() - 24, 12)),
             QStringLiteral("capture-no-vault-") + suffix);
        popup->hide();
    }
    // A failure anywhere in the run gives exit code 1, even if the other pictures were saved.
    return failed ? 1 : 0;
}
