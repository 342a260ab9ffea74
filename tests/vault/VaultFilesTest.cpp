/*
 * Checks the file side of the vault: cleaning and numbering names, creating, saving, renaming and
 * moving notes and folders, and sending them to the Trash and back. Each test builds a small tree
 * in a temporary folder, calls the vault with paths relative to it, and then reads the disk to see
 * what moved and what stayed. Three rules run through the cases: existing content is not replaced,
 * a path outside the vault is refused first, and a state that no longer fits the request is
 * reported as an error. The last test moves files between two file systems, where a plain rename
 * is not possible.
 */
#include "support/Errors.h"
#include "support/FileMove.h"
#include "vault/Vault.h"
#include "TestSupport.h"
#include "VaultTesting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace zelk;
using test::expectVaultError;

namespace {

// XDG_DATA_HOME points to the data folder during a test, so trashed items land in its Trash/files
// and Trash/info and the user's own Trash is left alone. The order of the members matters: dir
// must exist before the vault is built from its path, and m_env goes first at the end.
class VaultFiles : public ::testing::Test
{
protected:
    void SetUp() override { m_env = std::make_unique<test::ScopedEnvironment>("XDG_DATA_HOME", data.path()); }

    test::TempFolder dir;
    test::TempFolder data;
    Vault vault{dir.path()};

private:
    std::unique_ptr<test::ScopedEnvironment> m_env;
};

} // namespace

TEST(VaultErrorTexts, ExactMessages)
{
    // These sentences are compared word for word, so a change of wording has to be made here as
    // well.
    EXPECT_EQ(VaultError::outsideVault(QStringLiteral("../x.md")).description(), QStringLiteral("../x.md is outside the vault."));
    EXPECT_EQ(VaultError::invalidName().description(), QStringLiteral("That name can't be used for a file."));
    EXPECT_EQ(VaultError::changedSince().description(), QStringLiteral("This changed after the AI's action, so it can't be undone."));
    EXPECT_EQ(VaultError::conflict().description(), QStringLiteral("This note changed outside Zelk."));
    EXPECT_EQ(VaultError::invalidMove().description(), QStringLiteral("A folder can't be moved into itself."));
    EXPECT_EQ(VaultError::nameTaken().description(), QStringLiteral("There's already a folder with that name here."));
    // Errors compare by kind and by the path they carry. Without the path, the outside-vault
    // checks below could not tell which path was refused.
    EXPECT_EQ(VaultError::outsideVault(QStringLiteral("a")), VaultError::outsideVault(QStringLiteral("a")));
    EXPECT_FALSE(VaultError::outsideVault(QStringLiteral("a")) == VaultError::outsideVault(QStringLiteral("b")));
    EXPECT_FALSE(VaultError::conflict() == VaultError::changedSince());
}

TEST(VaultFileName, Cleaning)
{
    // Forbidden characters become spaces and are not just removed, so "plan/notes" does not run
    // together. Runs of white space then shrink to one, and the ends are trimmed.
    EXPECT_EQ(Vault::fileName(QStringLiteral("Q3: plan/notes")), QStringLiteral("Q3 plan notes"));
    EXPECT_EQ(Vault::fileName(QStringLiteral("  a\t\nb #x [y] ^z | w  ")), QStringLiteral("a b x y z w"));
    EXPECT_EQ(Vault::fileName(QString(200, QLatin1Char('a'))), QString(120, QLatin1Char('a')));
    // A name is refused when cleaning leaves nothing, and also when it starts with a dot, which
    // would make a hidden file. " .hidden" shows that the dot is looked for after trimming.
    for (const QString &bad : {QString(), QStringLiteral(" \t "), QStringLiteral("/:*?\"<>|#^[]\\"),
                               QStringLiteral(".env"), QStringLiteral(" .hidden"), QString(QChar(u'\0'))})
        expectVaultError([&] { Vault::fileName(bad); }, VaultError::invalidName());

    // 120 CJK characters or emoji exceed 255 bytes: the name is cut at a character boundary
    // leaving room for a number and the extension.
    const QString cjk(120, QChar(0x8a18));
    // Each of these characters takes 3 bytes in UTF-8, so 120 of them need 360. The suffix "
    // 9999.md" takes 8 of the 255 bytes, which leaves 247 and so room for 82 characters at most.
    const QString cut = Vault::fileName(cjk);
    EXPECT_LE(cut.toUtf8().size() + QByteArrayLiteral(" 9999.md").size(), 255);
    EXPECT_TRUE(cjk.startsWith(cut));
    QString family;
    // One family is a single visible character made of three emoji and two joiners: 8 UTF-16 units
    // and 18 bytes. Thirty need 540 bytes, so the cut has to fall between families and not inside
    // one.
    for (int i = 0; i < 30; ++i)
        family += QStringLiteral("👨‍👩‍👧");
    const QString cutFamily = Vault::fileName(family);
    EXPECT_EQ(cutFamily.size() % QStringLiteral("👨‍👩‍👧").size(), 0); // whole clusters only
    EXPECT_LE(cutFamily.toUtf8().size(), 247);
    // One character that alone exceeds the limit leaves no name to cut to.
    const QString overloaded = QLatin1Char('a') + QString(200, QChar(0x0301));
    // The letter and its 200 accents form one cluster of 1 + 400 = 401 bytes, so cutting at
    // cluster boundaries leaves nothing.
    expectVaultError([&] { Vault::fileName(overloaded); }, VaultError::invalidName());
}

