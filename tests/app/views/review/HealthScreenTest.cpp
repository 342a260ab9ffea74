// The context health screen over vaults written on disk with the model's clock set: the clear
// state, one issue of every kind in the table's order, a long group's pages kept across a
// rescan, the rows' second lines, where clicks go, and the question handed to the chat.
#include "ReviewFixture.h"
#include "app/ChatTools.h"
#include "design/Controls.h"
#include "design/Paged.h"
#include "views/review/ContextHealthView.h"

#include <QListView>

using namespace zelk;
using namespace zelk::test;

namespace {

// Each test writes its notes first and then asks for the view, which opens the vault and builds
// the screen on the first call and only flushes on later ones. Files added after that need a
// rescan of the model, while a change of the clock needs only the view's refresh. The helpers read
// the widgets as a user sees them, groups as "title count" strings and rows by the path they stand
// for, so the tests check the screen and not just the issues behind it.
class HealthScreen : public ReviewTest
{
protected:
    ContextHealthView &view()
    {
        if (!screen) {
            open();
            show<ContextHealthView>([this] { return new ContextHealthView(&model); });
        }
        flush();
        // The cast holds because this function is the only place in the fixture that fills the
        // screen, and with this type.
        return *static_cast<ContextHealthView *>(screen.get());
    }
    // Every group shown: its heading and count.
    QStringList groups()
    {
        QStringList shown;
        for (QWidget *group : view().findChildren<QWidget *>()) {
            // Visibility is asked relative to the view, so a group counts as shown even if the
            // window itself isn't.
            if (!group->objectName().startsWith(u"group-"_s) || !group->isVisibleTo(&view()))
                continue;
            shown << texts(group, "groupTitle").value(0) + u" "_s + texts(group, "groupCount").value(0);
        }
        return shown;
    }
    QWidget *row(const QString &path)
    {
        for (QWidget *row : visible(&view(), "issueRow"))
            if (row->property("issuePath").toString() == path)
                return row;
        return nullptr;
    }
    // One kind of each: a broken link, a duplicate title, a project without context, a stale,
    // an empty and an unconnected resource.
    void oneOfEach()
    {
        // Each note is built to raise one issue only. The second Plan.md and the old recipe carry
        // a tag, which keeps them from counting as unconnected, unlike Lonely.md with its plain
        // words. The recipe is 200 days old, past the six months.
        note(u"Inbox/Ideas.md"_s, u"See [[Nowhere]] for more.\n"_s);
        note(u"Projects/Website/Plan.md"_s, u"Launch in May.\n"_s);
        note(u"Resources/Plan.md"_s, u"Another plan #draft\n"_s);
        note(u"Resources/Old recipe.md"_s, u"Bread #food\n"_s, 200);
        note(u"Inbox/Blank.md"_s, QString());
        note(u"Resources/Lonely.md"_s, u"Plain words\n"_s);
    }
};

} // namespace

TEST_F(HealthScreen, ACleanVaultIsAllClearWithoutGroups)
{
    ContextHealthView &screen = view();
    EXPECT_TRUE(screen.issues().isEmpty());
    EXPECT_EQ(texts(&screen, "allClearTitle"), QStringList{u"All clear"_s});
    EXPECT_TRUE(groups().isEmpty());
    // The question about contradictions is offered even when no issue was found.
    EXPECT_EQ(texts(&screen, "askAboutContradictions"), QStringList{u"Ask the AI about contradictions"_s});
}

TEST_F(HealthScreen, OneIssueOfEachKindGivesSixGroupsInTableOrder)
{
    oneOfEach();
    EXPECT_EQ(groups(), (QStringList{u"Broken links 1"_s, u"Possible duplicates 1"_s, u"Projects with no context 1"_s,
                                     u"Not touched in 6 months 1"_s, u"Empty notes 1"_s, u"Not connected to anything 1"_s}));
    EXPECT_TRUE(texts(&view(), "allClearTitle").isEmpty());
    EXPECT_EQ(texts(row(u"Inbox/Ideas.md"_s), "issueDetail"), QStringList{u"Points to “Nowhere”, which doesn't exist."_s});
    // A pair of equal titles is reported once, on the note in Resources, with the other one named
    // as its target.
    EXPECT_EQ(texts(row(u"Resources/Plan.md"_s), "issueDetail"), QStringList{u"Looks like Projects / Website / Plan.md"_s});
    EXPECT_EQ(texts(row(u"Projects/Website"_s), "issueTitle"), QStringList{u"Website"_s});
    // An empty note has nothing to explain, so its second line is just its place.
    EXPECT_EQ(texts(row(u"Inbox/Blank.md"_s), "issueDetail"), QStringList{u"Inbox / Blank.md"_s});

    // The stale note goes once the clock is set back: the minute's check sees it.
    clock = clock.addDays(-30);
    view().refresh();
    // Thirty days back, the recipe is 170 days old and no longer stale, so five of the six groups
    // remain. No rescan is needed, as only the age has changed.
    EXPECT_EQ(groups().size(), 5);
}

