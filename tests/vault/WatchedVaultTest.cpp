// A watched vault answers from its last scan only while nothing changed: after every kind of
// change a test can make (edits, renames, deletions, permissions, folders, settings, a git
// checkout of 1,000 notes, the root replaced), its scan equals a fresh vault's scan, made at once
// after the change; while the vault is quiet it answers without walking.
#include "NoteModelPrinting.h"
#include "TestSupport.h"

#include "vault/Organization.h"
#include "vault/Vault.h"
#include "vault/WatchedVault.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelk;

namespace {

// The result is a temporary, so a pointer from constData() lives only until the end of the full
// expression. That is why callers use it directly inside the system call.
QByteArray path(const QString &text) { return QFile::encodeName(text); }

struct Change
{
    const char *name;
    // Gets the outer temp folder as well as the vault's path, so that a change can also prepare or
    // move things outside the vault. Only a lambda without captures converts to this pointer.
    void (*apply)(const test::TempFolder &temp, const QString &vault);
};

// GoogleTest finds this through the argument's namespace and shows the row's name instead of the
// raw bytes of the struct.
void PrintTo(const Change &change, std::ostream *os) { *os << change.name; }

// Moves access and modification time an hour back, so that a later ordinary write gets a clearly
// different modification time even where timestamps are coarse. The inode's change time can't be
// set this way; it becomes the present.
void setOldTime(const QString &file)
{
    const struct timespec anHourAgo{::time(nullptr) - 3600, 5};
    const struct timespec times[2] = {anHourAgo, anHourAgo};
    ASSERT_EQ(::utimensat(AT_FDCWD, path(file).constData(), times, 0), 0);
}

// The ids are compared on their own first, because a failure there can list them; the EXPECT_TRUE
// lines only tell which part differs.
void expectSameVault(const VaultSnapshot &actual, const VaultSnapshot &expected)
{
    EXPECT_EQ(test::pluck(actual.notes, &Note::id), test::pluck(expected.notes, &Note::id));
    EXPECT_TRUE(actual.notes == expected.notes);
    EXPECT_TRUE(actual.root == expected.root);
    EXPECT_TRUE(actual.organization == expected.organization);
    EXPECT_TRUE(actual.appearance == expected.appearance);
}

// Each row runs as a test of its own on the files that SetUp writes, so rows don't affect one
// another. The names become test names and must be unique, with letters, digits and underscores
// only. Three of them are also compared as text further down and have to be renamed there too.
const Change changes[] = {
    {"Edited", [](const test::TempFolder &temp, const QString &) {
         temp.write(QStringLiteral("vault/Inbox/Alpha.md"), "# Alpha\n\nnew words\n");
     }},
    {"RewrittenInPlaceWithItsTimeKept", [](const test::TempFolder &temp, const QString &vault) {
         const QString file = vault + QStringLiteral("/Inbox/Alpha.md");
         struct stat before {};
         ASSERT_EQ(::stat(path(file).constData(), &before), 0);
         const int fd = ::open(path(file).constData(), O_WRONLY);
         ASSERT_GE(fd, 0);
         // Overwrites 7 bytes without truncating: "# vault/Inbox/Alpha.md" becomes "#
         // Omega/Inbox/Alpha.md", so the inode and the length stay the same.
         ASSERT_EQ(::pwrite(fd, "# Omega", 7, 0), 7);
         ::close(fd);
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         // With the old modification time back and the length equal, the inode's change time is
         // what still differs in the file's metadata.
         ASSERT_EQ(::utimensat(AT_FDCWD, path(file).constData(), times, 0), 0);
         Q_UNUSED(temp);
     }},
    {"Renamed", [](const test::TempFolder &, const QString &vault) {
         ASSERT_EQ(::rename(path(vault + QStringLiteral("/Inbox/Alpha.md")).constData(),
                            path(vault + QStringLiteral("/Inbox/Gamma.md")).constData()), 0);
     }},
    {"Deleted", [](const test::TempFolder &, const QString &vault) {
         // Plan.md is the only file in Site, so the folder stays behind empty.
         ASSERT_EQ(::unlink(path(vault + QStringLiteral("/Projects/Site/Plan.md")).constData()), 0);
     }},
    {"MadeUnreadable", [](const test::TempFolder &, const QString &vault) {
         ASSERT_EQ(::chmod(path(vault + QStringLiteral("/Inbox/Alpha.md")).constData(), 0), 0);
     }},
    {"FolderClosed", [](const test::TempFolder &, const QString &vault) {
         // Without root's rights the folder can now be neither listed nor entered. The end of the
         // test sets 0755 again, which removing the temp folder depends on.
         ASSERT_EQ(::chmod(path(vault + QStringLiteral("/Projects/Site")).constData(), 0), 0);
     }},
    {"NoteInANewFolder", [](const test::TempFolder &temp, const QString &) {
         temp.write(QStringLiteral("vault/Projects/New/Deep/Fresh.md"), "# Fresh\n");
     }},
    {"FolderMoved", [](const test::TempFolder &, const QString &vault) {
         // Only the entries in Projects and Archive change; Plan.md itself is not touched, yet its
         // path is a new one.
         ASSERT_EQ(::rename(path(vault + QStringLiteral("/Projects/Site")).constData(),
                            path(vault + QStringLiteral("/Archive/Site")).constData()), 0);
     }},
    {"NoteInAFolderMovedIn", [](const test::TempFolder &temp, const QString &vault) {
         // The note is written before its folder enters the vault, so the rename is the only thing
         // that happens inside the vault and nothing there announces In.md by itself.
         temp.write(QStringLiteral("outside/Moved/In.md"), "# In\n");
         ASSERT_EQ(::rename(path(temp.file(QStringLiteral("outside/Moved"))).constData(),
                            path(vault + QStringLiteral("/Areas/Moved")).constData()), 0);
     }},
    {"OrganizationChanged", [](const test::TempFolder &temp, const QString &) {
         temp.write(QStringLiteral("vault/.zelk/organization.json"),
                    Organization::custom({QStringLiteral("Inbox"), QStringLiteral("Areas")}).encode());
     }},
    {"AppearanceWritten", [](const test::TempFolder &temp, const QString &) {
         temp.write(QStringLiteral("vault/.zelk/appearance.json"), "{\"folderIcons\":{\"Inbox\":\"star\"},\"tagColors\":{}}");
     }},
    {"RootReplaced", [](const test::TempFolder &temp, const QString &vault) {
         // A renamed directory keeps its inode, so a watch or an open descriptor on it follows it
         // to old-vault, while the old path then names a new directory with a single note.
         ASSERT_EQ(::rename(path(vault).constData(), path(temp.file(QStringLiteral("old-vault"))).constData()), 0);
         temp.write(QStringLiteral("vault/Inbox/Other.md"), "# Other\n");
     }},
    {"LinkedNoteTargetEdited", [](const test::TempFolder &temp, const QString &vault) {
         // The link was made before the first scan (see SetUp); its target lies in a hidden folder.
         temp.write(QStringLiteral("vault/.hidden/Target.md"), "# Target\n\nchanged\n");
         Q_UNUSED(vault);
     }},
};

class WatchedVaultChanges : public ::testing::TestWithParam<Change>
{
protected:
    void SetUp() override
    {
        vault = temp.mkdir(QStringLiteral("vault"));
        for (const char *name : {"vault/Inbox/Alpha.md", "vault/Inbox/Beta.md", "vault/Projects/Site/Plan.md",
                                 "vault/Areas/Health.md", "vault/Archive/Old.md", "vault/.hidden/Target.md"})
            setOldTime(temp.write(QLatin1String(name), QByteArray("# ") + name + "\n\ntext [[Alpha]] #tag\n"));
        // Only this row gets the link, since with a linked note the test expects no reuse even in
        // a quiet vault, and the other rows could then not check reuse.
        if (std::string(GetParam().name) == "LinkedNoteTargetEdited") {
            // A relative target is resolved from the folder that holds the link:
            // Inbox/../.hidden/Target.md.
            ASSERT_EQ(::symlink("../.hidden/Target.md", path(vault + QStringLiteral("/Inbox/Linked.md")).constData()), 0);
        }
    }

