/*
 * Checks a signed feed for a newer release and reports the outcome; it downloads and installs
 * nothing. With a complete configuration, the updater creates one check object and queues a quiet
 * first check. A check fetches the feed, verifies its signature, and only then parses it and
 * compares versions. Every outcome, early failures included, passes through one exit that stores
 * the result and emits it together with whether the user had asked.
 */
#include "model/AppUpdater.h"

#include "design/Catalog.h"
#include "support/Text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <sodium.h>

namespace zelk {

namespace {

// A feed is a few hundred bytes; anything much larger is no feed.
constexpr qint64 maximumFeedSize = 64 * 1024;

UpdateCheck::Result failure(const QString &problem)
{
    UpdateCheck::Result result;
    result.outcome = UpdateCheck::Result::failed;
    result.problem = problem;
    return result;
}

// Applied both to the feed's address and to the page the feed names; the host test turns away an
// https address that leads nowhere.
bool isSecure(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

AppUpdater::Configuration AppUpdater::Configuration::ofBuild()
{
    return {QStringLiteral(ZELK_UPDATE_FEED), QStringLiteral(ZELK_UPDATE_PUBLIC_KEY)};
}

AppUpdater::AppUpdater(const Configuration &configuration, QObject *parent) : QObject(parent)
{
    // An incomplete configuration creates no check object, so no request is ever sent from here.
    if (!configuration.isComplete())
        return;
    m_controller = new UpdateCheck(configuration, QStringLiteral(ZELK_VERSION), this);
    // The zero timer waits for the event loop, leaving the creator time to connect to the signal.
    // As the timer's context, the check object also cancels the call if it is destroyed first.
    QTimer::singleShot(0, m_controller, [check = m_controller] { check->checkForUpdates(false); });
}

QString UpdateCheck::Result::describe() const
{
    switch (outcome) {
    case upToDate: return Catalog::tr("Zelk is up to date.");
    case newer: return Catalog::tr("Zelk %1 is available at %2.").arg(version, page.toString());
    case failed: return problem;
    }
    return {};
}

UpdateCheck::UpdateCheck(const AppUpdater::Configuration &configuration, const QString &currentVersion,
                         QObject *parent)
    : QObject(parent), m_configuration(configuration), m_currentVersion(currentVersion),
      m_network(new QNetworkAccessManager(this))
{
}

void UpdateCheck::checkForUpdates(bool interactive)
{
    // The flag only rises here: if the user asks while a quiet check is running, no second request
    // starts, but the running one reports as interactive.
    m_interactive = m_interactive || interactive;
    if (m_reply)
        return;
    const QUrl feed(m_configuration.feed);
    if (!isSecure(feed)) {
        done(failure(Catalog::tr("The update feed must use a secure (https) address.")));
        return;
    }
    QNetworkRequest request(feed);
    // Redirects are followed only within the same scheme, host and port.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(30000);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // Stops an oversized download early. Aborting emits finished, whose handler clears
        // m_reply, so nothing may use that pointer after this call.
        if (received > maximumFeedSize)
            m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        // Cleared before any result goes out, so a listener can start a new check at once. The
        // reply is deleted later because its own signal is still being delivered.
        QNetworkReply *reply = std::exchange(m_reply, nullptr);
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            done(failure(Catalog::tr("Could not check for updates: %1").arg(reply->errorString())));
            return;
        }
        // The one extra byte tells a feed of exactly 65536 bytes, which passes, from a larger one,
        // which gives 65537 and fails.
        const QByteArray feed = reply->read(maximumFeedSize + 1);
        if (feed.size() > maximumFeedSize) {
            done(failure(Catalog::tr("The update feed could not be read.")));
            return;
        }
        const QByteArray key = QByteArray::fromBase64(m_configuration.publicKey.toLatin1());
        done(evaluate(feed, key, m_currentVersion));
    });
}

void UpdateCheck::done(const Result &result)
{
    // Reset before emitting, so a check started by a listener begins with its own flag.
    const bool interactive = std::exchange(m_interactive, false);
    m_result = result;
    Q_EMIT finished(result, interactive);
}

// The feed is one line of base64 signature followed by the signed JSON. Works from its arguments
// alone, without the network or the object's state.
UpdateCheck::Result UpdateCheck::evaluate(const QByteArray &feed, const QByteArray &publicKey,
                                          const QString &currentVersion)
{
    // sodium_init returns 1 when the library is already initialised, so only a negative value is a
    // failure.
    if (sodium_init() < 0 || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return failure(Catalog::tr("The update signing key of this build is not valid."));
    const qsizetype lineEnd = feed.indexOf('\n');
    const QByteArray signature =
        lineEnd < 0 ? QByteArray() : QByteArray::fromBase64(feed.left(lineEnd).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // The body is taken byte for byte, since trimming even a final newline would break the
    // signature. Without a line break both parts stay empty and the length test below refuses the
    // feed.
    const QByteArray body = lineEnd < 0 ? QByteArray() : feed.mid(lineEnd + 1);
    // Nothing of the feed is read before its signature is known to be good.
    if (signature.size() != crypto_sign_BYTES
        || crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(body.constData()),
                                       quint64(body.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
               != 0)
        return failure(Catalog::tr("The update feed's signature is not valid."));

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // After a failed parse this is merely an empty object, so the lookups are harmless and one
    // test below covers all the errors.
    const QJsonObject object = document.object();
    const QString version = object.value(QStringLiteral("version")).toString();
    const QUrl page(object.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    const std::optional<int> order = compareVersions(version, currentVersion);
    if (error.error != QJsonParseError::NoError || !document.isObject() || !order)
        return failure(Catalog::tr("The update feed could not be read."));
    // The same or an older version ends here, before the page address is looked at.
    if (*order <= 0)
        return Result{};
    if (!isSecure(page))
        return failure(Catalog::tr("The update feed could not be read."));
    Result result;
    result.outcome = Result::newer;
    result.version = version;
    result.page = page;
    return result;
}

// Compares part by part as numbers, so 1.10 is above 1.9. One part that does not parse leaves the
// whole comparison without an answer.
std::optional<int> UpdateCheck::compareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    QList<qint64> x, y;
    for (const auto &[parts, numbers] : {std::pair{&left, &x}, std::pair{&right, &y}}) {
        for (const QString &part : *parts) {
            const std::optional<qint64> number = Text::parseDigits(part);
            if (!number)
                return std::nullopt;
            numbers->append(*number);
        }
    }
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        // Missing parts count as zero, making 1.2 equal to 1.2.0.
        const qint64 p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}

} // namespace zelk
