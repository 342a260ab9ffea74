#include "vault/WatchedVault.h"

#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <cstdio>
#include <linux/magic.h>
#include <mutex>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace zelk {

namespace {

// Every change to a folder's entries, a file's content or attributes, and the folder's own
// removal or move. Reads (open, access, close without writing) are left out: the scan's own
// reads must not count as changes.
// (The folders are named through /proc/self/fd, so the link there must be followed.)
constexpr uint32_t watchedEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
    | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

struct WatchedVault::Watch : Vault::ScanObserver
{
    UniqueFd inotify;
    // The mount table, which signals a mount or unmount (no watch sees a folder covered by one).
    UniqueFd mounts;
    std::mutex lock;
    // The watches of the last walk; those the next walk does not renew are removed.
    QSet<int> watches;
    QSet<int> renewed;
    bool doubtful = false;
    dev_t rootDevice = 0;
    ino_t rootInode = 0;

    // True when any event (or a lost one) is waiting; reads them all.
    bool drain()
    {
        alignas(struct inotify_event) char buffer[16384];
        bool any = false;
        for (;;) {
            const ssize_t n = ::read(inotify.get(), buffer, sizeof buffer);
            if (n > 0) {
                any = true;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // EAGAIN: nothing more is queued; anything else leaves the queue in doubt.
            if (n < 0 && errno != EAGAIN)
                doubtful = true;
            return any;
        }
    }

    // Reads the mount table through, which clears its signal.
    void readMounts()
    {
        if (!mounts)
            return;
        char buffer[16384];
        ::lseek(mounts.get(), 0, SEEK_SET);
        while (::read(mounts.get(), buffer, sizeof buffer) > 0) {
        }
    }

    bool mountsChanged() const
    {
        if (!mounts)
            return true;
        struct pollfd probe {mounts.get(), POLLPRI, 0};
        return ::poll(&probe, 1, 0) != 0;
    }

    void folderOpened(int fd) override
    {
        if (!reportsChanges(fd)) {
            unwatchable();
            return;
        }
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
        const int wd = ::inotify_add_watch(inotify.get(), path, watchedEvents);
        std::lock_guard<std::mutex> guard(lock);
        if (wd < 0)
            doubtful = true; // the watch limit, or the folder went away
        else
            renewed.insert(wd);
    }

    void unwatchable() override
    {
        std::lock_guard<std::mutex> guard(lock);
        doubtful = true;
    }
};

WatchedVault::WatchedVault(const Vault &vault) : m_vault(vault) {}

WatchedVault::~WatchedVault() = default;

bool WatchedVault::reportsChanges(int folderFd)
{
    struct statfs fs {};
    if (::fstatfs(folderFd, &fs) != 0)
        return false;
    // Local disks and memory; never network, cluster or FUSE file systems (changes made on
    // another machine or by the FUSE server reach no watch), nor layered ones.
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

VaultSnapshot WatchedVault::scan()
{
    m_reused = false;
    // Opened as every scan opens it: a root that is gone or closed to us fails as a scan would.
    const FileSystem::Tree tree = m_vault.tree();
    struct stat root {};
    const bool rootKnown = ::fstat(tree.fd(), &root) == 0;
    if (m_watch && m_last && !m_watch->doubtful && !m_watch->mountsChanged() && rootKnown && root.st_dev == m_watch->rootDevice
        && root.st_ino == m_watch->rootInode) {
        // Events are queued as each change is made, before the changing call returns, so an
        // empty queue means nothing changed since the walk began.
        if (!m_watch->drain() && !m_watch->doubtful) {
            m_reused = true;
            return *m_last;
        }
    }

    if (!m_watch) {
        m_watch = std::make_unique<Watch>();
        m_watch->inotify = UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        m_watch->mounts = UniqueFd(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    }
    Watch &watch = *m_watch;
    if (!watch.inotify) {
        // No inotify here (or no instance left): every scan walks.
        m_last.reset();
        return m_vault.scan();
    }
    // The old scan goes first: a walk never holds two snapshots' worth of notes.
    m_last.reset();
    // Drained before the walk: what changes from here on is either seen by the walk or queued.
    watch.doubtful = false;
    watch.readMounts();
    watch.drain();
    watch.renewed.clear();
    watch.rootDevice = root.st_dev;
    watch.rootInode = root.st_ino;
    if (!rootKnown)
        watch.doubtful = true;
    try {
        m_last = m_vault.scan(&watch);
    } catch (...) {
        m_last.reset();
        throw;
    }
    for (int wd : std::as_const(watch.watches))
        if (!watch.renewed.contains(wd))
            ::inotify_rm_watch(watch.inotify.get(), wd);
    watch.watches = std::exchange(watch.renewed, {});
    return *m_last;
}

} // namespace zelk