TEST_F(VaultFiles, LongNamesFitTheFileSystem)
{
    const QString title(120, QChar(0x8a18));
    const QString first = vault.createNote(title, QStringLiteral("a"), {}, QStringLiteral("Inbox"));
    // The number is added to a name that has already been cut, so this only works if the cut left
    // room for it.
    const QString second = vault.createNote(title, QStringLiteral("b"), {}, QStringLiteral("Inbox"));
    EXPECT_TRUE(QFileInfo::exists(dir.file(first)));
    EXPECT_TRUE(second.endsWith(QStringLiteral(" 2.md")));
    EXPECT_EQ(vault.rename(first, title), first); // the same cleaned name: nothing moves

    // The Trash keeps an info file named after the item, ".trashinfo" added: it must fit too.
    const auto trashed = vault.trash(first);
    // trash() returns where the item landed. That path is the only handle restore() gets, so both
    // are kept, and they must differ.
    ASSERT_TRUE(trashed);
    const auto trashedAgain = vault.trash(second);
    ASSERT_TRUE(trashedAgain);
    EXPECT_NE(*trashed, *trashedAgain);
    EXPECT_FALSE(QFileInfo::exists(dir.file(first)));
    vault.restore(*trashedAgain, second);
    EXPECT_EQ(dir.read(second), "b");
    // Restoring the second note also removed its info file, so only the first note's entry is
    // left.
    EXPECT_TRUE(QDir(data.path() + QStringLiteral("/Trash/info")).entryList(QDir::Files).size() == 1);
}

TEST_F(VaultFiles, FreeNames)
{
    // A name counts as taken whether a file or a folder holds it. "Flow.canvas" is a file and
    // "Flow 2.canvas" a folder, so the first free number is 3.
    dir.writeText(QStringLiteral("Flow.canvas"), QStringLiteral("{}"));
    dir.mkdir(QStringLiteral("Flow 2.canvas"));
    dir.mkdir(QStringLiteral("Site"));
    EXPECT_EQ(Vault::freeName(dir.path(), QStringLiteral("Flow"), QStringLiteral(".canvas")), QStringLiteral("Flow 3.canvas"));
    // The extension is part of the comparison, so the canvas files do not block a note of the same
    // name. An empty extension is used for folders.
    EXPECT_EQ(Vault::freeName(dir.path(), QStringLiteral("Flow"), QStringLiteral(".md")), QStringLiteral("Flow.md"));
    EXPECT_EQ(Vault::freeName(dir.path(), QStringLiteral("Site"), QString()), QStringLiteral("Site 2"));
    // A long base is cut, at a character boundary, to leave room for number and extension.
    const QString base = Vault::fileName(QString(120, QChar(0x8a18)));
    dir.writeText(base + QStringLiteral(".canvas"), QStringLiteral("{}"));
    const QString free = Vault::freeName(dir.path(), base, QStringLiteral(".canvas"));
    EXPECT_TRUE(free.endsWith(QStringLiteral(" 2.canvas")));
    EXPECT_LE(free.toUtf8().size(), 255);
    // With the suffix taken off, what remains must be the start of the base, so the cut only
    // shortened the name.
    EXPECT_TRUE(base.startsWith(free.chopped(QStringLiteral(" 2.canvas").size())));
}

