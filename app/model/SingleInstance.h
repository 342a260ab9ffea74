// One Zelk per user and settings folder: the first start listens on a local socket that only
// its user can reach; a later start hands its folder (or nothing) to it and ends, and the first
// opens that folder and comes to the front. An instance that is quitting lets go of the name
// first, so a start meanwhile (the relaunch after a language change) waits for it, within a
// bound, and then takes over.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>

class QLocalServer;

namespace zelk {

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Claim { first, handedOver };

    // $XDG_RUNTIME_DIR/zelk-<key>.socket, else "zelk-<uid>-<key>" in the temporary folder; the
    // key stands for the settings file, so each settings folder has its own instance.
    static QString defaultName();

    explicit SingleInstance(const QString &name = defaultName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    const QString &name() const { return m_name; }
    bool isListening() const;

    // Becomes the instance, or hands `folder` (an absolute path or empty) to the running one
    // and returns handedOver once it has answered. While the name is held by an instance that
    // does not answer (it is ending), tries again until `bound` has passed, then takes the name.
    // Blocks the calling thread for at most about `bound`: run it before the window exists.
    Claim claim(const QString &folder, std::chrono::milliseconds bound = std::chrono::milliseconds(5000));
    // Stops answering and frees the name (also done on destruction).
    void release();

    // Sends `folder` to the instance listening on `name`; true when it answered.
    static bool handOver(const QString &name, const QString &folder, std::chrono::milliseconds wait);

Q_SIGNALS:
    // Another start asked for this instance; `folder` is empty when it named none.
    void requested(const QString &folder);

private:
    bool listen();
    void accept();

    QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace zelk
