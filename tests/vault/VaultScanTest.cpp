/*
 * Builds small vaults in temporary folders, scans them with Vault and compares the VaultSnapshot
 * that comes back with the expected notes, folder tree, tasks and dates. The fixture tests run
 * once per kind of file system, and most write their notes through a helper that sets the
 * modification time back, so that the cache may trust them. Cache tests scan, change something on
 * disk, scan the same Vault value again and look at which .md files were opened. The race tests
 * keep changing the vault on a second thread while new Vault values scan it. The table-driven
 * suites put one note in a vault and compare its record with literal values or with what the
 * scanners give for the same text.
 */
#include "support/Errors.h"
#include "vault/MarkdownFile.h"
#include "vault/TaskLine.h"
#include "vault/Vault.h"
#include "TestSupport.h"
#include "VaultTesting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelk;

namespace {

// Writes a note last changed an hour ago, as most notes of a vault are: a note changed within
// the clock's granularity of its reading is read again by the next scan.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile does not create missing parent folders. The result is not looked at here, because the
    // open below fails and reports the path if the folder is missing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT returns from this helper alone; the test that called it runs on with the
    // failure recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
    // Closing flushes the buffered bytes before the time is set. A write reaching the disk
    // afterwards would move the modification time back to now.
    f.close();
    const QDateTime past = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // setFileTime needs an open file, and ReadWrite opens it without truncating, so the bytes just
    // written stay.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
}

// Keeps the order of the notes, so comparing the result with a list checks the sorting as well as
// which notes are there.
QStringList ids(const QList<Note> &notes)
{
    QStringList out;
    for (const Note &n : notes)
        out.append(n.id);
    return out;
}

// Returns a pointer into the snapshot's own list, so the snapshot must outlive it; do not pass a
// temporary. An id that is not there gives nullptr.
const Note *find(const VaultSnapshot &snapshot, const QString &id)
{
    for (const Note &n : snapshot.notes)
        if (n.id == id)
            return &n;
    return nullptr;
}

// Reduces the record of opened files to the paths of notes, whatever the case of the extension. A
// QHash has no fixed order, so the result is sorted by code unit, and expected lists must be
// written in that order. The counts are dropped: a file opened twice appears once.
QStringList mdOpened(const QHash<QString, int> &opened)
{
    QStringList out;
    for (auto it = opened.begin(); it != opened.end(); ++it)
        if (it.key().endsWith(QStringLiteral(".md"), Qt::CaseInsensitive))
            out.append(it.key());
    out.sort();
    return out;
}

// The example vault, written below `root`.
void writeExampleVault(const QString &root)
{
    // AGENTS.md and agents.md side by side need a file system that tells case apart. The bytes of
    // latin1.md end in a lone 0xE9, which is not valid UTF-8, and after.md shows that the scan
    // goes on past such a file.
    const QList<std::pair<const char *, QByteArray>> files = {
        {"Inbox/Note 10.md", "ten"},
        {"Inbox/note 2.md", "two"},
        {"Inbox/Note 9.md", "nine"},
        {"Inbox/AGENTS.md", "a note here"},
        {"AGENTS.md", "rules for the assistants"},
        {"agents.md", "a note"},
        {"Notes.MD", "plain text, no heading"},
        {"Ideas.md", "---\ntitle:\ntags: [idea, work]\n---\n# Heading\nA #work line with #at/0900 #at/home "
                     "#remind/09:00 #at/\xf0\x9d\x9f\x98 and #project/site\n- [ ] Call #due/2024-06-01 #at/09:00\n"
                     "- [x] done\n```\n#incode\n```\n[[Target|alias]]\n"},
        {"Projects/Site/Home.md", "# Home page\nbody [[Ideas]]"},
        {"Projects/a.b.Md", "x"},
        {"Projects/Site/.draft.md", "hidden"},
        {".hidden.md", "hidden"},
        {"Inbox/.secret/x.md", "hidden"},
        {".obsidian/notes.md", "hidden"},
        {"Archive/old.md", "- [ ] old task"},
        {"Stuff/diagram.canvas", "{}"},
        {"Stuff/picture.png", "png"},
        {"Stuff/noext", "x"},
        {"Stuff/latin1.md", "caf\xe9"},
        {"Stuff/after.md", "still scanned"},
    };
    for (const auto &[path, bytes] : files)
        writeFile(root + QLatin1Char('/') + QString::fromUtf8(path), bytes);
}

// The parameter picks the file system: true runs a test on tmpfs, false on the folder named for
// ext4. GoogleTest makes a new fixture for each test, so no test sees the files of another.
class ScanOnFileSystem : public ::testing::TestWithParam<bool>
{
protected:
    // Both folders exist in every test; the parameter decides which one is used.
    QString root() const { return GetParam() ? m_tmpfs.path() : m_ext4.path(); }

private:
    test::TempFolder m_ext4;
    test::TmpfsFolder m_tmpfs;
};

} // namespace

