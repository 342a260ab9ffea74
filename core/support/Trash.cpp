/*
 * Moves items into a Trash folder and back, keeping each item in files/ paired with an entry of
 * the same name in info/. moveToTrash picks the trash by device, builds the entry's text, then
 * tries numbered names until one is free in both folders; the entry is written first and the item
 * moved second. restore goes the other way: it checks the path's shape, moves the item out and
 * then removes the entry. Names, not stored state, tie the two folders together, so both
 * directions must build the entry's path alike.
 */
#include "support/Trash.h"

#include "support/Errors.h"
#include "support/FileMove.h"
#include "support/FileSystem.h"
#include "support/Text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk::Trash {

namespace {

struct TrashFolder
{
    // Also the base for the entry's recorded path: relative to a volume's top, absolute when
    // topdir is empty.
    QString path;     // holds files/ and info/
    QString topdir;   // the volume's top for a volume trash; empty for the home trash
};

using FileSystem::parentOf;

// Gives the whole text when there is no slash, since lastIndexOf then returns -1 and the cut
// starts at 0.
QString nameOf(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// With `follow` false a symbolic link is judged by the device it lies on itself, not by its
// target's. On failure errno is still that of the stat call, which trashFor relies on.
bool deviceOf(const QString &path, dev_t *device, bool follow = true)
{
    struct stat st {};
    const QByteArray bytes = QFile::encodeName(path);
    if ((follow ? ::stat(bytes.constData(), &st) : ::lstat(bytes.constData(), &st)) != 0)
        return false;
    *device = st.st_dev;
    return true;
}

// The device the home trash lives on, or will live on once created.
dev_t homeTrashDevice()
{
    QString path = homeTrash();
    dev_t device = 0;
    // Climbs to the nearest ancestor that can be examined, since a folder created later starts out
    // on its parent's file system. The root ends the climb.
    while (!deviceOf(path, &device) && path != QStringLiteral("/"))
        path = parentOf(path);
    return device;
}

// The top folder of the volume holding the folder `path` (the last ancestor on the same device).
QString volumeTop(const QString &path, dev_t device)
{
    QString top = path;
    while (top != QStringLiteral("/")) {
        dev_t parentDevice = 0;
        // A parent on another device means that `top` is the mount point, so the climb stops
        // there.
        if (!deviceOf(parentOf(top), &parentDevice) || parentDevice != device)
            break;
        top = parentOf(top);
    }
    return top;
}

bool makeFolder(const QString &path)
{
    try {
        FileMove::makeFolders(path, 0700);
        return true;
    } catch (const FileError &) {
        return false;
    }
}

// Tries the shared .Trash/uid first and then .Trash-uid, creating what is missing. Nothing is
// returned when neither can be used, and trashFor then turns to the home trash.
std::optional<TrashFolder> volumeTrash(const QString &topdir)
{
    const QString uid = QString::number(::getuid());
    // An empty base for the root keeps the joined paths from starting with two slashes.
    const QString base = topdir == QStringLiteral("/") ? QString() : topdir;
    // An administrator-made .Trash counts only as a real folder with the sticky bit.
    struct stat st {};
    const QString shared = base + QStringLiteral("/.Trash");
    if (::lstat(QFile::encodeName(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && (st.st_mode & S_ISVTX)) {
        const QString own = shared + QLatin1Char('/') + uid;
        // A failure here is not final: control falls through to the .Trash-uid folder below.
        if (makeFolder(own + QStringLiteral("/files")) && makeFolder(own + QStringLiteral("/info")))
            return TrashFolder{own, topdir};
    }
    const QString own = base + QStringLiteral("/.Trash-") + uid;
    // lstat does not follow links, so a symbolic link under this name fails the folder test, and a
    // folder owned by another user is refused as well.
    if (::lstat(QFile::encodeName(own).constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            return std::nullopt;
    } else if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0) {
        return std::nullopt;
    }
    if (makeFolder(own + QStringLiteral("/files")) && makeFolder(own + QStringLiteral("/info")))
        return TrashFolder{own, topdir};
    return std::nullopt;
}

TrashFolder trashFor(const QString &path)
{
    dev_t device = 0;
    // The item itself is what gets moved, so a link is placed by its own device and a dangling
    // link still works.
    if (!deviceOf(path, &device, false))
        throw FileError::fromErrno(path, errno);
    if (device != homeTrashDevice()) {
        const QString top = volumeTop(parentOf(path), device);
        if (auto folder = volumeTrash(top))
            return *folder;
        // No trash can be made on that volume: the home trash takes a copy instead.
    }
    TrashFolder home{homeTrash(), QString()};
    // Unlike in volumeTrash, a failure here reaches the caller as a FileError, because no further
    // trash is left to try.
    FileMove::makeFolders(home.path + QStringLiteral("/files"), 0700);
    FileMove::makeFolders(home.path + QStringLiteral("/info"), 0700);
    return home;
}

const QString infoExtension = QStringLiteral(".trashinfo");

// "Name.md", then "Name 2.md", "Name 3.md" and so on. The name is cut at a character boundary
// where needed, so that its info file (name + ".trashinfo") still fits in 255 bytes.
QString candidateName(const QString &name, int number)
{
    qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts a hidden name, not an extension: ".profile" becomes ".profile 2", while
    // "a.tar.gz" becomes "a.tar 2.gz".
    if (dot <= 0)
        dot = name.size();
    const QString tail = (number == 1 ? QString() : QLatin1Char(' ') + QString::number(number)) + name.mid(dot);
    // Counted in UTF-8 bytes, not characters. For "Name.md" and number 2 the tail " 2.md" takes 5
    // bytes and ".trashinfo" 10, which leaves 240 for the stem.
    const qsizetype room = 255 - infoExtension.size() - tail.toUtf8().size();
    return Text::firstCharactersFitting(name.left(dot), room) + tail;
}

QByteArray infoText(const QString &originalPath, const QString &topdir, const Clock &clock)
{
    QString recorded = originalPath;
    // On a volume the path is recorded relative to its top, so it holds wherever the volume is
    // mounted next: "/media/usb/a/b.md" under "/media/usb" becomes "a/b.md". The root has no
    // separator after it to skip, hence its own branch.
    if (!topdir.isEmpty() && topdir != QStringLiteral("/"))
        recorded = originalPath.mid(topdir.size() + 1);
    else if (!topdir.isEmpty())
        recorded = originalPath.mid(1);
    QByteArray text("[Trash Info]\nPath=");
    // Encoding keeps slashes readable and the value on one line even if a name holds a line break;
    // "My Note.md" becomes "My%20Note.md".
    text += QFile::encodeName(recorded).toPercentEncoding("/");
    text += "\nDeletionDate=";
    text += clock.now().toLocalTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1();
    text += '\n';
    return text;
}

bool writeExclusively(const QString &path, const QByteArray &bytes, int *error)
{
    // O_EXCL makes creating the entry the claim on its name: of two processes trying the same one,
    // just one succeeds and the other sees EEXIST.
    int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    bool ok = FileSystem::tryWriteAll(fd, bytes.constData(), bytes.size());
    *error = ok ? 0 : errno;
    ok = (::close(fd) == 0) && ok;
    // A partly written entry is removed so that it neither describes an item wrongly nor keeps the
    // name taken.
    if (!ok)
        ::unlink(QFile::encodeName(path).constData());
    return ok;
}

} // namespace

QString homeTrash()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored like an unset one; otherwise the trash would depend on
    // the working directory.
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data) + QStringLiteral("/Trash");
}

QString moveToTrash(const QString &path, const Clock &clock)
{
    // Cleaning drops a trailing slash, which would leave nameOf with an empty name.
    const QString item = QDir::cleanPath(QDir(path).absolutePath());
    if (!FileMove::exists(item))
        throw FileError::fromErrno(item, ENOENT);
    const TrashFolder trash = trashFor(item);
    const QByteArray info = infoText(item, trash.topdir, clock);
    const QString name = nameOf(item);
    for (int number = 1;; ++number) {
        const QString trashedName = candidateName(name, number);
        const QString landed = trash.path + QStringLiteral("/files/") + trashedName;
        if (FileMove::exists(landed))
            continue; // a stray item without its info file holds the name
        const QString infoPath = trash.path + QStringLiteral("/info/") + trashedName + infoExtension;
        int error = 0;
        if (!writeExclusively(infoPath, info, &error)) {
            // Another item's entry holds this name, so the next number is tried; other errors
            // would recur for each number and end the loop.
            if (error == EEXIST)
                continue;
            throw FileError::fromErrno(infoPath, error);
        }
        try {
            FileMove::withoutReplacing(item, landed);
        } catch (const FileError &) {
            // A copy across file systems that is complete while the source could not be fully
            // removed stays in the Trash with its entry: trying again would copy it once more.
            if (!FileMove::exists(landed))
                ::unlink(QFile::encodeName(infoPath).constData());
            throw;
        }
        return landed;
    }
}

bool isTrashedItem(const QString &path)
{
    // Demanding the cleaned form rules out "..", doubled slashes and a trailing slash, so the
    // checks on names below see the real last parts. A null character would end the path early in
    // system calls.
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path || path.contains(QChar(u'\0')))
        return false;
    const QString name = nameOf(path);
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return false;
    const QString files = parentOf(path);
    if (nameOf(files) != QStringLiteral("files"))
        return false;
    const QString trash = parentOf(files);
    const QString uid = QString::number(::getuid());
    if (nameOf(trash) == QStringLiteral(".Trash-") + uid)
        return true;
    if (nameOf(trash) == uid && nameOf(parentOf(trash)) == QStringLiteral(".Trash"))
        return true;
    const QString home = homeTrash();
    if (trash == home)
        return true;
    // Covers a home trash reached through a symbolic link. The canonical path of a missing folder
    // is empty, and the test for that keeps two missing folders from counting as equal.
    const QString realTrash = QFileInfo(trash).canonicalFilePath();
    return !realTrash.isEmpty() && realTrash == QFileInfo(home).canonicalFilePath();
}

void restore(const QString &trashedPath, const QString &destination)
{
    if (!isTrashedItem(trashedPath))
        throw FileError(trashedPath, QStringLiteral("It isn't an item in the Trash."));
    // The move comes first: if it throws, the entry stays and still tells where the item came
    // from.
    FileMove::withoutReplacing(trashedPath, destination);
    const QString trash = parentOf(parentOf(trashedPath));
    const QString infoPath = trash + QStringLiteral("/info/") + nameOf(trashedPath) + infoExtension;
    ::unlink(QFile::encodeName(infoPath).constData());
}

} // namespace zelk::Trash
