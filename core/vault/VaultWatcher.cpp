/*
 * Turns inotify events below a vault root into at most one callback per batch of changes. start()
 * sets up the descriptors and the first watches on the caller's thread, then starts a thread that
 * shares ownership of the State. That thread polls, gathers changed paths into a batch, and when
 * the batch's deadline passes lets isVisibleChange decide whether the owner is called. The folder
 * map has no lock, because once the thread runs it alone uses the map; the count of decided
 * batches is read by other threads and is guarded by decidedLock. The destructor ends the loop
 * through an eventfd.
 */
#include "vault/VaultWatcher.h"

#include "support/FileSystem.h"

#include <QFile>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace zelk {

namespace {

// Subfolder moves are seen through the parent's IN_MOVED_FROM and IN_MOVED_TO. IN_ONLYDIR and
// IN_DONT_FOLLOW make the kernel refuse files and links even if an entry was swapped after it was
// listed.
constexpr uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM
    | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

bool isHiddenName(const char *name) { return name[0] == '.'; }

// As the scan names entries; a name that is no UTF-8 is no part of the vault.
std::optional<QString> nameOf(const char *name)
{
    return FileSystem::nameOf(name, std::strlen(name));
}

} // namespace

struct VaultWatcher::State
{
    QString root;
    Callback onChange;
    std::chrono::nanoseconds latency{};
    UniqueFd inotify;
    UniqueFd stop;
    std::unordered_map<int, QString> folders; // watch descriptor to folder path
    std::thread thread;
    mutable std::mutex decidedLock;
    mutable std::condition_variable decidedChanged;
    std::size_t decided = 0;

    bool watch(const QString &folder)
    {
        // For a folder this instance already watches, inotify returns the same descriptor, so
        // adding it again just replaces the stored path. rewatch() and start() rely on that.
        const int wd = ::inotify_add_watch(inotify.get(), QFile::encodeName(folder).constData(), watchMask);
        if (wd < 0)
            return false;
        folders[wd] = folder;
        return true;
    }

    // Watches a new folder and every non-hidden folder below it; links are not followed.
    void watchTree(const QString &folder)
    {
        // The watch comes before the listing: a subfolder made in between is listed, reported as
        // an event, or both, and being watched twice does no harm.
        if (!watch(folder))
            return;
        // Collected first and walked after the lister is destroyed, so deep trees do not pile up
        // open listers.
        std::vector<QString> subfolders;
        try {
            FileSystem::DirectoryLister lister(folder);
            while (const auto entry = lister.next()) {
                if (isHiddenName(entry->name))
                    continue;
                bool isFolder = entry->type == DT_DIR;
                // Some file systems give no type with the entry, so it has to be asked for.
                if (entry->type == DT_UNKNOWN) {
                    struct statx attributes {};
                    isFolder = lister.attributes(entry->name, STATX_TYPE, attributes) == 0
                        && S_ISDIR(attributes.stx_mode);
                }
                if (!isFolder)
                    continue;
                if (auto name = entry->decoded())
                    subfolders.push_back(folder + QLatin1Char('/') + *name);
            }
        } catch (const FileError &) {
            // Gone or unreadable meanwhile: what was listed is still watched.
        }
        for (const QString &subfolder : subfolders)
            watchTree(subfolder);
    }