TEST_F(VaultFiles, CreateNote)
{
    // An empty title becomes "Untitled", and the next one takes the number 2. A title of blanks is
    // not treated as empty; it is refused further down.
    EXPECT_EQ(vault.createNote(QString(), QStringLiteral("x"), {}, QStringLiteral("Inbox")), QStringLiteral("Inbox/Untitled.md"));
    EXPECT_EQ(vault.createNote(QString(), QStringLiteral("y"), {}, QStringLiteral("Inbox")), QStringLiteral("Inbox/Untitled 2.md"));
    // Missing folders on the way to the note are created. The returned path holds the cleaned
    // name, so callers should use it and not the title they passed.
    EXPECT_EQ(vault.createNote(QStringLiteral("Q3: plan"), QStringLiteral("body"), {QStringLiteral("work"), QStringLiteral("q3")},
                               QStringLiteral("Projects/New")),
              QStringLiteral("Projects/New/Q3 plan.md"));
    EXPECT_EQ(dir.read(QStringLiteral("Inbox/Untitled.md")), "x");
    // Front matter is written only when there are tags; the untitled note above holds just its
    // body.
    EXPECT_EQ(dir.read(QStringLiteral("Projects/New/Q3 plan.md")), "---\ntags: [work, q3]\n---\nbody");
    // An empty folder means the root of the vault, and the returned path has no leading slash.
    EXPECT_EQ(vault.createNote(QStringLiteral("Root note"), QString(), {}, QString()), QStringLiteral("Root note.md"));

    expectVaultError([&] { vault.createNote(QStringLiteral("   "), QString(), {}, QStringLiteral("Later")); }, VaultError::invalidName());
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("Later"))).isDir()); // the folder comes first
    expectVaultError([&] { vault.createNote(QStringLiteral("x"), QString(), {}, QStringLiteral("../up")); },
                     VaultError::outsideVault(QStringLiteral("../up")));
    // Every candidate name under "Inbox/..\0" would reach the system as the existing "Inbox/..".
    const QString nulFolder = QStringLiteral("Inbox/..") + QChar(u'\0');
    // The error carries the folder exactly as given, with the NUL still in it.
    expectVaultError([&] { vault.createNote(QStringLiteral("x"), QString(), {}, nulFolder); },
                     VaultError::outsideVault(nulFolder));
}

TEST_F(VaultFiles, SaveWithExpectedText)
{
    const QString original = QStringLiteral("---\ntitle: Plan\ntags: [old]\nstatus: draft\n---\nold body\n");
    dir.writeText(QStringLiteral("Plan.md"), original);
    // The expected text is the whole file, front matter included, not only the body. One extra
    // space is enough for a conflict, and the file stays as it was.
    expectVaultError([&] { vault.save(QStringLiteral("Plan.md"), QStringLiteral("new"), {}, original + QLatin1Char(' ')); },
                     VaultError::conflict());
    EXPECT_EQ(dir.read(QStringLiteral("Plan.md")), original.toUtf8());

    // Body and tags are replaced while the other front-matter fields keep their place and value.
    // The return value is the full new file text, so it can serve as the expected text of the next
    // save.
    const QString saved = vault.save(QStringLiteral("Plan.md"), QStringLiteral("new body\n"), {QStringLiteral("a")}, original);
    EXPECT_EQ(saved, QStringLiteral("---\ntitle: Plan\ntags: [a]\nstatus: draft\n---\nnew body\n"));
    EXPECT_EQ(dir.read(QStringLiteral("Plan.md")), saved.toUtf8());

    // Canonically equivalent expected text counts as equal.
    dir.writeText(QStringLiteral("Cafe.md"), QStringLiteral("caf\u00e9"));
    // The file holds the composed accent and the caller the decomposed one. A comparison by code
    // units would report a conflict here.
    EXPECT_NO_THROW(vault.save(QStringLiteral("Cafe.md"), QStringLiteral("x"), {}, QStringLiteral("cafe\u0301")));

    // Saving does not create a note: a missing file is a file error, not a conflict.
    EXPECT_THROW(vault.save(QStringLiteral("Missing.md"), QStringLiteral("x"), {}, QString()), FileError);
    // Without an expected text nothing is compared. The empty tag list takes the whole tags line
    // out of the front matter.
    vault.save(QStringLiteral("Plan.md"), QStringLiteral("unchecked"), {});
    EXPECT_EQ(dir.read(QStringLiteral("Plan.md")), "---\ntitle: Plan\nstatus: draft\n---\nunchecked");
}

