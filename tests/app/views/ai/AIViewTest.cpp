// The AI screen in the main window over a real vault: the banner, the permissions it writes
// for the real zelk-mcp, the rules file, and the recent actions with Undo into the Trash that
// trash-cli reads.
#include "AITestSupport.h"
#include "app/InLanguage.h"
#include "app/TextFit.h"
#include "shell/ScenesSupport.h"

#include "ai/AIAccess.h"
#include "ai/AIActionLog.h"
#include "design/Controls.h"
#include "design/Toggle.h"
#include "design/UrlOpener.h"
#include "support/Errors.h"
#include "views/ai/AIView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QTimeZone>

namespace zelk::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// One visible action row boiled down to its texts, so tests can compare rows without touching
// widgets.
struct ShownRow
{
    QString headline;
    QString detail;
    // "undo", "undone" or "".
    QString end;
};

// Opens the AI screen over a temporary vault and reads it back through named child widgets.
// Permissions and logged actions live in files in the support directory, which the screen, the
// real server and the tests share. Actions logged before showScreen() appear in its first read;
// later ones need the loop's next pass or reloadNow().
class AIViewTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The opener is a static that outlives the test. The old one is kept for TearDown, because
        // the replacement captures this fixture and would dangle once it is gone.
        m_opener = UrlOpener::open;
        UrlOpener::open = [this](const QUrl &url) { opened.append(url); };
        folder.write(u"Inbox/Welcome.md"_s, "# Welcome\n");
    }
    void TearDown() override
    {
        UrlOpener::open = m_opener;
        SceneTest::TearDown();
    }

    static QString support() { return AIAccess::defaultDirectory(); }
    static QString accessFile() { return QDir(support()).filePath(u"ai-access.json"_s); }
    // A missing file reads as empty bytes, which parse to an empty JSON object.
    static QByteArray accessBytes()
    {
        QFile file(accessFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The vault opened, then the AI screen, once its first status check and read are done.
    void showScreen()
    {
        openFolder();
        // Put in after openFolder(), so scans finished while opening are not counted. It still
        // returns the real scan, so the model behaves as usual.
        model->scanner = [this](const Vault &vault) {
            ++scans;
            return vault.scan();
        };
        model->setRoute(Route(Route::ai));
        settle();
        view = screen<AIView>();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(waitFor([&] { return view->loop().isActive(); }, 60000));
        settle();
    }
    // One pass of the loop, to its end.
    void reloadNow()
    {
        bool done = false;
        // Connected before reload(), so that a pass ending at once is not missed. The lambda
        // refers to the local `done`, so it has to be disconnected before returning: the loop goes
        // on emitting.
        const auto connection = QObject::connect(view, &AIView::reloaded, [&] { done = true; });
        view->reload();
        EXPECT_TRUE(waitFor([&] { return done; }));
        QObject::disconnect(connection);
        settle();
    }
    void pressToggle(const char *name)
    {
        auto *toggle = view->findChild<ZelkToggle *>(QLatin1StringView(name));
        ASSERT_NE(toggle, nullptr) << name;
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
        settle();
    }
    bool toggleOn(const char *name) const
    {
        // A switch that doesn't exist reads as off.
        auto *toggle = view->findChild<ZelkToggle *>(QLatin1StringView(name));
        return toggle && toggle->isOn();
    }
    void pressCard(const char *level)
    {
        click(view->findChild<Button *>(QLatin1StringView(level)));
    }
    QList<ShownRow> rows() const
    {
        QList<Row *> found;
        // Hidden rows are left out, so the list holds what a user could see.
        for (Row *row : view->findChildren<Row *>(u"actionRow"_s))
            if (!row->isHidden())
                found.append(row);
        // findChildren returns rows in object order, not screen order. Sorted by y, index 0 is the
        // topmost row.
        std::sort(found.begin(), found.end(), [](Row *a, Row *b) { return a->y() < b->y(); });
        QList<ShownRow> out;
        for (Row *row : found) {
            ShownRow shown{labelText(row, u"actionHeadline"_s), labelText(row, u"actionDetail"_s), QString()};
            // The end is told by which child exists, the Undo button being looked for first. A row
            // with neither keeps the empty string.
            if (row->findChild<Button *>(u"undo"_s))
                shown.end = u"undo"_s;
            else if (row->findChild<Label *>(u"undone"_s))
                shown.end = u"undone"_s;
            out.append(shown);
        }
        return out;
    }
    bool hasRow(const QString &headline) const
    {
        // Reads the widgets anew on each call, so it can be polled inside waitFor while the loop
        // is still adding rows.
        const QList<ShownRow> shown = rows();
        return std::any_of(shown.begin(), shown.end(), [&](const ShownRow &row) { return row.headline == headline; });
    }
    ShownRow row(const QString &headline) const
    {
        for (const ShownRow &shown : rows())
            if (shown.headline == headline)
                return shown;
        // No such row gives an empty ShownRow, whose end equals that of a row without Undo. Where
        // an empty end is expected, check with hasRow() first that the row is there.
        return {};
    }
    void pressUndo(const QString &headline)
    {
        for (Row *found : view->findChildren<Row *>(u"actionRow"_s))
            if (!found->isHidden() && labelText(found, u"actionHeadline"_s) == headline) {
                // Connected before the click for the same reason as in reloadNow(). The signal is
                // expected for a refused undo as well, so callers can check either outcome.
                bool ended = false;
                const auto connection = QObject::connect(view, &AIView::undoEnded, [&] { ended = true; });
                click(found->findChild<Button *>(u"undo"_s));
                EXPECT_TRUE(waitFor([&] { return ended; }));
                QObject::disconnect(connection);
                settle();
                // The extra pass makes the row show the result before the caller looks. It may
                // replace the rows, so the function returns without touching the list again.
                reloadNow();
                return;
            }
        ADD_FAILURE() << "no row " << headline.toStdString();
    }
    // Lets the model's writer finish the permissions file.
    void waitForAccess(const std::function<bool(const AIAccess &)> &holds)
    {
        // Loads the file again on every poll. A click returns before the write is done, so tests
        // wait here before they read the file or call the server.
        EXPECT_TRUE(waitFor([&] { return holds(AIAccess::load(support())); }));
    }
    // Logged as the server logs, in this vault unless told otherwise.
    void log(AIAction action, const std::optional<QString> &root = std::nullopt)
    {
        // Takes the action by value, so the caller's copy keeps its own root. With no root given
        // the entry always gets this vault's; an entry without one has to be appended directly.
        action.vaultRoot = root.value_or(folder.path());
        AIActionLog(support()).append(action);
    }

    // Null until showScreen() has found the screen.
    AIView *view = nullptr;
    int scans = 0;
    QList<QUrl> opened;

private:
    std::function<void(const QUrl &)> m_opener;
};

TEST_F(AIViewTest, WithoutAPermissionsFileOnlyReadingIsOnAndTheFirstClickWritesTheDefaultsWithIt)
{
    showScreen();
    for (const char *name : {"canRead", "canSearch"})
        EXPECT_TRUE(toggleOn(name)) << name;
    for (const char *name : {"canCreateNotes", "canCreateFolders", "canAppend", "canFile", "canEditNotes", "canManageTasks",
                             "canEditDiagrams", "canManageFolders", "canTrash", "canSync", "canReadEmail",
                             "canDraftEmail", "canManageEmail"})
        EXPECT_FALSE(toggleOn(name)) << name;
    EXPECT_TRUE(view->findChild<Button *>(u"always"_s)->property("selected").toBool());
    EXPECT_FALSE(view->findChild<Button *>(u"trusted"_s)->property("selected").toBool());
    // Showing the screen must not create the file; the first click does.
    EXPECT_FALSE(QFileInfo::exists(accessFile()));

    pressToggle("canCreateNotes");
    waitForAccess([](const AIAccess &access) { return access.canCreateNotes; });
    // A default record with one field changed: comparing whole records also catches any other
    // permission that was switched on along the way.
    AIAccess expected;
    expected.canCreateNotes = true;
    EXPECT_EQ(AIAccess::load(support()), expected);
    // Every key of the record is in the file.
    const QJsonObject stored = QJsonDocument::fromJson(accessBytes()).object();
    // The keys come from the record itself, so a capability added there is checked here without
    // changing the test.
    for (const QString &key : expected.capabilityMembers().keys())
        EXPECT_TRUE(stored.contains(key)) << key.toStdString();
    EXPECT_TRUE(stored.contains(u"allowsClaude"_s));
    EXPECT_FALSE(toggleOn("canCreateFolders"));
    EXPECT_FALSE(toggleOn("canAppend"));
}

// A Claude status and the banner it must produce. The status fields are, in order, Claude Desktop
// registered, Claude Code registered, and outdated.
struct BannerCase
{
    const char *name;
    AppModel::ClaudeStatus status;
    const char *line;
    // The chip's text, or none when "Connect" stands alone.
    const char *chip;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the raw bytes.
void PrintTo(const BannerCase &row, std::ostream *out)
{
    *out << row.name;
}

class AIViewBannerTest : public AIViewTest, public ::testing::WithParamInterface<BannerCase>
{
};

TEST_P(AIViewBannerTest, TheLineAndControlsFollowTheStatus)
{
    showScreen();
    const BannerCase &row = GetParam();
    // Set after showScreen(), which has waited for the first status check; set earlier, that check
    // could overwrite it.
    model->setClaude(row.status);
    settle();
    EXPECT_EQ(labelText(view, u"connectionLine"_s), QString::fromUtf8(row.line));
    auto *connect = view->findChild<Button *>(u"connect"_s);
    auto *manage = view->findChild<SelectMenu *>(u"manage"_s);
    // The chip comes with the Manage menu, and Connect takes the place of both. The control not in
    // use may be absent or just hidden, so either is accepted.
    if (row.chip) {
        EXPECT_EQ(labelText(view, u"chipText"_s), QString::fromUtf8(row.chip));
        ASSERT_TRUE(manage && !manage->isHidden());
        QStringList entries;
        for (QAction *entry : manage->entries()->actions())
            entries.append(entry->text());
        EXPECT_EQ(entries, (QStringList{u"Reconnect"_s, u"Disconnect"_s}));
        EXPECT_TRUE(!connect || connect->isHidden());
    } else {
        ASSERT_TRUE(connect && !connect->isHidden());
        EXPECT_TRUE(!manage || manage->isHidden());
        EXPECT_EQ(labelTexts(view, u"chipText"_s), QStringList());
    }
}

// "outdated" and "both" have the same two clients registered and differ in the last flag alone:
// being outdated decides the line before the clients do.
INSTANTIATE_TEST_SUITE_P(
    Banner, AIViewBannerTest,
    ::testing::Values(
        BannerCase{"outdated", {true, true, true}, "Zelk moved. Reconnect so Claude can find it.", "Needs reconnecting"},
        BannerCase{"both", {true, true, false}, "Claude Desktop and Claude Code can use your vault.", "Connected"},
        BannerCase{"code", {false, true, false}, "Claude Code can use your vault.", "Connected"},
        BannerCase{"desktop", {true, false, false}, "Claude Desktop can use your vault.", "Connected"},
        BannerCase{"neither", {false, false, false},
                   "Zelk's MCP server gives Claude access to your vault. Installed in one click.", nullptr}),
    [](const ::testing::TestParamInfo<BannerCase> &info) { return std::string(info.param.name); });

TEST_F(AIViewTest, TheSwitchesGovernTheRealServerAndItsActionsCanBeUndoneIntoTheTrash)
{
    // The server is started without arguments, so the vault has to reach it through the settings
    // file.
    AIAccess::patch(support(), "vaultPath"_L1, folder.path());
    showScreen();
    McpSession server;
    const McpSession::Reply refused = server.call(u"create_note"_s, {{u"title"_s, u"Idea"_s}, {u"body"_s, u"A thought.\n"_s}});
    EXPECT_TRUE(refused.isError);
    EXPECT_EQ(refused.text, u"Creating notes is turned off in Zelk."_s);

    pressToggle("canCreateNotes");
    waitForAccess([](const AIAccess &access) { return access.canCreateNotes; });
    pressCard("trusted");
    waitForAccess([](const AIAccess &access) { return access.approval == ApprovalLevel::trusted; });
    // The path was patched in from outside the screen and must survive both of its writes.
    EXPECT_EQ(AIAccess::load(support()).vaultPath, folder.path());
    EXPECT_TRUE(view->findChild<Button *>(u"trusted"_s)->property("selected").toBool());

    // The same server process that refused before: it has to pick up the new permission without a
    // restart.
    const McpSession::Reply created = server.call(u"create_note"_s, {{u"title"_s, u"Idea"_s}, {u"body"_s, u"A thought.\n"_s}});
    EXPECT_FALSE(created.isError) << created.text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.file(u"Inbox/Idea.md"_s)));
    // The loop finds it on its own, and the vault is scanned once for it.
    ASSERT_TRUE(waitFor([&] { return hasRow(u"Created “Idea”"_s); }));
    EXPECT_TRUE(row(u"Created “Idea”"_s).detail.startsWith(u"In Inbox, "_s)) << row(u"Created “Idea”"_s).detail.toStdString();
    EXPECT_EQ(row(u"Created “Idea”"_s).end, u"undo"_s);
    EXPECT_TRUE(waitFor([&] { return scans == 1; }));
    settle();
    // Checked again after settling, so that a late second scan fails the test.
    EXPECT_EQ(scans, 1);

    EXPECT_FALSE(server.call(u"search_notes"_s, {{u"query"_s, u"thought"_s}}).isError);
    ASSERT_TRUE(waitFor([&] { return hasRow(u"Searched “thought”"_s); }));
    settle();
    // A search changes no file, so its row must appear without another scan.
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(row(u"Searched “thought”"_s).end, QString());
    EXPECT_TRUE(row(u"Searched “thought”"_s).detail.startsWith(u"1 result, "_s)) << row(u"Searched “thought”"_s).detail.toStdString();

    pressUndo(u"Created “Idea”"_s);
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(folder.file(u"Inbox/Idea.md"_s)));
    // Trash-cli lists the note under its original path, so it was moved to the Trash and not
    // deleted.
    EXPECT_TRUE(run(QStringLiteral(ZELK_TRASH_LIST), {}).contains(folder.file(u"Inbox/Idea.md"_s)));
    EXPECT_EQ(row(u"Created “Idea”"_s).end, u"undone"_s);
    // The file is gone at once, but the model drops the note later, hence the wait.
    EXPECT_TRUE(waitFor([&] { return !model->note(u"Inbox/Idea.md"_s); }));
}

