// The file-system layer against the real kernel: what the safe open refuses, the lister's rule
// for names, locked files shared between processes, whole writes.
#include "support/Clock.h"
#include "support/FileSystem.h"
#include "support/Trash.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelk;

namespace {

// Takes its arguments in the order of symlink(2): first what the link points to, then where it is
// put. It returns void because gtest's ASSERT macros need that.
void link(const QString &target, const QString &at)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
}

// What the safe open makes of one kind of entry put where a file belongs.
struct Entry
{
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture anything. Both folders
    // and the full path of the entry are passed in instead.
    void (*make)(const test::TempFolder &vault, const test::TempFolder &outside, const QString &at);
    bool readable;
};

void PrintTo(const Entry &entry, std::ostream *os) { *os << entry.name; }

// Two separate temporary folders, so nothing in outside lies below vault. gtest builds a new
// fixture for each test, so no row sees another row's entries.
class SafeOpen : public ::testing::TestWithParam<Entry>
{
protected:
    test::TempFolder vault;
    test::TempFolder outside;
};

} // namespace

TEST_P(SafeOpen, ReadsOnlyRegularFilesInsideTheTree)
{
    vault.write(QStringLiteral("inside.md"), "inside");
    outside.write(QStringLiteral("secret.md"), "secret");
    // Folder is not made beforehand; that is left to each row, because one of them puts a link in
    // its place.
    GetParam().make(vault, outside, vault.file(QStringLiteral("Folder/entry.md")));
    const FileSystem::Tree tree(vault.path());
    // tryRead answers a refusal with nullopt and does not throw, so one comparison serves all
    // rows.
    const std::optional<QByteArray> bytes = tree.tryRead(QStringLiteral("Folder/entry.md"), FileSystem::settingsLimit);
    EXPECT_EQ(bytes.has_value(), GetParam().readable);
    if (bytes) {
        // Looks at the content too, so that bytes from the outside file are reported as such.
        EXPECT_NE(*bytes, "secret");
    }
}

// The two overloads must agree on every row: the same error number, or the same file. What a row
// says about readable plays no part, since an open is given no size limit.
TEST_P(SafeOpen, TheOpenWithStatxOpensWhatThePlainOpenOpens)
{
    vault.write(QStringLiteral("inside.md"), "inside");
    outside.write(QStringLiteral("secret.md"), "secret");
    GetParam().make(vault, outside, vault.file(QStringLiteral("Folder/entry.md")));
    const FileSystem::Tree tree(vault.path());
    const QString relative = QStringLiteral("Folder/entry.md");
    struct stat plain {};
    std::optional<int> plainError;
    try {
        tree.openFile(relative, &plain);
    } catch (const FileError &error) {
        plainError = error.systemError();
    }
    struct statx attributes {};
    std::optional<int> statxError;
    try {
        // The mask names size and inode only, although the file type is checked below as well.
        tree.openFile(relative, attributes, STATX_SIZE | STATX_INO);
    } catch (const FileError &error) {
        statxError = error.systemError();
    }
    // Two empty optionals are equal, so this also fails when just one of the opens succeeds.
    EXPECT_EQ(statxError, plainError);
    if (!statxError) {
        EXPECT_TRUE(S_ISREG(attributes.stx_mode));
        EXPECT_EQ(qint64(attributes.stx_size), qint64(plain.st_size));
        // The same inode shows that both opened the same file and not merely files of equal size.
        EXPECT_EQ(quint64(attributes.stx_ino), quint64(plain.st_ino));
    }
}

