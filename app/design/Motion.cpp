/*
 * Answers whether to animate and what time it is, in both cases from an override when one is set
 * and from the real source otherwise. The overrides and the desktop's answer live in
 * function-local statics. The first unpinned query sends the D-Bus call and returns false; the
 * reply, delivered by the event loop, can change later answers.
 */
#include "design/Motion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>

namespace zelk::Motion {

namespace {

std::optional<bool> &pinned()
{
    static std::optional<bool> value;
    return value;
}

std::function<double()> &clock()
{
    static std::function<double()> value;
    return value;
}

bool unwrapReduced(QVariant value)
{
    // The portal's Read wraps its value in nested variants, so the layers are peeled until
    // something else is left.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // Inverted, since the setting enables animations: false gives true here. A value that is not a
    // bool counts as not reduced.
    return value.userType() == QMetaType::Bool && !value.toBool();
}

// Animations stay on until the portal answers; the question is asked once, without waiting.
bool &desktopReduces()
{
    static bool value = false;
    static const bool asked = [] {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
        call << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
        auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher *done) {
            const QDBusMessage reply = done->reply();
            // An error reply, such as after the 2000 ms timeout, leaves `value` false.
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                value = unwrapReduced(reply.arguments().first());
            done->deleteLater();
        });
        return true;
    }();
    (void)asked;
    return value;
}

} // namespace

bool reduced()
{
    if (pinned())
        return *pinned();
    return desktopReduces();
}

void setReducedOverride(std::optional<bool> reduced)
{
    pinned() = reduced;
}

double now()
{
    if (clock())
        return clock()();
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.nsecsElapsed() / 1e9;
}

void setClock(std::function<double()> source)
{
    clock() = std::move(source);
}

} // namespace zelk::Motion
