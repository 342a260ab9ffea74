#include "design/Motion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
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

// The portal answers a variant inside a variant; a missing portal or key means animations on.
bool desktopReduces()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    QVariant value = reply.arguments().first();
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.userType() == QMetaType::Bool && !value.toBool();
}

} // namespace

bool reduced()
{
    if (pinned())
        return *pinned();
    static const bool desktop = desktopReduces();
    return desktop;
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