TEST_P(ScanOnFileSystem, ExampleVault)
{
    writeExampleVault(root());
    const VaultSnapshot snapshot = Vault(root()).scan();

    // Names sort without regard to case and with numbers by value, so "note 2" comes before "Note
    // 9" and "Note 10", and a folder's notes stand where its name falls among the files. AGENTS.md
    // at the root is left out, while agents.md and Inbox/AGENTS.md are notes. Hidden files and
    // whatever lies in hidden folders are missing too.
    EXPECT_EQ(ids(snapshot.notes),
              (QStringList{QStringLiteral("agents.md"), QStringLiteral("Archive/old.md"), QStringLiteral("Ideas.md"),
                           QStringLiteral("Inbox/AGENTS.md"), QStringLiteral("Inbox/note 2.md"),
                           QStringLiteral("Inbox/Note 9.md"), QStringLiteral("Inbox/Note 10.md"),
                           QStringLiteral("Notes.MD"), QStringLiteral("Projects/a.b.Md"),
                           QStringLiteral("Projects/Site/Home.md"), QStringLiteral("Stuff/after.md")}));

    // The tree: files and folders interleaved by name, roles from the default organisation.
    const FolderNode &tree = snapshot.root;
    // Ids are paths relative to the vault, so the root's own id is empty while its name is the
    // last part of its path.
    EXPECT_EQ(tree.id, QString());
    EXPECT_EQ(tree.name, QFileInfo(root()).fileName());
    QStringList folders;
    // Joins id and role so that one comparison covers order, names and roles. Stuff has no place
    // in the default organisation and comes out as Other.
    for (const FolderNode &f : tree.folders)
        folders.append(f.id + QLatin1Char('=') + f.bucket.rawValue());
    EXPECT_EQ(folders, (QStringList{QStringLiteral("Archive=Archive"), QStringLiteral("Inbox=Inbox"),
                                    QStringLiteral("Projects=Projects"), QStringLiteral("Stuff=Other")}));
    const FolderNode &projects = tree.folders[2];
    ASSERT_EQ(projects.folders.size(), 1);
    EXPECT_EQ(projects.folders[0].id, QStringLiteral("Projects/Site"));
    EXPECT_EQ(projects.folders[0].name, QStringLiteral("Site"));
    // Site has no role of its own here; it takes that of Projects above it.
    EXPECT_EQ(projects.folders[0].bucket, Bucket::projects);
    // A node lists just the notes directly in its folder, so Archive/old.md is not among the
    // root's notes although snapshot.notes has it.
    EXPECT_EQ(ids(tree.notes), (QStringList{QStringLiteral("agents.md"), QStringLiteral("Ideas.md"), QStringLiteral("Notes.MD")}));
    EXPECT_EQ(tree.folders[3].notes.size(), 1); // the .canvas, picture, extensionless and Latin-1 files are no notes

    const Note *home = find(snapshot, QStringLiteral("Projects/Site/Home.md"));
    ASSERT_TRUE(home);
    EXPECT_EQ(home->title, QStringLiteral("Home page"));
    EXPECT_EQ(home->bucket, Bucket::projects);
    EXPECT_EQ(home->links, QStringList{QStringLiteral("Ideas")});
    EXPECT_EQ(home->url, root() + QStringLiteral("/Projects/Site/Home.md"));
    // Without a heading or a front matter title, the file name less its last extension is the
    // title: "a.b.Md" gives "a.b", not "a".
    EXPECT_EQ(find(snapshot, QStringLiteral("Notes.MD"))->title, QStringLiteral("Notes"));
    EXPECT_EQ(find(snapshot, QStringLiteral("Projects/a.b.Md"))->title, QStringLiteral("a.b"));
    EXPECT_EQ(find(snapshot, QStringLiteral("agents.md"))->bucket, Bucket::other);

    const Note *ideas = find(snapshot, QStringLiteral("Ideas.md"));
    ASSERT_TRUE(ideas);
    // The empty title key still counts as a title, so neither "# Heading" nor the file name takes
    // its place.
    EXPECT_EQ(ideas->title, QString()); // "title:" with nothing after it
    // Front matter tags come first, then those of the body in order of appearance. "work" occurs
    // in both and is listed once. Forms such as #at/0900 and #remind/09:00 are missing while
    // #at/home stays a tag, and #incode is missing because it stands inside a fence.
    EXPECT_EQ(ideas->tags, (QStringList{QStringLiteral("idea"), QStringLiteral("work"), QStringLiteral("at/home"),
                                        QStringLiteral("project/site")}));
    EXPECT_EQ(ideas->links, QStringList{QStringLiteral("Target")});
    EXPECT_EQ(ideas->doneTaskCount, 1);
    EXPECT_EQ(ideas->openTasks, QStringList{QStringLiteral("Call")});
    ASSERT_EQ(ideas->tasks.size(), 2);
    EXPECT_EQ(ideas->tasks[0].line, 6); // counted from the file's first line, front matter included
    EXPECT_EQ(ideas->tasks[0].due, QStringLiteral("2024-06-01"));
    // The task carries its note's title, which is empty here, and its folder path is empty because
    // the note lies at the root.
    EXPECT_EQ(ideas->tasks[0].noteTitle, QString());
    EXPECT_EQ(ideas->tasks[0].folderPath, QString());
    EXPECT_TRUE(ideas->body.text().startsWith(QStringLiteral("# Heading")));

    // Dates: a file system without creation dates gives the modification date.
    const Note *old = find(snapshot, QStringLiteral("Archive/old.md"));
    struct statx sx {};
    // statx is asked directly because stat has no creation time. The returned mask tells whether
    // the file system supplied one, and stx_btime means something only if that bit is set.
    ASSERT_EQ(::statx(AT_FDCWD, QFile::encodeName(old->url).constData(), 0, STATX_MTIME | STATX_BTIME, &sx), 0);
    // Nanoseconds are cut down to milliseconds, not rounded: 1999999 ns adds 1 ms.
    EXPECT_EQ(old->modified.toMSecsSinceEpoch(), qint64(sx.stx_mtime.tv_sec) * 1000 + sx.stx_mtime.tv_nsec / 1000000);
    if (sx.stx_mask & STATX_BTIME)
        EXPECT_EQ(old->created.toMSecsSinceEpoch(), qint64(sx.stx_btime.tv_sec) * 1000 + sx.stx_btime.tv_nsec / 1000000);
    else
        EXPECT_EQ(old->created, old->modified);
    EXPECT_EQ(old->bucket, Bucket::archive);
    // Both tasks come from Ideas.md, the open one and the done one, so done tasks are listed as
    // well.
    ASSERT_EQ(snapshot.tasks().size(), 2); // the archived task is not listed
    EXPECT_EQ(snapshot.tasks()[0].noteID, QStringLiteral("Ideas.md"));

    // The example vault has no .zelk folder, so both settings must come out as their defaults.
    EXPECT_EQ(snapshot.organization, Organization::para());
    EXPECT_EQ(snapshot.appearance, VaultAppearance());
}

TEST_P(ScanOnFileSystem, RescanOfUnchangedVaultOpensNoNote)
{
    writeExampleVault(root());
    Vault vault(root());
    const VaultSnapshot first = vault.scan();

    const Vault copy = vault; // copies share the cache
    // Filled inside the lambda, because filesOpened returns the record of opened files and not the
    // snapshot.
    VaultSnapshot second;
    // Only the file that is no valid UTF-8 (never cached) is tried again.
    EXPECT_EQ(mdOpened(test::filesOpened(root(), [&] { second = copy.scan(); })),
              QStringList{root() + QStringLiteral("/Stuff/latin1.md")});
    EXPECT_EQ(second.notes, first.notes);
    EXPECT_EQ(second.root, first.root);

    // Every note made unreadable: a permission change is a change of the inode, so the cache
    // answers as a fresh value with its own, empty cache does, with none of them.
    test::ObeyPermissions obey;
    // chmod leaves content, size and modification time as they were and moves the change time of
    // the inode. A cache that compared size and modification time alone would still answer with
    // the old notes.
    for (const Note &n : first.notes)
        ASSERT_EQ(::chmod(QFile::encodeName(n.url).constData(), 0), 0);
    EXPECT_TRUE(vault.scan().notes.isEmpty());
    EXPECT_TRUE(Vault(root()).scan().notes.isEmpty());
    for (const Note &n : first.notes)
        ::chmod(QFile::encodeName(n.url).constData(), 0644);
}

TEST_P(ScanOnFileSystem, ChangedFilesAreReadAgain)
{
    const QString path = root() + QStringLiteral("/Inbox/a.md");
    writeFile(path, "first");
    writeFile(root() + QStringLiteral("/Inbox/b.md"), "other");
    Vault vault(root());
    // Index 0 is Inbox/a.md, since a.md sorts before b.md.
    ASSERT_EQ(vault.scan().notes[0].body, QStringLiteral("first"));

    // Same size, same second and millisecond, another nanosecond: still a different file.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // "first" and "fresh" both have five bytes, so the size gives the change away to nobody.
    // writeFile also sets a new time, which is why the old one is put back with one nanosecond's
    // difference below.
    writeFile(path, "fresh");
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    // Keeps the millisecond and moves the rest on by one, wrapping within it: 123456789 ns becomes
    // 123000000 + 456790 = 123456790, and a rest of 999999 becomes 0 instead of spilling into the
    // next millisecond.
    times[1].tv_nsec = (st.st_mtim.tv_nsec / 1000000) * 1000000 + (st.st_mtim.tv_nsec % 1000000 + 1) % 1000000;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);

    VaultSnapshot again;
    // Inbox/b.md is missing from the list of opened files, so one changed note does not cost its
    // neighbours their cache entries.
    EXPECT_EQ(mdOpened(test::filesOpened(root(), [&] { again = vault.scan(); })), QStringList{path});
    EXPECT_EQ(again.notes[0].body, QStringLiteral("fresh"));
}