TEST_F(VaultFiles, AppendAndItsUndo)
{
    struct Case { QByteArray before; QString piece; };
    // The gap before the new text depends on how the file ends: "a" needs two line breaks for a
    // blank line, while "a\n" and an empty file get one.
    for (const Case &c : {Case{"a", QStringLiteral("\n\nx\n")}, Case{"a\n", QStringLiteral("\nx\n")}, Case{"", QStringLiteral("\nx\n")}}) {
        dir.write(QStringLiteral("n.md"), c.before);
        // The returned piece includes those leading breaks. Undo needs exactly this string, since
        // "x" alone would leave the gap behind.
        const QString piece = vault.append(QStringLiteral("x"), QStringLiteral("n.md"));
        EXPECT_EQ(piece, c.piece);
        EXPECT_EQ(dir.read(QStringLiteral("n.md")), c.before + piece.toUtf8());
        vault.removeAppended(piece, QStringLiteral("n.md"));
        EXPECT_EQ(dir.read(QStringLiteral("n.md")), c.before);
    }
    const QString piece = vault.append(QStringLiteral("x"), QStringLiteral("n.md"));
    // Once something follows the piece it is no longer the end of the file, and the undo refuses
    // instead of cutting text out of the middle.
    dir.write(QStringLiteral("n.md"), dir.read(QStringLiteral("n.md")) + "more");
    expectVaultError([&] { vault.removeAppended(piece, QStringLiteral("n.md")); }, VaultError::changedSince());
    // For a missing note the undo reports a change, while append fails with a file error and does
    // not create the note.
    expectVaultError([&] { vault.removeAppended(piece, QStringLiteral("gone.md")); }, VaultError::changedSince());
    EXPECT_THROW(vault.append(QStringLiteral("x"), QStringLiteral("gone.md")), FileError);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("gone.md"))));
}

TEST_F(VaultFiles, RenameAndMoveNotes)
{
    dir.writeText(QStringLiteral("Inbox/Weekly plan.md"), QStringLiteral("w"));
    dir.writeText(QStringLiteral("Inbox/Other.md"), QStringLiteral("o"));
    // The note's own name does not count as taken, so renaming it to itself gives no number. A
    // name held by another note does, as the next line shows.
    EXPECT_EQ(vault.rename(QStringLiteral("Inbox/Weekly plan.md"), QStringLiteral("Weekly plan")), QStringLiteral("Inbox/Weekly plan.md"));
    EXPECT_EQ(vault.rename(QStringLiteral("Inbox/Weekly plan.md"), QStringLiteral("Other")), QStringLiteral("Inbox/Other 2.md"));
    // On this case-sensitive file system a change of case is a plain rename.
    EXPECT_EQ(vault.rename(QStringLiteral("Inbox/Other 2.md"), QStringLiteral("other 2")), QStringLiteral("Inbox/other 2.md"));
    EXPECT_EQ(dir.read(QStringLiteral("Inbox/other 2.md")), "w");
    EXPECT_EQ(dir.read(QStringLiteral("Inbox/Other.md")), "o");
    // A missing source gives a file error, an unusable new name a vault error.
    EXPECT_THROW(vault.rename(QStringLiteral("Inbox/Missing.md"), QStringLiteral("x")), FileError);
    expectVaultError([&] { vault.rename(QStringLiteral("Inbox/Other.md"), QStringLiteral(".x")); }, VaultError::invalidName());

    // The target folder does not exist yet and is made by the move.
    EXPECT_EQ(vault.move(QStringLiteral("Inbox/Other.md"), QStringLiteral("Projects/Site")), QStringLiteral("Projects/Site/Other.md"));
    dir.writeText(QStringLiteral("Inbox/Other.md"), QStringLiteral("second"));
    // A clash in the target folder is settled with a number, so both notes survive.
    EXPECT_EQ(vault.move(QStringLiteral("Inbox/Other.md"), QStringLiteral("Projects/Site")), QStringLiteral("Projects/Site/Other 2.md"));
    // Into its own folder: its own file counts as taken.
    EXPECT_EQ(vault.move(QStringLiteral("Projects/Site/Other.md"), QStringLiteral("Projects/Site")), QStringLiteral("Projects/Site/Other 3.md"));
    // The target folder is made before the source is looked at, so a failed move leaves the empty
    // folder "Made" behind.
    EXPECT_THROW(vault.move(QStringLiteral("Inbox/None.md"), QStringLiteral("Made")), FileError);
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("Made"))).isDir());
}

TEST_F(VaultFiles, Folders)
{
    // The folder name is cleaned by the same rules as a note's title, and the path that results is
    // returned.
    EXPECT_EQ(vault.createFolder(QStringLiteral("Web: site"), QStringLiteral("Projects")), QStringLiteral("Projects/Web site"));
    dir.writeText(QStringLiteral("Projects/Web site/keep.md"), QStringLiteral("k"));
    // Unlike a note, a folder that already exists is returned as it is, without a number, and its
    // content stays.
    EXPECT_EQ(vault.createFolder(QStringLiteral("Web site"), QStringLiteral("Projects")), QStringLiteral("Projects/Web site"));
    EXPECT_EQ(dir.read(QStringLiteral("Projects/Web site/keep.md")), "k");
    dir.writeText(QStringLiteral("file"), QStringLiteral("f"));
    // A file in the way can't stand in for the folder, so this fails.
    EXPECT_THROW(vault.createFolder(QStringLiteral("file"), QString()), FileError);

    // The first list goes below Projects and the second below Areas. The main folders are created
    // along with them.
    vault.createStructure({QStringLiteral("Site"), QStringLiteral("App")}, {QStringLiteral("Health")});
    for (const char *folder : {"Projects", "Areas", "Resources", "Archive", "Inbox", "Projects/Site", "Projects/App", "Areas/Health"})
        EXPECT_TRUE(QFileInfo(dir.file(QString::fromUtf8(folder))).isDir()) << folder;
    // The names are worked through in order and nothing is rolled back: "ok" exists even though
    // "#" was refused after it.
    expectVaultError([&] { vault.createStructure({QStringLiteral("ok"), QStringLiteral("#")}, {}); }, VaultError::invalidName());
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("Projects/ok"))).isDir());
}

