// Draws the marketplace at 1280 by 800 in the main window, light and dark: the cards with an
// installed skill's badge, the themes with their swatches and the one in use, the list, and
// the editor open on a new skill.
#include "ScreenshotSupport.h"

#include "design/Controls.h"
#include "model/AppModel.h"
#include "model/InterfaceLanguage.h"
#include "services/Gallery.h"
#include "views/marketplace/MarketplaceEditor.h"
#include "views/marketplace/MarketplaceView.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace zelk;
using namespace zelk::screenshots;

namespace {

VaultItem galleryItem(const QString &id)
{
    // The gallery is read in English, and the scan ends at the first item whose id matches.
    for (const VaultItem &item : Gallery::items(Guide::Language::english))
        if (item.id() == id)
            return item;
    // An id the gallery doesn't have still gives an item: a skill that carries the id and empty
    // values for the rest. A mistyped id is therefore not reported here.
    return VaultItem(VaultItem::Kind::skill, id, {}, {}, {});
}

} // namespace

int main(int argc, char **argv)
{
    // Constructed before the application object and so destroyed after it. Keep it first, ahead of
    // the code that reads or writes settings.
    OwnHome home;
    QApplication app(argc, argv);
    InterfaceLanguage::start();
    useOutput(argc, argv);
    QTemporaryDir place;
    const QString notes = place.path() + QStringLiteral("/Notes");
    copyTree(QStringLiteral(ZELK_TEST_DATA "/zelk"), notes);
    const Vault vault(notes);
    // The five items are saved before a model exists, so the rescan in each scene finds them
    // already in the vault.
    for (const char *id : {"week-summary", "prepare-meeting", "decision", "ocean", "forest"})
        VaultItems::save(vault, galleryItem(QString::fromLatin1(id)));
    AppEntry::registerScreens();
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const char *scene : {"cards", "themes", "list", "editor"}) {
            const QString name = QString::fromLatin1(scene);
            // Written before the model and window of this scene are built. It is false for "list"
            // and true for the other three, so no scene inherits the layout of the one before.
            QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(QStringLiteral("marketplaceCards"), name != QLatin1String("list"));
            // Each of the eight pictures, two appearances by four scenes, gets its own model and
            // window.
            AppModel model;
            model.setVault(vault);
            model.rescan();
            AppEntry entry(&model, false);
            RootView *window = entry.window();
            window->resize(1280, 800);
            window->show();
            model.setRoute(Route::marketplace);
            settle();
            if (name == QLatin1String("themes")) {
                // A theme rebuilds the window: the screen is looked for afterwards.
                model.apply(galleryItem(QStringLiteral("ocean")));
                settle();
            }
            // The search goes through all descendants of the window. Without a marketplace screen
            // the run stops with 1, as the steps below call straight into the view.
            auto *view = window->findChild<MarketplaceView *>();
            if (!view) {
                std::fprintf(stderr, "no marketplace screen\n");
                return 1;
            }
            if (name == QLatin1String("themes")) {
                MarketplaceFilter themes;
                themes.kind = VaultItem::Kind::theme;
                view->setFilter(themes);
            } else if (name == QLatin1String("editor")) {
                // The new skill comes first: the lines below reach the fields through the editor
                // it opens.
                view->newSkill();
                view->editor()->nameField()->lineEdit()->insert(QStringLiteral("Tidy the inbox"));
                view->editor()->summaryField()->lineEdit()->insert(QStringLiteral("One pass over what came in"));
                view->editor()->bodyEditor()->setPlainText(
                    QStringLiteral("Use list_notes on my Inbox. For each note, suggest its place and one next step.\n"
                                   "Don't change anything."));
            } else if (name == QLatin1String("list")) {
                view->togglePreview(QStringLiteral("prepare-meeting"));
            }
            settle();
            // The cards in light are saved as marketplace-cards-light.
            save(window->grab().toImage(), QStringLiteral("marketplace-%1-%2").arg(name, suffix));
            // "themes" applied ocean, and "list" comes right after it; clearing the applied item
            // keeps the theme out of that picture.
            model.apply(std::nullopt);
        }
    }
    return failed ? 1 : 0;
}