// A link is judged by where it ends, not refused for being a link. LinkedFolderOutside has its
// link in the middle of the path, so checking only the last name would miss it. A blocking open of
// the Fifo would wait for a writer that never comes and hang the test, and /dev/zero would never
// reach an end. TooLarge is a single byte over the limit.
INSTANTIATE_TEST_SUITE_P(
    Entries, SafeOpen,
    ::testing::Values(
        Entry{"RegularFile", [](const auto &v, const auto &, const QString &) { v.write(QStringLiteral("Folder/entry.md"), "text"); }, true},
        Entry{"LinkInside", [](const auto &v, const auto &, const QString &at) { v.mkdir(QStringLiteral("Folder")); link(v.file(QStringLiteral("inside.md")), at); }, true},
        Entry{"LinkOutside", [](const auto &v, const auto &o, const QString &at) { v.mkdir(QStringLiteral("Folder")); link(o.file(QStringLiteral("secret.md")), at); }, false},
        Entry{"LinkedFolderOutside", [](const auto &v, const auto &o, const QString &) { link(o.path(), v.file(QStringLiteral("Folder"))); o.write(QStringLiteral("entry.md"), "secret"); }, false},
        Entry{"Fifo", [](const auto &v, const auto &, const QString &at) { v.mkdir(QStringLiteral("Folder")); ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0); }, false},
        Entry{"LinkToDevZero", [](const auto &v, const auto &, const QString &at) { v.mkdir(QStringLiteral("Folder")); link(QStringLiteral("/dev/zero"), at); }, false},
        Entry{"Folder", [](const auto &v, const auto &, const QString &) { v.mkdir(QStringLiteral("Folder/entry.md")); }, false},
        Entry{"TooLarge", [](const auto &v, const auto &, const QString &) { v.write(QStringLiteral("Folder/entry.md"), QByteArray(FileSystem::settingsLimit + 1, 'x')); }, false}),
    [](const ::testing::TestParamInfo<Entry> &info) { return std::string(info.param.name); });

TEST(SafeOpen, TooLargeIsAClearError)
{
    test::TempFolder vault;
    vault.write(QStringLiteral("big.json"), QByteArray(FileSystem::settingsLimit + 1, ' '));
    try {
        FileSystem::Tree(vault.path()).read(QStringLiteral("big.json"), FileSystem::settingsLimit);
        ADD_FAILURE() << "read past the limit";
    } catch (const FileError &error) {
        // Without a system error behind it, the description still has the form of path, colon,
        // reason.
        EXPECT_EQ(error.description(), vault.file(QStringLiteral("big.json")) + QStringLiteral(": The file is larger than 4 MB, more than can be read."));
    }
}

