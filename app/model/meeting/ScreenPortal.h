// A picture of the whole screen through the desktop portal's Screenshot interface, where the
// desktop lets no program read the screen itself (Wayland). Asynchronous only: the request and
// its answer travel over D-Bus on the main thread, the portal's file is read (and removed, as it
// was made for this request alone) on a pool thread. Nothing here asks the user anything itself.
#pragma once

#include "model/meeting/Waits.h"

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
    // A portal may take a request and never answer it: after this long the request is given up.
    static constexpr std::chrono::seconds answerLimit{30};

    explicit ScreenPortal(const QDBusConnection &bus = QDBusConnection::sessionBus(), Waits *waits = &Waits::timers(),
                          QObject *parent = nullptr);

    // Asks for a picture without a dialog and calls `done` once, on this object's thread, with
    // it, or with a null image when no portal answers, it refuses, or its file cannot be read;
    // `answered` is false when the portal took the request and let answerLimit pass without an
    // answer. Nothing is called once this object is gone.
    using Done = std::function<void(QImage picture, bool answered)>;
    void take(Done done);

    // Where the portal answers the request named by `token` of the connection `uniqueName`.
    static QString requestPath(const QString &uniqueName, const QString &token);

private:
    QDBusConnection m_bus;
    Waits *m_waits;
};

// One request's answer: the portal's Response signal on the request's own path.
class ScreenPortalRequest : public QObject
{
    Q_OBJECT

public:
    ScreenPortalRequest(const QDBusConnection &bus, ScreenPortal::Done done, QObject *parent);
    // Listens on `path` (the one asked for, or the one the portal names instead).
    void listen(const QString &path);
    void fail();
    // The answer did not come in time.
    void giveUp();

public Q_SLOTS:
    void response(uint code, const QVariantMap &results);

private:
    void finish(QImage picture, bool answered = true);

    QDBusConnection m_bus;
    QString m_path;
    ScreenPortal::Done m_done;
    bool m_answered = false;
};

} // namespace zelk
