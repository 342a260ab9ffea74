/*
 * Moves files to the freedesktop Trash and restores them on real file systems, with trash-cli's
 * trash-list as a second reader of the result. The tests point XDG_DATA_HOME at a fresh folder
 * before calling Trash, so the home trash lies below that folder instead of in the user's own
 * data. The path that moveToTrash returns drives the rest: infoOf derives the matching .trashinfo
 * file from it, and restore takes it back. Tests that mount a tmpfs skip themselves when the mount
 * fails, and a local guard object takes the mount off again.
 */
#include "support/Errors.h"
#include "support/Trash.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

using namespace zelk;

namespace {

QProcessEnvironment environmentWithData(const QString &dataHome)
{
    // The child process keeps the rest of the system environment, such as PATH; insert overwrites
    // an XDG_DATA_HOME that was inherited.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    return environment;
}

// trash-cli's view of the Trash ("date time original-path" lines), for the items that came
// from below `from` (it also lists the trash of every mounted volume).
QStringList trashList(const QString &dataHome, const QString &from)
{
    const QString out = test::run(QStringLiteral("trash-list"), {}, QString(), environmentWithData(dataHome));
    QStringList originals;
    // section(' ', 2) drops the date and time fields and keeps the rest with its own spaces:
    // "2026-03-03 12:00:00 /v/Café plan.md" gives "/v/Café plan.md". The slash added to `from`
    // keeps out a sibling folder whose name merely starts the same way, such as /v2 for /v.
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        if (const QString original = line.section(u' ', 2); original.startsWith(from + QLatin1Char('/')))
            originals.append(original);
    // Sorting frees the callers from the order in which trash-list prints; they write their
    // expected lists in sorted order.
    originals.sort();
    return originals;
}

// Goes from <trash>/files/<name> to <trash>/files/../info/<name>.trashinfo. The ".." is left in
// the path, so the files folder must exist for the result to resolve.
QString infoOf(const QString &trashed)
{
    const QFileInfo item(trashed);
    return item.dir().absolutePath() + QStringLiteral("/../info/") + item.fileName() + QStringLiteral(".trashinfo");
}

} // namespace

