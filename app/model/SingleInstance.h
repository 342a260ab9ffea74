// One Zelk per user and settings folder: the first start listens on a local socket that only
// its user can reach; a later start hands its folder (or nothing) to it and ends, and the first
// opens that folder and comes to the front. Beside the socket, the instance holds a lock file
// for as long as its process lives (the kernel drops it when the process is gone): an instance
// that is quitting stops answering, but a start meanwhile (the relaunch after a language
// change) sees the lock, waits for the process to end, within a bound, and only then takes over;
// past the bound it ends without a window.
#pragma once

#include "support/FileSystem.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

class QLocalServer;

namespace zelk {

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // `busy`: an instance that no longer answers still runs (it is quitting); this start must
    // open no window.
    enum class Claim { first, handedOver, busy };

    // $XDG_RUNTIME_DIR/zelk-<key>.socket, else "zelk-<uid>-<key>" in the temporary folder; the
    // key stands for the settings file, so each settings folder has its own instance.
    static QString defaultName();

    explicit SingleInstance(const QString &name = defaultName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    const QString &name() const { return m_name; }
    bool isListening() const;

    // Becomes the instance, or hands `folder` (an absolute path or empty) to the running one
    // and returns handedOver once it has answered. While the name is held by an instance that
    // does not answer (it is ending), tries again until `bound` has passed; then it takes the
    // name when no living instance holds the lock, and is `busy` when one does.
    // Blocks the calling thread for at most about `bound`: run it before the window exists.
    Claim claim(const QString &folder, std::chrono::milliseconds bound = std::chrono::milliseconds(5000));
    // Stops answering and frees the socket; the lock stays until destruction or the process's end.
    void release();
    // The lock file beside the name.
    static QString lockPath(const QString &name);

    // Sends `folder` to the instance listening on `name`; true when it answered.
    static bool handOver(const QString &name, const QString &folder, std::chrono::milliseconds wait);

Q_SIGNALS:
    // Another start asked for this instance; `folder` is empty when it named none.
    void requested(const QString &folder);

private:
    bool listen();
    // Takes the lock (kept from then on); false while a living instance holds it.
    bool lock();
    void accept();

    QString m_name;
    QLocalServer *m_server = nullptr;
    std::optional<FileSystem::LockedFile> m_lock;
};

} // namespace zelk
