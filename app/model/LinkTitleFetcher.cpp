/*
 * Fetches a page one hop at a time and delivers its title through a future. Each hop first runs
 * the vet function on a pool thread, then sends a request to the first address it returned. A
 * redirect drops the current reply and starts another hop, so its URL is vetted as well. The body
 * is collected up to the byte limit or the end of the reply, then parsed. Success and failure both
 * end in finish, which settles the promise once and schedules the object's deletion.
 */
#include "model/LinkTitleFetcher.h"

#include "vault/LinkTitle.h"

#include <QFutureWatcher>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

namespace zelk {

namespace {

// Stores no cookie and sends none.
class NoCookies : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One fetch: its own manager (nothing shared between calls), one hop after another.
class Fetch : public QObject
{
public:
    Fetch(LinkTitleFetcher::Options options) : m_options(std::move(options))
    {
        m_manager.setCookieJar(new NoCookies(&m_manager));
        m_manager.setProxy(QNetworkProxy::NoProxy);
        // Under this policy Qt announces a redirect and waits for approval. None is given here:
        // the hop is made by hand, through the vet function.
        m_manager.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
        m_manager.setTransferTimeout(m_options.transferTimeout);
        m_manager.setStrictTransportSecurityEnabled(false);
        m_promise.start();
    }

    QFuture<LinkTitleFetcher::Outcome> future() { return m_promise.future(); }

    void hop(const QUrl &url)
    {
        // Counts requests already sent: with a limit of 5, the first request and five redirects
        // pass, and a seventh request is not made.
        if (m_outcome.requests > m_options.redirectLimit)
            return finish();
        m_url = url;
        auto *watcher = new QFutureWatcher<std::optional<QStringList>>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, url] {
            watcher->deleteLater();
            const std::optional<QStringList> addresses = watcher->result();
            if (!addresses || addresses->isEmpty())
                return finish();
            request(url, addresses->first());
        });
        // The task gets its own copies of the function and the URL, so the pool thread never
        // touches this object.
        watcher->setFuture(QtConcurrent::run([vet = m_options.vet, url] { return vet(url); }));
    }

private:
    void request(const QUrl &url, const QString &address)
    {
        // Connect to the vetted address itself, so that no second lookup of the name can lead
        // elsewhere; the name still goes out as the Host header and for TLS.
        QUrl target = url;
        target.setHost(address);
        QNetworkRequest request(target);
        QString host = url.host(QUrl::FullyEncoded);
        // QUrl returns an IPv6 host without brackets, but the Host header needs them to tell the
        // address from the port, as in [::1]:8080.
        if (host.contains(QLatin1Char(':')))
            host = QLatin1Char('[') + host + QLatin1Char(']');
        if (url.port() != -1)
            host += QLatin1Char(':') + QString::number(url.port());
        request.setRawHeader("Host", host.toLatin1());
        // The target URL now holds a bare address, so the certificate has to be checked against
        // the page's own host name.
        request.setPeerVerifyName(url.host());
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setTransferTimeout(m_options.transferTimeout);

        ++m_outcome.requests;
        m_buffer.clear();
        m_reply = m_manager.get(request);
        QNetworkReply *reply = m_reply;
        connect(reply, &QNetworkReply::redirected, this, [this, reply] { redirect(reply); });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
            // Handlers compare their reply with the current one, so a late signal from a dropped
            // reply changes nothing.
            if (reply != m_reply)
                return;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // A redirect can show up here or through the redirected signal. Whichever comes first
            // clears m_reply, and the other is then ignored.
            if (isRedirect(status))
                return redirect(reply);
            const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
            const QString mime = type.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
            if (status != 200 || !mime.contains(QLatin1String("html")))
                finish();
        });
        connect(reply, &QIODevice::readyRead, this, [this, reply] {
            if (reply != m_reply)
                return;
            // Reads only what is left of the limit: with 190,000 of 200,000 bytes held, at most
            // 10,000 more.
            m_buffer += reply->read(m_options.byteLimit - m_buffer.size());
            if (m_buffer.size() >= m_options.byteLimit)
                parse();
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            if (reply != m_reply)
                return;
            if (reply->error() != QNetworkReply::NoError)
                return finish();
            // Takes the bytes that arrived with the end of the reply, for a page shorter than the
            // limit.
            m_buffer += reply->read(m_options.byteLimit - m_buffer.size());
            parse();
        });
    }

    // The next hop goes through the guard again, from the address as the page named it.
    void redirect(QNetworkReply *reply)
    {
        if (reply != m_reply)
            return;
        // The header is copied before drop lets go of the reply. A relative location is resolved
        // against m_url, which still carries the host name, not the address connected to.
        const QByteArray location = reply->rawHeader("Location");
        drop();
        if (location.isEmpty())
            return finish();
        hop(m_url.resolved(QUrl::fromEncoded(location)));
    }

    void parse()
    {
        drop();
        m_outcome.bytesRead = m_buffer.size();
        QStringDecoder decoder(QStringDecoder::Utf8); // invalid sequences become U+FFFD
        m_outcome.title = LinkTitle::parse(decoder(m_buffer));
        finish();
    }

    void drop()
    {
        if (QNetworkReply *reply = m_reply) {
            // Cleared and disconnected before the abort, because abort emits finished straight
            // away and would re-enter the handlers above.
            m_reply = nullptr;
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }

    void finish()
    {
        // A second call would settle the promise twice, so only the first one counts.
        if (m_finished)
            return;
        m_finished = true;
        drop();
        m_promise.addResult(m_outcome);
        m_promise.finish();
        deleteLater();
    }

    LinkTitleFetcher::Options m_options;
    QNetworkAccessManager m_manager;
    QPromise<LinkTitleFetcher::Outcome> m_promise;
    LinkTitleFetcher::Outcome m_outcome;
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    QByteArray m_buffer;
    bool m_finished = false;
};

} // namespace

QFuture<LinkTitleFetcher::Outcome> LinkTitleFetcher::fetch(const QUrl &url, Options options)
{
    if (!options.vet)
        options.vet = [](const QUrl &address) { return LinkTitle::fetchableAddresses(address); };
    // No one else owns the object, which goes away after finish; the future is therefore taken
    // before the first hop starts.
    auto *fetch = new Fetch(std::move(options));
    QFuture<Outcome> future = fetch->future();
    fetch->hop(url);
    return future;
}

QFuture<std::optional<QString>> LinkTitleFetcher::title(const QUrl &url)
{
    return fetch(url, Options()).then([](const Outcome &outcome) { return outcome.title; });
}

} // namespace zelk
