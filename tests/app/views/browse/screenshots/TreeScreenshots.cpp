// Draws the main window at 1280 by 800 over a copy of the tree fixture vault, light and dark:
// the all-notes screen with a selected note and its preview with badges (tree-*.png), the
// preview of a note with a heading, lists, tasks, a quote and a rule (preview-*.png), a folder
// row targeted by a drag (tree-target-*.png), and the tags screen with a tag selected and its
// Color menu open (tags-color-*.png; the menu is a window of its own, drawn onto the picture
// where it opens).
// Usage: tree_screenshots [output folder].
#include "design/Controls.h"
#include "design/MarkdownStyler.h"
#include "model/AppModel.h"
#include "model/InterfaceLanguage.h"
#include "ScreenshotSupport.h"
#include "views/browse/AllNotesView.h"
#include "views/browse/TagsView.h"
#include "views/browse/VaultTree.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPainter>

using namespace zelk;
using namespace zelk::screenshots;

int main(int argc, char **argv)
{
    OwnHome home;
    // No Mermaid in this vault: the web engine stays unloaded.
    MarkdownStyler::drawsMermaid = false;
    QApplication app(argc, argv);
    InterfaceLanguage::start();
    useOutput(argc, argv);

    QTemporaryDir vault;
    copyTree(QStringLiteral(ZELK_TEST_DATA "/tree"), vault.path());
    {
        QFile note(vault.filePath(QStringLiteral("Projects/Web/Launch checklist.md")));
        if (!note.open(QIODevice::WriteOnly))
            return 1;
        note.write("# Launch checklist\n\nWhat is left before the site goes live. #web\n\n## Pages\n\n"
                   "- Home page with the **new** hero\n- About, with the team\n\n"
                   "1. Check the links\n2. Ask [[Design]] for the icons\n\n"
                   "- [ ] Write the release note\n- [x] Buy the domain\n\n"
                   "> Ship small, ship often.\n\n---\n\nPlain closing line with `code`.\n");
    }

    AppEntry::registerScreens();
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");

        AppModel model;
        model.setVault(Vault(vault.path()));
        model.rescan();
        AppEntry entry(&model, false);
        RootView *window = entry.window();
        window->resize(1280, 800);
        window->show();

        model.setRoute(Route::allNotes);
        settle();
        auto *screen = window->findChild<AllNotesView *>();
        if (!screen) {
            std::fprintf(stderr, "the all-notes screen is not shown\n");
            return 1;
        }
        VaultTreeModel *tree = screen->tree()->tree();
        tree->toggle(QStringLiteral("Projects/Web"));
        tree->setSelection(QStringLiteral("Projects/Web/Design.md"));
        settle();
        save(window->grab().toImage(), QStringLiteral("tree-") + suffix);

        tree->setSelection(QStringLiteral("Projects/Web/Launch checklist.md"));
        settle();
        save(window->grab().toImage(), QStringLiteral("preview-") + suffix);
        tree->setSelection(QStringLiteral("Projects/Web/Design.md"));
        settle();

        tree->setTargeted(QStringLiteral("Projects/App"));
        settle();
        save(window->grab().toImage(), QStringLiteral("tree-target-") + suffix);
        tree->setTargeted(std::nullopt);

        model.setSelectedTag(QStringLiteral("web"));
        model.setRoute(Route::tags);
        settle();
        auto *tags = window->findChild<TagsView *>();
        if (!tags || !tags->colorMenu()) {
            std::fprintf(stderr, "the tags screen shows no colour menu\n");
            return 1;
        }
        SelectMenu *button = tags->colorMenu();
        QMenu *menu = button->entries();
        const QPoint at = button->mapTo(window, QPoint(0, button->height() + 4));
        menu->popup(button->mapToGlobal(QPoint(0, button->height() + 4)));
        settle();
        QImage picture = window->grab().toImage();
        {
            QPainter painter(&picture);
            painter.drawImage(at, menu->grab().toImage());
        }
        menu->hide();
        save(picture, QStringLiteral("tags-color-") + suffix);
    }
    return failed ? 1 : 0;
}
