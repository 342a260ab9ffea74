// Link titles fetched from an HTTP server on 127.0.0.1. The guard is the core's, made to admit
// the one test port (by its number or by a test host name), so every other loopback address,
// a second test server among them, stays refused.
#include "TestSupport.h"
#include "model/LinkTitleFetcher.h"
#include "vault/LinkTitle.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zelk;

namespace {

// A small HTTP/1.1 server: one answer per path, the connection closed after it (or kept open
// without an answer, for a stalled page). Counts the requests it receives.
class TestServer : public QObject
{
public:
    using Answer = std::function<void(QTcpSocket *)>;

    TestServer()
    {
        // No port is given, so the system picks a free one: two servers can run side by side, and
        // port() and url() hold good once the constructor returns.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path); }

    void route(const QString &path, Answer answer) { m_routes.insert(path, std::move(answer)); }
    // Each line in extraHeaders must end with its own \r\n, because the text is spliced in
    // directly before the Connection header; redirect() passes its Location line that way.
    void page(const QString &path, int status, const QByteArray &type, const QByteArray &body,
              const QByteArray &extraHeaders = {})
    {
        // Captured by value: the route runs long after page() has returned, and once for each
        // request to the path.
        route(path, [=](QTcpSocket *socket) {
            socket->write("HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: " + type
                          + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders
                          + "Connection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }
    void redirect(const QString &path, const QByteArray &location)
    {
        page(path, 302, "text/html", {}, "Location: " + location + "\r\n");
    }

    // Counted on accept, before a byte is read, so a test expecting 0 also catches a connection
    // that never sends a request.
    int connections = 0;
    QHash<QString, int> requests;
    QList<QByteArray> hosts;

private:
    void serve(QTcpSocket *socket)
    {
        // The head may arrive in pieces, so bytes are kept per socket until the blank line is
        // found. This reference points into the hash and is dead after the remove() below; the
        // lines are copied out first.
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = pending.left(end).split('\n');
        m_pending.remove(socket);
        // Splitting at '\n' leaves a '\r' on each header line. In "GET /html HTTP/1.1\r" it clings
        // to the third word, so the second is exactly "/html"; value() gives an empty path for a
        // malformed line instead of failing.
        const QString path = QString::fromLatin1(lines.value(0).split(' ').value(1));
        ++requests[path];
        for (const QByteArray &line : lines)
            if (line.toLower().startsWith("host:"))
                hosts << line.mid(5).trimmed();
        // An unknown path closes the connection without a byte, which is what the NoAnswer case
        // relies on.
        if (const auto answer = m_routes.constFind(path); answer != m_routes.cend())
            (*answer)(socket);
        else
            socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_routes;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

const QByteArray titled = "<!doctype html><html><head><title>Plain &amp; simple</title></head><body>Hi</body></html>";

class LinkTitles : public testing::Test
{
protected:
    void SetUp() override
    {
        server.page(QStringLiteral("/html"), 200, "text/html; charset=utf-8", titled);
        server.page(QStringLiteral("/xhtml"), 200, "application/xhtml+xml",
                    "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Strict page</title></head></html>");
        server.page(QStringLiteral("/text"), 200, "text/plain", "<title>Not a page</title>");
        server.page(QStringLiteral("/missing"), 404, "text/html", "<title>Not Found</title>");
        // The title starts after 12 bytes of tags and 200000 spaces, so a read of 200000 bytes
        // ends before it.
        server.page(QStringLiteral("/late"), 200, "text/html",
                    "<html><head>" + QByteArray(200000, ' ') + "<title>Too late</title></head></html>");
        // The limit falls inside a two-byte character.
        const QByteArray head = "<html><head><title>Caf\xC3\xA9</title></head><body>";
        // Head and padding make 199999 bytes; the character's first byte is number 200000 and its
        // second falls outside. The title near the start must still decode.
        server.page(QStringLiteral("/cut"), 200, "text/html",
                    head + QByteArray(200000 - head.size() - 1, 'x') + "\xC3\xA9</body></html>");
        server.redirect(QStringLiteral("/relative"), "/html");
        server.redirect(QStringLiteral("/absolute"), server.url(QStringLiteral("/html")).toLatin1());
        server.redirect(QStringLiteral("/elsewhere"), other.url(QStringLiteral("/html")).toLatin1());
        server.redirect(QStringLiteral("/loop"), "/loop");
        // Promises 5000 bytes, sends 12 and leaves the connection open, so the fetcher itself has
        // to give up.
        server.route(QStringLiteral("/stall"), [](QTcpSocket *socket) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5000\r\n\r\n<html><head>");
        });
        other.page(QStringLiteral("/html"), 200, "text/html", titled);
    }

    // The core's guard, but for the test server's own port (as 127.0.0.1 or "titles.test").
    LinkTitleFetcher::Options options() const
    {
        LinkTitleFetcher::Options options;
        const quint16 port = server.port();
        options.vet = [port](const QUrl &url) -> std::optional<QStringList> {
            const bool test = url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("titles.test");
            // Host, scheme and port must all match; url.port() is -1 when the URL names none. The
            // answer is the address to connect to, so "titles.test" needs no name lookup.
            if (test && url.scheme() == QLatin1String("http") && url.port() == port)
                return QStringList(QStringLiteral("127.0.0.1"));
            return LinkTitle::fetchableAddresses(url);
        };
        return options;
    }

    // Runs one fetch to its end. It spins an event loop instead of blocking because the test
    // servers live in this thread and could not answer otherwise.
    LinkTitleFetcher::Outcome fetch(const QString &url)
    {
        QFutureWatcher<LinkTitleFetcher::Outcome> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(LinkTitleFetcher::fetch(QUrl(url), options()));
        // A quit() sent before exec() is not remembered, so the loop is entered only while the
        // fetch is still running.
        if (!watcher.isFinished())
            loop.exec();
        return watcher.result();
    }

    TestServer server;
    TestServer other;
};

struct TitleCase
{
    const char *name;
    const char *path;
    std::optional<const char *> title;
};

class LinkTitlesPages : public LinkTitles, public testing::WithParamInterface<TitleCase> {};

TEST_P(LinkTitlesPages, GivesTheTitleOrNothing)
{
    const LinkTitleFetcher::Outcome outcome = fetch(server.url(QString::fromLatin1(GetParam().path)));
    if (GetParam().title)
        EXPECT_EQ(outcome.title, QString::fromUtf8(*GetParam().title));
    else
        EXPECT_EQ(outcome.title, std::nullopt) << outcome.title.value_or(QString()).toStdString();
    // Holds for each case, but matters for /elsewhere: the redirect target has to be vetted before
    // a connection is opened, not after.
    EXPECT_EQ(other.connections, 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, LinkTitlesPages,
    testing::Values(TitleCase{"Html", "/html", "Plain & simple"},
                    TitleCase{"Xhtml", "/xhtml", "Strict page"},
                    TitleCase{"PlainText", "/text", std::nullopt},
                    TitleCase{"NotFound", "/missing", std::nullopt},
                    TitleCase{"TitleAfterTheLimit", "/late", std::nullopt},
                    TitleCase{"CutInsideACharacter", "/cut", "Caf\xC3\xA9"},
                    TitleCase{"RelativeRedirect", "/relative", "Plain & simple"},
                    TitleCase{"AbsoluteRedirect", "/absolute", "Plain & simple"},
                    TitleCase{"RedirectToARefusedAddress", "/elsewhere", std::nullopt},
                    TitleCase{"NoAnswer", "/nothing-here", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LinkTitles, ReadsNoMoreThanTheLimit)
{
    const LinkTitleFetcher::Outcome outcome = fetch(server.url(QStringLiteral("/late")));
    EXPECT_EQ(outcome.bytesRead, 200000);
}

TEST_F(LinkTitles, ARedirectLoopStopsAtTheCap)
{
    const LinkTitleFetcher::Outcome outcome = fetch(server.url(QStringLiteral("/loop")));
    EXPECT_EQ(outcome.title, std::nullopt);
    // The first request is no redirect, hence the extra one: with a limit of 5, the path would be
    // asked 6 times.
    EXPECT_EQ(server.requests.value(QStringLiteral("/loop")), options().redirectLimit + 1);
    EXPECT_EQ(outcome.requests, options().redirectLimit + 1);
}

TEST_F(LinkTitles, RefusedAddressesGetNoRequest)
{
    // Each URL misses one condition of the test guard: the port, the scheme, then the host name,
    // although localhost leads to the same machine.
    for (const QString &url : {other.url(QStringLiteral("/html")), QStringLiteral("ftp://127.0.0.1:%1/html").arg(server.port()),
                               QStringLiteral("http://localhost:%1/html").arg(server.port())}) {
        const LinkTitleFetcher::Outcome outcome = fetch(url);
        EXPECT_EQ(outcome.title, std::nullopt) << url.toStdString();
        EXPECT_EQ(outcome.requests, 0) << url.toStdString();
    }
    EXPECT_EQ(other.connections + server.connections, 0);
}

TEST_F(LinkTitles, ConnectsToTheVettedAddressUnderTheNameGiven)
{
    // "titles.test" resolves nowhere: only the address the guard vetted can have answered.
    const LinkTitleFetcher::Outcome outcome = fetch(QStringLiteral("http://titles.test:%1/html").arg(server.port()));
    EXPECT_EQ(outcome.title, QStringLiteral("Plain & simple"));
    // One entry only, so there was a single request, and it carried the name and port of the URL,
    // not 127.0.0.1.
    EXPECT_EQ(server.hosts, QList<QByteArray>({"titles.test:" + QByteArray::number(server.port())}));
}

TEST_F(LinkTitles, AStalledBodyGivesNothing)
{
    const LinkTitleFetcher::Outcome outcome = fetch(server.url(QStringLiteral("/stall")));
    EXPECT_EQ(outcome.title, std::nullopt);
    EXPECT_EQ(server.requests.value(QStringLiteral("/stall")), 1);
}

// Goes through title(), called without options, so the test guard is not in play. The page has a
// good title, so nullopt together with zero connections shows the refusal came before connecting.
TEST(LinkTitlesGuard, ThePublicEntryRefusesLoopback)
{
    TestServer server;
    server.page(QStringLiteral("/html"), 200, "text/html", titled);
    QFutureWatcher<std::optional<QString>> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(LinkTitleFetcher::title(QUrl(server.url(QStringLiteral("/html")))));
    if (!watcher.isFinished())
        loop.exec();
    EXPECT_EQ(watcher.result(), std::nullopt);
    EXPECT_EQ(server.connections, 0);
}

} // namespace