TEST_P(ScanOnFileSystem, SavesThatKeepTimeAndSizeAreReadAgain)
{
    const QString path = root() + QStringLiteral("/Inbox/a.md");
    const QByteArray location = QFile::encodeName(path);
    // Puts the access and modification times of `st` back on whatever file now has the note's
    // name. It must run after the writing QFile is closed, since a later flush would set the
    // modification time anew.
    auto restoreTimes = [&](const struct stat &st) {
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, location.constData(), times, 0), 0);
    };

    // Two saves in one clock tick: same time, same size, same file. The first scan read the
    // note right after its change, so the next one does not trust the stamp.
    {
        // Written by hand and not with writeFile, which would set the time an hour back and so
        // make the note old enough to trust. The block's end closes the file, so the bytes are on
        // disk before the scan.
        QFile f(path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("first");
    }
    Vault vault(root());
    ASSERT_EQ(vault.scan().notes[0].body, QStringLiteral("first"));
    struct stat st {};
    ASSERT_EQ(::stat(location.constData(), &st), 0);
    {
        QFile f(path);
        // ReadWrite does not truncate, and "again" has the five bytes of "first", so it covers the
        // old text exactly and the size stays.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)); // in place: the inode stays
        f.write("again");
    }
    restoreTimes(st);
    EXPECT_EQ(vault.scan().notes[0].body, QStringLiteral("again"));

    // An old note replaced by a copy that kept its time and size is another file.
    writeFile(path, "older");
    // This version was backdated by writeFile, so its stamp is old enough to be trusted; what
    // follows therefore tests the file's identity and not the freshness rule.
    ASSERT_EQ(vault.scan().notes[0].body, QStringLiteral("older"));
    ASSERT_EQ(::stat(location.constData(), &st), 0);
    // Again five bytes, in a new file with an inode of its own. The rename moves that inode to the
    // note's name.
    writeFile(path + QStringLiteral(".new"), "newer");
    ASSERT_EQ(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), location.constData()), 0);
    // With the old time back, the size and modification time match the cached ones, so a cache
    // that looked at those two alone would return "older".
    restoreTimes(st);
    EXPECT_EQ(vault.scan().notes[0].body, QStringLiteral("newer"));
    // Once trusted, the note is not read again.
    EXPECT_TRUE(mdOpened(test::filesOpened(root(), [&] { vault.scan(); })).isEmpty());
}

TEST_P(ScanOnFileSystem, RoleChangeRereadsOnlyNotesBelowThatFolder)
{
    writeFile(root() + QStringLiteral("/Work/a.md"), "a");
    writeFile(root() + QStringLiteral("/Work/Sub/b.md"), "b");
    writeFile(root() + QStringLiteral("/Inbox/c.md"), "c");
    writeFile(root() + QStringLiteral("/d.md"), "d");
    Vault vault(root());
    const VaultSnapshot before = vault.scan();
    // The order is d.md, Inbox/c.md, Work/a.md, Work/Sub/b.md, which is why index 2 is the note in
    // Work here and index 1 the one in Inbox further down.
    EXPECT_EQ(before.notes[2].id, QStringLiteral("Work/a.md"));
    EXPECT_EQ(before.notes[2].bucket, Bucket::other);

    Organization organization = Organization::para();
    organization.places.append({Bucket::areas, QStringLiteral("Work")});
    // The vault value is not told about the change; the next scan has to pick up the new
    // organisation from the file by itself.
    writeFile(root() + QStringLiteral("/.zelk/organization.json"), organization.encode());

    VaultSnapshot after;
    // Neither file changed, yet both are read again because the role of Work passes down to Sub.
    // The list is in code unit order, where "S" comes before "a".
    EXPECT_EQ(mdOpened(test::filesOpened(root(), [&] { after = vault.scan(); })),
              (QStringList{root() + QStringLiteral("/Work/Sub/b.md"), root() + QStringLiteral("/Work/a.md")}));
    EXPECT_EQ(after.organization, organization);
    // d.md lies in no folder with a role and stays Other, before and after the change.
    for (const Note &n : after.notes)
        EXPECT_EQ(n.bucket, n.id.startsWith(QStringLiteral("Work/")) ? Bucket::areas
                            : n.id.startsWith(QStringLiteral("Inbox/")) ? Bucket::inbox : Bucket::other)
            << n.id.toStdString();
    EXPECT_EQ(after.notes[1], before.notes[1]); // Inbox/c.md came from the cache
}

TEST_P(ScanOnFileSystem, UnreadableNoteIsLeftOutButUnlistableFolderFailsTheScan)
{
    writeFile(root() + QStringLiteral("/a.md"), "a");
    writeFile(root() + QStringLiteral("/locked.md"), "secret");
    writeFile(root() + QStringLiteral("/Deep/Closed/c.md"), "c");
    test::ObeyPermissions obey;
    ASSERT_EQ(::chmod(QFile::encodeName(root() + QStringLiteral("/locked.md")).constData(), 0), 0);
    // A single unreadable note throws nothing; the scan returns the others.
    EXPECT_EQ(ids(Vault(root()).scan().notes),
              (QStringList{QStringLiteral("a.md"), QStringLiteral("Deep/Closed/c.md")}));

    const QString closed = root() + QStringLiteral("/Deep/Closed");
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0), 0);
    // locked.md is still unreadable at this point, so the path in the error has to show that the
    // folder, not the note, made the scan fail.
    try {
        Vault(root()).scan();
        // Reached only if scan returned instead of throwing.
        ADD_FAILURE() << "the scan should fail";
    } catch (const FileError &error) {
        EXPECT_EQ(error.path(), closed);
    }
    ::chmod(QFile::encodeName(closed).constData(), 0755);
    ::chmod(QFile::encodeName(root() + QStringLiteral("/locked.md")).constData(), 0644);
}

TEST_P(ScanOnFileSystem, SymbolicLinksToFoldersAreNotEntered)
{
    test::TempFolder outside;
    outside.writeText(QStringLiteral("secret.md"), QStringLiteral("outside"));
    writeFile(root() + QStringLiteral("/Inbox/real.md"), "inside");
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(), QFile::encodeName(root() + QStringLiteral("/Out")).constData()), 0);
    // This link leads back to the root. A walk that entered it would find Inbox/Loop inside itself
    // again and again.
    ASSERT_EQ(::symlink(QFile::encodeName(root()).constData(), QFile::encodeName(root() + QStringLiteral("/Inbox/Loop")).constData()), 0);
    // A relative target is resolved from the link's own folder, so this names Inbox/real.md. A
    // link to a file inside the vault is a note of its own, unlike the next one, whose target is
    // outside.
    ASSERT_EQ(::symlink("real.md", QFile::encodeName(root() + QStringLiteral("/Inbox/alias.md")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside.file(QStringLiteral("secret.md"))).constData(),
                        QFile::encodeName(root() + QStringLiteral("/leak.md")).constData()), 0);
    const VaultSnapshot snapshot = Vault(root()).scan();
    EXPECT_EQ(ids(snapshot.notes), (QStringList{QStringLiteral("Inbox/alias.md"), QStringLiteral("Inbox/real.md")}));
    // Inbox alone is counted: a link to a folder gives no node in the tree, not even an empty one.
    EXPECT_EQ(snapshot.root.folders.size(), 1);
}

