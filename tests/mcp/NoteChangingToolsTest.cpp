// The note, folder and collection tools in-process: an approved proposal of each kind carried
// out by MCPServer::apply against a direct call, and the handlers against writers that change a
// note between the scan and the tool's own read.
#include "TestSupport.h"

#include "ai/AIAccess.h"
#include "ai/AIActionLog.h"
#include "mcp/MCPServer.h"
#include "mcp/ToolRegistry.h"
#include "services/Proposal.h"
#include "support/Trash.h"
#include "support/TextFile.h"
#include "vault/Vault.h"
#include "vault/VaultError.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace zelk;

namespace {

// A copy of the fixture vault with its own support directory at one approval level.
struct World
{
    // The name keeps worlds apart in one temporary folder, so a test can hold two of them side by
    // side.
    World(const test::TempFolder &temp, const QString &name, ApprovalLevel level)
        : vault(temp.file(name + QStringLiteral("/vault"))), support(temp.file(name + QStringLiteral("/support")))
    {
        test::copyFolder(test::fixturePath(QStringLiteral("vault")), vault);
        AIAccess access;
        access.vaultPath = vault;
        access.approval = level;
        // Switches on the permissions that the note, folder and collection tools need. Others keep
        // their defaults, so a tool that needs a further one has to have it added here.
        for (bool *flag : {&access.canFile, &access.canCreateNotes, &access.canCreateFolders, &access.canAppend,
                           &access.canEditNotes, &access.canManageFolders, &access.canTrash})
            *flag = true;
        access.save(support);
    }

    // The reply of a tools/call request: whether it is an error, and its text.
    std::pair<bool, QString> call(const QString &name, const QJsonObject &arguments) const
    {
        const QJsonObject params{{QStringLiteral("name"), name}, {QStringLiteral("arguments"), arguments}};
        const QJsonObject request{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), 1},
                                  {QStringLiteral("method"), QStringLiteral("tools/call")}, {QStringLiteral("params"), params}};
        // A JSON-RPC request with an ID is owed a reply, so the result is read without a check. A
        // notification, which has no ID, would not get one.
        const QByteArray line = *server.handle(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
        const QJsonObject result = QJsonDocument::fromJson(line).object().value(QStringLiteral("result")).toObject();
        return {result.value(QStringLiteral("isError")).toBool(),
                result.value(QStringLiteral("content")).toArray().first().toObject().value(QStringLiteral("text")).toString()};
    }

    std::vector<AIAction> log() const { return AIActionLog(support).recent(100); }

    // Every file and folder below the vault with the text of each file.
    QStringList contents() const
    {
        QStringList out;
        QDirIterator it(vault, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString item = it.next();
            const QString relative = QDir(vault).relativeFilePath(item);
            out << (it.fileInfo().isDir() ? relative + QLatin1Char('/') : relative + QLatin1Char('=') + TextFile::read(item));
        }
        // `QDirIterator` promises no order, so without sorting two equal vaults could give
        // different lists.
        out.sort();
        return out;
    }

    QString vault;
    QString support;
    // Declared last because members are built in this order and the server needs `support`. It is
    // also built before the constructor's body saves the permissions, so these tests rely on the
    // server reading them later than its construction.
    MCPServer server{support};
};

// One call to make in both worlds. `name` labels the test and has to be unique, as `update_note`
// comes up twice.
struct KindCase
{
    const char *name;
    QString tool;
    QJsonObject arguments;
};

class ApprovedChanges : public ::testing::TestWithParam<KindCase>
{
protected:
    test::TempFolder temp;
};

} // namespace