    // A folder moved away: its watches would report under a stale path.
    void unwatchTree(const QString &folder)
    {
        // The slash keeps siblings apart: moving /v/a away must drop /v/a/b but not /v/ab.
        const QString prefix = folder + QLatin1Char('/');
        for (auto it = folders.begin(); it != folders.end();) {
            if (it->second == folder || it->second.startsWith(prefix)) {
                ::inotify_rm_watch(inotify.get(), it->first);
                it = folders.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Events were lost: folders made meanwhile have no watch yet, and moved ones are known under
    // their old names. Walk the tree again (a folder keeps its watch, under its present path)
    // and drop the watches of folders no longer found below the root.
    void rewatch()
    {
        // Example: 1 is /v, 2 is /v/a, 3 is /v/b; a was renamed to c and b left the vault. The
        // walk yields 1 as /v and 2 as /v/c, so only watch 3 is removed.
        std::unordered_map<int, QString> before;
        before.swap(folders);
        watchTree(root);
        for (const auto &[wd, folder] : before)
            if (!folders.count(wd))
                ::inotify_rm_watch(inotify.get(), wd);
    }

    // Reads what is waiting; appends the changed paths of this read to `batch`.
    void readEvents(QStringList &batch)
    {
        alignas(struct inotify_event) char buffer[64 * 1024];
        while (true) {
            const ssize_t n = ::read(inotify.get(), buffer, sizeof buffer);
            // The descriptor does not block, so an empty queue ends the loop here with EAGAIN.
            if (n <= 0)
                return;
            for (ssize_t offset = 0; offset < n;) {
                const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + offset);
                // Moved on before any `continue` below. `len` counts the name's padding too:
                // "a.md" is padded to 16 bytes after a 16-byte header, so the next event starts 32
                // bytes on.
                offset += ssize_t(sizeof(struct inotify_event) + event->len);
                // Tested before the lookup, since an overflow event carries descriptor -1 and
                // would be passed over there.
                if (event->mask & IN_Q_OVERFLOW) {
                    batch.append(root); // events were lost: count it as a change
                    rewatch();
                    continue;
                }
                // The kernel has dropped this watch, because the folder is gone or the watch was
                // removed here. For a watch unwatchTree() already erased, this does nothing.
                if (event->mask & IN_IGNORED) {
                    folders.erase(event->wd);
                    continue;
                }
                // Events queued before a watch was dropped can still arrive; with no path to
                // report them under, they are skipped.
                const auto folder = folders.find(event->wd);
                if (folder == folders.end())
                    continue;
                // An event without a name concerns the watched folder itself, such as
                // IN_DELETE_SELF.
                const bool named = event->len > 0 && event->name[0] != '\0';
                const std::optional<QString> name = named ? nameOf(event->name) : std::nullopt;
                // An entry whose name is no UTF-8 counts as a change of its folder.
                const QString path = name ? folder->second + QLatin1Char('/') + *name : folder->second;
                // `path` is a copy made beforehand, because both calls change the map and can
                // invalidate `folder`. Hidden folders get no watch, yet their path still joins the
                // batch and is judged with it.
                if (name && (event->mask & IN_ISDIR) && !isHiddenName(event->name)) {
                    if (event->mask & IN_MOVED_FROM)
                        unwatchTree(path);
                    else if (event->mask & (IN_CREATE | IN_MOVED_TO))
                        watchTree(path);
                }
                batch.append(path);
            }
        }
    }

    void run()
    {
        using Clock = std::chrono::steady_clock;
        QStringList batch;
        std::optional<Clock::time_point> deadline;
        while (true) {
            int timeout = -1;
            if (deadline) {
                // Rounded up: with 0.4 ms left, poll waits 1 ms, where rounding down would give 0
                // and spin until the deadline.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
                timeout = int(std::max<qint64>(0, left.count()));
            }
            struct pollfd fds[2] = {{stop.get(), POLLIN, 0}, {inotify.get(), POLLIN, 0}};
            const int ready = ::poll(fds, 2, timeout);
            if (ready < 0 && errno != EINTR)
                return;
            // Looked at before the events, so a stop drops an open batch without calling the
            // owner.
            if (fds[0].revents)
                return;
            if (fds[1].revents & POLLIN) {
                const qsizetype before = batch.size();
                readEvents(batch);
                // Later events do not push the deadline back, so steady writing cannot hold off
                // the callback. With a latency of 0.5 s, events at 0, 0.3 and 0.45 s are all
                // decided at 0.5 s.
                if (!deadline && batch.size() > before)
                    deadline = Clock::now() + latency;
            }
            if (deadline && Clock::now() >= *deadline) {
                // Batch and deadline are emptied before the callback; changes made while it runs
                // wait in the inotify queue and open the next batch.
                const QStringList paths = std::exchange(batch, {});
                deadline.reset();
                if (isVisibleChange(root, paths))
                    onChange();
                {
                    // Counted after the callback returned, so whoever sees the new count knows the
                    // call is over. The lock is not held during the callback, which may therefore
                    // ask for the count.
                    std::lock_guard<std::mutex> guard(decidedLock);
                    ++decided;
                }
                decidedChanged.notify_all();
            }
        }
    }
};

VaultWatcher::VaultWatcher(std::shared_ptr<State> state) : m_state(std::move(state)) {}

std::unique_ptr<VaultWatcher> VaultWatcher::start(const QString &root, double latency, Callback onChange)
{
    auto state = std::make_shared<State>();
    // The root must be resolved because its watch refuses a link. realpath allocates the result,
    // which is freed below.
    char *resolved = ::realpath(QFile::encodeName(root).constData(), nullptr);
    state->root = resolved ? QFile::decodeName(resolved) : root;
    ::free(resolved);
    state->onChange = std::move(onChange);
    state->latency = std::chrono::nanoseconds(qint64(std::max(0.0, latency) * 1e9));
    state->inotify.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    state->stop.reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    // watchTree() reports no failure, so the root is tried on its own first.
    if (!state->inotify || !state->stop || !state->watch(state->root))
        return nullptr;
    // Only the map is emptied; the root's watch stays and the walk finds it again under the same
    // descriptor.
    state->folders.clear();
    state->watchTree(state->root);
    // The thread keeps its own reference, so a detached teardown cannot pull the state away.
    state->thread = std::thread([state] { state->run(); });
    return std::unique_ptr<VaultWatcher>(new VaultWatcher(state));
}

VaultWatcher::~VaultWatcher()
{
    // An eventfd takes a 64-bit number. Nothing reads it back, so the descriptor stays readable
    // and the loop sees it at its next poll.
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(m_state->stop.get(), &one, sizeof one);
    if (m_state->thread.get_id() == std::this_thread::get_id())
        m_state->thread.detach(); // destroyed from its own callback: let the loop end by itself
    else if (m_state->thread.joinable())
        m_state->thread.join();
}

QString VaultWatcher::root() const
{
    // Needs no lock: the root is set before the thread starts and not changed afterwards.
    return m_state->root;
}

std::size_t VaultWatcher::batchesDecided() const
{
    std::lock_guard<std::mutex> guard(m_state->decidedLock);
    return m_state->decided;
}

bool VaultWatcher::waitForBatches(std::size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> guard(m_state->decidedLock);
    // The condition is tested before waiting, so a count already reached returns true at once.
    return m_state->decidedChanged.wait_for(guard, limit, [&] { return m_state->decided >= count; });
}

bool VaultWatcher::isVisibleChange(const QString &root, const QStringList &paths)
{
    const QString prefix = root + QLatin1Char('/');
    for (const QString &path : paths) {
        if (!path.startsWith(prefix))
            return true;
        // Only components below the root count, so a root inside a dot folder still reports. For
        // root /v, /v/notes/.tmp/a.md is hidden by its middle piece, while /v/notes/a.md is
        // visible.
        const QStringList pieces = path.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (pieces.isEmpty())
            return true;
        bool hidden = false;
        for (const QString &piece : pieces)
            if (piece.startsWith(QLatin1Char('.'))) {
                hidden = true;
                break;
            }
        if (!hidden)
            return true;
    }
    return false;
}

} // namespace zelk
