// Undo of logged AI actions against a real vault, the real Trash (XDG_DATA_HOME) and a real
// mail store beside the log.
#include "ai/AIActionLog.h"
#include "mailstore/MailStore.h"
#include "support/Errors.h"
#include "support/Trash.h"
#include "vault/Vault.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>

using namespace zelk;
using Kind = AIAction::Kind;

namespace {

// Gives each test its own vault, Trash and log folder. Tests build an AIAction by hand as if the
// AI had just acted and never log it themselves, so whatever entries() returns was written by
// undo.
class AIUndo : public ::testing::Test
{
protected:
    // Runs after the members are constructed, so vault and log already exist when the variable
    // changes. For trashed() to see anything, the Trash place must be looked up when an item is
    // trashed and not in their constructors.
    void SetUp() override { m_env = std::make_unique<test::ScopedEnvironment>("XDG_DATA_HOME", data.path()); }

    QString text(const QString &id) const { return QString::fromUtf8(vaultDir.read(id)); }
    bool exists(const QString &id) const { return QFileInfo::exists(vaultDir.file(id)); }
    // Gives bare names without folders, hidden ones included. A Trash keeps the items in "files"
    // and a record of where each came from in "info"; this looks at the items alone.
    QStringList trashed() const { return QDir(data.file(QStringLiteral("Trash/files"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden); }
    std::vector<AIAction> entries() const { return log.recent(100); }

    // Undo must refuse as a change since the action, changing nothing and logging nothing.
    void expectRefused(const AIAction &action) const
    {
        // Taken before the attempt, since a test may already have log entries; the later
        // comparison then catches an added entry as well as a changed one.
        const auto before = entries();
        try {
            // The failure line after this call is reached only when undo returns normally. An
            // exception of another type is not caught here and fails the test by leaving it.
            log.undo(action, vault);
            ADD_FAILURE() << "undo went through";
        } catch (const VaultError &error) {
            EXPECT_EQ(error, VaultError::changedSince());
            EXPECT_EQ(error.description(), QStringLiteral("This changed after the AI's action, so it can't be undone."));
        }
        EXPECT_EQ(entries(), before);
    }

    // The log holds the action once more, marked undone and otherwise the same.
    void expectLoggedUndone(const AIAction &action) const
    {
        const auto logged = entries();
        // Must stop here when the log is empty, because front() on an empty vector is undefined.
        // ASSERT leaves this helper but not the calling test, so it fits best as a test's last
        // check on a log with one entry.
        ASSERT_EQ(logged.size(), 1u);
        AIAction undone = action;
        undone.isUndone = true;
        EXPECT_EQ(logged.front(), undone);
    }

    // The three folders must stay declared above vault and log: members are constructed in the
    // order of declaration, and the initializers below read the folders' paths.
    test::TempFolder vaultDir;
    test::TempFolder data;
    test::TempFolder support;
    Vault vault{vaultDir.path()};
    AIActionLog log{support.path()};

private:
    std::unique_ptr<test::ScopedEnvironment> m_env;
};

// Fills in what the kinds have in common. The fields a kind needs for its reversal, such as
// appended, before or fromFolder, stay empty until the test sets them.
AIAction entry(Kind kind, const QString &noteID)
{
    return AIAction(kind, QStringLiteral("Plan"), std::nullopt, noteID);
}

} // namespace

TEST_F(AIUndo, AppendRightAfterLeavesTheTextFromBefore)
{
    const QString id = vault.createNote(QStringLiteral("Plan"), QStringLiteral("First line."), {}, QStringLiteral("Inbox"));
    // Read after the note is created and before the append, so the comparison covers the whole
    // file, with whatever createNote put around the body.
    const QString before = text(id);
    AIAction action = entry(Kind::append, id);
    // Undo needs the value append returns, not the text passed in: an entry without it cannot be
    // undone, as the AppendWithoutAppended row shows.
    action.appended = vault.append(QStringLiteral("Second line."), id);
    log.undo(action, vault);
    EXPECT_EQ(text(id), before);
    expectLoggedUndone(action);
}

TEST_F(AIUndo, AppendRefusedOnceTheUserEditedTheEnding)
{
    const QString id = vault.createNote(QStringLiteral("Plan"), QStringLiteral("First line."), {}, QStringLiteral("Inbox"));
    AIAction action = entry(Kind::append, id);
    action.appended = vault.append(QStringLiteral("Second line."), id);
    // Written straight to disk, past the Vault, as another editor would do it. The appended text
    // is still in the file but no longer at its end, and that alone must make undo refuse.
    vaultDir.write(id, vaultDir.read(id) + "\nMine.");
    const QString edited = text(id);
    expectRefused(action);
    EXPECT_EQ(text(id), edited);
}

// Whether before is set decides the way back. With before, the file gets that text again; without
// it the edit counts as having made the file, so undo moves the file to the Trash.
TEST_F(AIUndo, EditRestoresTheEarlierTextOrTrashesANewFile)
{
    // The file already holds the text in action.after, the state right after the AI's edit. Undo
    // compares the two before it changes anything.
    vaultDir.write(QStringLiteral("Plan.md"), "after");
    AIAction action = entry(Kind::edit, QStringLiteral("Plan.md"));
    action.before = QStringLiteral("before");
    action.after = QStringLiteral("after");
    log.undo(action, vault);
    EXPECT_EQ(text(QStringLiteral("Plan.md")), QStringLiteral("before"));

    vaultDir.write(QStringLiteral("New.md"), "after");
    AIAction created = entry(Kind::edit, QStringLiteral("New.md"));
    created.after = QStringLiteral("after");
    log.undo(created, vault);
    EXPECT_FALSE(exists(QStringLiteral("New.md")));
    EXPECT_EQ(trashed(), QStringList{QStringLiteral("New.md")});
}

// The whole text has to equal action.after. Here the file starts with "after" and goes on, so a
// comparison of the beginning alone would wrongly let undo overwrite the user's words.
TEST_F(AIUndo, EditRefusedWhenTheFileHoldsOtherText)
{
    vaultDir.write(QStringLiteral("Plan.md"), "after, then mine");
    AIAction action = entry(Kind::edit, QStringLiteral("Plan.md"));
    action.before = QStringLiteral("before");
    action.after = QStringLiteral("after");
    expectRefused(action);
    EXPECT_EQ(text(QStringLiteral("Plan.md")), QStringLiteral("after, then mine"));
}

// Unlike an edit, a created note is not compared with what the AI wrote: the entry holds no text,
// and the Trash keeps the user's changes recoverable.
TEST_F(AIUndo, CreatedNoteGoesToTheTrashEvenWhenEditedButNotWhenGone)
{
    const QString id = vault.createNote(QStringLiteral("Plan"), QStringLiteral("Body"), {}, QStringLiteral("Inbox"));
    vaultDir.write(id, "Edited since");
    const AIAction action = entry(Kind::createNote, id);
    log.undo(action, vault);
    EXPECT_FALSE(exists(id));
    EXPECT_EQ(trashed(), QStringList{QStringLiteral("Plan.md")});
    expectLoggedUndone(action);

    // No file was ever written at this id. The test asks just for a VaultError, not for the
    // changedSince one that expectRefused demands.
    const AIAction gone = entry(Kind::createNote, QStringLiteral("Inbox/Gone.md"));
    EXPECT_THROW(log.undo(gone, vault), VaultError);
}

// A visible file in the folder is the user's and blocks the undo. Hidden files do not count as
// content, and they go to the Trash along with the folder.
TEST_F(AIUndo, CreatedFolderOnlyWhileItHoldsNothingButHiddenFiles)
{
    vaultDir.mkdir(QStringLiteral("Projects/Launch"));
    vaultDir.write(QStringLiteral("Projects/Launch/Mine.md"), "mine");
    const AIAction action = entry(Kind::createFolder, QStringLiteral("Projects/Launch"));
    expectRefused(action);
    EXPECT_TRUE(exists(QStringLiteral("Projects/Launch/Mine.md")));

    // The same action is tried again after the blocking file is gone, which shows that a refused
    // undo does not use the entry up.
    QFile::remove(vaultDir.file(QStringLiteral("Projects/Launch/Mine.md")));
    vaultDir.write(QStringLiteral("Projects/Launch/.hidden"), "x");
    log.undo(action, vault);
    EXPECT_FALSE(exists(QStringLiteral("Projects/Launch")));
    EXPECT_EQ(trashed(), QStringList{QStringLiteral("Launch")});
}

// For a filed note, noteID is where the note lies now and fromFolder the folder it came from.
// Since Inbox/Plan.md is taken, the note returns as "Plan 2.md" and the user's file keeps its name
// and text.
TEST_F(AIUndo, FiledNoteGoesBackUnderTheNextFreeName)
{
    vaultDir.write(QStringLiteral("Inbox/Plan.md"), "the user's own");
    vaultDir.write(QStringLiteral("Projects/Plan.md"), "filed");
    AIAction action = entry(Kind::file, QStringLiteral("Projects/Plan.md"));
    action.fromFolder = QStringLiteral("Inbox");
    log.undo(action, vault);
    EXPECT_EQ(text(QStringLiteral("Inbox/Plan.md")), QStringLiteral("the user's own"));
    EXPECT_EQ(text(QStringLiteral("Inbox/Plan 2.md")), QStringLiteral("filed"));
    EXPECT_FALSE(exists(QStringLiteral("Projects/Plan.md")));
}

TEST_F(AIUndo, RenameGoesBackUnlessTheOldPlaceIsTaken)
{
    vaultDir.write(QStringLiteral("Areas/Renamed.md"), "x");
    AIAction action = entry(Kind::rename, QStringLiteral("Areas/Renamed.md"));
    // For rename and moveFolder, fromFolder holds the complete earlier path, last name included,
    // and not the parent folder as it does for a filed note. Undo goes back to exactly that path,
    // so a taken place is refused and no free name is sought.
    action.fromFolder = QStringLiteral("Areas/Old.md");
    vaultDir.write(QStringLiteral("Areas/Old.md"), "taken again");
    expectRefused(action);

    QFile::remove(vaultDir.file(QStringLiteral("Areas/Old.md")));
    log.undo(action, vault);
    EXPECT_EQ(text(QStringLiteral("Areas/Old.md")), QStringLiteral("x"));
    EXPECT_FALSE(exists(QStringLiteral("Areas/Renamed.md")));

    vaultDir.mkdir(QStringLiteral("Archive/Launch"));
    AIAction moved = entry(Kind::moveFolder, QStringLiteral("Archive/Launch"));
    moved.fromFolder = QStringLiteral("Projects/Launch");
    log.undo(moved, vault);
    EXPECT_TRUE(QFileInfo(vaultDir.file(QStringLiteral("Projects/Launch"))).isDir());
}

// Undo has to clean up both halves of the Trash. A record left in "info" after the file has moved
// back would describe an item that no longer exists.
TEST_F(AIUndo, TrashedItemComesBackFromTheTrash)
{
    vaultDir.write(QStringLiteral("Inbox/Plan.md"), "kept");
    AIAction action = entry(Kind::trash, QStringLiteral("Inbox/Plan.md"));
    // trash() returns where the item ended up in the Trash. That name can differ from the original
    // when the Trash already holds one like it, so it has to be kept in the entry and cannot be
    // worked out later from noteID.
    action.trashedTo = vault.trash(QStringLiteral("Inbox/Plan.md"));
    ASSERT_TRUE(action.trashedTo);
    log.undo(action, vault);
    EXPECT_EQ(text(QStringLiteral("Inbox/Plan.md")), QStringLiteral("kept"));
    EXPECT_TRUE(trashed().isEmpty());
    EXPECT_TRUE(QDir(data.file(QStringLiteral("Trash/info"))).isEmpty());
}

// Two reasons to refuse, tested apart: first the item is in the Trash but its old place is taken,
// then the place is free but the item is gone from the Trash.
TEST_F(AIUndo, TrashedItemRefusedWhenEmptiedOrItsPlaceIsTaken)
{
    vaultDir.write(QStringLiteral("Inbox/Plan.md"), "kept");
    AIAction action = entry(Kind::trash, QStringLiteral("Inbox/Plan.md"));
    action.trashedTo = vault.trash(QStringLiteral("Inbox/Plan.md"));
    vaultDir.write(QStringLiteral("Inbox/Plan.md"), "a new one");
    expectRefused(action);
    EXPECT_EQ(text(QStringLiteral("Inbox/Plan.md")), QStringLiteral("a new one"));

    // Clears the old place first, so that the missing Trash file is the one remaining reason for
    // the second refusal.
    QFile::remove(vaultDir.file(QStringLiteral("Inbox/Plan.md")));
    QFile::remove(*action.trashedTo);
    expectRefused(action);
}

// The log is a file any local process can append to: an entry pointing outside a Trash must not
// pull that file into the vault.
TEST_F(AIUndo, TrashEntryPointingOutsideATrashMovesNothing)
{
    test::TempFolder elsewhere;
    const QString secret = elsewhere.write(QStringLiteral("secret.txt"), "not the vault's");
    AIAction action = entry(Kind::trash, QStringLiteral("Inbox/Plan.md"));
    action.trashedTo = secret;
    // The error type differs from the other refusals: a bad Trash path gives FileError, while a
    // note id leading out of the vault gives VaultError. Nothing is logged, so the entry does not
    // pass for undone.
    EXPECT_THROW(log.undo(action, vault), FileError);
    EXPECT_TRUE(QFileInfo::exists(secret));
    EXPECT_FALSE(exists(QStringLiteral("Inbox/Plan.md")));
    EXPECT_TRUE(entries().empty());
}

TEST_F(AIUndo, TrashEntryOutsideTheVaultIsRefused)
{
    vaultDir.write(QStringLiteral("Plan.md"), "kept");
    AIAction action = entry(Kind::trash, QStringLiteral("../Plan.md"));
    // The item really lies in the Trash, so the ".." in noteID is the only thing wrong with this
    // entry. The item must still be in the Trash afterwards.
    action.trashedTo = vault.trash(QStringLiteral("Plan.md"));
    EXPECT_THROW(log.undo(action, vault), VaultError);
    EXPECT_EQ(trashed(), QStringList{QStringLiteral("Plan.md")});
}

// An entry without what its reversal needs could only be marked undone with nothing done.
struct MissingCase
{
    const char *name;
    AIAction action;
};

// Takes WithParamInterface and not TestWithParam, because AIUndo already derives from
// ::testing::Test and a second Test base would make the fixture ambiguous.
class AIUndoMissing : public AIUndo, public ::testing::WithParamInterface<MissingCase>
{
};

TEST_P(AIUndoMissing, CannotBeUndoneAndUndoDoesNothing)
{
    const AIAction &action = GetParam().action;
    // Puts a file where most rows point, holding the text an edit would have left, so that an undo
    // acting on incomplete data would show up as a changed or missing file.
    vaultDir.write(QStringLiteral("Plan.md"), "after");
    EXPECT_FALSE(action.canUndo());
    // Must return quietly here. An incomplete entry is passed over without an exception, whereas a
    // vault that has changed since the action raises VaultError.
    log.undo(action, vault);
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(text(QStringLiteral("Plan.md")), QStringLiteral("after"));
}

namespace {

AIAction without(Kind kind, std::optional<QString> noteID = QStringLiteral("Plan.md"))
{
    AIAction action(kind, QStringLiteral("Plan"), std::nullopt, noteID);
    return action;
}

// Has both texts but no note, so the missing id is the one reason it cannot be undone.
AIAction editWithoutNote()
{
    AIAction action = without(Kind::edit, std::nullopt);
    action.before = QStringLiteral("before");
    action.after = QStringLiteral("after");
    return action;
}

AIAction updateWith(const QString &before)
{
    AIAction action = without(Kind::updateEmail, QStringLiteral("m1@example.org"));
    action.before = before;
    return action;
}

} // namespace

// Most rows leave out one thing their kind needs. The unreadable update does have a before text,
// but its JSON object names a kind and nothing else, so it gives no usable change. Read has
// nothing to reverse whatever its fields hold.
INSTANTIATE_TEST_SUITE_P(
    EachNeed, AIUndoMissing,
    ::testing::Values(MissingCase{"EditOfManyNotes", editWithoutNote()},
                      MissingCase{"EditWithoutAfter", without(Kind::edit)},
                      MissingCase{"FileWithoutFromFolder", without(Kind::file)},
                      MissingCase{"AppendWithoutAppended", without(Kind::append)},
                      MissingCase{"RenameWithoutFromFolder", without(Kind::rename)},
                      MissingCase{"MoveFolderWithoutFromFolder", without(Kind::moveFolder)},
                      MissingCase{"TrashWithoutTrashedTo", without(Kind::trash)},
                      MissingCase{"CreateNoteWithoutNote", without(Kind::createNote, std::nullopt)},
                      MissingCase{"DraftWithoutItsText", without(Kind::draftEmail, QStringLiteral("D1"))},
                      MissingCase{"UpdateWithoutReverses", without(Kind::updateEmail)},
                      MissingCase{"UpdateWithUnreadableReverses", updateWith(QStringLiteral("[{\"kind\":\"read\"}]"))},
                      MissingCase{"Read", without(Kind::read)}),
    [](const auto &info) { return std::string(info.param.name); });

// The note exists and the entry is otherwise complete, so isUndone alone must stop the undo.
// Without that check the note would go to the Trash and a second undone entry would reach the log.
TEST_F(AIUndo, UndoneCopyIsNotUndoneAgain)
{
    const QString id = vault.createNote(QStringLiteral("Plan"), QStringLiteral("Body"), {}, QStringLiteral("Inbox"));
    AIAction action = entry(Kind::createNote, id);
    action.isUndone = true;
    log.undo(action, vault);
    EXPECT_TRUE(exists(id));
    EXPECT_TRUE(entries().empty());
}

namespace {

// Account and message are the same for each change, so the tests differ just in kind, folder and
// the state to set.
MailChange change(MailChange::Kind kind, const QString &folder, bool isOn)
{
    MailChange c;
    c.accountID = QStringLiteral("A");
    c.folder = folder;
    c.messageID = QStringLiteral("m1@example.org");
    c.kind = kind;
    c.isOn = isOn;
    return c;
}

} // namespace

TEST_F(AIUndo, UpdateEmailQueuesEachReverseInOrderWithoutTouchingRows)
{
    // The move comes first and the other two name INBOX, the folder it brings the message back to.
    // In another order they would look for the message where it is not yet, so undo has to keep
    // the order of the list.
    MailChange back = change(MailChange::Kind::move, QStringLiteral("Trash"), false);
    back.targetPath = QStringLiteral("INBOX");
    const QList<MailChange> reverses{back, change(MailChange::Kind::read, QStringLiteral("INBOX"), false),
                                     change(MailChange::Kind::flagged, QStringLiteral("INBOX"), true)};
    AIAction action = entry(Kind::updateEmail, QStringLiteral("m1@example.org"));
    // The reverses travel inside the entry as text in before, the same field that holds a file's
    // earlier text for an edit.
    action.before = mailReversesText(reverses);
    EXPECT_TRUE(action.canUndo());
    log.undo(action, vault);

    // Opened on the log's own folder after the undo. Finding the changes there proves that undo
    // wrote them to disk in the store beside the log.
    const MailStore store(support.path());
    QList<MailChange> queued;
    for (const auto &[id, each] : store.pendingChanges(QStringLiteral("A")))
        queued.append(each);
    EXPECT_EQ(queued, reverses);
    expectLoggedUndone(action);
}

// The entry's after holds the body the AI wrote, and undo compares it with the stored draft. A
// changed body means the user has worked on it, so the draft stays.
TEST_F(AIUndo, DraftIsRemovedUnlessTheUserEditedIt)
{
    MailStore store(support.path());
    const MailDraft draft = MailDraft::make(QStringLiteral("A"), QStringLiteral("ana@example.org"), {}, {},
                                            QStringLiteral("Plan"), QStringLiteral("Hello Ana"), {}, {}, true);
    store.save(draft);
    AIAction action = entry(Kind::draftEmail, draft.id);
    action.after = draft.body;

    MailDraft edited = draft;
    edited.body = QStringLiteral("Hello Ana, and thanks");
    // The copy keeps the draft's id, so this save replaces the stored draft and does not add a
    // second one. Saving the first version again further down makes the same entry undoable.
    store.save(edited);
    expectRefused(action);
    EXPECT_EQ(store.draft(draft.id), edited);

    store.save(draft);
    log.undo(action, vault);
    EXPECT_FALSE(store.draft(draft.id));
    expectLoggedUndone(action);
}

// A missing draft is already what undo wants to reach, so it still logs the entry as undone. A
// missing created note is treated differently and raises an error.
TEST_F(AIUndo, DraftAlreadyGoneIsNoError)
{
    AIAction action = entry(Kind::draftEmail, QStringLiteral("5A4E1B7C-0000-4000-8000-000000000001"));
    action.after = QStringLiteral("Hello");
    log.undo(action, vault);
    expectLoggedUndone(action);
}
