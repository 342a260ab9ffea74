// Draws the main window at 1280 by 800 over a copy of the collections fixture vault, its notes
// dated a few days apart, light and dark: the Inbox's rows (inbox-*.png), Inbox zero
// (inbox-zero-*.png), the outline of a drop (inbox-drop-*.png), the projects table
// (projects-table-*.png), the folder cards with one hovered open (projects-cards-*.png), the
// areas (areas-*.png), the topics (topics-*.png), a project's page (collection-*.png) and the
// archive (archive-*.png).
// Usage: collections_screenshots [output folder].
#include "design/MarkdownStyler.h"
#include "design/Motion.h"
#include "model/AppModel.h"
#include "model/InterfaceLanguage.h"
#include "ScreenshotSupport.h"
#include "views/browse/CollectionsView.h"
#include "views/browse/FolderGrid.h"
#include "views/browse/InboxView.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>

using namespace zelk;
using namespace zelk::screenshots;

namespace {

// Every file changed a day or more ago, each a little older than the one before.
void dateFiles(const QString &root)
{
    QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    // The iterator promises no order. Sorting the paths gives each file the same age on every run.
    files.sort();
    const QDateTime now = QDateTime::currentDateTime();
    // Three days lie between neighbours: the first file is 1 day old, the second 4, the third 7.
    for (qsizetype i = 0; i < files.size(); ++i) {
        QFile file(files.at(i));
        // Qt sets a file's time only while the file is open. ReadWrite keeps the contents, where
        // WriteOnly alone would empty the file.
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(now.addDays(-1 - 3 * i), QFileDevice::FileModificationTime);
    }
}

bool grabRoute(AppModel &model, RootView *window, const Route &route, const QString &name)
{
    model.setRoute(route);
    // The window has to settle on the new route before it is grabbed, or the picture could show
    // the screen before it.
    settle();
    save(window->grab().toImage(), name);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    OwnHome home;
    MarkdownStyler::drawsMermaid = false;
    QApplication app(argc, argv);
    InterfaceLanguage::start();
    useOutput(argc, argv);
    // The cards' final state in one frame.
    Motion::setReducedOverride(true);

    // The pictures are taken over temporary copies, so dating the files and removing the Inbox
    // leave the fixture as it is.
    QTemporaryDir vault;
    copyTree(QStringLiteral(ZELK_TEST_DATA "/collections"), vault.path());
    // Made here because git keeps no empty folders, so a checked-in fixture could not bring one.
    QDir(vault.path()).mkpath(QStringLiteral("Resources/Empty topic"));
    dateFiles(vault.path());
    // A second copy without an Inbox folder, for the Inbox zero picture only.
    QTemporaryDir sorted;
    copyTree(QStringLiteral(ZELK_TEST_DATA "/collections"), sorted.path());
    QDir(sorted.path() + QStringLiteral("/Inbox")).removeRecursively();
    dateFiles(sorted.path());

    AppEntry::registerScreens();
    // The import only reports that it is done, so the link used below is never fetched.
    InboxView::setDropImport([](const QUrl &, std::function<void()> done) { done(); });
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");

        AppModel model;
        model.setVault(Vault(vault.path()));
        model.rescan();
        // The entry holds a pointer to the model. Being declared after it, the entry is destroyed
        // first at the end of each round.
        AppEntry entry(&model, false);
        RootView *window = entry.window();
        window->resize(1280, 800);
        window->show();
        QApplication::setActiveWindow(window);

        grabRoute(model, window, Route::inbox, QStringLiteral("inbox-") + suffix);
        auto *inbox = window->findChild<InboxView *>();
        if (!inbox) {
            std::fprintf(stderr, "the Inbox is not shown\n");
            return 1;
        }
        QMimeData link;
        link.setUrls({QUrl(QStringLiteral("https://example.org/article"))});
        // Only the enter event is sent, never a drop, so the outline stays up for the picture. The
        // event merely points to the data, which must outlive it.
        QDragEnterEvent enter(inbox->rect().center(), Qt::CopyAction, &link, Qt::LeftButton, {});
        QCoreApplication::sendEvent(inbox, &enter);
        settle();
        save(window->grab().toImage(), QStringLiteral("inbox-drop-") + suffix);
        // Takes the drag away again, so the outline does not stay behind on the Inbox.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(inbox, &leave);

        // Stored before the route is opened, so that the screen comes up in this layout.
        CollectionsView::storeLayout(Bucket::projects, CollectionLayout::list);
        grabRoute(model, window, Route::projects, QStringLiteral("projects-table-") + suffix);
        CollectionsView::storeLayout(Bucket::projects, CollectionLayout::folders);
        // Projects is already the current route. Going by way of the Inbox opens it afresh with
        // the layout just stored.
        model.setRoute(Route::inbox);
        model.setRoute(Route::projects);
        settle();
        auto *projects = window->findChild<CollectionsView *>();
        FolderCard *card = projects && projects->grid() ? projects->grid()->card(QStringLiteral("Projects/Website")) : nullptr;
        if (!card) {
            std::fprintf(stderr, "the projects show no folder cards\n");
            return 1;
        }
        // The card gets the event directly, so the picture does not depend on where the real
        // pointer is.
        QEnterEvent hover(QPointF(10, 10), card->mapToGlobal(QPointF(10, 10)), card->mapToGlobal(QPointF(10, 10)));
        QCoreApplication::sendEvent(card, &hover);
        settle();
        save(window->grab().toImage(), QStringLiteral("projects-cards-") + suffix);

        grabRoute(model, window, Route::areas, QStringLiteral("areas-") + suffix);
        grabRoute(model, window, Route::resources, QStringLiteral("topics-") + suffix);
        grabRoute(model, window, Route::folder(QStringLiteral("Projects/Website")), QStringLiteral("collection-") + suffix);
        grabRoute(model, window, Route::archive, QStringLiteral("archive-") + suffix);

        // The vault is swapped last in the round, as the pictures above need the one with a filled
        // Inbox.
        model.setVault(Vault(sorted.path()));
        model.rescan();
        grabRoute(model, window, Route::inbox, QStringLiteral("inbox-zero-") + suffix);
    }
    // A missing screen ends the run at once, while this result is given only after both
    // appearances are drawn.
    return failed ? 1 : 0;
}