// Makes the same change twice, once through a proposal and its approval and once directly, and
// then compares the two vaults and the two log entries.
TEST_P(ApprovedChanges, LogAndChangeWhatADirectCallDoes)
{
    const KindCase &c = GetParam();
    const World waiting(temp, QStringLiteral("waiting"), ApprovalLevel::always);
    const World direct(temp, QStringLiteral("direct"), ApprovalLevel::trusted);

    const auto [waitError, waitText] = waiting.call(c.tool, c.arguments);
    ASSERT_FALSE(waitError) << waitText.toStdString();
    // The call itself succeeds, so only this word in the reply tells a waiting change from one
    // carried out.
    ASSERT_TRUE(waitText.contains(QStringLiteral("waiting_for_approval"))) << waitText.toStdString();
    const std::vector<Proposal> queued = ProposalStore(waiting.support).all();
    ASSERT_EQ(queued.size(), 1u);
    // `queued` is a copy, so the proposal outlives its removal from the store during the approval.
    waiting.server.apply(queued.front());
    EXPECT_TRUE(ProposalStore(waiting.support).all().empty());

    const auto [directError, directText] = direct.call(c.tool, c.arguments);
    ASSERT_FALSE(directError) << directText.toStdString();

    // The whole vault is compared and not just the note named, so a file or folder that only one
    // of the two ways touches shows up.
    EXPECT_EQ(waiting.contents(), direct.contents());
    // Copies that are not const, because the loop below strips what is bound to differ.
    std::vector<AIAction> approved = waiting.log();
    std::vector<AIAction> called = direct.log();
    ASSERT_EQ(approved.size(), 1u);
    ASSERT_EQ(called.size(), 1u);
    // A new entry each time; the Trash names each item anew; each names its own vault.
    EXPECT_EQ(approved.front().vaultRoot, waiting.vault);
    EXPECT_EQ(called.front().vaultRoot, direct.vault);
    // Going through pointers changes the two entries in place. Each field is checked before it is
    // reset wherever its value matters, as nothing can be said of it afterwards.
    for (AIAction *action : {&approved.front(), &called.front()}) {
        EXPECT_FALSE(action->isUndone);
        action->vaultRoot.reset();
        if (action->kind == AIAction::Kind::trash) {
            // A missing place in the Trash has to fail here: once both sides are reset, an entry
            // without one would compare equal to an entry with one.
            ASSERT_TRUE(action->trashedTo.has_value());
            EXPECT_TRUE(Trash::isTrashedItem(*action->trashedTo)) << action->trashedTo->toStdString();
            action->trashedTo.reset();
        }
        action->id = QUuid();
        action->date = QDateTime();
    }
    // Comparing the JSON takes in every field that is written out. A new field that differs from
    // run to run has to be reset in the loop above too.
    EXPECT_EQ(approved.front().toJson(), called.front().toJson());
    // A trash entry is let through by its kind, since the loop has just removed the place its item
    // went to.
    EXPECT_TRUE(approved.front().canUndo() || approved.front().kind == AIAction::Kind::trash);
}

// Notes are named by title or by path: "Idea" is Inbox/Idea.md and "Root" lies at the top of the
// vault. The tags case gives an empty list to a note that has tags, so it covers removing them.
INSTANTIATE_TEST_SUITE_P(
    EachKind, ApprovedChanges,
    ::testing::Values(
        KindCase{"createNote", QStringLiteral("create_note"),
                 {{QStringLiteral("title"), QStringLiteral("Fresh")}, {QStringLiteral("body"), QStringLiteral("Body")},
                  {QStringLiteral("tags"), QJsonArray{QStringLiteral("new")}}}},
        KindCase{"appendToNote", QStringLiteral("append_to_note"),
                 {{QStringLiteral("note"), QStringLiteral("Idea")}, {QStringLiteral("text"), QStringLiteral("More")}}},
        KindCase{"updateNote", QStringLiteral("update_note"),
                 {{QStringLiteral("note"), QStringLiteral("Idea")}, {QStringLiteral("find"), QStringLiteral("beans")},
                  {QStringLiteral("replace"), QStringLiteral("peas")}}},
        KindCase{"updateNoteTags", QStringLiteral("update_note"),
                 {{QStringLiteral("note"), QStringLiteral("Projects/Website/Plan.md")}, {QStringLiteral("tags"), QJsonArray{}}}},
        KindCase{"renameNote", QStringLiteral("rename_note"),
                 {{QStringLiteral("note"), QStringLiteral("Idea")}, {QStringLiteral("title"), QStringLiteral("Seeds")}}},
        KindCase{"trashNote", QStringLiteral("trash_note"), {{QStringLiteral("note"), QStringLiteral("Root")}}},
        KindCase{"moveNote", QStringLiteral("move_note"),
                 {{QStringLiteral("note"), QStringLiteral("Root")}, {QStringLiteral("folder"), QStringLiteral("Archive")}}},
        KindCase{"createCollection", QStringLiteral("create_collection"),
                 {{QStringLiteral("name"), QStringLiteral("Garden")}, {QStringLiteral("kind"), QStringLiteral("topic")}}},
        KindCase{"createFolder", QStringLiteral("create_folder"),
                 {{QStringLiteral("name"), QStringLiteral("Drafts")}, {QStringLiteral("parent"), QStringLiteral("Projects/Website")}}},
        KindCase{"renameFolder", QStringLiteral("rename_folder"),
                 {{QStringLiteral("folder"), QStringLiteral("Projects/Website")}, {QStringLiteral("name"), QStringLiteral("Site")}}},
        KindCase{"moveFolder", QStringLiteral("move_folder"),
                 {{QStringLiteral("folder"), QStringLiteral("Projects/Website")}, {QStringLiteral("parent"), QStringLiteral("Archive")}}},
        KindCase{"trashFolder", QStringLiteral("trash_folder"), {{QStringLiteral("folder"), QStringLiteral("Areas/Health")}}}),
    [](const auto &info) { return std::string(info.param.name); });