TEST_P(ScanOnFileSystem, NamesThatAreNoUtf8AreLeftOut)
{
    // Such names (old archives, other systems) can be listed but give no id that leads back.
    writeFile(root() + QStringLiteral("/ok.md"), "ok");
    // Built as raw bytes and handed to the system calls directly, because a QString cannot hold
    // this name and give the same bytes back.
    const QByteArray latin1 = QFile::encodeName(root()) + "/Caf\xe9";
    ASSERT_EQ(::mkdir(latin1.constData(), 0755), 0);
    // Two cases: a note with a good name inside a folder whose name is bad, and a note whose own
    // name is bad. O_EXCL makes the open fail if the file is already there.
    for (const QByteArray &file : {latin1 + "/inside.md", latin1 + ".md"}) {
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const VaultSnapshot snapshot = Vault(root()).scan();
    EXPECT_EQ(ids(snapshot.notes), QStringList{QStringLiteral("ok.md")});
    // The folder itself is left out, which also keeps inside.md from showing up without a parent.
    EXPECT_TRUE(snapshot.root.folders.isEmpty());
    // Qt cannot remove what it cannot name, so the temporary folder would be left behind.
    for (const QByteArray &file : {latin1 + "/inside.md", latin1 + ".md"})
        ::unlink(file.constData());
    ::rmdir(latin1.constData());
}

TEST_P(ScanOnFileSystem, ALeadingByteOrderMarkStaysPartOfTheName)
{
    // Decoded as file names usually are, "\uFEFFx.md" would become "x.md": a second note with
    // the id and the text of another file.
    writeFile(root() + QStringLiteral("/x.md"), "plain");
    writeFile(root() + QStringLiteral("/\uFEFFx.md"), "marked");
    writeFile(root() + QStringLiteral("/\uFEFFFolder/in.md"), "inside");
    const VaultSnapshot snapshot = Vault(root()).scan();
    QStringList seen;
    // Pairing id and text shows that each id leads to its own file; two notes sharing one id, or
    // one text twice, would show up here.
    for (const Note &n : snapshot.notes)
        seen.append(n.id + QLatin1Char('=') + n.body);
    // Sorted by code unit to make the comparison independent of the scan's order: "x" comes before
    // U+FEFF, and after the mark "F" comes before "x".
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("x.md=plain"), QStringLiteral("\uFEFFFolder/in.md=inside"),
                                 QStringLiteral("\uFEFFx.md=marked")}));
    ASSERT_EQ(snapshot.root.folders.size(), 1);
    EXPECT_EQ(snapshot.root.folders[0].name, QStringLiteral("\uFEFFFolder"));
}

// The generator turns the parameter into the end of the test's name, so a failure tells which file
// system it happened on.
INSTANTIATE_TEST_SUITE_P(Ext4AndTmpfs, ScanOnFileSystem, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "tmpfs" : "ext4"; });

