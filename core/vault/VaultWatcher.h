// Watches a vault folder tree with recursive inotify and calls its owner once for each batch
// of changes that touches something visible. It never reads notes and never rescans itself.
#pragma once

#include <chrono>
#include <cstddef>

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace zelk {

class VaultWatcher
{
public:
    // Called on the watcher's own thread, never on the caller's; hand work to the thread that
    // needs it and return. Never destroy the watcher from inside the callback.
    using Callback = std::function<void()>;

    // Starts watching every non-hidden folder below `root` (symbolic links are not followed) and
    // coalesces events: the first event after a quiet spell opens a batch that closes `latency`
    // seconds later. Nothing when inotify or the root's watch cannot be set up.
    static std::unique_ptr<VaultWatcher> start(const QString &root, double latency, Callback onChange);

    // Stops watching; waits for a batch in progress, so no call comes after it returns.
    ~VaultWatcher();
    VaultWatcher(const VaultWatcher &) = delete;
    VaultWatcher &operator=(const VaultWatcher &) = delete;

    // The root with symbolic links resolved, the form in which changes are reported.
    QString root() const;

    // The batches decided so far (each either reported or found to hold hidden paths only), and
    // a wait for the count to reach `count`: a caller can tell that changes were seen and
    // passed over without waiting out the latency itself. False when the time ran out.
    std::size_t batchesDecided() const;
    bool waitForBatches(std::size_t count, std::chrono::milliseconds limit) const;

    // Whether a batch of changed absolute paths calls the owner: yes as soon as one path is the
    // root itself, lies elsewhere, or has no component below the root that begins with ".".
    static bool isVisibleChange(const QString &root, const QStringList &paths);

    struct State;

private:
    explicit VaultWatcher(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

} // namespace zelk
