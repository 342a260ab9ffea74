#include "support/FileSystem.h"

#include "support/TextFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelk {

void UniqueFd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

void UniqueDir::reset()
{
    if (m_dir)
        ::closedir(m_dir);
    m_dir = nullptr;
}

namespace FileSystem {

namespace {

// Past this many bytes of real path a descriptor's path can no longer be read back from the
// kernel; such paths are walked one folder at a time, never through a link.
constexpr qsizetype shortPathBytes = 3500;

QString joined(const QString &root, const QString &relative)
{
    return relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
}

std::optional<QString> realPathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    QByteArray target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link, target.data(), size_t(target.size()));
    if (n <= 0 || n >= target.size())
        return std::nullopt;
    target.truncate(n);
    return QFile::decodeName(target);
}

// Opens `relative` below the folder `rootFd`, refusing every link on the way and every step out
// of it: what opens this way lies inside the folder without its path being read back. -1 with
// errno otherwise (ELOOP at a link, EXDEV for a step out, ENOSYS on a kernel without openat2).
int openBeneath(int rootFd, const char *relative, int flags)
{
#if defined(SYS_openat2)
    struct open_how how {};
    how.flags = quint64(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return int(::syscall(SYS_openat2, rootFd, relative, &how, sizeof how));
#else
    errno = ENOSYS;
    return -1;
#endif
}

// Read-only, and without blocking on a FIFO put where a file belongs.
constexpr int readFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

FileError notRegular(const QString &shownPath, mode_t mode)
{
    return FileError(shownPath, QStringLiteral("It isn't a regular file."), S_ISDIR(mode) ? EISDIR : EINVAL);
}

// The descriptor, once it is known to be a regular file (its attributes into `attributes`).
UniqueFd regularOnly(UniqueFd fd, const QString &shownPath, struct stat *attributes)
{
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw FileError::fromErrno(shownPath, errno);
    if (!S_ISREG(st.st_mode))
        throw notRegular(shownPath, st.st_mode);
    if (attributes)
        *attributes = st;
    return fd;
}

} // namespace

QString parentOf(const QString &location)
{
    const qsizetype slash = location.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : location.left(slash);
}

std::optional<QString> nameOf(const char *name, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(name[i]) >= 0x80)
            return TextFile::decode(QByteArray::fromRawData(name, qsizetype(length)), true);
    return QString::fromLatin1(name, qsizetype(length));
}

bool tryWriteAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