TEST(VaultScan, FinderOrderUnderTheCLocale)
{
    // Run the order check again in a child process whose locale is plain C.
    if (qEnvironmentVariableIsSet("ZELK_ORDER_CHILD")) {
        // This branch runs in the child process, which is the same program started by the code
        // below with the variable set.
        test::TempFolder dir;
        // Names without ".md" become folders holding one x.md, so "Zeta" tests a folder sorted
        // among files.
        for (const char *name : {"Note 10.md", "note 2.md", "Note 9.md", "b.md", "A.md", "a.md", "Ä.md", "Zeta", "zeta.md"})
            dir.write(QString::fromUtf8(name) + (QString::fromUtf8(name).endsWith(QStringLiteral(".md")) ? QString() : QStringLiteral("/x.md")), "x");
        QStringList order;
        const VaultSnapshot snapshot = Vault(dir.path()).scan();
        for (const Note &n : snapshot.notes)
            order.append(n.id);
        // Plain byte order would put the capitals first, "Note 10" before "Note 9" and "Ä" after
        // "z". The order must come from the scan's own comparison, as the C locale offers no help.
        EXPECT_EQ(order, (QStringList{QStringLiteral("A.md"), QStringLiteral("a.md"), QStringLiteral("Ä.md"),
                                      QStringLiteral("b.md"), QStringLiteral("note 2.md"), QStringLiteral("Note 9.md"),
                                      QStringLiteral("Note 10.md"), QStringLiteral("Zeta/x.md"), QStringLiteral("zeta.md")}));
        // Without this return the child would go on to start a child of its own, and so on without
        // end.
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZELK_ORDER_CHILD"), QStringLiteral("1"));
    // LC_ALL overrides the other locale variables, so whatever the caller's environment has set
    // for single categories does not count.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    const QString out = test::run(QCoreApplication::applicationFilePath(),
                                  {QStringLiteral("--gtest_filter=VaultScan.FinderOrderUnderTheCLocale")}, QString(), environment);
    // The count matters as much as the word: a filter that matches no test passes too, but reports
    // 0 tests, for instance after this test is renamed.
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

// A note's id is held in its location's storage, and the texts notes repeat (tags, links, task
// days and titles) in one string: each value stays whole once everything else is gone, and
// changing one never changes another, in place or not.
TEST(VaultScan, TextsNotesShareStayWholeAndApart)
{
    test::TempFolder dir;
    const QString root = dir.path() + QStringLiteral("/vault");
    // Both notes contain the same text, so their tags, links and task texts are equal and could be
    // held in common.
    const QByteArray text = "#work [[Plan]]\n- [ ] Call #due/2024-06-01\n- [ ] Mail #work\n";
    writeFile(root + QStringLiteral("/Projects/Site/Home.md"), "# Home\n" + text);
    writeFile(root + QStringLiteral("/Inbox/Other.md"), text);
    QString id;
    QString url;
    Note other;
    Note home;
    {
        // The Vault and the snapshot end with this block. What was copied out of them must stay
        // valid without them.
        const VaultSnapshot snapshot = Vault(root).scan();
        ASSERT_TRUE(find(snapshot, QStringLiteral("Projects/Site/Home.md")));
        home = *find(snapshot, QStringLiteral("Projects/Site/Home.md"));
        id = home.id;
        url = home.url;
        // Drops the copies inside the note, so that `id` and `url` are the holders left for this
        // location once the block ends.
        home.id = home.url = QString();
        other = *find(snapshot, QStringLiteral("Inbox/Other.md"));
        // The two notes must start out equal; otherwise a difference found after the edits below
        // would prove nothing.
        ASSERT_EQ(home.tags, other.tags);
        ASSERT_EQ(home.links, other.links);
        ASSERT_EQ(home.tasks.size(), 2);
    }
    EXPECT_EQ(id, QStringLiteral("Projects/Site/Home.md"));
    EXPECT_EQ(url, root + QStringLiteral("/Projects/Site/Home.md"));
    // Changed while shared: the other value keeps its text.
    QString before = id;
    // `before` starts as a copy of `id`, so growing it at the front must give it storage of its
    // own instead of writing ahead of the shared text.
    before.prepend(QStringLiteral("x/"));
    url.append(QStringLiteral(".bak"));
    EXPECT_EQ(id, QStringLiteral("Projects/Site/Home.md"));
    EXPECT_EQ(before, QStringLiteral("x/Projects/Site/Home.md"));
    EXPECT_EQ(url, root + QStringLiteral("/Projects/Site/Home.md.bak"));
    // The id alone holds the storage now, and grows at either end.
    url = QString();
    before = QString();
    // Growing at the front and then at the end covers both sides of a text that was once just a
    // part of a longer path.
    id.prepend(QStringLiteral("Old/"));
    id.append(QStringLiteral(".txt"));
    EXPECT_EQ(id, QStringLiteral("Old/Projects/Site/Home.md.txt"));
    // utf16() promises a terminated string, and the view measures up to the terminator. Equal
    // sizes show that it stands right after the id and not after leftover text of the path.
    EXPECT_EQ(QStringView(id.utf16()).size(), id.size());

    // Taken before the edits so that the location can be checked after the id has changed. "Inbox"
    // has five characters and "Outbox" six, so the replacement also has to grow the text.
    QString location = other.url;
    other.id.replace(0, 5, QStringLiteral("Outbox"));
    // Each edit hits a text that also occurs elsewhere: "work" is a tag of the note and of its
    // second task, "Call" is a title, a text and an open task. The checks below look at those
    // other places too.
    other.tags[0].append(QLatin1Char('!'));
    other.links[0].prepend(QLatin1Char('~'));
    other.tasks[0].title.append(QLatin1Char('?'));
    other.tasks[1].text.append(QLatin1Char('.'));
    *other.tasks[0].due = QStringLiteral("2025");
    EXPECT_EQ(location, root + QStringLiteral("/Inbox/Other.md"));
    EXPECT_EQ(other.id, QStringLiteral("Outbox/Other.md"));
    EXPECT_EQ(other.tags, QStringList{QStringLiteral("work!")});
    EXPECT_EQ(other.links, QStringList{QStringLiteral("~Plan")});
    EXPECT_EQ(other.tasks[0].title, QStringLiteral("Call?"));
    // Title and text of this task were both "Call"; only the title was changed.
    EXPECT_EQ(other.tasks[0].text, QStringLiteral("Call"));
    EXPECT_EQ(other.tasks[1].text, QStringLiteral("Mail #work."));
    EXPECT_EQ(other.tasks[1].tags, QStringList{QStringLiteral("work")});
    EXPECT_EQ(other.openTasks, (QStringList{QStringLiteral("Call"), QStringLiteral("Mail #work")}));
    EXPECT_EQ(other.tasks[0].due, QStringLiteral("2025"));
    // The other note's values are as they were read.
    EXPECT_EQ(home.tags, QStringList{QStringLiteral("work")});
    EXPECT_EQ(home.links, QStringList{QStringLiteral("Plan")});
    EXPECT_EQ(home.tasks[0].title, QStringLiteral("Call"));
    EXPECT_EQ(home.tasks[0].due, QStringLiteral("2024-06-01"));
    EXPECT_EQ(home.tasks[1].text, QStringLiteral("Mail #work"));
    EXPECT_EQ(home.openTasks, (QStringList{QStringLiteral("Call"), QStringLiteral("Mail #work")}));
}

TEST(VaultScan, ResolvingPaths)
{
    test::TempFolder dir;
    // The root is cleaned of "/./" when the vault is made, so the paths that resolve gives start
    // with the plain folder path.
    const Vault vault(dir.path() + QStringLiteral("/./"));
    EXPECT_EQ(vault.root(), dir.path());
    struct Case { QString path; QString expected; };
    // An empty path means the root, and a leading slash starts at the vault, not at the file
    // system's root. A ".." is fine as long as the path stays inside.
    for (const Case &c : {Case{QString(), dir.path()}, Case{QStringLiteral("/Inbox"), dir.path() + QStringLiteral("/Inbox")},
                          Case{QStringLiteral("Inbox"), dir.path() + QStringLiteral("/Inbox")},
                          Case{QStringLiteral("Inbox/../Projects"), dir.path() + QStringLiteral("/Projects")},
                          Case{QStringLiteral("a//b/./c.md"), dir.path() + QStringLiteral("/a/b/c.md")}})
        EXPECT_EQ(vault.resolve(c.path), c.expected) << c.path.toStdString();
    // A NUL ends the path for the system: "Inbox/..\0x" would reach it as "Inbox/..".
    const QChar nul(u'\0');
    // "Inbox/../../x" goes down one folder and up two, so it ends outside although it starts with
    // a folder of the vault.
    for (const QString &bad : {QStringLiteral("../Other/x.md"), QStringLiteral("Inbox/../../x"), QStringLiteral(".."),
                               QStringLiteral("Inbox/..") + nul + QStringLiteral("x"), QStringLiteral("a") + nul + QStringLiteral("b.md")}) {
        try {
            vault.resolve(bad);
            ADD_FAILURE() << bad.toStdString();
        } catch (const VaultError &error) {
            // The error carries the path exactly as it was passed in, not the cleaned or absolute
            // one, and the message is built from it.
            EXPECT_EQ(error, VaultError::outsideVault(bad));
            EXPECT_EQ(error.description(), bad + QStringLiteral(" is outside the vault."));
        }
    }
    // A sibling whose name extends the root's is outside too.
    EXPECT_THROW(vault.resolve(QStringLiteral("../") + QFileInfo(dir.path()).fileName() + QStringLiteral("x/a.md")), VaultError);
}

TEST(VaultScan, ResolvingThroughSymbolicLinks)
{
    test::TempFolder dir;
    test::TempFolder outside;
    dir.mkdir(QStringLiteral("Inbox"));
    // The target is stored as given, so "Inbox" stays relative and leads to the folder beside the
    // link, while the encoded absolute paths lead out of the vault.
    const auto link = [&](const QByteArray &target, const QString &name) {
        ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(dir.file(name)).constData()), 0);
    };
    link(QFile::encodeName(outside.path()), QStringLiteral("Out"));
    link("Inbox", QStringLiteral("Alias"));
    // The target does not exist, so asking whether the file exists says no, yet a write through
    // the link would create it outside.
    link(QFile::encodeName(outside.file(QStringLiteral("missing.md"))), QStringLiteral("dangling.md"));
    const Vault vault(dir.path());
    // The answer keeps the name of the link instead of replacing it with Inbox, and the note need
    // not exist yet.
    EXPECT_EQ(vault.resolve(QStringLiteral("Alias/new.md")), dir.file(QStringLiteral("Alias/new.md")));
    // In "Out/new/deeper.md" the last two parts do not exist, so the refusal has to come from the
    // part that does, the link Out.
    for (const QString &bad : {QStringLiteral("Out"), QStringLiteral("Out/x.md"), QStringLiteral("Out/new/deeper.md"),
                               QStringLiteral("dangling.md")})
        EXPECT_THROW(vault.resolve(bad), VaultError) << bad.toStdString();
    // A write through the link is refused before anything reaches the outside folder.
    EXPECT_THROW(vault.createNote(QStringLiteral("Leak"), QStringLiteral("x"), {}, QStringLiteral("Out")), VaultError);
    EXPECT_THROW(vault.append(QStringLiteral("x"), QStringLiteral("dangling.md")), VaultError);
    // The folder started empty, so one stray file or folder made by the refused writes would show
    // here.
    EXPECT_TRUE(QDir(outside.path()).isEmpty());

    // A vault reached through a link works as usual.
    test::TempFolder holder;
    const QString linkedRoot = holder.file(QStringLiteral("vault"));
    ASSERT_EQ(::symlink(QFile::encodeName(dir.path()).constData(), QFile::encodeName(linkedRoot).constData()), 0);
    // The result begins with the root as the caller wrote it, not with the folder behind the link.
    EXPECT_EQ(Vault(linkedRoot).resolve(QStringLiteral("Inbox/a.md")), linkedRoot + QStringLiteral("/Inbox/a.md"));
}

