// The one low-level file-system layer: owned descriptors and directory streams, the one safe open
// of a file inside a folder tree (the vault), the directory lister, locked files, whole writes.
// Every failure is a FileError carrying the system's errno.
#pragma once

#include "support/Errors.h"

#include <QByteArray>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace zelk {

// A descriptor closed with its owner.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd &&other) noexcept : m_fd(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// A directory stream closed with its owner (closing it closes its descriptor too).
class UniqueDir
{
public:
    UniqueDir() = default;
    explicit UniqueDir(DIR *dir) : m_dir(dir) {}
    UniqueDir(UniqueDir &&other) noexcept : m_dir(std::exchange(other.m_dir, nullptr)) {}
    UniqueDir &operator=(UniqueDir &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_dir = std::exchange(other.m_dir, nullptr);
        }
        return *this;
    }
    UniqueDir(const UniqueDir &) = delete;
    UniqueDir &operator=(const UniqueDir &) = delete;
    ~UniqueDir() { reset(); }

    DIR *get() const { return m_dir; }
    explicit operator bool() const { return m_dir != nullptr; }
    void reset();

private:
    DIR *m_dir = nullptr;
};

namespace FileSystem {

// The folder holding `location` ("/" for an item at the top).
QString parentOf(const QString &location);

// The name of a directory entry as the vault names it: nothing when the bytes are no valid UTF-8
// (decoding would alter the name, and the altered name leads nowhere); a leading U+FEFF stays
// part of the name.
std::optional<QString> nameOf(const char *name, size_t length);
inline std::optional<QString> nameOf(const QByteArray &name) { return nameOf(name.constData(), size_t(name.size())); }

// Writes all bytes, going on after interruptions and short writes. Throws FileError (`shownPath`).
void writeAll(int fd, const char *data, qsizetype size, const QString &shownPath);
inline void writeAll(int fd, const QByteArray &bytes, const QString &shownPath)
{
    writeAll(fd, bytes.constData(), bytes.size(), shownPath);
}
// The same without an error value: false with errno set.
bool tryWriteAll(int fd, const char *data, qsizetype size);
// One read(2), tried again after interruptions: the count, 0 at the end, -1 with errno set.
ssize_t readSome(int fd, char *buffer, size_t size);

// How much one read may take: settings and rules files, and notes.
constexpr qint64 settingsLimit = qint64(4) << 20;
constexpr qint64 noteLimit = qint64(256) << 20;

// Opens a file for reading without blocking on a FIFO or device, and accepts only a regular file
// (checked on the open descriptor). Throws FileError.
UniqueFd openRegular(int folderFd, const QByteArray &name, const QString &shownPath, bool followLink,
                     struct stat *attributes = nullptr);
// Reads the whole file behind `fd`, failing past `limit` bytes with a clear error.
QByteArray readAll(int fd, qint64 limit, const QString &shownPath);
// The same into `buffer` (its size set to the bytes read, its room kept for the next file);
// `expectedSize`, when known from the caller's own stat, spares another.
void readAllInto(int fd, qint64 limit, const QString &shownPath, QByteArray &buffer, qint64 expectedSize = -1);
// The bytes of the regular file at `path`, at most `limit`. Throws FileError.
QByteArray readFile(const QString &path, qint64 limit = noteLimit);

// An exclusive flock on a file (created 0600 when missing), held for the value's lifetime; the
// kernel drops it if the holder dies. `required`: a lock that cannot be taken is a failure;
// otherwise, where the file system has no such locks, the file is only opened.
class LockedFile
{
public:
    enum class Need { required, whereSupported };
    explicit LockedFile(const QString &path, int flags = O_RDWR | O_CREAT, Need need = Need::required);
    // The lock only when no one else holds it now: none while another holder keeps it (no
    // wait). Throws FileError when the file cannot be opened or locked for another reason.
    static std::optional<LockedFile> tryLock(const QString &path, int flags = O_RDWR | O_CREAT);
    int fd() const { return m_fd.get(); }
    const QString &path() const { return m_path; }

private:
    LockedFile(const QString &path, UniqueFd fd) : m_path(path), m_fd(std::move(fd)) {}

    QString m_path;
    UniqueFd m_fd;
};

// A folder tree (the vault) entered only through its root's descriptor: every file is opened
// relative to it, and what was opened is checked on its descriptor to lie inside the tree.
class Tree
{
public:
    // Opens the root; throws FileError when it is no folder that can be opened.
    explicit Tree(const QString &root);

    const QString &root() const { return m_root; }
    int fd() const { return m_fd.get(); }

    // Opens the folder at `relative` ("" for the root) without following a link at any step.
    UniqueFd openFolder(const QString &relative) const;
    // Opens the regular file at `relative` (a final link only when it leads to a file inside
    // the tree); `attributes` are those of the descriptor. Throws FileError.
    UniqueFd openFile(const QString &relative, struct stat *attributes = nullptr) const;
    // The same, with the descriptor's attributes of `mask` read by statx (one call where the
    // file is plainly inside: the same call checks it is a regular file).
    UniqueFd openFile(const QString &relative, struct statx &attributes, unsigned mask) const;
    // The file's bytes, at most `limit`.
    QByteArray read(const QString &relative, qint64 limit) const;
    // Nothing when the file is missing, unreadable, no regular file, outside or too large.
    std::optional<QByteArray> tryRead(const QString &relative, qint64 limit) const;
    // The same, decoded as strict UTF-8 (a leading BOM dropped).
    std::optional<QString> tryReadText(const QString &relative, qint64 limit) const;

    // True when the open descriptor's file lies inside the tree.
    bool holds(int fd) const;

private:
    // The parent folder's descriptor and the last name of `relative`; `held` keeps a folder
    // opened on the way (long paths are walked one name at a time).
    std::pair<int, QByteArray> reach(const QByteArray &relative, UniqueFd &held) const;

    QString m_root;
    QString m_realRoot;
    UniqueFd m_fd;
};

// The entries of one folder ("." and ".." left out), in the file system's order.
class DirectoryLister
{
public:
    // Lists the folder behind the descriptor (taken over). Throws FileError.
    DirectoryLister(UniqueFd folder, const QString &shownPath);
    // Opens and lists the folder at `path`. Throws FileError.
    explicit DirectoryLister(const QString &path);

    struct Entry
    {
        const char *name;
        size_t length;
        unsigned char type; // DT_* (DT_UNKNOWN where the file system does not say)
        // The vault's name for it (see nameOf); nothing for bytes that are no UTF-8.
        std::optional<QString> decoded() const { return nameOf(name, length); }
    };
    // The next entry; nothing at the end. Throws FileError when the listing fails part way.
    std::optional<Entry> next();

    // The folder's descriptor, for opening and reading attributes relative to it.
    int fd() const;
    const QString &path() const { return m_path; }
    // The attributes of an entry (statx, relative to the folder); the errno value on failure.
    int attributes(const char *name, unsigned mask, struct statx &into, bool followLink = false) const;

private:
    QString m_path;
    UniqueDir m_dir;
};

} // namespace FileSystem

} // namespace zelk