ssize_t readSome(int fd, char *buffer, size_t size)
{
    ssize_t n;
    do {
        n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

void writeAll(int fd, const char *data, qsizetype size, const QString &shownPath)
{
    if (!tryWriteAll(fd, data, size))
        throw FileError::fromErrno(shownPath, errno);
}

UniqueFd openRegular(int folderFd, const QByteArray &name, const QString &shownPath, bool followLink,
                     struct stat *attributes)
{
    UniqueFd fd(::openat(folderFd, name.constData(), readFlags | (followLink ? 0 : O_NOFOLLOW)));
    if (!fd)
        throw FileError::fromErrno(shownPath, errno);
    return regularOnly(std::move(fd), shownPath, attributes);
}

void readAllInto(int fd, qint64 limit, const QString &shownPath, QByteArray &buffer, qint64 expectedSize)
{
    auto tooLarge = [&] {
        return FileError(shownPath, QStringLiteral("The file is larger than %1 MB, more than can be read.")
                                        .arg(limit >> 20), EFBIG);
    };
    if (expectedSize < 0) {
        struct stat st {};
        expectedSize = ::fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
    }
    if (expectedSize > limit)
        throw tooLarge();
    // One byte more than expected, so that a file that grew shows it in the first read.
    qsizetype room = qsizetype(std::max<qint64>(expectedSize, 4095)) + 1;
    buffer.resize(room);
    qsizetype filled = 0;
    for (;;) {
        if (filled == room) {
            room = std::min<qsizetype>(room * 2, qsizetype(limit) + 1);
            buffer.resize(room);
        }
        const ssize_t n = readSome(fd, buffer.data() + filled, size_t(room - filled));
        if (n < 0)
            throw FileError::fromErrno(shownPath, errno);
        if (n == 0)
            break;
        filled += n;
        if (filled > limit)
            throw tooLarge();
        // A read short of the room asked for that ends at the expected size has met the end:
        // the read that would answer nothing is spared.
        if (filled == expectedSize)
            break;
    }
    buffer.resize(filled);
}

QByteArray readAll(int fd, qint64 limit, const QString &shownPath)
{
    QByteArray bytes;
    readAllInto(fd, limit, shownPath, bytes);
    return bytes;
}

QByteArray readFile(const QString &path, qint64 limit)
{
    const UniqueFd fd = openRegular(AT_FDCWD, QFile::encodeName(path), path, true);
    return readAll(fd.get(), limit, path);
}

LockedFile::LockedFile(const QString &path, int flags, Need need)
    : m_path(path), m_fd(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600))
{
    if (!m_fd)
        throw FileError::fromErrno(path, errno);
    int rc;
    do {
        rc = ::flock(m_fd.get(), LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && (need == Need::required || (errno != ENOLCK && errno != EOPNOTSUPP)))
        throw FileError::fromErrno(path, errno);
}

std::optional<LockedFile> LockedFile::tryLock(const QString &path, int flags)
{
    UniqueFd fd(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600));
    if (!fd)
        throw FileError::fromErrno(path, errno);
    int rc;
    do {
        rc = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (errno == EWOULDBLOCK)
            return std::nullopt;
        throw FileError::fromErrno(path, errno);
    }
    return LockedFile(path, std::move(fd));
}

Tree::Tree(const QString &root) : m_root(root)
{
    m_fd = UniqueFd(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_fd)
        throw FileError::fromErrno(root, errno);
    m_realRoot = realPathOf(m_fd.get()).value_or(QString());
}

bool Tree::holds(int fd) const
{
    if (m_realRoot.isEmpty())
        return false;
    const std::optional<QString> real = realPathOf(fd);
    if (!real)
        return false;
    if (m_realRoot == QStringLiteral("/"))
        return real->startsWith(QLatin1Char('/'));
    return *real == m_realRoot || (real->startsWith(m_realRoot) && real->at(m_realRoot.size()) == QLatin1Char('/'));
}

std::pair<int, QByteArray> Tree::reach(const QByteArray &relative, UniqueFd &held) const
{
    if (m_realRoot.size() + relative.size() < shortPathBytes)
        return {m_fd.get(), relative};
    // Folder by folder, each opened relative to its parent, so depth is bounded only by the
    // file system; no link is followed on the way.
    int at = m_fd.get();
    qsizetype start = 0;
    for (qsizetype slash = relative.indexOf('/'); slash >= 0; slash = relative.indexOf('/', start)) {
        const QByteArray name = relative.mid(start, slash - start);
        UniqueFd next(::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next)
            throw FileError::fromErrno(joined(m_root, QFile::decodeName(relative.left(slash))), errno);
        held = std::move(next);
        at = held.get();
        start = slash + 1;
    }
    return {at, relative.mid(start)};
}

UniqueFd Tree::openFolder(const QString &relative) const
{
    const QString shown = joined(m_root, relative);
    if (relative.isEmpty()) {
        UniqueFd fd(::openat(m_fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd)
            throw FileError::fromErrno(shown, errno);
        return fd;
    }
    UniqueFd held;
    const QByteArray bytes = QFile::encodeName(relative);
    const auto [at, name] = reach(bytes, held);
    UniqueFd fd(::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd)
        throw FileError::fromErrno(shown, errno);
    if (at == m_fd.get() && !holds(fd.get()))
        throw FileError(shown, QStringLiteral("It leads out of the vault."), EXDEV);
    return fd;
}

UniqueFd Tree::openFile(const QString &relative, struct stat *attributes) const
{
    const QString shown = joined(m_root, relative);
    UniqueFd held;
    const QByteArray bytes = QFile::encodeName(relative);
    const auto [at, name] = reach(bytes, held);
    const bool walked = at != m_fd.get();
    // Most paths hold no link at all: opened with no link followed and no step out, the file is
    // inside without its path being read back from the kernel. Anything else (a link on the way,
    // a kernel without the call, a failure) takes the checked way below, which answers as ever.
    if (!walked && !m_realRoot.isEmpty())
        if (UniqueFd fd(openBeneath(m_fd.get(), name.constData(), readFlags)); fd)
            return regularOnly(std::move(fd), shown, attributes);
    UniqueFd fd = openRegular(at, name, shown, /*followLink=*/!walked, attributes);
    // Checked on the descriptor that will be read: a file swapped for a link after any earlier
    // check cannot slip through.
    if (!walked && !holds(fd.get()))
        throw FileError(shown, QStringLiteral("It leads out of the vault."), EXDEV);
    return fd;
}

UniqueFd Tree::openFile(const QString &relative, struct statx &attributes, unsigned mask) const
{
    constexpr int flags = AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT;
    mask |= STATX_TYPE;
    UniqueFd held;
    const QByteArray bytes = QFile::encodeName(relative);
    const auto [at, name] = reach(bytes, held);
    // The usual path of openFile() above, its attributes read by statx alone; the shown path
    // is made only for a failure.
    if (at == m_fd.get() && !m_realRoot.isEmpty())
        if (UniqueFd fd(openBeneath(m_fd.get(), name.constData(), readFlags)); fd) {
            if (::statx(fd.get(), "", flags, mask, &attributes) != 0)
                throw FileError::fromErrno(joined(m_root, relative), errno);
            if (!S_ISREG(attributes.stx_mode))
                throw notRegular(joined(m_root, relative), attributes.stx_mode);
            return fd;
        }
    UniqueFd fd = openFile(relative);
    if (::statx(fd.get(), "", flags, mask, &attributes) != 0)
        throw FileError::fromErrno(joined(m_root, relative), errno);
    return fd;
}

QByteArray Tree::read(const QString &relative, qint64 limit) const
{
    const UniqueFd fd = openFile(relative);
    return readAll(fd.get(), limit, joined(m_root, relative));
}

std::optional<QByteArray> Tree::tryRead(const QString &relative, qint64 limit) const
{
    try {
        return read(relative, limit);
    } catch (const FileError &) {
        return std::nullopt;
    }
}

std::optional<QString> Tree::tryReadText(const QString &relative, qint64 limit) const
{
    const std::optional<QByteArray> bytes = tryRead(relative, limit);
    if (!bytes)
        return std::nullopt;
    return TextFile::decode(*bytes);
}

DirectoryLister::DirectoryLister(UniqueFd folder, const QString &shownPath) : m_path(shownPath)
{
    DIR *dir = ::fdopendir(folder.get());
    if (!dir)
        throw FileError::fromErrno(shownPath, errno);
    folder.release();
    m_dir = UniqueDir(dir);
}

DirectoryLister::DirectoryLister(const QString &path)
    : DirectoryLister(
          [&] {
              UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
              if (!fd)
                  throw FileError::fromErrno(path, errno);
              return fd;
          }(),
          path)
{
}

std::optional<DirectoryLister::Entry> DirectoryLister::next()
{
    for (;;) {
        errno = 0;
        const struct dirent *entry = ::readdir(m_dir.get());
        if (!entry) {
            if (errno)
                throw FileError::fromErrno(m_path, errno);
            return std::nullopt;
        }
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        return Entry{name, std::strlen(name), entry->d_type};
    }
}

int DirectoryLister::fd() const { return ::dirfd(m_dir.get()); }

int DirectoryLister::attributes(const char *name, unsigned mask, struct statx &into, bool followLink) const
{
    const int flags = AT_STATX_SYNC_AS_STAT | (followLink ? 0 : AT_SYMLINK_NOFOLLOW);
    return ::statx(fd(), name, flags, mask, &into) == 0 ? 0 : errno;
}

} // namespace FileSystem

} // namespace zelk