TEST(VaultScan, Appearance)
{
    test::TempFolder dir;
    const Vault vault(dir.path());
    // A vault without a settings file gives the default appearance and no error.
    EXPECT_EQ(vault.appearance(), VaultAppearance());
    VaultAppearance appearance;
    appearance.folderIcons.insert(QStringLiteral("Projects"), QStringLiteral("star"));
    appearance.tagColors.insert(QStringLiteral("work"), QStringLiteral("blue"));
    vault.save(appearance);
    EXPECT_EQ(dir.read(QStringLiteral(".zelk/appearance.json")), appearance.encode());
    EXPECT_EQ(vault.appearance(), appearance);
    EXPECT_EQ(vault.scan().appearance, appearance);
    // A file that does not parse counts as no settings at all. The values saved above do not come
    // back either, since the file is read anew on each call.
    dir.write(QStringLiteral(".zelk/appearance.json"), "{broken");
    EXPECT_EQ(vault.appearance(), VaultAppearance());
}

TEST(VaultScan, ParallelScanGivesTheSameSnapshotAsAWarmOne)
{
    test::TempFolder dir;
    // 40 folders of 30 notes. With f = 3 and n = 10 the note is titled N10, has the task "task 3"
    // due 2024-01-02 and the tag tag3. The day is n % 9 + 1, from 1 to 9, so that one digit fits
    // after the zero.
    for (int f = 0; f < 40; ++f)
        for (int n = 0; n < 30; ++n)
            dir.writeText(QStringLiteral("Projects/F%1/Note %2.md").arg(f).arg(n),
                          QStringLiteral("# N%1\n- [ ] task %2 #due/2024-01-0%3\n#tag%2\n").arg(n).arg(f).arg(n % 9 + 1));
    Vault vault(dir.path());
    const VaultSnapshot cold = vault.scan();
    // The order and values a serial walk gives: folders and notes by number, each note its own.
    ASSERT_EQ(cold.notes.size(), 1200);
    // `i` runs through the flat list while f and n count: index 45 must be folder 1, note 15. A
    // result put in the wrong place by a parallel reader fails at the first such id.
    for (int f = 0, i = 0; f < 40; ++f)
        for (int n = 0; n < 30; ++n, ++i) {
            const Note &note = cold.notes[i];
            ASSERT_EQ(note.id, QStringLiteral("Projects/F%1/Note %2.md").arg(f).arg(n));
            EXPECT_EQ(note.title, QStringLiteral("N%1").arg(n));
            EXPECT_EQ(note.tags, QStringList{QStringLiteral("tag%1").arg(f)});
            ASSERT_EQ(note.tasks.size(), 1);
            EXPECT_EQ(note.tasks[0].noteID, note.id);
            EXPECT_EQ(note.tasks[0].due, QStringLiteral("2024-01-0%1").arg(n % 9 + 1));
        }
    // The third folder is F2; sorted by characters, F10 and F11 would come between F1 and F2.
    EXPECT_EQ(cold.root.folders[0].folders[2].id, QStringLiteral("Projects/F2"));
    EXPECT_EQ(cold.root.allNotes(), cold.notes);
    const VaultSnapshot warm = vault.scan();
    // A new value starts with an empty cache, so this compares two cold scans, while the one
    // before it compares a cold with a warm one.
    const VaultSnapshot again = Vault(dir.path()).scan();
    EXPECT_EQ(warm.notes, cold.notes);
    EXPECT_EQ(again.notes, cold.notes);
    EXPECT_EQ(again.root, cold.root);
}

namespace {

// Runs `change` over and over on another thread while `scans` scans of the vault run here.
template<typename Check>
void scanWhileChanging(const QString &root, int scans, const std::function<void(int)> &change, Check check)
{
    // Read by the changing thread and set by this one, hence atomic. The thread captures locals by
    // reference, so it must be joined before this function returns.
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        for (int round = 0; !stop; ++round)
            change(round);
    });
    // Each round gets a new Vault and with it an empty cache, so no scan can answer from an
    // earlier one. `check` must not let an exception out: destroying a thread that was not joined
    // ends the program.
    for (int i = 0; i < scans; ++i)
        check(Vault(root));
    stop = true;
    changer.join();
}

} // namespace