    test::TempFolder temp;
    // Lies one level below temp, so that "outside" and "old-vault" can be its neighbours on the
    // same file system, as rename() requires.
    QString vault;
};

} // namespace

// One WatchedVault is scanned four times: to fill it, to check reuse while quiet, right after the
// change, and once more when quiet again. A new Vault, which has no earlier scan to lean on,
// supplies the expected result after the change.
TEST_P(WatchedVaultChanges, ScansAsAFreshVaultAfterTheChange)
{
    WatchedVault watched{Vault(vault)};
    const VaultSnapshot first = watched.scan();
    ASSERT_FALSE(watched.lastScanReused());
    const VaultSnapshot again = watched.scan();
    const bool linked = std::string(GetParam().name) == "LinkedNoteTargetEdited";
    // Nothing changed: the last scan again, unless a linked note leaves the watch in doubt.
    EXPECT_EQ(watched.lastScanReused(), !linked);
    expectSameVault(again, first);

    GetParam().apply(temp, vault);
    // At once, with no wait for the watch: its events are queued before the change returns.
    const VaultSnapshot changed = watched.scan();
    EXPECT_FALSE(watched.lastScanReused());
    const VaultSnapshot fresh = Vault(vault).scan();
    expectSameVault(changed, fresh);
    // (Root reads past permissions: there a permission change leaves the same notes.)
    const std::string name = GetParam().name;
    const bool permissionsOnly = name == "MadeUnreadable" || name == "FolderClosed";
    // Guards against a row that alters nothing a scan can see, for which the comparison with a
    // fresh vault would pass without proving anything. One differing part of the snapshot is
    // enough.
    if (!permissionsOnly || ::geteuid() != 0)
        EXPECT_FALSE(changed.notes == first.notes && changed.root == first.root
                 && changed.organization == first.organization && changed.appearance == first.appearance);

    // Quiet again: still the vault as it is.
    expectSameVault(watched.scan(), Vault(vault).scan());
    ::chmod(path(vault + QStringLiteral("/Projects/Site")).constData(), 0755);
}