TEST_F(AIViewTest, AnUndoOfANoteChangedSinceIsRefusedAndKeepsItsButton)
{
    AIAccess access;
    access.vaultPath = folder.path();
    access.canEditNotes = true;
    access.approval = ApprovalLevel::trusted;
    access.save(support());
    showScreen();
    {
        // The block ends the session before the reload: the destructor closes the server's input
        // and waits for it to exit.
        McpSession server;
        const McpSession::Reply edited = server.call(
            u"update_note"_s, {{u"note"_s, u"Inbox/Welcome.md"_s}, {u"find"_s, u"Welcome"_s}, {u"replace"_s, u"Hello"_s}});
        EXPECT_FALSE(edited.isError) << edited.text.toStdString();
    }
    reloadNow();
    // The row is still named “Welcome”, although the edit turned the heading into “Hello”.
    ASSERT_EQ(row(u"Edited “Welcome”"_s).end, u"undo"_s);
    // Built on the text as the AI left it, plus one line. An undo that put the old text back would
    // lose that line.
    const QByteArray mine = folder.read(u"Inbox/Welcome.md"_s) + "Mine now.\n";
    folder.write(u"Inbox/Welcome.md"_s, mine);

    pressUndo(u"Edited “Welcome”"_s);
    EXPECT_EQ(model->errorMessage(), u"This changed after the AI's action, so it can't be undone."_s);
    EXPECT_EQ(folder.read(u"Inbox/Welcome.md"_s), mine);
    // A refusal doesn't count as undone, so the button stays.
    EXPECT_EQ(row(u"Edited “Welcome”"_s).end, u"undo"_s);
}