TEST_F(VaultFiles, RenameFolder)
{
    dir.writeText(QStringLiteral("Projects/Site/a.md"), QStringLiteral("a"));
    dir.mkdir(QStringLiteral("Projects/Taken"));
    // These two folders differ only in case, so the test needs a file system that tells them
    // apart.
    dir.mkdir(QStringLiteral("Projects/site2"));
    dir.mkdir(QStringLiteral("Projects/Site2"));
    // The same name again changes nothing and is not reported as taken.
    EXPECT_EQ(vault.renameFolder(QStringLiteral("Projects/Site"), QStringLiteral("Site")), QStringLiteral("Projects/Site"));
    // Renaming a folder does not fall back on a number. A taken name is an error, whereas a note
    // would become "Taken 2".
    expectVaultError([&] { vault.renameFolder(QStringLiteral("Projects/Site"), QStringLiteral("Taken")); }, VaultError::nameTaken());
    EXPECT_EQ(vault.renameFolder(QStringLiteral("Projects/Site"), QStringLiteral("Web: site")), QStringLiteral("Projects/Web site"));
    EXPECT_EQ(dir.read(QStringLiteral("Projects/Web site/a.md")), "a");
    // Case only: renamed in place; but another folder that differs only in case is never replaced.
    EXPECT_EQ(vault.renameFolder(QStringLiteral("Projects/Web site"), QStringLiteral("WEB SITE")), QStringLiteral("Projects/WEB SITE"));
    // The target exists as a separate folder, so this is not a mere change of case.
    expectVaultError([&] { vault.renameFolder(QStringLiteral("Projects/site2"), QStringLiteral("Site2")); }, VaultError::nameTaken());
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("Projects/site2"))).isDir());
    // The empty path is the vault itself, which can't be renamed.
    expectVaultError([&] { vault.renameFolder(QString(), QStringLiteral("x")); }, VaultError::invalidMove());

    // A canonically equivalent name is the same name: nothing moves.
    const QString decomposed = QStringLiteral("Projects/Cafe\u0301");
    dir.mkdir(decomposed);
    // The returned path is the decomposed one the folder really has on disk, not the spelling that
    // was asked for.
    EXPECT_EQ(vault.renameFolder(decomposed, QStringLiteral("Caf\u00e9")), decomposed);
    EXPECT_TRUE(QFileInfo(dir.file(decomposed)).isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Projects/Caf\u00e9"))));
}

TEST_F(VaultFiles, MoveFolder)
{
    dir.writeText(QStringLiteral("Projects/Site/a.md"), QStringLiteral("a"));
    dir.writeText(QStringLiteral("Archive/Site/old.md"), QStringLiteral("old"));
    // All five targets lie inside Projects, spelled with a leading slash, a trailing slash or a
    // "." step. The paths must be brought to one form before they are compared, or some would slip
    // past the check.
    for (const QString &into : {QStringLiteral("Projects/Site"), QStringLiteral("Projects/Site/Deeper"), QStringLiteral("/Projects/Site/x"),
                                QStringLiteral("Projects/Site/"), QStringLiteral("Projects/./Site")})
        expectVaultError([&] { vault.moveFolder(QStringLiteral("Projects"), into); },
                         VaultError::invalidMove());
    // Here the source has the odd spelling, so both sides of the comparison have to be normalized.
    expectVaultError([&] { vault.moveFolder(QStringLiteral("/Projects/Site"), QStringLiteral("Projects/Site/In")); }, VaultError::invalidMove());
    expectVaultError([&] { vault.moveFolder(QString(), QStringLiteral("Archive")); }, VaultError::invalidMove());
    // The refusal comes before target folders are made, so no "Deeper" is left inside the source.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Projects/Site/Deeper"))));

    // Moving a folder to the parent it already has does nothing. This differs from a note, which
    // takes a number in the same situation.
    EXPECT_EQ(vault.moveFolder(QStringLiteral("Projects/Site"), QStringLiteral("Projects")), QStringLiteral("Projects/Site"));
    // When another folder holds the name, the moved one takes a number. The two are not merged, as
    // both contents show below.
    EXPECT_EQ(vault.moveFolder(QStringLiteral("Projects/Site"), QStringLiteral("Archive")), QStringLiteral("Archive/Site 2"));
    EXPECT_EQ(dir.read(QStringLiteral("Archive/Site 2/a.md")), "a");
    EXPECT_EQ(dir.read(QStringLiteral("Archive/Site/old.md")), "old");
    EXPECT_EQ(vault.moveFolder(QStringLiteral("Archive/Site"), QStringLiteral("New/Place")), QStringLiteral("New/Place/Site"));
    expectVaultError([&] { vault.moveFolder(QStringLiteral("Archive"), QStringLiteral("../x")); }, VaultError::outsideVault(QStringLiteral("../x")));
}