// The row's name ends the test's name, as in
// Changes/WatchedVaultChanges.ScansAsAFreshVaultAfterTheChange/Renamed, so a single change can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(Changes, WatchedVaultChanges, ::testing::ValuesIn(changes),
                         [](const ::testing::TestParamInfo<Change> &info) { return std::string(info.param.name); });

// Both branches hold the same 1,000 paths with different text, 50 notes in each of 20 folders, and
// branch two has Added.md besides. Switching to one therefore rewrites files and deletes one in a
// single step.
TEST(WatchedVault, AGitCheckoutOfAThousandNotesIsSeen)
{
    test::TempFolder temp;
    const QString vault = temp.mkdir(QStringLiteral("vault"));
    for (int i = 0; i < 1000; ++i)
        temp.write(QStringLiteral("vault/Projects/P%1/Note %2.md").arg(i % 20).arg(i), QByteArray("# Note\n\nfirst\n"));
    const auto git = [&](const QStringList &arguments) {
        // Name and email are passed on the command line, so that the commits work on a machine
        // where git has no identity configured.
        test::run(QStringLiteral("git"), QStringList{QStringLiteral("-C"), vault, QStringLiteral("-c"),
                                                     QStringLiteral("user.name=T"), QStringLiteral("-c"),
                                                     QStringLiteral("user.email=t@example.invalid")} + arguments);
    };
    git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("one")});
    git({QStringLiteral("add"), QStringLiteral("-A")});
    git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("one")});
    git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("two")});
    for (int i = 0; i < 1000; ++i)
        temp.write(QStringLiteral("vault/Projects/P%1/Note %2.md").arg(i % 20).arg(i), QByteArray("# Note\n\nsecond #two\n"));
    temp.write(QStringLiteral("vault/Projects/Added.md"), "# Added\n");
    git({QStringLiteral("add"), QStringLiteral("-A")});
    git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("two")});

    WatchedVault watched{Vault(vault)};
    const VaultSnapshot onTwo = watched.scan();
    // Added.md carries no tag, so 1,000 of the 1,001 notes on this branch match.
    EXPECT_EQ(onTwo.notesTagged(QStringLiteral("two")).size(), 1000);
    // Proves that the vault was quiet and reuse worked before the checkout; otherwise the missing
    // reuse afterwards would say nothing about the checkout.
    watched.scan();
    EXPECT_TRUE(watched.lastScanReused());
    git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("one")});
    const VaultSnapshot onOne = watched.scan();
    EXPECT_FALSE(watched.lastScanReused());
    expectSameVault(onOne, Vault(vault).scan());
    EXPECT_TRUE(onOne.notesTagged(QStringLiteral("two")).isEmpty());
    // The checkout removes Added.md, which takes the count from 1,001 to 1,000.
    EXPECT_EQ(onOne.notes.size(), 1000);
}

// Puts the question to reportsChanges directly, with an open descriptor for each folder. One
// answer must be no and the other yes, so a fixed reply can't pass. The temp folder has to lie on
// a file system whose changes are reported.
TEST(WatchedVault, EveryScanWalksWhereTheFileSystemIsNotWatchable)
{
    // /proc stands for a file system whose changes no watch reports.
    const UniqueFd proc(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(proc);
    EXPECT_FALSE(WatchedVault::reportsChanges(proc.get()));
    test::TempFolder temp;
    const UniqueFd local(::open(path(temp.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_TRUE(WatchedVault::reportsChanges(local.get()));
}