TEST_F(AIViewTest, FiftyActionsShowTheNewestEight)
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'790'000'000, QTimeZone::utc());
    for (int i = 0; i < 50; ++i) {
        AIAction action(AIAction::Kind::read, u"Note %1"_s.arg(i));
        // One minute apart, so the order is never in doubt: Note 0 is the oldest and Note 49 the
        // newest.
        action.date = start.addSecs(i * 60);
        log(action);
    }
    showScreen();
    // The view holds more than it shows: 30 of the 50 actions are kept, and 8 of those get a
    // visible row.
    EXPECT_EQ(view->actions().size(), std::size_t(30));
    const QList<ShownRow> shown = rows();
    ASSERT_EQ(shown.size(), 8);
    // Newest first: row 0 is Note 49 and row 7 is Note 42.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(shown[i].headline, u"Read “Note %1”"_s.arg(49 - i));
}

TEST_F(AIViewTest, RowsEndAndReadAsTheirKindSays)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    AIAction trashed(AIAction::Kind::trash, u"Old"_s, std::nullopt, u"Inbox/Old.md"_s);
    AIAction search(AIAction::Kind::search, u"plans"_s);
    AIAction filed(AIAction::Kind::file, u"Trip"_s, std::nullopt, u"Trip.md"_s, u"Inbox"_s);
    AIAction synced(AIAction::Kind::sync, u"main"_s);
    int step = 0;
    for (AIAction *action : {&trashed, &search, &filed, &synced}) {
        // Steps 0 to 3 give 3600, 3540, 3480 and 3420 seconds ago, that is 60, 59, 58 and 57
        // minutes. The rows come newest first and so run in the reverse of the logged order.
        action->date = now.addSecs(-3600 + 60 * step++);
        log(*action);
    }
    showScreen();
    const QList<ShownRow> shown = rows();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].headline, u"Synced “main”"_s);
    EXPECT_EQ(shown[0].end, QString());
    EXPECT_EQ(shown[1].headline, u"Filed “Trip”"_s);
    EXPECT_TRUE(shown[1].detail.startsWith(u"To , "_s)) << shown[1].detail.toStdString();
    EXPECT_EQ(shown[1].end, u"undo"_s);
    EXPECT_EQ(shown[2].headline, u"Searched “plans”"_s);
    EXPECT_EQ(shown[2].detail, u"0 results, 59 minutes ago"_s);
    EXPECT_EQ(shown[2].end, QString());
    EXPECT_EQ(shown[3].headline, u"Moved “Old” to Trash"_s);
    // Exactly 60 minutes already read as an hour, while the search one minute later still reads in
    // minutes.
    EXPECT_EQ(shown[3].detail, u"1 hour ago"_s);
    EXPECT_EQ(shown[3].end, QString());
}