// The text a waiting update_note shows is the text its approval writes.
TEST(UpdateProposals, ShowTheNoteAsTheApprovedWriteLeavesIt)
{
    const QString plan = QStringLiteral("Projects/Website/Plan.md");
    // These cover the ways front matter and body combine: a new body under existing tags, a
    // replaced passage, new tags over old ones, and both emptied at once. The last goes to a note
    // without front matter, where the tags need a new block.
    const QList<QJsonObject> changes{
        {{QStringLiteral("note"), plan}, {QStringLiteral("body"), QStringLiteral("New body\n")}},
        {{QStringLiteral("note"), plan}, {QStringLiteral("find"), QStringLiteral("new")}, {QStringLiteral("replace"), QStringLiteral("old")}},
        {{QStringLiteral("note"), plan}, {QStringLiteral("tags"), QJsonArray{QStringLiteral("site")}}},
        {{QStringLiteral("note"), plan}, {QStringLiteral("tags"), QJsonArray{}}, {QStringLiteral("body"), QString()}},
        {{QStringLiteral("note"), QStringLiteral("Idea")}, {QStringLiteral("tags"), QJsonArray{QStringLiteral("garden")}}},
    };
    // A fresh vault for each change, so the only proposal in the queue is the one just made and no
    // earlier change has altered the plan.
    for (const QJsonObject &change : changes) {
        test::TempFolder temp;
        const World world(temp, QStringLiteral("world"), ApprovalLevel::always);
        ASSERT_FALSE(world.call(QStringLiteral("update_note"), change).first);
        const Proposal proposal = ProposalStore(world.support).all().front();
        ASSERT_TRUE(proposal.after.has_value()) << QJsonDocument(change).toJson().toStdString();
        world.server.apply(proposal);
        // `after` was worked out when the change was asked for, the file was written on approval.
        // They have to match to the character, because the user agreed to the text that was shown.
        EXPECT_EQ(*proposal.after, TextFile::read(world.vault + QLatin1Char('/') + *proposal.notePath))
            << QJsonDocument(change).toJson().toStdString();
    }

    // A change the tool would refuse is refused when it is asked for, with the tool's own text,
    // and nothing waits: "the" occurs three times in the plan.
    test::TempFolder temp;
    const World world(temp, QStringLiteral("world"), ApprovalLevel::always);
    // One world serves all the refusals, since a refused call leaves nothing behind. The checks
    // after the last call rest on that.
    const struct { QJsonObject arguments; const char *refusal; } refusals[] = {
        {{{QStringLiteral("note"), plan}, {QStringLiteral("find"), QStringLiteral("the")}},
         "That text appears 3 times. Include more of it, so it's unique."},
        {{{QStringLiteral("note"), plan}, {QStringLiteral("find"), QStringLiteral("absent")}}, "That text isn't in the note."},
        {{{QStringLiteral("note"), plan}}, "Give find and replace, a new body, or tags."},
    };
    for (const auto &refused : refusals) {
        const auto [isError, text] = world.call(QStringLiteral("update_note"), refused.arguments);
        EXPECT_TRUE(isError) << text.toStdString();
        EXPECT_EQ(text, QString::fromUtf8(refused.refusal));
    }
    // The comma separates tags in a front matter list such as [web, plan], so "a,b" would read
    // back as two tags. Only the refusal is checked here, not its wording.
    const auto [tagsRefused, tagsText] = world.call(QStringLiteral("update_note"),
                                                    {{QStringLiteral("note"), plan}, {QStringLiteral("tags"), QJsonArray{QStringLiteral("a,b")}}});
    EXPECT_TRUE(tagsRefused) << tagsText.toStdString();
    // Looked at once, after all the refused calls: neither a proposal nor a log entry may come
    // from any of them.
    EXPECT_TRUE(ProposalStore(world.support).all().empty());
    EXPECT_TRUE(world.log().empty());
}