TEST_F(HealthScreen, ALongGroupPagesByFiftyAndARescanKeepsItsPages)
{
    for (int i = 0; i < 120; ++i)
        note(u"Inbox/Empty %1.md"_s.arg(i, 3, 10, QLatin1Char('0')), QString());
    EXPECT_EQ(groups(), QStringList{u"Empty notes 120"_s});
    Paged *list = view().list(ContextIssue::Kind::empty);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->model()->rowCount(), 50);
    ASSERT_TRUE(list->showMoreButton());
    // Of the 120 notes, 50 are shown and 70 are left; one click makes it 100 and 20.
    EXPECT_EQ(list->showMoreButton()->text(), u"Show more (70)"_s);
    click(list->showMoreButton());
    EXPECT_EQ(list->model()->rowCount(), 100);

    EXPECT_EQ(list->showMoreButton()->text(), u"Show more (20)"_s);

    // A rescan keeps what was shown, whether the group changed or not.
    note(u"Inbox/Full.md"_s, u"Words\n"_s);
    const int checks = view().checks();
    model.rescan();
    // One rescan leads to exactly one check.
    EXPECT_EQ(view().checks(), checks + 1);
    // The same list object must survive, since a new one would start again at 50 rows.
    EXPECT_EQ(list, view().list(ContextIssue::Kind::empty));
    EXPECT_EQ(list->model()->rowCount(), 100);
    click(list->showMoreButton());
    EXPECT_EQ(list->model()->rowCount(), 120);
    // Once all rows are shown the button may be either gone or just hidden.
    EXPECT_FALSE(list->showMoreButton() && list->showMoreButton()->isVisible());

    QFile::remove(vault.file(u"Inbox/Empty 000.md"_s));
    model.rescan();
    // Full.md has no links or tags but lies in the Inbox, and it isn't reported as unconnected, so
    // the empty notes remain the only group.
    EXPECT_EQ(groups(), QStringList{u"Empty notes 119"_s});
    // All 120 rows were shown before, so the shorter group still appears in full and doesn't fall
    // back to a page of 50.
    EXPECT_EQ(list->model()->rowCount(), 119);
}

TEST_F(HealthScreen, DetailsWithoutATargetLeaveTheirPlaceEmpty)
{
    const ContextIssue broken{ContextIssue::Kind::brokenLink, u"Inbox/A.md"_s, u"A"_s, false, std::nullopt};
    const ContextIssue duplicate{ContextIssue::Kind::duplicate, u"Inbox/B.md"_s, u"B"_s, false, std::nullopt};
    // A missing target gives an empty place in the sentence and no failure.
    EXPECT_EQ(ContextHealthView::detail(broken), u"Points to “”, which doesn't exist."_s);
    EXPECT_EQ(ContextHealthView::detail(duplicate), u"Looks like "_s);
}

TEST_F(HealthScreen, RowsOpenTheirNoteFolderOrRolesScreen)
{
    oneOfEach();
    click(row(u"Projects/Website"_s));
    // Website lies below a role's folder but isn't one itself, so it opens as a collection.
    EXPECT_EQ(model.route(), Route::folder(u"Projects/Website"_s));
    click(row(u"Inbox/Ideas.md"_s));
    EXPECT_EQ(model.route(), Route::noteWith(u"Inbox/Ideas.md"_s));

    // A top-level folder that plays a role opens that role's screen.
    view().open({ContextIssue::Kind::missingContext, u"Projects"_s, u"Projects"_s, true, std::nullopt});
    EXPECT_EQ(model.route(), Route(Route::projects));
    // One that plays none opens its collection.
    view().open({ContextIssue::Kind::missingContext, u"Loose"_s, u"Loose"_s, true, std::nullopt});
    EXPECT_EQ(model.route(), Route::folder(u"Loose"_s));
}

TEST_F(HealthScreen, ACustomInboxFolderOpensTheInbox)
{
    // Written before the first view(), so the vault is opened with these roles already in place.
    vault.writeText(u".zelk/organization.json"_s,
                    uR"({"method":"custom","places":[{"role":"Inbox","folder":"0. Inbox"},{"role":"Projects","folder":"Work"}]})"_s);
    note(u"0. Inbox/First.md"_s, u"Hello\n"_s);
    view().open({ContextIssue::Kind::missingContext, u"0. Inbox"_s, u"0. Inbox"_s, true, std::nullopt});
    // The folder's name alone wouldn't lead here; the role comes from the organization file.
    EXPECT_EQ(model.route(), Route(Route::inbox));
    // Under a custom method another role's folder is its collection.
    view().open({ContextIssue::Kind::missingContext, u"Work"_s, u"Work"_s, true, std::nullopt});
    EXPECT_EQ(model.route(), Route::folder(u"Work"_s));
}

TEST_F(HealthScreen, TheButtonAsksTheChatAboutContradictionsAsANewConversation)
{
    // Declared before the environment variable that points to it, so the variable is restored
    // before the folder is removed.
    TempFolder scenario;
    ScopedEnvironment chat("ZELK_CHAT", scenario.path());
    ASSERT_TRUE(installChatTool(u"claude"_s));
    ASSERT_TRUE(installChatTool(u"codex"_s));
    // The scripted answer and the access settings have to be on disk before the click that starts
    // the tool.
    scenario.write(u"stream"_s, claudeText("None found."));
    AIAccess access;
    access.vaultPath = vault.path();
    access.save(AIAccess::defaultDirectory());
    model.mcpServerPath = QStringLiteral(ZELK_MCP_PROGRAM);

    click(view().askButton());
    EXPECT_EQ(model.route(), Route(Route::chat));
    // Not running is also true before the chat has begun, so a conversation must exist as well.
    ASSERT_TRUE(waitFor([&] { return !model.chat()->conversations().isEmpty() && !model.chat()->isRunning(); }, 60000));
    ASSERT_EQ(model.chat()->conversations().size(), 1);
    const ChatConversation &asked = model.chat()->conversations().first();
    EXPECT_EQ(model.chat()->selectedID(), asked.id);
    // The first message is the question itself, sent word for word, and it asks for a list only,
    // without changes to the notes.
    EXPECT_EQ(asked.messages.first().text,
              u"Check my notes for contradictions and outdated facts. List what you find with the notes involved, and don't change anything."_s);
}
