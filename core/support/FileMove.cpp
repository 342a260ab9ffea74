/*
 * Moves an item by the cheapest way the file system allows. The first attempt is a rename in which
 * the kernel itself refuses an existing name; where that flag is unknown, a hard link or a tested
 * rename stands in, and only a move between file systems leads to a copy followed by removing the
 * source. Paths become native bytes at the entry and stay bytes through the recursion, decoded
 * again only for the paths shown in errors.
 */
#include "support/FileMove.h"

#include "support/Errors.h"
#include "support/FileSystem.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk::FileMove {

namespace {

[[noreturn]] void fail(const QString &path, int error) { throw FileError::fromErrno(path, error); }

// The folder at the native path, for listing. Throws FileError.
UniqueFd openFolder(const QByteArray &path)
{
    UniqueFd fd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        fail(QFile::decodeName(path), errno);
    return fd;
}

// Removes the item, a folder with everything in it, by the bytes of its names: a name that is no
// valid UTF-8 would not survive the way through QString. Goes on past failures; returns the
// first one's errno, or 0.
int removeAll(const QByteArray &path)
{
    struct stat st {};
    // lstat takes a link as itself, so the link goes and its target stays.
    if (::lstat(path.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(path.constData()) == 0 ? 0 : errno;
    int result = 0;
    try {
        FileSystem::DirectoryLister lister(openFolder(path), QFile::decodeName(path));
        while (const auto entry = lister.next())
            if (const int error = removeAll(path + '/' + entry->name); error && !result)
                result = error;
    } catch (const FileError &error) {
        if (!result)
            result = error.systemError();
    }
    // With a child left behind, rmdir would only answer ENOTEMPTY and hide the real reason.
    if (result)
        return result;
    return ::rmdir(path.constData()) == 0 ? 0 : errno;
}

void copyTimes(const QByteArray &to, const struct stat &st, bool isLink)
{
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, to.constData(), times, isLink ? AT_SYMLINK_NOFOLLOW : 0);
}

// Copies one item to a destination that must not exist yet; throws with errno's reason.
void copyItem(const QByteArray &from, const QByteArray &to, bool *created = nullptr)
{
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0)
        fail(QFile::decodeName(from), errno);

    if (S_ISDIR(st.st_mode)) {
        // Writable while it is filled: a source mode such as 0555 set now would stop the children
        // from being created, so the real mode follows once they are in.
        if (::mkdir(to.constData(), 0700) != 0)
            fail(QFile::decodeName(to), errno);
        // Set only once this call made the item, so a name already taken leaves it false and the
        // caller's cleanup keeps off it.
        if (created)
            *created = true;
        FileSystem::DirectoryLister lister(openFolder(from), QFile::decodeName(from));
        while (const auto entry = lister.next())
            copyItem(from + '/' + entry->name, to + '/' + entry->name);
        ::chmod(to.constData(), st.st_mode & 07777);
        // Last, because each child created inside changes the folder's modification time.
        copyTimes(to, st, false);
        return;
    }

    if (S_ISLNK(st.st_mode)) {
        // Some file systems report size 0 for a link, hence the fallback; readlink adds no
        // terminator, so its count sets the length.
        QByteArray target(st.st_size > 0 ? st.st_size + 1 : PATH_MAX, '\0');
        ssize_t n = ::readlink(from.constData(), target.data(), target.size());
        if (n < 0)
            fail(QFile::decodeName(from), errno);
        target.truncate(n);
        if (::symlink(target.constData(), to.constData()) != 0)
            fail(QFile::decodeName(to), errno);
        if (created)
            *created = true;
        copyTimes(to, st, true);
        return;
    }

    // One device, socket or FIFO anywhere in a folder ends the whole copy, with the source not yet
    // touched.
    if (!S_ISREG(st.st_mode))
        fail(QFile::decodeName(from), ENOTSUP);

    const UniqueFd in(::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!in)
        fail(QFile::decodeName(from), errno);
    UniqueFd out(::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777));
    if (!out)
        fail(QFile::decodeName(to), errno);
    if (created)
        *created = true;
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = FileSystem::readSome(in.get(), buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0)
            fail(QFile::decodeName(from), errno);
        FileSystem::writeAll(out.get(), buffer, n, QFile::decodeName(to));
    }
    // The data must reach the disk before the source may go. release() gives up the descriptor, so
    // the destructor does not close it a second time.
    if (::fsync(out.get()) != 0 || ::close(out.release()) != 0)
        fail(QFile::decodeName(to), errno);
    copyTimes(to, st, false);
}

void copyThenDelete(const QByteArray &from, const QByteArray &to)
{
    bool created = false;
    try {
        copyItem(from, to, &created);
    } catch (...) {
        // Remove a partial copy, never an item that was there before.
        if (created)
            removeAll(to);
        throw;
    }
    // Reached only with a complete copy, which stays even if removing the source fails part way.
    if (const int error = removeAll(from))
        fail(QFile::decodeName(from), error);
}

} // namespace

bool exists(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool isFolder(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

void withoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return;
    int error = errno;
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
        // The file system does not know the flag: a hard link refuses an existing name atomically
        // for files; folders fall back to a test before the rename.
        struct stat st {};
        if (::lstat(source.constData(), &st) != 0)
            fail(from, errno);
        if (!S_ISDIR(st.st_mode)) {
            if (::link(source.constData(), target.constData()) == 0) {
                ::unlink(source.constData());
                return;
            }
            error = errno;
            // EPERM can mean a file system without hard links; EXDEV goes on to the copy below.
            if (error != EXDEV && error != EPERM)
                fail(to, error);
            if (error == EPERM) {
                if (::lstat(target.constData(), &st) == 0)
                    fail(to, EEXIST);
                if (::rename(source.constData(), target.constData()) == 0)
                    return;
                error = errno;
            }
        } else {
            if (::lstat(target.constData(), &st) == 0)
                fail(to, EEXIST);
            if (::rename(source.constData(), target.constData()) == 0)
                return;
            error = errno;
        }
    }
    if (error == EXDEV) {
        copyThenDelete(source, target);
        return;
    }
    // ENOTEMPTY is told as EEXIST and names the destination; other errors, such as ENOENT, name
    // the source.
    fail(error == EEXIST || error == ENOTEMPTY ? to : from, error == ENOTEMPTY ? EEXIST : error);
}

void makeFolders(const QString &path, unsigned mode)
{
    const QByteArray bytes = QFile::encodeName(path);
    struct stat st {};
    if (::stat(bytes.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return;
        fail(path, EEXIST);
    }
    // For "/a/b/c" with only "/a" there, "/a/b" is made first, then "c". A slash at 0 or a bare
    // name ends the recursion.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        makeFolders(path.left(slash), mode);
    if (::mkdir(bytes.constData(), mode) != 0) {
        int error = errno;
        // Another process may have made the folder since the stat above; a trailing slash leads
        // here too, as "a/b/" first makes "a/b".
        if (error == EEXIST && ::stat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            return;
        fail(path, error);
    }
}

} // namespace zelk::FileMove