TEST(VaultScanRaces, ANoteSwappedForALinkOutOrAFifoAfterItsCheckIsNeverRead)
{
    test::TempFolder vault;
    test::TempFolder outside;
    const QString secret = outside.write(QStringLiteral("secret.md"), "# SECRET\n");
    vault.write(QStringLiteral("Inbox/Swap.md"), "# Inside\n");
    vault.write(QStringLiteral("Inbox/Other.md"), "# Other\n");
    const QByteArray note = QFile::encodeName(vault.file(QStringLiteral("Inbox/Swap.md")));
    // In the same folder as the note, so that rename can replace the note in one step. The leading
    // dot keeps the spare file itself out of the scan.
    const QByteArray spare = QFile::encodeName(vault.file(QStringLiteral("Inbox/.spare")));
    // The note's name always names something: a regular note, a link out of the vault, a FIFO,
    // each put in place by one rename.
    const auto change = [&](int round) {
        ::unlink(spare.constData());
        switch (round % 3) {
        case 0: {
            // The regular file is complete and closed before it is renamed, so a scan sees its
            // nine bytes or another kind of file, but not half a note.
            const int fd = ::open(spare.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            (void)!::write(fd, "# Inside\n", 9);
            ::close(fd);
            break;
        }
        case 1: (void)!::symlink(QFile::encodeName(secret).constData(), spare.constData()); break;
        // Opening a FIFO for reading blocks until someone opens it for writing, and nobody does
        // here. A scan that opened it that way would hang the test.
        case 2: ::mkfifo(spare.constData(), 0644); break;
        }
        ::rename(spare.constData(), note.constData());
    };
    // Counts the scans that found one note alone, which is Other.md while Swap.md was a link or a
    // FIFO, or was swapped during the scan.
    int swapped = 0;
    scanWhileChanging(vault.path(), 3000, change, [&](const Vault &v) {
        const VaultSnapshot snapshot = v.scan();
        for (const Note &n : snapshot.notes) {
            // The title comes from the heading, so the outside text could get in through either
            // value; both are checked.
            EXPECT_FALSE(n.body.text().contains(QStringLiteral("SECRET")));
            EXPECT_NE(n.title, QStringLiteral("SECRET"));
        }
        swapped += snapshot.notes.size() == 1 ? 1 : 0;
    });
    // Without this the test would also pass if no scan had ever met a swapped file.
    EXPECT_GT(swapped, 0) << "the swaps were seen";
}

TEST(VaultScanRaces, AFolderGoneDuringTheScanIsSkippedAsAVanishedFileIs)
{
    test::TempFolder vault;
    test::TempFolder outside;
    // Lies under 0/Deeper, the same path that the change makes below Coming. A scan that saw the
    // real folder and then followed the name through the link would land on this note.
    outside.write(QStringLiteral("0/Deeper/Secret.md"), "# SECRET\n");
    vault.write(QStringLiteral("Stays/Note.md"), "# Note\n");
    const QString coming = vault.file(QStringLiteral("Coming"));
    // A folder tree made and removed, and in turn a link to a folder outside in its place.
    const auto change = [&](int round) {
        // Odd rounds make and remove the link; even rounds make a real tree named "0" or "2", as
        // round % 4 is 0 or 2 for them.
        if (round % 2) {
            (void)!::symlink(QFile::encodeName(outside.path()).constData(), QFile::encodeName(coming).constData());
            ::unlink(QFile::encodeName(coming).constData());
            return;
        }
        const QString folder = coming + QStringLiteral("/%1/Deeper").arg(round % 4);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/Passing.md"));
        if (file.open(QIODevice::WriteOnly))
            file.write("# Passing\n");
        file.close();
        // Removes the tree from the inside out, so a scan may meet a folder that is listed by its
        // parent and gone when it is opened.
        QDir(coming).removeRecursively();
    };
    scanWhileChanging(vault.path(), 600, change, [&](const Vault &v) {
        try {
            const VaultSnapshot snapshot = v.scan();
            // The folder that comes and goes may or may not be seen, but the note beside it has to
            // be in each snapshot.
            EXPECT_TRUE(std::any_of(snapshot.notes.begin(), snapshot.notes.end(),
                                    [](const Note &n) { return n.id == QStringLiteral("Stays/Note.md"); }));
            for (const Note &n : snapshot.notes)
                EXPECT_NE(n.title, QStringLiteral("SECRET"));
        } catch (const FileError &error) {
            // An unlistable folder makes a scan throw FileError, as the permission test expects.
            // One that has vanished must not be reported that way.
            ADD_FAILURE() << error.description().toStdString();
        }
    });
}

namespace {

// One body and what the scan must make of it: the scanners that find nothing in it are skipped,
// and what they would have found is still found (a box made by removing code, CR lines, tags
// past the short list, a link's alias). Task items are cut at LF alone, the counts at every break.
struct ScannedBody
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char *name;
    const char *text;
    const char *title;
    QStringList tags;
    QStringList links;
    QStringList openTasks;
    // Done tasks as counted in the body, where a lone CR ends a line too.
    qint64 done;
    // Can be smaller than the counts suggest: the row with CR lines has one done and one open
    // task, but no task item, as the whole body is one line when cut at LF.
    qsizetype taskItems;
};

// GoogleTest finds this by the type's namespace, so it must stay beside the struct. A failure then
// shows the row's name.
void PrintTo(const ScannedBody &row, std::ostream *os) { *os << row.name; }

class ScannedRecords : public ::testing::TestWithParam<ScannedBody>
{
};

// The expected t0 to t19 in order of first appearance; the row that uses it repeats four of them
// at its end.
QStringList manyTags()
{
    QStringList tags;
    for (int i = 0; i < 20; ++i)
        tags << QStringLiteral("t%1").arg(i);
    return tags;
}

} // namespace

TEST_P(ScannedRecords, ABodyGivesItsTitleTagsLinksAndTasks)
{
    const ScannedBody &row = GetParam();
    test::TempFolder temp;
    // The file is called Body.md, which is why rows without a title expect "Body".
    writeFile(temp.file(QStringLiteral("vault/Body.md")), QByteArray(row.text));
    const VaultSnapshot snapshot = Vault(temp.file(QStringLiteral("vault"))).scan();
    ASSERT_EQ(snapshot.notes.size(), 1);
    const Note &note = snapshot.notes[0];
    EXPECT_EQ(note.title, QString::fromUtf8(row.title));
    EXPECT_EQ(note.tags, row.tags);
    EXPECT_EQ(note.links, row.links);
    EXPECT_EQ(note.openTasks, row.openTasks);
    EXPECT_EQ(note.doneTaskCount, row.done);
    EXPECT_EQ(note.tasks.size(), row.taskItems);
}

// Some rows show a rule by their numbers. In TaskAfterALongLine the due tag leaves the open text
// but #tag stays, giving "a task #tag". In BoxMadeByRemovingCode the box appears once `x` is gone,
// so there is an open text but no task item. In FrontMatterTagsFirst "a" comes from the front
// matter and is not repeated by the #a after #b.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ScannedRecords,
    ::testing::Values(
        ScannedBody{"NothingToFind", "plain words\nand more words\n", "Body", {}, {}, {}, 0, 0},
        ScannedBody{"TaskAfterALongLine", "a line longer than a block of eight\n- [ ] a task #due/2025-03-01 #tag\n",
                    "Body", {QStringLiteral("tag")}, {}, {QStringLiteral("a task #tag")}, 0, 1},
        ScannedBody{"BoxMadeByRemovingCode", "- `x`[ ] not a task line\n", "Body", {}, {},
                    {QStringLiteral("not a task line")}, 0, 0},
        ScannedBody{"CarriageReturnLines", "# Title\r- [x] done\r- [ ] open one\r[[Link]] #tag\r", "Title",
                    {QStringLiteral("tag")}, {QStringLiteral("Link")}, {QStringLiteral("open one")}, 1, 0},
        ScannedBody{"TagInCodeIsNoTag", "`#notag` and #real\n", "Body", {QStringLiteral("real")}, {}, {}, 0, 0},
        ScannedBody{"FrontMatterTagsFirst", "---\ntags: [a]\n---\nbody #b #a\n", "Body",
                    {QStringLiteral("a"), QStringLiteral("b")}, {}, {}, 0, 0},
        ScannedBody{"ManyTagsEachOnce",
                    "#t0 #t1 #t2 #t3 #t4 #t5 #t6 #t7 #t8 #t9 #t10 #t11 #t12 #t13 #t14 #t15 #t16 #t17 #t18 #t19 "
                    "#t0 #t18 #t19 #t5\n",
                    "Body", manyTags(), {}, {}, 0, 0},
        ScannedBody{"LinkWithAliasAndABracket", "see [[Note A|alias]] and [not a link]\n", "Body", {},
                    {QStringLiteral("Note A")}, {}, 0, 0}),
    [](const ::testing::TestParamInfo<ScannedBody> &info) { return std::string(info.param.name); });

namespace {

// A note of `count` repeats of a few task lines (`%1` is the repeat's number), and the first of
// its open task texts. The scan keeps one string for an open task's text and its task line's
// where they are equal; whether they are or not, the records are those the scanners give.
struct OpenTaskNote
{
    const char *name;
    // Written once before the repeats and taken as it is, without filling in a number.
    const char *head;
    // Each repeat goes through QString::arg. A row without %1 keeps its text, and Qt prints a
    // warning about the missing place marker.
    const char *lines;
    // The text from repeat 0, so it holds for each count.
    const char *firstOpen;
};

void PrintTo(const OpenTaskNote &row, std::ostream *os) { *os << row.name; }

class OpenTaskTexts : public ::testing::TestWithParam<std::tuple<OpenTaskNote, int>>
{
};

} // namespace