TEST_F(AIViewTest, EditCreatesTheRulesFileOnceAndOpensIt)
{
    showScreen();
    click(view->findChild<Button *>(u"editRules"_s));
    // The file is created and opened some time after the click; the replaced opener records the
    // address instead of starting an editor.
    ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(folder.file(u"AGENTS.md"_s))});
    EXPECT_EQ(folder.read(u"AGENTS.md"_s), QByteArray("# Rules for the AI\n\n- Ask before filing anything into Archive.\n"));
    reloadNow();
    // Of the new file's lines, the one that starts with a dash and a space counts; the heading and
    // the blank line don't.
    EXPECT_EQ(view->rules(), 1);
    EXPECT_EQ(labelTexts(view->findChild<Row *>(u"rulesLine"_s), u"rowDetail"_s), QStringList{u"AGENTS.md, 1 rule"_s});
}

TEST_F(AIViewTest, AnExistingRulesFileIsOpenedUnchangedAndOnlyDashSpaceLinesCount)
{
    // Two lines count: “- Ask first.” and the one indented by a tab and spaces. “-Never this.” has
    // no space after the dash, and the other lines have no dash.
    const QByteArray rules = "# Mine\n\nSome words.\n- Ask first.\n\t  - Keep titles short.\n-Never this.\n";
    folder.write(u"AGENTS.md"_s, rules);
    showScreen();
    EXPECT_EQ(view->rules(), 2);
    click(view->findChild<Button *>(u"editRules"_s));
    ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(folder.read(u"AGENTS.md"_s), rules);
}

