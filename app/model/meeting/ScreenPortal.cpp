/*
 * Asks the desktop portal for a screenshot and follows each request with an object of its own. A
 * request can end through an error reply, the Response signal or the time limit; the first to
 * arrive sets m_answered, which makes the others return at once. Each ending leads to finish(),
 * which hands over the picture and schedules the request's deletion.
 */
#include "model/meeting/ScreenPortal.h"

#include "model/Background.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QUrl>
#include <QUuid>

namespace zelk {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

} // namespace

ScreenPortal::ScreenPortal(const QDBusConnection &bus, Waits *waits, QObject *parent)
    : QObject(parent), m_bus(bus), m_waits(waits)
{
}

// Builds the path from the caller's bus name, without its leading colon and with dots turned into
// underscores: ":1.42" and token "zelk7" give
// "/org/freedesktop/portal/desktop/request/1_42/zelk7".
QString ScreenPortal::requestPath(const QString &uniqueName, const QString &token)
{
    QString sender = uniqueName;
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void ScreenPortal::take(Done done)
{
    // Unique for the whole process: an answer to an older request never reaches a newer one.
    const QString token = QStringLiteral("zelk") + QUuid::createUuid().toString(QUuid::Id128);
    // As a child of the portal object, a pending request is destroyed with it, and its callback is
    // then never called.
    auto *request = new ScreenPortalRequest(m_bus, std::move(done), this);
    // Listening before asking: the answer may come before the call's reply.
    request->listen(requestPath(m_bus.baseService(), token));
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, screenshotInterface,
                                                       QStringLiteral("Screenshot"));
    // The handle token must be the one used for the path above, or the answer would arrive on
    // another path.
    call << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("modal"), false},
                        {QStringLiteral("interactive"), false}};
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), request);
    // A successful reply carries no picture, only the path where the answer will appear.
    connect(watcher, &QDBusPendingCallWatcher::finished, request, [request](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *call;
        if (reply.isError())
            request->fail();
        else
            request->listen(reply.value().path());
    });
    // The limit runs from the asking, so it covers the call's reply and the Response signal
    // together.
    m_waits->after(answerLimit, request, [request] { request->giveUp(); });
}

ScreenPortalRequest::ScreenPortalRequest(const QDBusConnection &bus, ScreenPortal::Done done, QObject *parent)
    : QObject(parent), m_bus(bus), m_done(std::move(done))
{
}

void ScreenPortalRequest::listen(const QString &path)
{
    // Called for the predicted path and again for the one in the reply. Usually they are equal and
    // nothing changes; otherwise the subscription moves to the new path.
    if (path == m_path || m_answered)
        return;
    if (!m_path.isEmpty())
        m_bus.disconnect(QString(), m_path, requestInterface, QStringLiteral("Response"), this,
                         SLOT(response(uint,QVariantMap)));
    m_path = path;
    // The slot is named by its text signature, so a change to response() or its parameters breaks
    // this at run time, not when compiling.
    m_bus.connect(QString(), m_path, requestInterface, QStringLiteral("Response"), this, SLOT(response(uint,QVariantMap)));
}

void ScreenPortalRequest::fail()
{
    if (m_answered)
        return;
    m_answered = true;
    // `answered` stays true here: an error is an answer, unlike the silence giveUp() reports.
    finish({});
}

void ScreenPortalRequest::giveUp()
{
    if (m_answered)
        return;
    m_answered = true;
    if (!m_path.isEmpty())
        m_bus.disconnect(QString(), m_path, requestInterface, QStringLiteral("Response"), this,
                         SLOT(response(uint,QVariantMap)));
    finish({}, false);
}

void ScreenPortalRequest::response(uint code, const QVariantMap &results)
{
    if (m_answered)
        return;
    // Set before the file is read, so a time limit that passes during the reading cannot end the
    // request with a null image.
    m_answered = true;
    m_bus.disconnect(QString(), m_path, requestInterface, QStringLiteral("Response"), this, SLOT(response(uint,QVariantMap)));
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    // A missing "uri" gives an empty URL, which is not a local file, so it ends like a refusal.
    if (code != 0 || !uri.isLocalFile()) {
        finish({});
        return;
    }
    Background::run(this, nullptr,
        [file = uri.toLocalFile()] {
            // The constructor reads the whole file, so it can be removed right after. An
            // unreadable one gives a null image and is removed as well.
            const QImage picture(file);
            QFile::remove(file);
            return picture;
        },
        [this](const QImage &picture) { finish(picture); });
}

void ScreenPortalRequest::finish(QImage picture, bool answered)
{
    // The callback is moved out before it runs, so a second finish() would find none to call.
    if (m_done)
        std::exchange(m_done, {})(std::move(picture), answered);
    deleteLater();
}

} // namespace zelk