// The text a waiting append_to_note shows is byte for byte what its approval writes, whether
// the note ends with a line break, lacks it or is empty.
TEST(AppendProposals, ShowTheNoteAsTheApprovedWriteLeavesIt)
{
    const struct { const char *note; const char *text; } notes[] = {
        {"Inbox/Ends.md", "# Ends\n\nwith a line break\n"},
        {"Inbox/Open.md", "# Open\n\nwithout one"},
        {"Inbox/Empty.md", ""},
    };
    // The test asks that the shown and the written text agree, whatever the tool puts between the
    // old text and the new. It does not pin down that text itself.
    for (const auto &note : notes) {
        test::TempFolder temp;
        const World world(temp, QStringLiteral("world"), ApprovalLevel::always);
        const QString id = QString::fromUtf8(note.note);
        // Written after the fixture vault was copied and before the call, so the server has to
        // find a note that the fixture doesn't hold.
        TextFile::write(world.vault + QLatin1Char('/') + id, QString::fromUtf8(note.text));
        const auto [isError, text] = world.call(QStringLiteral("append_to_note"),
                                                {{QStringLiteral("note"), id}, {QStringLiteral("text"), QStringLiteral("- one more")}});
        ASSERT_FALSE(isError) << text.toStdString();
        const Proposal proposal = ProposalStore(world.support).all().front();
        ASSERT_TRUE(proposal.after.has_value());
        world.server.apply(proposal);
        EXPECT_EQ(*proposal.after, TextFile::read(world.vault + QLatin1Char('/') + id)) << note.note;
    }
    // Without the text to add, the call is refused as it is asked for.
    test::TempFolder temp;
    const World world(temp, QStringLiteral("world"), ApprovalLevel::always);
    // Idea exists, so the missing text is the only reason for the refusal.
    const auto [isError, text] = world.call(QStringLiteral("append_to_note"), {{QStringLiteral("note"), QStringLiteral("Idea")}});
    EXPECT_TRUE(isError);
    EXPECT_EQ(text, QStringLiteral("The text to add is required."));
    EXPECT_TRUE(ProposalStore(world.support).all().empty());
}

namespace {

// The handlers run on a snapshot scanned before another writer saved the note.
class StaleSnapshot : public ::testing::Test
{
protected:
    // Takes the handler straight from the registry and hands it the snapshot held here, so the
    // tool cannot start from a fresh scan. A refusal comes out as an exception and not as an error
    // reply. `tool` has to be a built-in name, as the lookup isn't checked.
    QString run(const QString &tool, const QJsonObject &arguments)
    {
        const ToolCall call{arguments, snapshot, vault, log, world.support};
        return ToolRegistry::builtIn().find(tool)->handler(call);
    }

    QString note(const QString &id) const { return TextFile::read(world.vault + QLatin1Char('/') + id); }
    void save(const QString &id, const QString &text) const { TextFile::write(world.vault + QLatin1Char('/') + id, text); }

    test::TempFolder temp;
    // Each member is built from ones above it, so their order matters: the world needs the folder,
    // the vault needs the copied files, and the scan needs the vault.
    World world{temp, QStringLiteral("world"), ApprovalLevel::trusted};
    Vault vault{world.vault};
    // Scanned while the fixture is built, before the test body runs. It is never renewed, so
    // whatever a test saves or removes is unknown to it.
    VaultSnapshot snapshot = vault.scan();
    AIActionLog log{world.support};
};

} // namespace