TEST_F(AIViewTest, UndoIsOfferedOnlyForTheOpenVaultsOwnActions)
{
    // Two vaults with the same note: the entry of the other one must never reach this one.
    TempFolder other;
    other.write(u"Inbox/Idea.md"_s, "# Idea\n");
    // The note exists here too, so what rules out an undo is the vault recorded in the entry, not
    // a missing file.
    folder.write(u"Inbox/Idea.md"_s, "# Idea\n");
    AIAction elsewhere(AIAction::Kind::createNote, u"Idea"_s, std::nullopt, u"Inbox/Idea.md"_s, std::nullopt, u"Inbox"_s);
    elsewhere.date = QDateTime::currentDateTimeUtc().addSecs(-120);
    log(elsewhere, other.path());
    AIAction unrecorded(AIAction::Kind::createNote, u"Plan"_s, std::nullopt, u"Inbox/Plan.md"_s, std::nullopt, u"Inbox"_s);
    unrecorded.date = QDateTime::currentDateTimeUtc().addSecs(-60);
    // Appended directly, because log() would fill in this vault's root and the entry is meant to
    // have none.
    AIActionLog(support()).append(unrecorded);
    AIAction here(AIAction::Kind::createNote, u"Welcome"_s, std::nullopt, u"Inbox/Welcome.md"_s, std::nullopt, u"Inbox"_s);
    // Keeps the date it was constructed with, which is later than the other two, so it comes first
    // in the list.
    log(here);
    showScreen();

    const QList<ShownRow> shown = rows();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].headline, u"Created “Welcome”"_s);
    EXPECT_EQ(shown[0].end, u"undo"_s);
    EXPECT_EQ(shown[1].headline, u"Created “Plan”"_s);
    EXPECT_EQ(shown[1].end, QString());
    EXPECT_EQ(shown[2].headline, u"Created “Idea”"_s);
    EXPECT_EQ(shown[2].end, QString());

    // The log refuses it too, whoever asks.
    const AIAction read = AIActionLog(support()).recent(3).back();
    EXPECT_THROW(AIActionLog(support()).undo(read, *model->vault()), VaultError);
    EXPECT_TRUE(QFileInfo::exists(folder.file(u"Inbox/Idea.md"_s)));
    // Neither vault may lose its note, whichever one the recorded path is resolved against.
    EXPECT_TRUE(QFileInfo::exists(other.file(u"Inbox/Idea.md"_s)));
}

