// A picture of the whole screen through the desktop portal's Screenshot interface, where the
// desktop lets no program read the screen itself (Wayland). Asynchronous only: the request and
// its answer travel over D-Bus on the main thread, the portal's file is read (and removed, as it
// was made for this request alone) on a pool thread. Nothing here asks the user anything itself.
#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QVariantMap>
#include <functional>

namespace zelk {

class ScreenPortal : public QObject
{
    Q_OBJECT

public:
    explicit ScreenPortal(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    // Asks for a picture without a dialog and calls `done` once, on this object's thread, with
    // it, or with a null image when no portal answers, it refuses, or its file cannot be read.
    // Nothing is called once this object is gone.
    void take(std::function<void(QImage)> done);

    // Where the portal answers the request named by `token` of the connection `uniqueName`.
    static QString requestPath(const QString &uniqueName, const QString &token);

private:
    QDBusConnection m_bus;
};

// One request's answer: the portal's Response signal on the request's own path.
class ScreenPortalRequest : public QObject
{
    Q_OBJECT

public:
    ScreenPortalRequest(const QDBusConnection &bus, std::function<void(QImage)> done, QObject *parent);
    // Listens on `path` (the one asked for, or the one the portal names instead).
    void listen(const QString &path);
    void fail();

public Q_SLOTS:
    void response(uint code, const QVariantMap &results);

private:
    void finish(QImage picture);

    QDBusConnection m_bus;
    QString m_path;
    std::function<void(QImage)> m_done;
    bool m_answered = false;
};

} // namespace zelk
