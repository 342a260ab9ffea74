// Themes in the user defaults, tag colours and folder icons in the vault's appearance file,
// and the organisation: a role changed in place, a reorganisation carried out or refused.
#include "ActionsSupport.h"
#include "design/Theme.h"
#include "services/ThemePalette.h"

#include <QSettings>
#include <QThreadPool>

using namespace zelk;
using zelk::test::str;
using zelk::test::TempFolder;
using zelk::test::openVault;
using zelk::test::waitFor;

namespace {

// Opens the settings anew on each call, so a test sees what was written there and not the model's
// own copy. An invalid value means that the key is absent, which is different from an empty
// string.
QVariant stored(const char *key) { return QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).value(QLatin1String(key)); }

// The ID and name are fixed, so tests that use this differ in the theme's body alone.
VaultItem theme(const char *body) { return {VaultItem::Kind::theme, QStringLiteral("dusk"), QStringLiteral("Dusk"), QString(), str(body)}; }

TEST(AppearanceActionsTheme, AThemeIsRememberedAndTheStandardOneForgotten)
{
    AppModel model;
    // All four colours are present, so the palette changes. The ID and the body are both stored.
    model.apply(theme("accent: 112233\naccentText: 223344\naccentSoft: 334455\nsurface: 445566\n"));
    EXPECT_EQ(Theme::palette().accent, 0x112233u);
    EXPECT_EQ(model.themeID(), QStringLiteral("dusk"));
    EXPECT_EQ(stored("themeID").toString(), QStringLiteral("dusk"));
    EXPECT_TRUE(stored("themeBody").toString().startsWith(QLatin1String("accent: 112233")));

    // Applying no theme removes both keys instead of storing empty values. It also puts back the
    // palette, which is shared by the whole process and would otherwise carry over into later
    // tests.
    model.apply(std::nullopt);
    EXPECT_EQ(Theme::palette(), ThemePalette::standard());
    EXPECT_EQ(model.themeID(), QString());
    EXPECT_FALSE(stored("themeID").isValid());
    EXPECT_FALSE(stored("themeBody").isValid());
}

TEST(AppearanceActionsTheme, ABodyLackingAKeyKeepsTheStandardPaletteButIsStored)
{
    AppModel model;
    // Without the surface colour the body is not used in part: even its valid accent is ignored
    // and the whole standard palette stays. The choice itself is still remembered, with the body
    // stored unchanged.
    const char *body = "accent: 112233\naccentText: 223344\naccentSoft: 334455\n";
    model.apply(theme(body));
    EXPECT_EQ(Theme::palette(), ThemePalette::standard());
    EXPECT_EQ(model.themeID(), QStringLiteral("dusk"));
    EXPECT_EQ(stored("themeID").toString(), QStringLiteral("dusk"));
    EXPECT_EQ(stored("themeBody").toString(), str(body));
}

TEST(AppearanceActionsVault, TagColoursAreSetAndRemovedKeepingTheRest)
{
    TempFolder vault;
    vault.writeText(QStringLiteral("Projects/A/Note.md"), QStringLiteral("#a #b\n"));
    VaultAppearance stored;
    stored.tagColors = {{QStringLiteral("a"), QStringLiteral("red")}, {QStringLiteral("b"), QStringLiteral("blue")}};
    stored.folderIcons = {{QStringLiteral("Projects/A"), QStringLiteral("star")}};
    // Saved before the vault is opened, so the first scan already carries these colours and the
    // icon.
    Vault(vault.path()).save(stored);
    AppModel model;
    openVault(model, vault.path());
    // Attached after openVault(), whose own snapshot would otherwise satisfy the wait at the end.
    QSignalSpy snapshots(&model, &AppModel::snapshotChanged);

    // Two edits follow each other with no wait for a rescan in between. The second has to build on
    // the first, or "c" would be lost when "a" is removed.
    model.setTagColor(QStringLiteral("c"), QStringLiteral("green"));
    model.setTagColor(QStringLiteral("a"), std::nullopt);

    VaultAppearance expected = stored;
    expected.tagColors.remove(QStringLiteral("a"));
    expected.tagColors.insert(QStringLiteral("c"), QStringLiteral("green"));
    // The file is read without waiting, so each edit must be written by the time its call returns.
    // Expected are b in blue, c in green and the untouched icon; the rescan alone is awaited.
    EXPECT_EQ(VaultAppearance::read(vault.file(VaultAppearance::fileName())), expected);
    EXPECT_FALSE(model.errorMessage());
    EXPECT_TRUE(waitFor([&] { return !snapshots.isEmpty(); }));
}