TEST_F(AIViewTest, ASwitchWritesOnlyTheScreensKeysOverWhatOthersWroteSince)
{
    showScreen();
    // Written after the screen loaded: the open vault, an assistant forbidden, a newer key.
    const QByteArray since = R"({"allowsCodex": false, "futureKey": [1, 2], "vaultPath": "/somewhere/else"})";
    QDir().mkpath(support());
    {
        // The block closes the file, and with that flushes it, before the click makes the model
        // read it.
        QFile file(accessFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(since);
    }
    pressToggle("canTrash");
    waitForAccess([](const AIAccess &access) { return access.canTrash; });
    const QJsonObject stored = QJsonDocument::fromJson(accessBytes()).object();
    EXPECT_EQ(stored.value(u"vaultPath"_s).toString(), u"/somewhere/else"_s);
    EXPECT_EQ(stored.value(u"allowsCodex"_s), QJsonValue(false));
    // A key the program doesn't know must pass through the write unchanged, array and all.
    EXPECT_EQ(stored.value(u"futureKey"_s), QJsonValue(QJsonArray{1, 2}));
    // This key was not in the file written above: a click stores all of the screen's own
    // permissions, not just the one clicked.
    EXPECT_EQ(stored.value(u"canRead"_s), QJsonValue(true));
}

TEST_F(AIViewTest, AFileThatIsNoObjectIsLeftAloneAndTheFailureShown)
{
    showScreen();
    QDir().mkpath(support());
    {
        QFile file(accessFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Valid JSON, but an array: there are no keys to merge into, so the write has to fail
        // instead of replacing the content.
        file.write("[\"not\", \"settings\"]");
    }
    pressToggle("canTrash");
    // The error is the sign that the write was attempted; comparing the bytes before it could pass
    // too early.
    ASSERT_TRUE(waitFor([&] { return model->errorMessage().has_value(); }));
    EXPECT_EQ(accessBytes(), QByteArray("[\"not\", \"settings\"]"));
    EXPECT_TRUE(toggleOn("canTrash"));
}

// Runs the same fixture once for each interface language, with the language as the test parameter.
class AIViewInLanguage : public InLanguage<AIViewTest>
{
};

// The screen in the detail area of a 1280-point window with an action of each kind logged, one
// of them to undo: the banner, the switches, the rules and the rows cut no text in any language.
TEST_P(AIViewInLanguage, NoTextIsCut)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    AIAction trashed(AIAction::Kind::trash, u"Old"_s, std::nullopt, u"Inbox/Old.md"_s);
    AIAction search(AIAction::Kind::search, u"plans"_s);
    AIAction filed(AIAction::Kind::file, u"Trip"_s, std::nullopt, u"Trip.md"_s, u"Inbox"_s);
    AIAction synced(AIAction::Kind::sync, u"main"_s);
    int step = 0;
    // Of these four kinds only the filed one offers Undo, so rows with and without a button are
    // both laid out.
    for (AIAction *action : {&trashed, &search, &filed, &synced}) {
        action->date = now.addSecs(-3600 + 60 * step++);
        log(*action);
    }
    showScreen();
    // Without rows there would be no row text to cut, and the check below would pass for nothing.
    // Just the number is compared, since the headlines differ by language.
    ASSERT_EQ(rows().size(), 4);
    // Compared with an empty list, not by size, so a failure prints the very texts that were cut.
    EXPECT_EQ(cutTexts(view), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Languages, AIViewInLanguage, ::testing::ValuesIn(languages), languageName);

} // namespace
} // namespace zelk::test