TEST_F(VaultFiles, TrashAndRestore)
{
    dir.writeText(QStringLiteral("Inbox/a.md"), QStringLiteral("a"));
    dir.writeText(QStringLiteral("Inbox/b.md"), QStringLiteral("b"));
    // The returned path is absolute and points into the Trash, not into the vault.
    const auto landed = vault.trash(QStringLiteral("Inbox/a.md"));
    ASSERT_TRUE(landed);
    EXPECT_EQ(*landed, data.path() + QStringLiteral("/Trash/files/a.md"));
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("Inbox"))).isDir()); // the emptied folder stays
    // The note is already gone, so a second attempt counts as a change since.
    expectVaultError([&] { vault.trash(QStringLiteral("Inbox/a.md")); }, VaultError::changedSince());
    // An empty path and "/" both mean the whole vault, which must not go to the Trash.
    expectVaultError([&] { vault.trash(QString()); }, VaultError::invalidMove());
    expectVaultError([&] { vault.trash(QStringLiteral("/")); }, VaultError::invalidMove());
    expectVaultError([&] { vault.moveFolderToTrash(QString()); }, VaultError::invalidMove());
    expectVaultError([&] { vault.moveToTrash(QStringLiteral("Inbox/none.md")); }, VaultError::changedSince());
    // A missing folder gives a file error here, while moveToTrash above reports a missing note as
    // a change.
    EXPECT_THROW(vault.moveFolderToTrash(QStringLiteral("Missing")), FileError);

    // Back from the Trash: refused while the place is taken, and only from a Trash.
    dir.writeText(QStringLiteral("Inbox/a.md"), QStringLiteral("new"));
    // The refusal leaves the trashed note where it is, so the restore further down can still use
    // the same path.
    expectVaultError([&] { vault.restore(*landed, QStringLiteral("Inbox/a.md")); }, VaultError::changedSince());
    // The source must lie in a Trash. An ordinary file of the vault is refused and stays in place.
    EXPECT_THROW(vault.restore(dir.file(QStringLiteral("Inbox/b.md")), QStringLiteral("Elsewhere/b.md")), FileError);
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("Inbox/b.md"))));
    // The original place is not required: the note may return under another path, whose folders
    // are made as needed.
    vault.restore(*landed, QStringLiteral("Restored/Deep/a.md"));
    EXPECT_EQ(dir.read(QStringLiteral("Restored/Deep/a.md")), "a");
    // The info file goes together with the item, or the Trash would go on listing something it no
    // longer holds.
    EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/Trash/info/a.md.trashinfo")));
    // The item has left the Trash, so its old path can't be used twice.
    expectVaultError([&] { vault.restore(*landed, QStringLiteral("Again/a.md")); }, VaultError::changedSince());

    // A folder goes to the Trash as one item, with its tree intact below the returned path.
    const auto folder = vault.trash(QStringLiteral("Restored"));
    EXPECT_TRUE(QFileInfo::exists(*folder + QStringLiteral("/Deep/a.md")));
    vault.moveToTrash(QStringLiteral("Inbox/b.md"));
    EXPECT_TRUE(QFileInfo::exists(data.path() + QStringLiteral("/Trash/files/b.md")));
    // Inbox still holds the newer a.md at this point, so this call takes a folder that is not
    // empty.
    vault.moveFolderToTrash(QStringLiteral("Inbox"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Inbox"))));
}

TEST_F(VaultFiles, MoveEmptyFolderToTrash)
{
    dir.writeText(QStringLiteral("Hidden only/.DS_Store"), QStringLiteral("x"));
    dir.writeText(QStringLiteral("With note/n.md"), QStringLiteral("n"));
    const QString trashed = data.path() + QStringLiteral("/Trash/files/Hidden only/.DS_Store");
    // A folder with nothing but a hidden file counts as empty. The hidden file travels along with
    // it.
    vault.moveEmptyFolderToTrash(QStringLiteral("Hidden only"));
    EXPECT_TRUE(QFileInfo::exists(trashed));
    // A folder that has gained a note, one that is gone and a path that is a file all give the
    // same answer: the folder is not the empty one the caller had in mind.
    expectVaultError([&] { vault.moveEmptyFolderToTrash(QStringLiteral("With note")); }, VaultError::changedSince());
    expectVaultError([&] { vault.moveEmptyFolderToTrash(QStringLiteral("Missing")); }, VaultError::changedSince());
    expectVaultError([&] { vault.moveEmptyFolderToTrash(QStringLiteral("With note/n.md")); }, VaultError::changedSince());
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("With note/n.md"))));
}