// Forty names of 200 bytes, each with its slash, make 8040 bytes. Every name is within the usual
// limit of 255, but the whole is far beyond the 4096 a single system call accepts as a path.
TEST(SafeOpen, FoldersDeeperThanAPathCanNameAreReachedOneAtATime)
{
    test::TempFolder vault;
    QString relative;
    for (int depth = 0; depth < 40; ++depth)
        relative += QString(200, QChar(u'a' + depth % 26)) + QLatin1Char('/');
    // Made the same way, since no path names it whole.
    int fd = ::open(QFile::encodeName(vault.path()).constData(), O_RDONLY | O_DIRECTORY);
    // Each step works relative to the folder opened before it and then closes that one, so no call
    // sees more than one name.
    for (const QString &name : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        ASSERT_EQ(::mkdirat(fd, QFile::encodeName(name).constData(), 0700), 0);
        const int next = ::openat(fd, QFile::encodeName(name).constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    const int file = ::openat(fd, "deep.md", O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(::write(file, "deep", 4), 4);
    ::close(file);
    ::close(fd);
    // Guards the premise: with a shorter path a plain open would succeed and the test would prove
    // nothing.
    ASSERT_GT(QFile::encodeName(vault.path() + QLatin1Char('/') + relative).size(), 4096);

    const FileSystem::Tree tree(vault.path());
    EXPECT_EQ(tree.read(relative + QStringLiteral("deep.md"), 100), "deep");
    // The lister gets an opened folder here, as its path would be too long to open. chopped(1)
    // drops the trailing slash.
    FileSystem::DirectoryLister lister(tree.openFolder(relative.chopped(1)), QStringLiteral("deep"));
    const auto entry = lister.next();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->decoded(), QStringLiteral("deep.md"));
    // Also shows that "." and ".." are left out.
    EXPECT_FALSE(lister.next());
}

TEST(DirectoryLister, NamesThatAreNoUtf8HaveNoTextAndAByteOrderMarkStays)
{
    test::TempFolder folder;
    folder.write(QStringLiteral("plain.md"), "");
    // A decoder that swallowed the mark would return "marked.md", a name no file here has.
    folder.write(QStringLiteral("\uFEFFmarked.md"), "");
    // Put together as bytes, because a QString would be encoded as valid UTF-8. The lone 0xE9 is
    // not.
    const QByteArray latin1 = QFile::encodeName(folder.path()) + "/caf\xe9.md";
    ::close(::open(latin1.constData(), O_WRONLY | O_CREAT, 0600));

    FileSystem::DirectoryLister lister(folder.path());
    QStringList names;
    int undecodable = 0;
    while (const auto entry = lister.next()) {
        // A name without text is still an entry: the lister hands it out and goes on to the next.
        if (const auto name = entry->decoded())
            names << *name;
        else
            ++undecodable;
    }
    // The kernel returns entries in no fixed order.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("plain.md"), QStringLiteral("\uFEFFmarked.md")}));
    EXPECT_EQ(undecodable, 1);
    // The constructor itself throws, so a missing folder cannot pass for an empty one.
    EXPECT_THROW(FileSystem::DirectoryLister(folder.file(QStringLiteral("missing"))), FileError);
}

TEST(LockedFile, AnotherProcessWaitsUntilTheHolderLetsGo)
{
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("queue.lock"));
    // Held in an optional so that reset() can release the lock in the middle of the test.
    std::optional<FileSystem::LockedFile> held(std::in_place, path);
    EXPECT_EQ(test::modeOf(path), 0600);
    // The child opens the file anew, because a descriptor inherited through fork shares the
    // parent's lock and would not be refused. It exits with 0 when the lock is refused and 1 when
    // it gets it. _exit skips the destructors, which would otherwise remove the parent's temporary
    // folder.
    const pid_t child = ::fork();
    if (child == 0) {
        // Without blocking: the lock is taken, by the parent.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        ::_exit(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The file must outlive the lock, since the open below does not create it.
    held.reset();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}

TEST(LockedFile, TryingTakesOnlyAFreeLockAndNeverWaits)
{
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("instance.lock"));
    std::optional<FileSystem::LockedFile> first = FileSystem::LockedFile::tryLock(path);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(test::modeOf(path), 0600);
    // Another open of the file, as another process makes: the lock is someone else's.
    EXPECT_FALSE(FileSystem::LockedFile::tryLock(path).has_value());
    first.reset();
    // The lock taken here is a temporary and is let go at the end of the statement.
    EXPECT_TRUE(FileSystem::LockedFile::tryLock(path).has_value());
    // Nullopt is kept for a lock someone else holds; a file that cannot be opened or made is an
    // error.
    EXPECT_THROW(FileSystem::LockedFile::tryLock(folder.file(QStringLiteral("missing/instance.lock"))), FileError);
}

TEST(WriteAll, AFullDeviceIsAnErrorWithTheSystemsReason)
{
    // Linux fails every write to this device with ENOSPC, so no disk has to be filled.
    const int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    try {
        FileSystem::writeAll(fd, QByteArray("x"), QStringLiteral("/dev/full"));
        ADD_FAILURE() << "wrote to a full device";
    } catch (const FileError &error) {
        EXPECT_EQ(error.systemError(), ENOSPC);
        EXPECT_EQ(error.description(), QStringLiteral("/dev/full: No space left on device"));
    }
    ::close(fd);
}

TEST(Clock, TheTrashDatesItsEntriesByTheGivenClock)
{
    test::TempFolder data;
    test::TempFolder items;
    // Has to come before the trash is used: homeTrash() then lies in the temporary folder, and the
    // user's own trash stays untouched.
    test::ScopedEnvironment environment("XDG_DATA_HOME", data.path());
    const QString item = items.write(QStringLiteral("note.md"), "x");
    // Local time, because a .trashinfo file gives its date in local time without a zone.
    const ManualClock clock(QDateTime(QDate(2031, 4, 5), QTime(6, 7, 8), Qt::LocalTime));
    const QString landed = Trash::moveToTrash(item, clock);
    // The name is taken from where the file landed, not from note.md, since the trash may choose
    // another on a clash.
    const QString info = Trash::homeTrash() + QStringLiteral("/info/") + landed.mid(landed.lastIndexOf(QLatin1Char('/')) + 1)
        + QStringLiteral(".trashinfo");
    QFile file(info);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The line breaks on both sides make this match a whole line, so a zone or fractions of a
    // second after the time would fail.
    EXPECT_TRUE(file.readAll().contains("\nDeletionDate=2031-04-05T06:07:08\n"));
}