TEST_P(OpenTaskTexts, AreTheScannersTextsWhetherOrNotTheirTaskLinesShareThem)
{
    const auto &[row, count] = GetParam();
    QString text = QString::fromUtf8(row.head);
    for (int i = 0; i < count; ++i)
        text += QString::fromUtf8(row.lines).arg(i);
    test::TempFolder temp;
    writeFile(temp.file(QStringLiteral("vault/Inbox/Tasks.md")), text.toUtf8());
    const VaultSnapshot snapshot = Vault(temp.file(QStringLiteral("vault"))).scan();
    ASSERT_EQ(snapshot.notes.size(), 1);
    const Note &note = snapshot.notes[0];

    // The expected values come from calling the scanners directly on the same text, without Vault
    // or its sharing of strings.
    const MarkdownFile file = MarkdownFile::parse(text);
    // Code is taken out by prose() before the open and done tasks are counted, so a box inside a
    // fence is not counted.
    const TaskCounts counts = MarkdownScanner::tasks(MarkdownScanner::prose(file.body));
    // Must hold before first() is called, which needs a list that is not empty.
    ASSERT_FALSE(counts.open.isEmpty());
    // Ties one value to a literal; without it the test would compare the scanners with themselves
    // and miss an error both sides share.
    EXPECT_EQ(counts.open.first(), QString::fromUtf8(row.firstOpen));
    EXPECT_EQ(note.openTasks, counts.open);
    EXPECT_EQ(note.doneTaskCount, counts.done);
    // Takes the whole text and not the body, because task lines are numbered from the top of the
    // file.
    const QList<TaskItem> tasks = TaskLine::tasks(text, note.id, note.title, QStringLiteral("Inbox"), Bucket::inbox);
    ASSERT_EQ(note.tasks.size(), tasks.size());
    for (qsizetype i = 0; i < tasks.size(); ++i)
        EXPECT_EQ(note.tasks[i], tasks[i]) << "task " << i;
}

// Each row runs with 1, 3 and 300 repeats. OpenTextEqualsADoneOne puts a done line with the same
// text before each open one, so matching by text alone could pick the wrong line. In TasksInFences
// the first open text is "after 0", as the box in the fence does not count. In MetaTagsAlone it is
// empty, since nothing is left once the due tag is taken out.
INSTANTIATE_TEST_SUITE_P(
    Notes, OpenTaskTexts,
    ::testing::Combine(
        ::testing::Values(
            OpenTaskNote{"Distinct", "", "- [ ] Call about item %1\n", "Call about item 0"},
            OpenTaskNote{"AllTheSame", "", "- [ ] Call\n", "Call"},
            OpenTaskNote{"DoneLinesBetween", "# Plan\n", "- [ ] Open %1\n- [x] a\n- [x] b\n- [X] c\n- [x] d\n- [x] e\n- [x] f\n",
                         "Open 0"},
            OpenTaskNote{"OpenTextEqualsADoneOne", "", "- [x] Same %1\n- [ ] Same %1\n", "Same 0"},
            OpenTaskNote{"LinksAndMetaMakeThemDiffer", "", "- [ ] Ask [[Anna|her]] about %1 #due/2025-01-02 #prio/high\n",
                         "Ask her about 0"},
            OpenTaskNote{"BoxesMadeByRemovingCode", "", "- `x`[ ] no task line %1\n- [ ] real %1\n", "no task line 0"},
            OpenTaskNote{"TasksInFences", "", "```\n- [ ] in code %1\n```\n- [ ] after %1\n", "after 0"},
            OpenTaskNote{"CarriageReturns", "", "- [ ] one %1\r- [ ] two %1\r\n", "one 0"},
            OpenTaskNote{"NestedAndTagged", "---\ntitle: Tasks\ntags: [t]\n---\n",
                         "  - [ ] nested %1 #work\n\t- [ ] tabbed %1\n- [ ] #status/doing doing %1\n", "nested 0 #work"},
            OpenTaskNote{"LaterLinesRepeatEarlierOnes", "", "- [ ] first\n- [ ] item %1\n- [x] first\n", "first"},
            OpenTaskNote{"MetaTagsAlone", "", "- [ ] #due/2025-01-02\n- [x] #prio/high\n- [ ] after %1\n- [x] \t\n", ""},
            OpenTaskNote{"WhiteSpaceTheScannersTellApart", "",
                         "\f- [ ] fed %1\n- [ ] split\u2028line %1\n- [ ] ends\u2028\n- [ ] trailing %1\t \u00a0\n"
                         "\u00a0- [x] spaced %1\n\u0085- [ ] next line %1\n\u00a0 - [ ] [[A|a]] %1 #t\n",
                         "split line 0"}),
        ::testing::Values(1, 3, 300)),
    [](const ::testing::TestParamInfo<std::tuple<OpenTaskNote, int>> &info) {
        // Gives names such as Distinct_300, so that a failure tells the row and the number of
        // repeats.
        return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param));
    });

// A note of many megabytes is read into storage made at its size: it scans to what the scanners
// give for its text, with and without a mark of byte order before it.
TEST(VaultScan, ANoteOfManyMegabytesGivesTheScannersRecords)
{
    QString text = QStringLiteral("---\ntitle: Large\ntags: [export]\n---\n# Large\n\n");
    // Stops at the first repeat that reaches 6291456 UTF-16 units. Repeat 1234 links to Note 234
    // and carries topic34, so links and tags come round again while the step numbers keep growing.
    for (int i = 0; text.size() < (6 << 20); ++i)
        text += QStringLiteral("- [ ] Step %1 about [[Note %2]] #due/2025-03-01\nProse with #topic%3 and é.\n- [x] Done %1\n")
                    .arg(i).arg(i % 500).arg(i % 40);
    // The second pass puts the UTF-8 mark before the same bytes. The expected values are still
    // taken from the text without it, so the mark must not reach the title, the body or the line
    // numbers.
    for (const QByteArray &mark : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        SCOPED_TRACE(mark.isEmpty() ? "without a mark" : "with a mark");
        test::TempFolder temp;
        writeFile(temp.file(QStringLiteral("vault/Inbox/Large.md")), mark + text.toUtf8());
        const VaultSnapshot snapshot = Vault(temp.file(QStringLiteral("vault"))).scan();
        ASSERT_EQ(snapshot.notes.size(), 1);
        const Note &note = snapshot.notes[0];
        const MarkdownFile file = MarkdownFile::parse(text);
        EXPECT_EQ(note.title, QStringLiteral("Large"));
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts of several
        // megabytes on a failure.
        EXPECT_TRUE(note.body.text() == file.body);
        const TaskCounts counts = MarkdownScanner::tasks(file.body);
        EXPECT_EQ(note.openTasks, counts.open);
        EXPECT_EQ(note.doneTaskCount, counts.done);
        EXPECT_EQ(note.links, MarkdownScanner::links(file.body));
        // 40 different topics, from i % 40, and "export" from the front matter. The due tags are
        // not among them.
        EXPECT_EQ(note.tags.size(), 41);
        EXPECT_EQ(note.tasks, TaskLine::tasks(text, note.id, note.title, QStringLiteral("Inbox"), Bucket::inbox));
    }
}