TEST_F(VaultFiles, RestoreEarlierText)
{
    dir.writeText(QStringLiteral("n.md"), QStringLiteral("after"));
    // This overload takes the earlier text, the text expected now and the note. The file holds
    // "after" and not "other", so it is left alone.
    expectVaultError([&] { vault.restore(QStringLiteral("before"), QStringLiteral("other"), QStringLiteral("n.md")); },
                     VaultError::changedSince());
    EXPECT_EQ(dir.read(QStringLiteral("n.md")), "after");
    vault.restore(QStringLiteral("before"), QStringLiteral("after"), QStringLiteral("n.md"));
    EXPECT_EQ(dir.read(QStringLiteral("n.md")), "before");
    // Without an earlier text the action had made the note: it goes to the Trash.
    vault.restore(std::nullopt, QStringLiteral("before"), QStringLiteral("n.md"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("n.md"))));
    EXPECT_TRUE(QFileInfo::exists(data.path() + QStringLiteral("/Trash/files/n.md")));
    // The note is already in the Trash, so there is nothing left to compare with the expected
    // text.
    expectVaultError([&] { vault.restore(std::nullopt, QStringLiteral("x"), QStringLiteral("n.md")); }, VaultError::changedSince());
}

TEST_F(VaultFiles, MovePathNeverReplaces)
{
    dir.writeText(QStringLiteral("a.md"), QStringLiteral("a"));
    dir.writeText(QStringLiteral("b.md"), QStringLiteral("b"));
    // movePath works with the exact target: a taken place is an error and no number is added.
    // Moving a file onto itself is refused for the same reason, since its place is taken.
    expectVaultError([&] { vault.movePath(QStringLiteral("a.md"), QStringLiteral("b.md")); }, VaultError::changedSince());
    expectVaultError([&] { vault.movePath(QStringLiteral("none.md"), QStringLiteral("c.md")); }, VaultError::changedSince());
    expectVaultError([&] { vault.movePath(QStringLiteral("b.md"), QStringLiteral("b.md")); }, VaultError::changedSince());
    EXPECT_EQ(dir.read(QStringLiteral("b.md")), "b");
    // The missing folders of the target are created.
    vault.movePath(QStringLiteral("a.md"), QStringLiteral("New/Folder/a.md"));
    EXPECT_EQ(dir.read(QStringLiteral("New/Folder/a.md")), "a");
    // A folder can't go below itself, and this has its own error, apart from the taken and missing
    // cases above.
    expectVaultError([&] { vault.movePath(QStringLiteral("New"), QStringLiteral("New/Folder/In")); }, VaultError::invalidMove());
}

TEST_F(VaultFiles, EveryOperationRefusesAPathOutsideTheVaultBeforeTouchingTheDisk)
{
    dir.writeText(QStringLiteral("n.md"), QStringLiteral("n"));
    dir.mkdir(QStringLiteral("Folder"));
    const QString out = QStringLiteral("../elsewhere");
    const QString note = out + QStringLiteral("/x.md");
    // No such item exists in the Trash. The restore below must still name the outside path, so the
    // target is checked before the source is looked for.
    const QString trashed = data.path() + QStringLiteral("/Trash/files/x.md");
    // Each entry pairs a call with the path its error must carry. Calls with two paths appear once
    // for each side, and createFolder reports the joined path of the new folder. A new vault
    // method that takes a path belongs in this list.
    const std::vector<std::pair<QString, std::function<void()>>> operations = {
        {out, [&] { vault.ensureFolder(out); }},
        {out + QStringLiteral("/New"), [&] { vault.createFolder(QStringLiteral("New"), out); }},
        {out, [&] { vault.renameFolder(out, QStringLiteral("New")); }},
        {out, [&] { vault.moveFolder(out, QStringLiteral("Folder")); }},
        {out, [&] { vault.moveFolder(QStringLiteral("Folder"), out); }},
        {out, [&] { vault.moveFolderToTrash(out); }},
        {out, [&] { vault.createNote(QStringLiteral("x"), QString(), {}, out); }},
        {note, [&] { vault.save(note, QStringLiteral("x"), {}, QString()); }},
        {note, [&] { vault.save(note, QStringLiteral("x"), {}); }},
        {note, [&] { vault.append(QStringLiteral("x"), note); }},
        {note, [&] { vault.rename(note, QStringLiteral("y")); }},
        {note, [&] { vault.move(note, QStringLiteral("Folder")); }},
        {out, [&] { vault.move(QStringLiteral("n.md"), out); }},
        {note, [&] { vault.trash(note); }},
        {note, [&] { vault.moveToTrash(note); }},
        {note, [&] { vault.removeAppended(QStringLiteral("\nx\n"), note); }},
        {note, [&] { vault.restore(QStringLiteral("a"), QStringLiteral("b"), note); }},
        {note, [&] { vault.restore(trashed, note); }},
        {note, [&] { vault.movePath(note, QStringLiteral("y.md")); }},
        {note, [&] { vault.movePath(QStringLiteral("n.md"), note); }},
        {out, [&] { vault.moveEmptyFolderToTrash(out); }},
    };
    for (const auto &[path, operation] : operations)
        expectVaultError(operation, VaultError::outsideVault(path));
    // The errors alone do not prove that nothing happened first, so the disk is checked too: no
    // folder outside, the note unchanged, and not even a Trash folder created.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/../elsewhere")));
    EXPECT_EQ(dir.read(QStringLiteral("n.md")), "n");
    EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/Trash")));
}