TEST_F(StaleSnapshot, UpdateNoteBuildsOnTheTextItReadsNotOnTheScan)
{
    const QString id = QStringLiteral("Inbox/Idea.md");
    const QString saved = note(id) + QStringLiteral("A line saved after the scan.\n");
    // From here on the file has one line more than the snapshot knows of.
    save(id, saved);

    run(QStringLiteral("update_note"), {{QStringLiteral("note"), id}, {QStringLiteral("find"), QStringLiteral("beans")},
                                        {QStringLiteral("replace"), QStringLiteral("peas")}});
    // `replace` changes the string it is called on, hence the copy. It replaces every match while
    // the tool refuses a text that occurs more than once, so the two agree only because "beans"
    // occurs once.
    const QString expected = QString(saved).replace(QStringLiteral("beans"), QStringLiteral("peas"));
    EXPECT_EQ(note(id), expected);
    const std::vector<AIAction> entries = log.recent(10);
    ASSERT_EQ(entries.size(), 1u);
    // The entry has to hold the text that was really overwritten. With the scanned text, an undo
    // would bring back a note without the added line.
    EXPECT_EQ(entries.front().before, saved);
    EXPECT_EQ(entries.front().after, expected);

    // The text searched is the one read: only the later save holds this line.
    run(QStringLiteral("update_note"), {{QStringLiteral("note"), id}, {QStringLiteral("find"), QStringLiteral("after the scan")},
                                        {QStringLiteral("replace"), QStringLiteral("later")}});
    // "A line saved after the scan." has become "A line saved later.", though the snapshot has
    // never held that line.
    EXPECT_TRUE(note(id).endsWith(QStringLiteral("A line saved later.\n")));

    // Tags alone keep the body that was read, not the scanned one.
    run(QStringLiteral("update_note"), {{QStringLiteral("note"), id}, {QStringLiteral("tags"), QJsonArray{QStringLiteral("seed")}}});
    // The expected body carries both earlier edits, "peas" and "later", below a new tags block. A
    // body taken from the scan would lack the two of them.
    EXPECT_EQ(note(id), QStringLiteral("---\ntags: [seed]\n---\n") + QString(expected).replace(QStringLiteral("after the scan"), QStringLiteral("later")));
}

TEST_F(StaleSnapshot, UpdateNoteKeepsTheFrontMatterTagsOfTheTextItReads)
{
    const QString id = QStringLiteral("Projects/Website/Plan.md");
    // Adds a third tag behind the snapshot's back. If the plan didn't hold exactly this list,
    // nothing would be replaced and the last check would fail for want of "later".
    save(id, QString(note(id)).replace(QStringLiteral("tags: [web, plan]"), QStringLiteral("tags: [web, plan, later]")));
    run(QStringLiteral("update_note"), {{QStringLiteral("note"), id}, {QStringLiteral("body"), QStringLiteral("New body\n")}});
    // The call gives only a body, so the tags come from the file as it is now. Taken from the
    // scan, they would be [web, plan] and the new one would be lost.
    EXPECT_EQ(note(id), QStringLiteral("---\ntags: [web, plan, later]\n---\nNew body\n"));
}

TEST_F(StaleSnapshot, ANoteGoneSinceTheScanIsNotTrashedOrLogged)
{
    // The snapshot still lists Root, so the tool can find the note by its title and fails only
    // when it turns to the file.
    QFile::remove(world.vault + QStringLiteral("/Root.md"));
    try {
        run(QStringLiteral("trash_note"), {{QStringLiteral("note"), QStringLiteral("Root")}});
        // Reached only if the handler returns without throwing, which would otherwise go
        // unnoticed.
        ADD_FAILURE() << "trashed a note that is gone";
    } catch (const VaultError &error) {
        EXPECT_EQ(error.description(), QStringLiteral("This changed after the AI's action, so it can't be undone."));
    }
    // An entry written before the file was really moved would stay behind here and tell of an
    // action that never happened.
    EXPECT_TRUE(log.recent(10).empty());
}