TEST(AppearanceActionsVault, IconsCloseThePickerAlsoWithoutAVault)
{
    FolderNode folder;
    // The node's ID is the folder's path in the vault, and the same string is the key of its icon
    // in the appearance file.
    folder.id = QStringLiteral("Projects/A");
    {
        // With no vault there is nowhere to save the icon, but the picker must not stay open.
        AppModel model;
        model.setIconFolder(folder);
        model.setIcon(QStringLiteral("star"), folder);
        EXPECT_FALSE(model.iconFolder());
    }
    TempFolder vault;
    vault.mkdir(QStringLiteral("Projects/A"));
    AppModel model;
    openVault(model, vault.path());
    model.setIconFolder(folder);
    model.setIcon(QStringLiteral("star"), folder);
    EXPECT_FALSE(model.iconFolder());
    EXPECT_EQ(Vault(vault.path()).appearance().folderIcons.value(QStringLiteral("Projects/A")), QStringLiteral("star"));
    // Passing no icon removes the folder's entry, so the map ends up empty.
    model.setIcon(std::nullopt, folder);
    EXPECT_TRUE(Vault(vault.path()).appearance().folderIcons.isEmpty());
}

// Projects sits at index 1, which the role test relies on when it builds its expected places.
Organization places()
{
    Organization organization;
    organization.method = Organization::Method::custom;
    organization.places = {{Bucket::inbox, QStringLiteral("Inbox")}, {Bucket::projects, QStringLiteral("Work")},
                           {Bucket::archive, QStringLiteral("Old")}};
    return organization;
}

TEST(AppearanceActionsOrganization, ARoleChangesInPlaceAndAVanishedPlaceChangesNothing)
{
    TempFolder vault;
    vault.mkdir(QStringLiteral("Work"));
    Reorganize::save(Vault(vault.path()), places());
    const QByteArray before = vault.read(Organization::fileName());
    AppModel model;
    openVault(model, vault.path());
    QSignalSpy snapshots(&model, &AppModel::snapshotChanged);

    // Same folder, another role: not a place of the organisation.
    model.setRole(Bucket::areas, {Bucket::resources, QStringLiteral("Work")});
    // To show that nothing happens, the test first lets jobs in the global thread pool finish and
    // then delivers their queued events. Checking at once could pass merely because a rescan had
    // not reported yet.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(vault.read(Organization::fileName()), before);
    EXPECT_TRUE(snapshots.isEmpty());

    // A place is matched by role and folder together. This pair exists, so its role becomes areas
    // while its position, its folder and the method stay as they were.
    model.setRole(Bucket::areas, {Bucket::projects, QStringLiteral("Work")});
    Organization expected = places();
    expected.places[1].role = Bucket::areas;
    EXPECT_EQ(Reorganize::organization(Vault(vault.path())).places, expected.places);
    EXPECT_EQ(Reorganize::organization(Vault(vault.path())).method, Organization::Method::custom);
    EXPECT_TRUE(waitFor([&] { return !snapshots.isEmpty(); }));
}

TEST(AppearanceActionsOrganization, AReorganisationFailingHalfWayKeepsRouteAndHistoryAndRescans)
{
    TempFolder vault;
    vault.writeText(QStringLiteral("Loose.md"), QStringLiteral("text\n"));
    AppModel model;
    openVault(model, vault.path());
    model.setRoute(Route::inbox);
    model.setRoute(Route::organization);
    const QList<Route> history = model.history();
    QSignalSpy snapshots(&model, &AppModel::snapshotChanged);

    OrganizationChange change;
    change.target = places();
    // The order matters: the first move can succeed, and the second fails because its source does
    // not exist. The failure thus comes when there is already something to undo.
    change.moves = {{QStringLiteral("Loose.md"), QStringLiteral("Work/Loose.md")},
                    {QStringLiteral("Missing.md"), QStringLiteral("Work/Missing.md")}};
    model.apply(change);

    // The change is carried out in the background, so the error is awaited. The route and history
    // must then be as they were before, with the organisation screen still shown.
    ASSERT_TRUE(waitFor([&] { return model.errorMessage().has_value(); }));
    EXPECT_EQ(model.route(), Route(Route::organization));
    EXPECT_EQ(model.history(), history);
    EXPECT_TRUE(waitFor([&] { return !snapshots.isEmpty(); }));
    // Rolled back: the first move is undone.
    EXPECT_TRUE(QFileInfo::exists(vault.file(QStringLiteral("Loose.md"))));
}

TEST(AppearanceActionsOrganization, AReorganisationGoesToSettingsWithAnEmptyHistory)
{
    TempFolder vault;
    vault.writeText(QStringLiteral("Loose.md"), QStringLiteral("text\n"));
    AppModel model;
    openVault(model, vault.path());
    model.setRoute(Route::inbox);
    model.setRoute(Route::organization);

    OrganizationChange change;
    change.target = places();
    change.moves = {{QStringLiteral("Loose.md"), QStringLiteral("Work/Loose.md")}};
    model.apply(change);

    // The route is the sign of completion: once it shows the settings, the file must already be
    // moved and the new places saved, as the lines below check without waiting. With the history
    // emptied, going back cannot lead to a path from before the move.
    ASSERT_TRUE(waitFor([&] { return model.route() == Route(Route::settings); }));
    EXPECT_TRUE(model.history().isEmpty());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_TRUE(QFileInfo::exists(vault.file(QStringLiteral("Work/Loose.md"))));
    EXPECT_EQ(Reorganize::organization(Vault(vault.path())).places, places().places);
}

} // namespace