TEST(FileMove, AcrossFileSystemsCopiesThenDeletes)
{
    // The two folders have to be on different file systems. There a rename fails, and the move
    // must copy the tree and then delete the source.
    test::TempFolder ext4;
    test::TmpfsFolder tmpfs;
    ext4.writeText(QStringLiteral("Folder/a.md"), QStringLiteral("a"));
    ext4.writeText(QStringLiteral("Folder/Sub/b.md"), QStringLiteral("b"));
    ::chmod(QFile::encodeName(ext4.file(QStringLiteral("Folder/a.md"))).constData(), 0640);
    // A name that is no valid UTF-8 (an old archive's) goes too, and leaves nothing behind.
    const QByteArray latin1 = QFile::encodeName(ext4.file(QStringLiteral("Folder/Sub"))) + "/Caf\xe9.txt";
    // The file is created with the system call because its name is raw bytes. The single byte 0xE9
    // is not valid UTF-8 and would not survive the way through a QString.
    const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString target = tmpfs.path() + QStringLiteral("/Folder");
    // With "/" as its root this vault accepts absolute paths, so the public movePath can reach
    // both temporary folders.
    Vault(QStringLiteral("/")).movePath(ext4.file(QStringLiteral("Folder")), target);
    // The source folder can only disappear if every entry was removed, the one with the
    // undecodable name included.
    EXPECT_FALSE(QFileInfo::exists(ext4.file(QStringLiteral("Folder"))));
    QFile b(target + QStringLiteral("/Sub/b.md"));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), "b");
    struct stat st {};
    // The lookup uses the same raw bytes, so the name must have been copied unchanged. lstat only
    // asks whether the entry exists.
    EXPECT_EQ(::lstat((QFile::encodeName(target) + "/Sub/Caf\xe9.txt").constData(), &st), 0);
    ::unlink((QFile::encodeName(target) + "/Sub/Caf\xe9.txt").constData()); // QTemporaryDir cannot
    ASSERT_EQ(::stat(QFile::encodeName(target + QStringLiteral("/a.md")).constData(), &st), 0);
    // The mask keeps just the permission bits. The copy must carry the 0640 set above instead of
    // the mode a new file would get.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // An occupied destination on the other file system is refused, and the source stays.
    ext4.writeText(QStringLiteral("c.md"), QStringLiteral("c"));
    QFile taken(tmpfs.path() + QStringLiteral("/c.md"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("taken");
    taken.close();
    // This calls the move helper directly, where a taken target is a file error. The vault's
    // movePath reports the same case as a change since.
    EXPECT_THROW(FileMove::withoutReplacing(ext4.file(QStringLiteral("c.md")), taken.fileName()), FileError);
    EXPECT_TRUE(QFileInfo::exists(ext4.file(QStringLiteral("c.md"))));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), "taken");
    // And on one file system too.
    ext4.writeText(QStringLiteral("d.md"), QStringLiteral("d"));
    // Within one file system a plain rename would silently replace the target, so the refusal has
    // to hold there as well.
    EXPECT_THROW(FileMove::withoutReplacing(ext4.file(QStringLiteral("c.md")), ext4.file(QStringLiteral("d.md"))), FileError);
    EXPECT_EQ(ext4.read(QStringLiteral("d.md")), "d");
}
