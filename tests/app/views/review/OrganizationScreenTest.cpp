// The organization screen over vaults on disk: the method cards, the roles of the user's own
// folders written through the model, the plan card (its limit of named moves, the collisions
// that hold the switch, closing it), and the switch carried out through the model and read back
// by the real zelk-mcp over the SDK client, including a name taken after the preview.
#include "../../model/ModelFixture.h"
#include "app/ShownToolTip.h"
#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "design/PageElements.h"
#include "model/AppModel.h"
#include "SdkCalls.h"
#include "views/review/OrganizationChoice.h"
#include "views/review/OrganizationView.h"

#include <QMenu>

using namespace zelk;
using namespace zelk::test;

namespace {

// Fixture for driving the screen against a temporary vault. The view is built on the first call to
// view(), which also opens the vault, so a test writes its files first and then asks for the view.
// Helpers look widgets up afresh instead of keeping pointers, because the plan card and its labels
// come and go as methods are pressed.
class OrganizationScreenTest : public ModelTest
{
protected:
    void openVault()
    {
        model.setVault(Vault(vault.path()));
        model.rescan();
    }
    // Builds the view on first use and returns the same one afterwards. Helpers go through here,
    // even inside wait loops, so each lookup starts with the clean-up below.
    OrganizationView &view()
    {
        // Widgets dropped with deleteLater() stay among their parent's children until this event
        // is delivered. Without it, findChild could return a label from a card that has already
        // been replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!m_view) {
            openVault();
            m_view = std::make_unique<OrganizationView>(&model);
            m_view->resize(1000, 800);
            // isVisible() is true just for widgets whose window is shown, so tests of visibility
            // need this even though nobody looks at the window.
            m_view->show();
        }
        return *m_view;
    }
    // Returns null when no card offers the method. press() hands the result straight to
    // mouseClick, so ask for methods that the screen lists.
    OrganizationChoice *choice(Organization::Method method)
    {
        for (OrganizationChoice *card : view().choices())
            if (card->info().method == method)
                return card;
        return nullptr;
    }
    // Presses a method card and waits until its plan (or none) is there.
    void press(Organization::Method method)
    {
        QTest::mouseClick(choice(method), Qt::LeftButton);
        // A failed ASSERT in a helper leaves the helper, not the test. That is why tests check
        // planCard() themselves after pressing.
        ASSERT_TRUE(waitFor([&] { return !view().isPlanning(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Collects the full texts of the plan's lines with this object name. The list is empty both
    // when there is no plan and when the plan has no such line, so a test that expects none must
    // check the card separately.
    QStringList planLines(const char *name)
    {
        QStringList lines;
        if (QWidget *plan = view().planCard())
            for (ElidedLabel *line : plan->findChildren<ElidedLabel *>(QLatin1String(name)))
                lines.append(line->text());
        return lines;
    }
    // Null means either no plan card or no such label in it; assert planCard() first where the
    // difference matters.
    Label *planLabel(const char *name)
    {
        return view().planCard() ? view().planCard()->findChild<Label *>(QLatin1String(name)) : nullptr;
    }
    // Numbers are padded to two digits, so a count of 12 gives "Note 01.md" to "Note 12.md" and
    // sorting by name keeps them in numeric order.
    void notes(const QString &folder, int count)
    {
        for (int i = 1; i <= count; ++i)
            vault.writeText(folder + u"/Note %1.md"_s.arg(i, 2, 10, QLatin1Char('0')), u"Text\n"_s);
    }

    AppModel model;
    // Declared after the model because members are destroyed in reverse order: the view holds a
    // pointer to the model and must go first.
    std::unique_ptr<OrganizationView> m_view;
};

// Three places in a fixed order. The roles test reads the saved file back by index, with "Old" at
// 1 and "Work" at 2.
const QString customOrganization =
    uR"({"method":"custom","places":[{"role":"Inbox","folder":"Inbox"},{"role":"Other","folder":"Old"},{"role":"Projects","folder":"Work"}]})"_s;

} // namespace

TEST_F(OrganizationScreenTest, TheFourMethodsWithTheOneInForceMarked)
{
    ASSERT_EQ(view().choices().size(), 4);
    QStringList titles;
    for (OrganizationChoice *card : view().choices()) {
        titles.append(card->info().titleText());
        EXPECT_FALSE(card->isRecommended());
        EXPECT_FALSE(card->findChild<Label *>(u"recommended"_s));
        // No organization file was written, and the vault then counts as para. Exactly that card
        // is on; the other three must be off.
        EXPECT_EQ(card->isOn(), card->info().method == Organization::Method::para);
    }
    EXPECT_EQ(titles, (QStringList{u"Zelk method"_s, u"By how soon you'll use it"_s, u"By linked ideas"_s, u"My own folders"_s}));
    EXPECT_EQ(choice(Organization::Method::para)->backgroundColor(), Theme::accentSoft().color());
    EXPECT_EQ(choice(Organization::Method::zelk)->backgroundColor(), Theme::surface().color());
    EXPECT_FALSE(view().rolesSection());
    // The card in force with no plan open changes nothing.
    press(Organization::Method::para);
    EXPECT_FALSE(view().planCard());
}

TEST_F(OrganizationScreenTest, CustomShowsRolesWithoutInboxAndChoosingOneRewritesTheFile)
{
    // Has to be on disk before the first view() call, since that call opens the vault and reads
    // the method.
    vault.writeText(u".zelk/organization.json"_s, customOrganization);
    vault.writeText(u"Old/Letters.md"_s, u"Text\n"_s);
    vault.writeText(u"Work/Plan.md"_s, u"Text\n"_s);
    ASSERT_TRUE(view().rolesSection());
    QStringList folders;
    for (QWidget *row : view().rolesSection()->findChildren<QWidget *>(u"roleRow"_s))
        folders.append(row->property("folder").toString());
    // The file also lists a place for Inbox, but its role isn't the user's to change, so it gets
    // no row.
    EXPECT_EQ(folders, (QStringList{u"Old"_s, u"Work"_s}));
    EXPECT_EQ(view().rolesSection()->findChild<SectionLabel *>()->text(), u"What each folder is for"_s);
    SelectMenu *old = view().roleMenu(u"Old"_s);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->title(), u"Other"_s);
    EXPECT_EQ(view().roleMenu(u"Work"_s)->title(), u"Projects"_s);
    QStringList items;
    for (QAction *item : old->entries()->actions())
        items.append(item->text());
    // "Other" is the current title of this menu yet is not among the entries: a folder can leave
    // that role here but can't be given it.
    EXPECT_EQ(items, (QStringList{u"Projects"_s, u"Areas"_s, u"Resources"_s, u"Sources"_s, u"Archive"_s}));

    // Entry 4 is Archive in the list just checked. Triggering the action does what a click on it
    // would, without opening the menu.
    old->entries()->actions().at(4)->trigger();
    // Read from disk with no wait in between, so the model must have written the file by the time
    // trigger() returns.
    const Organization saved = Organization::read(vault.file(u".zelk/organization.json"_s));
    EXPECT_EQ(saved.method, Organization::Method::custom);
    ASSERT_EQ(saved.places.size(), 3);
    EXPECT_EQ(saved.places.at(1).folder, u"Old"_s);
    EXPECT_EQ(saved.places.at(1).role, Bucket::archive);
    EXPECT_EQ(saved.places.at(2).role, Bucket::projects);
    // The title follows later than the file, so it is polled. The menu is looked up on each try
    // and checked for null, as the rows may be rebuilt meanwhile.
    ASSERT_TRUE(waitFor([&] { return view().roleMenu(u"Old"_s) && view().roleMenu(u"Old"_s)->title() == u"Archive"_s; }));
}

TEST_F(OrganizationScreenTest, TwelveMovesAreAllNamedWithoutACount)
{
    // Twelve is the most moves the card names, so this is the last count that needs no "more"
    // line.
    notes(u"Projects"_s, 12);
    press(Organization::Method::zelk);
    ASSERT_TRUE(view().planCard());
    const QStringList moves = planLines("move");
    ASSERT_EQ(moves.size(), 12);
    // Just the top folder changes, from Projects to In progress; the file keeps its name.
    EXPECT_EQ(moves.first(), u"Projects/Note 01.md \u2192 In progress/Note 01.md"_s);
    EXPECT_FALSE(planLabel("moreMoves"));
    EXPECT_FALSE(planLabel("noMoves"));
    EXPECT_TRUE(view().applyButton()->isEnabled());
}

// Vault paths are the user's own names and may hold markup: the tooltip shows them as written.
TEST_F(OrganizationScreenTest, PathsInTheirTooltipsAreShownAsWritten)
{
    // The name holds both a tag and an entity. Text read as markup would lose the tag and turn
    // "&amp;" into "&", so either slip changes the result.
    vault.writeText(u"Projects/<b>Bold &amp; co.md"_s, u"Text\n"_s);
    press(Organization::Method::zelk);
    ASSERT_TRUE(view().planCard());
    const QList<ElidedLabel *> lines = view().planCard()->findChildren<ElidedLabel *>(u"move"_s);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first()->text(), u"Projects/<b>Bold &amp; co.md \u2192 In progress/<b>Bold &amp; co.md"_s);
    EXPECT_EQ(shownToolTip(lines.first()->toolTip()), lines.first()->text());
}

TEST_F(OrganizationScreenTest, ThirteenMovesNameTwelveAndCountOneMore)
{
    notes(u"Projects"_s, 13);
    press(Organization::Method::zelk);
    // One move past the limit: 13 planned, 12 named, and 13 - 12 = 1 is left for the count.
    EXPECT_EQ(planLines("move").size(), 12);
    ASSERT_TRUE(planLabel("moreMoves"));
    EXPECT_EQ(planLabel("moreMoves")->text(), u"And 1 more"_s);
}

TEST_F(OrganizationScreenTest, ACollisionInAmberHoldsTheSwitchButNotCancel)
{
    notes(u"Projects"_s, 2);
    // Of the two project notes, just Note 01 finds its new name taken. With Recipes, which goes
    // from Resources to Knowledge, that makes two collisions.
    notes(u"In progress"_s, 1);
    vault.writeText(u"Resources/Recipes.md"_s, u"Text\n"_s);
    vault.writeText(u"Knowledge/Recipes.md"_s, u"Other text\n"_s);
    press(Organization::Method::zelk);
    ASSERT_TRUE(view().planCard());
    ASSERT_TRUE(planLabel("collisionNotice"));
    EXPECT_EQ(planLabel("collisionNotice")->text(),
              u"These names already exist, so nothing can move yet. Rename one of them first:"_s);
    EXPECT_EQ(planLabel("collisionNotice")->color(), Theme::amber);
    const QStringList collisions = planLines("collision");
    EXPECT_EQ(collisions.size(), 2);
    EXPECT_TRUE(collisions.contains(u"In progress/Note 01.md"_s));
    EXPECT_TRUE(collisions.contains(u"Knowledge/Recipes.md"_s));
    // Note 02 has a free target, but the switch is all or nothing, so one taken name is enough to
    // hold it.
    EXPECT_FALSE(view().applyButton()->isEnabled());
    EXPECT_TRUE(view().cancelButton()->isEnabled());
    QTest::mouseClick(view().cancelButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view().planCard());
    EXPECT_FALSE(view().change());
}

TEST_F(OrganizationScreenTest, TheCardInForceClosesAPlanAndAnotherReplacesIt)
{
    notes(u"Projects"_s, 1);
    press(Organization::Method::zelk);
    ASSERT_TRUE(view().planCard());
    EXPECT_EQ(view().change()->target.method, Organization::Method::zelk);
    press(Organization::Method::ideas);
    ASSERT_TRUE(view().planCard());
    EXPECT_EQ(view().change()->target.method, Organization::Method::ideas);
    // The marks follow the method in force, not the one previewed.
    EXPECT_TRUE(choice(Organization::Method::para)->isOn());
    EXPECT_FALSE(choice(Organization::Method::ideas)->isOn());
    // Pressing the method already in force works like Cancel: the card closes and the pending
    // change is dropped with it.
    press(Organization::Method::para);
    EXPECT_FALSE(view().planCard());
    EXPECT_FALSE(view().change());
}

TEST_F(OrganizationScreenTest, ToOwnFoldersNothingMovesAndItStillApplies)
{
    notes(u"Projects"_s, 3);
    vault.writeText(u"Resources/Recipes.md"_s, u"Text\n"_s);
    // The custom method keeps the folders where they are, so the plan has zero moves. Apply must
    // still be enabled, because the method itself has to be saved.
    press(Organization::Method::custom);
    ASSERT_TRUE(view().planCard());
    ASSERT_TRUE(planLabel("noMoves"));
    EXPECT_EQ(planLabel("noMoves")->text(), u"No notes need to move"_s);
    EXPECT_TRUE(planLines("move").isEmpty());
    EXPECT_TRUE(view().applyButton()->isEnabled());
    QTest::mouseClick(view().applyButton(), Qt::LeftButton);
    // Checked right after the click, before the switch is known to be done. The card may be gone
    // or just hidden; both pass.
    EXPECT_FALSE(view().planCard() && view().planCard()->isVisible());
    ASSERT_TRUE(waitFor([&] { return model.snapshot().organization.method == Organization::Method::custom; }));
    EXPECT_TRUE(QFileInfo::exists(vault.file(u"Projects/Note 01.md"_s)));
    EXPECT_TRUE(view().rolesSection());
    EXPECT_TRUE(choice(Organization::Method::custom)->isOn());
}

// --- End to end: the switch read back by the real zelk-mcp ---

class OrganizationScreenEndToEnd : public OrganizationScreenTest
{
protected:
    // The base SetUp comes first. The access file must name this vault before any server call, as
    // the server is a separate program that learns of the vault from disk and not from the model.
    void SetUp() override
    {
        OrganizationScreenTest::SetUp();
        vault.writeText(u"Projects/Website/Plan.md"_s, u"# Plan\n"_s);
        vault.writeText(u"Resources/Recipes.md"_s, u"# Recipes\n"_s);
        vault.writeText(u"Archive/Old.md"_s, u"# Old\n"_s);
        AIAccess access;
        access.vaultPath = vault.path();
        access.save(AIAccess::defaultDirectory());
        openVault();
        // Settings is visited first so that it lies behind the organization screen in the history.
        // The switch test then checks where the user lands and that no step back is left.
        model.setRoute(Route::settings);
        model.setRoute(Route::organization);
    }
    // Asks the server for the method instead of the model, which proves the change reached the
    // disk. A failed call gives "(failed)", which equals no method name and so shows up plainly in
    // the comparison.
    QString methodByServer()
    {
        const std::vector<SdkReply> replies = sdkCalls({call(u"get_organization"_s)});
        if (replies.empty() || replies.front().isError)
            return u"(failed)"_s;
        return QJsonDocument::fromJson(replies.front().text.toUtf8()).object().value(u"method"_s).toString();
    }
};

TEST_F(OrganizationScreenEndToEnd, ParaToZelkMovesTheFilesAndShowsSettingsWithoutBack)
{
    EXPECT_EQ(methodByServer(), u"para"_s);
    press(Organization::Method::zelk);
    ASSERT_TRUE(view().planCard());
    // One move for each note from SetUp. Plan.md lies in a subfolder, and Website must survive the
    // move under the new top folder.
    EXPECT_EQ(planLines("move").size(), 3);
    QTest::mouseClick(view().applyButton(), Qt::LeftButton);
    // Reaching settings is the sign that the switch has finished; the files are checked after
    // that.
    ASSERT_TRUE(waitFor([&] { return model.route() == Route::settings; }));
    EXPECT_TRUE(model.history().isEmpty());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_TRUE(QFileInfo::exists(vault.file(u"In progress/Website/Plan.md"_s)));
    EXPECT_TRUE(QFileInfo::exists(vault.file(u"Knowledge/Recipes.md"_s)));
    EXPECT_TRUE(QFileInfo::exists(vault.file(u"Done/Old.md"_s)));
    EXPECT_FALSE(QFileInfo::exists(vault.file(u"Projects/Website/Plan.md"_s)));
    EXPECT_EQ(methodByServer(), u"zelk"_s);
}

TEST_F(OrganizationScreenEndToEnd, ANameTakenAfterThePreviewLeavesEveryFileWhereItWas)
{
    press(Organization::Method::zelk);
    ASSERT_TRUE(view().planCard());
    ASSERT_TRUE(view().applyButton()->isEnabled());
    // The preview found this name free, so Apply is enabled. Creating the file now makes the move
    // of Archive/Old.md collide when the switch is carried out. Its text differs so that an
    // overwrite would be noticed.
    vault.writeText(u"Done/Old.md"_s, u"Made meanwhile\n"_s);
    QTest::mouseClick(view().applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return model.errorMessage().has_value(); }));
    settle();
    EXPECT_EQ(model.route(), Route::organization);
    EXPECT_FALSE(view().planCard());
    EXPECT_TRUE(QFileInfo::exists(vault.file(u"Projects/Website/Plan.md"_s)));
    EXPECT_TRUE(QFileInfo::exists(vault.file(u"Resources/Recipes.md"_s)));
    EXPECT_TRUE(QFileInfo::exists(vault.file(u"Archive/Old.md"_s)));
    EXPECT_EQ(readFile(vault.file(u"Done/Old.md"_s)), "Made meanwhile\n");
    // This target was free, yet nothing may have moved there: one late collision leaves the whole
    // vault as it was, and the server still reports the old method below.
    EXPECT_FALSE(QFileInfo::exists(vault.file(u"In progress/Website/Plan.md"_s)));
    EXPECT_EQ(methodByServer(), u"para"_s);
}
