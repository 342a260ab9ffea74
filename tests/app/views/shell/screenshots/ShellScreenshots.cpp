// Draws the main window at 1280 by 800 over a copy of the fixture vault, light and dark:
// main-light.png and main-dark.png, then the More popup, a notice and search results.
#include "design/Appearance.h"
#include "design/MarkdownStyler.h"
#include "design/Popups.h"
#include "model/AppModel.h"
#include "ScreenshotSupport.h"
#include "views/shell/AppEntry.h"
#include "views/shell/HeaderBar.h"
#include "views/shell/MainView.h"
#include "views/shell/RootView.h"
#include "views/shell/Sidebar.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <cstdio>

using namespace zelk;
using namespace zelk::screenshots;

namespace {

// Checks a pixel against the colour the theme promises there.
void probe(const QImage &image, QPoint at, QColor expected, const char *what)
{
    const QColor found = image.pixelColor(at);
    if (found.rgb() != expected.rgb()) {
        std::fprintf(stderr, "%s at (%d, %d) is %s, not %s\n", what, at.x(), at.y(), qPrintable(found.name()),
                     qPrintable(expected.name()));
        failed = true;
    }
}

} // namespace

int main(int argc, char **argv)
{
    OwnHome home;
    QApplication app(argc, argv);
    useOutput(argc, argv);
    // The window as users see it: every built screen in its place. No web engine is prepared here,
    // so a note's Mermaid blocks stay text.
    AppEntry::registerScreens();
    MarkdownStyler::drawsMermaid = false;
    // Popups as a compositing desktop shows them, their corners rounded.
    Popups::pinComposited(true);

    QTemporaryDir vault;
    copyTree(QStringLiteral(ZELK_TEST_DATA "/para"), vault.path());

    for (const bool dark : {false, true}) {
        useAppearance(dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");

        AppModel model;
        model.setVault(Vault(vault.path()));
        model.rescan();
        model.setRoute(Route::projects);
        model.setRoute(Route::noteWith(QStringLiteral("Projects/Website launch/Launch plan.md")));
        RootView root(&model);
        root.setWindowTitle(QStringLiteral("Zelk"));
        root.resize(1280, 800);
        root.show();
        settle();
        const QImage main = root.grab().toImage();
        save(main, QStringLiteral("main-") + suffix);
        // The detail card and the page around it.
        probe(main, QPoint(700, 400), dark ? QColor(0x25252A) : QColor(0xFFFFFF), "panel");
        probe(main, QPoint(120, 780), dark ? QColor(0x19191C) : QColor(0xF5F5F2), "surface");

        // The More popup, drawn where it opens over the window.
        Sidebar *sidebar = root.mainView()->sidebar();
        sidebar->setShowsMore(true);
        settle();
        {
            QImage shot = root.grab().toImage();
            QPainter painter(&shot);
            QWidget *popup = sidebar->morePopup();
            painter.drawPixmap(root.mapFromGlobal(popup->pos()), popup->grab());
            painter.end();
            save(shot, QStringLiteral("more-") + suffix);
        }
        sidebar->setShowsMore(false);

        QApplication::setActiveWindow(&root);
        // A new note from the header while the note's text has the focus: typing goes into the
        // title, and no sidebar row keeps a ring.
        if (auto *text = root.mainView()->findChild<QWidget *>(QStringLiteral("noteText")))
            text->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(root.mainView()->header()->newNoteButton(), Qt::LeftButton);
        settle();
        if (QWidget *focused = QApplication::focusWidget())
            QTest::keyClicks(focused, QStringLiteral("Plan for the week"));
        settle();
        save(root.grab().toImage(), QStringLiteral("new-note-") + suffix);
        model.setRoute(Route::noteWith(QStringLiteral("Projects/Website launch/Launch plan.md")));
        settle();

        model.setToast(Toast(QStringLiteral("Moved to Resources › Recipes"), Toast::Undo{QStringLiteral("x"), QStringLiteral("Inbox")}));
        settle();
        save(root.grab().toImage(), QStringLiteral("toast-") + suffix);
        model.setToast(std::nullopt);

        QTest::keyClicks(root.mainView()->header()->searchField(), QStringLiteral("a"));
        if (!QTest::qWaitFor([&] { return !model.searchResults().isEmpty(); }, 5000)) {
            std::fprintf(stderr, "no search results to take a picture of\n");
            failed = true;
        }
        settle();
        save(root.grab().toImage(), QStringLiteral("search-") + suffix);
    }
    return failed ? 1 : 0;
}