TEST(Trash, HomeTrashIsCreatedAndReadByTrashCli)
{
    test::TempFolder data;
    test::TempFolder vault;
    test::ScopedEnvironment env("XDG_DATA_HOME", data.path());
    // The accent and the space matter: both must be percent-encoded in the Path line checked
    // below.
    const QString note = vault.writeText(QStringLiteral("Inbox/Café plan.md"), QStringLiteral("hello"));
    vault.writeText(QStringLiteral("Other/Café plan.md"), QStringLiteral("second"));
    vault.writeText(QStringLiteral("Folder/inner/a.md"), QStringLiteral("a"));

    // The home trash does not exist yet: it must be made where the freedesktop Trash rules put it.
    ASSERT_FALSE(QFileInfo::exists(data.file(QStringLiteral("Trash"))));
    const QString landed = Trash::moveToTrash(note);
    EXPECT_EQ(landed, data.path() + QStringLiteral("/Trash/files/Café plan.md"));
    EXPECT_FALSE(QFileInfo::exists(note));
    QFile moved(landed);
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "hello");

    // If the file cannot be opened, readAll returns nothing and the check on the next line fails,
    // so the result of open needs no check of its own.
    const QByteArray info = [&] { QFile f(infoOf(landed)); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // The home trash records the absolute path, percent-encoded byte by byte from UTF-8 with
    // slashes left alone: é is the bytes C3 A9 and becomes %C3%A9, a space becomes %20. The
    // comparison stops at "DeletionDate=" because the time differs from run to run.
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=" + QFile::encodeName(vault.path()).toPercentEncoding("/")
                                + "/Inbox/Caf%C3%A9%20plan.md\nDeletionDate="))
        << info.constData();

    // The same name again gets a numbered name; a folder goes whole.
    const QString second = Trash::moveToTrash(vault.file(QStringLiteral("Other/Café plan.md")));
    // The number goes before the extension, so the file keeps its type.
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("Café plan 2.md"));
    const QString folder = Trash::moveToTrash(vault.file(QStringLiteral("Folder")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/inner/a.md")));

    // The second note is stored as "Café plan 2.md", yet it is listed under its original path:
    // that path comes from its info entry, not from the stored name.
    EXPECT_EQ(trashList(data.path(), vault.path()),
              (QStringList{vault.file(QStringLiteral("Folder")), vault.file(QStringLiteral("Inbox/Café plan.md")),
                           vault.file(QStringLiteral("Other/Café plan.md"))}));

    // Restoring puts the item back and forgets its entry.
    Trash::restore(landed, vault.file(QStringLiteral("Inbox/Café plan.md")));
    EXPECT_EQ(vault.read(QStringLiteral("Inbox/Café plan.md")), "hello");
    EXPECT_FALSE(QFileInfo::exists(infoOf(landed)));
    EXPECT_EQ(trashList(data.path(), vault.path()),
              (QStringList{vault.file(QStringLiteral("Folder")), vault.file(QStringLiteral("Other/Café plan.md"))}));
}

TEST(Trash, RestoreAcceptsOnlyTrashedItems)
{
    test::TempFolder data;
    test::TempFolder vault;
    test::ScopedEnvironment env("XDG_DATA_HOME", data.path());
    const QString note = vault.writeText(QStringLiteral("a.md"), QStringLiteral("a"));
    // This file lies in a folder called "files" that belongs to no trash, so the parent's name
    // alone must not be enough to accept it.
    const QString fake = vault.writeText(QStringLiteral("files/b.md"), QStringLiteral("b"));
    const QString landed = Trash::moveToTrash(note);

    EXPECT_TRUE(Trash::isTrashedItem(landed));
    // Refused in turn: a file outside any trash, two bare "files" folders, a path that leaves
    // files through "..", a relative path, and a path with an embedded NUL. Cut at the NUL, as a C
    // string would be, the last one equals `landed`, which is a real item.
    for (const QString &path : {fake, vault.file(QStringLiteral("files")), data.path() + QStringLiteral("/Trash/files"),
                                data.path() + QStringLiteral("/Trash/files/../info/a.md.trashinfo"),
                                QStringLiteral("Trash/files/a.md"), landed + QChar(u'\0') + QStringLiteral("x")}) {
        EXPECT_FALSE(Trash::isTrashedItem(path)) << path.toStdString();
        EXPECT_THROW(Trash::restore(path, vault.file(QStringLiteral("x.md"))), FileError) << path.toStdString();
    }
    // A refusal must come before anything is moved: the source is still there and the destination
    // was not created.
    EXPECT_TRUE(QFileInfo::exists(fake));
    EXPECT_FALSE(QFileInfo::exists(vault.file(QStringLiteral("x.md"))));

    // An occupied destination is never replaced; the item stays in the Trash with its entry.
    vault.writeText(QStringLiteral("a.md"), QStringLiteral("new"));
    EXPECT_THROW(Trash::restore(landed, note), FileError);
    EXPECT_EQ(vault.read(QStringLiteral("a.md")), "new");
    EXPECT_TRUE(QFileInfo::exists(landed));
    EXPECT_TRUE(QFileInfo::exists(infoOf(landed)));
}

TEST(Trash, TmpfsWithHomeTrashOnTheSameFileSystem)
{
    // With both folders on tmpfs the item is expected in the home trash, not in a .Trash-<uid>
    // folder at the top of the volume.
    test::TmpfsFolder data;
    test::TmpfsFolder vault;
    test::ScopedEnvironment env("XDG_DATA_HOME", data.path());
    QDir().mkpath(vault.path() + QStringLiteral("/Inbox"));
    QFile f(vault.path() + QStringLiteral("/Inbox/x.md"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    // Closing flushes the buffered write before the file is moved.
    f.close();
    const QString landed = Trash::moveToTrash(f.fileName());
    EXPECT_EQ(landed, data.path() + QStringLiteral("/Trash/files/x.md"));
    EXPECT_EQ(trashList(data.path(), vault.path()), QStringList{f.fileName()});
}

TEST(Trash, ItemOnAnotherVolumeGoesToThatVolumesTrash)
{
    test::TempFolder data;
    test::TempFolder mountPoint;
    test::ScopedEnvironment env("XDG_DATA_HOME", data.path());
    if (::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "cannot mount a private tmpfs here";
    // Declared only after the mount succeeded, and after mountPoint, so it unmounts before the
    // temporary folder is destroyed, also when an ASSERT leaves the test early. MNT_DETACH
    // detaches the mount at once even if something on it is still in use.
    struct Unmount { QString path; ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); } } unmount{mountPoint.path()};

    const QString note = mountPoint.path() + QStringLiteral("/Vault/Ideas.md");
    QDir().mkpath(QFileInfo(note).absolutePath());
    QFile f(note);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("idea");
    f.close();

    const QString landed = Trash::moveToTrash(note);
    // The volume's own trash is named after the numeric user ID, so for user 1000 the folder is
    // .Trash-1000.
    const QString volumeTrash = mountPoint.path() + QStringLiteral("/.Trash-") + QString::number(::getuid());
    EXPECT_EQ(landed, volumeTrash + QStringLiteral("/files/Ideas.md"));
    QFile info(volumeTrash + QStringLiteral("/info/Ideas.md.trashinfo"));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_TRUE(info.readAll().startsWith("[Trash Info]\nPath=Vault/Ideas.md\n")); // relative to the volume
    EXPECT_FALSE(QFileInfo::exists(data.file(QStringLiteral("Trash/files/Ideas.md"))));
    // The entry holds only "Vault/Ideas.md"; trash-list joins it to the top of the volume, which
    // must give the full original path again.
    EXPECT_EQ(trashList(data.path(), mountPoint.path()), QStringList{note});

    Trash::restore(landed, note);
    EXPECT_TRUE(QFileInfo::exists(note));
    // `info` is still open here, but exists() looks the name up on disk, so this shows that
    // restore deleted the entry.
    EXPECT_FALSE(info.exists());
}

TEST(Trash, CopyWhoseSourceCannotBeRemovedStaysInTheTrashOnce)
{
    test::TempFolder data;
    test::TempFolder mountPoint;
    test::ScopedEnvironment env("XDG_DATA_HOME", data.path());
    if (::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "cannot mount a private tmpfs here";
    struct Unmount { QString path; ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); } } unmount{mountPoint.path()};

    // No trash can be made on that volume, so the home trash takes a copy; a read-only
    // subfolder keeps the source from being removed after the copy.
    QFile blocker(mountPoint.path() + QStringLiteral("/.Trash-") + QString::number(::getuid()));
    // A plain file now holds the name that the volume's trash folder would need, so that folder
    // cannot be created.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = mountPoint.path() + QStringLiteral("/Vault/Locked");
    QDir().mkpath(folder + QStringLiteral("/sub"));
    QFile note(folder + QStringLiteral("/sub/a.md"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("a");
    note.close();
    ::chmod(QFile::encodeName(folder + QStringLiteral("/sub")).constData(), 0555);

    {
        // Mode 0555 stops the removal of a.md only for a process that is bound by permission bits.
        // The inner block ends this object's life before the checks and the clean-up.
        test::ObeyPermissions obey;
        EXPECT_THROW(Trash::moveToTrash(folder), FileError);
    }
    // Exactly one entry: the finished copy is not taken back after the failure, and no "Locked 2"
    // appears beside it.
    EXPECT_EQ(QDir(data.path() + QStringLiteral("/Trash/files")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Locked")});
    EXPECT_TRUE(QFileInfo::exists(data.path() + QStringLiteral("/Trash/files/Locked/sub/a.md")));
    EXPECT_TRUE(QFileInfo::exists(data.path() + QStringLiteral("/Trash/info/Locked.trashinfo")));
    // The source survives as well, so after the exception the note exists in both places and
    // nothing is lost.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/sub/a.md")));
}
