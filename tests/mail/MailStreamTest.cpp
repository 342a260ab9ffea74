// The transport: which plain connections it opens at all, failures to reach a server, and
// certificates it does not trust.
#include "DovecotServer.h"
#include "MailFailure.h"

#include "mail/IMAPClient.h"
#include "mail/MailError.h"
#include "mail/MailStream.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

// Checks the transport from the outside in: first which hosts count as local, then when a failure
// shows, then how the stream reads from a real socket, and last whose certificates it accepts.
// Opening throws only for a forbidden plain connection; an unreachable host or a bad certificate
// shows later, at the first read or during the client's start. The certificate tests need a
// running Dovecot and the openssl tool.
TEST(MailServer, OnlyLoopbackNamesAreLocal)
{
    for (const char *host : {"localhost", "127.0.0.1", "::1"})
        EXPECT_TRUE((MailServer{QString::fromUtf8(host), 143, MailSecurity::none}).isLocal()) << host;
    // Hosts are compared as written: other case, a leading space, another loopback address or the
    // long form of ::1 all count as remote.
    for (const char *host : {"LOCALHOST", " localhost", "127.0.0.2", "0:0:0:0:0:0:0:1", "mail.example.com"})
        EXPECT_FALSE((MailServer{QString::fromUtf8(host), 143, MailSecurity::none}).isLocal()) << host;
    EXPECT_EQ(MailSecurity::fromRawValue(u"startTLS")->value, MailSecurity::startTLS);
}

TEST(MailStream, RefusesAPlainConnectionToAnotherMachine)
{
    EXPECT_EQ(failureOf([] { MailStream::open(MailServer{QStringLiteral("LOCALHOST"), 143, MailSecurity::none}); }),
              MailError::Kind::insecureServer);
    EXPECT_EQ(failureOf([] { MailStream::open(MailServer{QStringLiteral("mail.example.com"), 143, MailSecurity::none}); }),
              MailError::Kind::insecureServer);
}

TEST(MailStream, AnUnknownHostShowsAtTheFirstRead)
{
    // The open itself succeeds, so a caller must expect this error from the first receive.
    auto stream = MailStream::open(MailServer{QStringLiteral("no-such-host.invalid"), 993, MailSecurity::tls});
    EXPECT_EQ(failureOf([&] { stream->receive(10); }), MailError::Kind::cantConnect);
    EXPECT_EQ(MailError::cantConnect().description(), QStringLiteral("Zelk couldn't reach the mail server."));
    EXPECT_EQ(MailError::refused(QStringLiteral("5.7.1 Relaying denied")).description(),
              QStringLiteral("The mail server refused: 5.7.1 Relaying denied"));
}

TEST(MailStream, KeepsBytesPastATimeLimitAndReportsTheEnd)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    auto stream = MailStream::open(MailServer{QStringLiteral("127.0.0.1"), listener.serverPort(), MailSecurity::none});
    stream->send("hello\r\n");
    ASSERT_TRUE(listener.waitForNewConnection(10000));
    std::unique_ptr<QTcpSocket> peer(listener.nextPendingConnection());
    // Reaching the time limit gives an empty optional, not an error, and the stream stays usable
    // for the reads below.
    EXPECT_EQ(stream->receive(0.1), std::nullopt);
    peer->write("* OK one line\r\n");
    peer->flush();
    // The peer hangs up before the line is read; the bytes already sent must still be delivered
    // ahead of the closed error.
    peer->disconnectFromHost();
    if (peer->state() != QAbstractSocket::UnconnectedState)
        peer->waitForDisconnected(10000);
    QByteArray got;
    // The line may arrive in several pieces, and a read that times out adds nothing.
    while (!got.endsWith('\n'))
        got += stream->receive(10).value_or(QByteArray());
    EXPECT_EQ(got, QByteArray("* OK one line\r\n"));
    EXPECT_EQ(failureOf([&] { stream->receive(10); }), MailError::Kind::closed);
    stream->close();
    // After the stream's own close the kind is cantConnect, which tells it apart from a hang-up by
    // the peer.
    EXPECT_EQ(failureOf([&] { stream->receive(1); }), MailError::Kind::cantConnect);
}

TEST(MailStream, RefusesACertificateItDoesNotTrust)
{
    // A TLS server with a certificate of the test CA that this connection was not told to trust.
    DovecotServer dovecot;
    ASSERT_TRUE(dovecot.isRunning()) << dovecot.startError().toStdString();
    // The system picks a free port; the listener has to be closed again so that openssl can bind
    // it.
    QTcpServer portFinder;
    ASSERT_TRUE(portFinder.listen(QHostAddress::LocalHost));
    const quint16 port = portFinder.serverPort();
    portFinder.close();
    QProcess server;
    server.start(QStringLiteral("openssl"),
                 {QStringLiteral("s_server"), QStringLiteral("-accept"), QStringLiteral("127.0.0.1:%1").arg(port),
                  QStringLiteral("-cert"), dovecot.folder() + QStringLiteral("/tls/server.pem"), QStringLiteral("-key"),
                  dovecot.folder() + QStringLiteral("/tls/server.key"), QStringLiteral("-quiet")});
    ASSERT_TRUE(server.waitForStarted());
    // Ready once it accepts (s_server prints nothing first with -quiet).
    bool ready = false;
    // Each round uses a fresh socket and waits at most 50 ms to connect and 25 ms more, so 200
    // rounds give up after about 15 seconds.
    for (int i = 0; i < 200 && !ready; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        ready = probe.waitForConnected(50);
        if (!ready)
            server.waitForReadyRead(25);
    }
    ASSERT_TRUE(ready);
    // No authority is passed to open, so the certificate can't be verified and start must fail.
    IMAPClient client(MailStream::open(MailServer{QStringLiteral("127.0.0.1"), port, MailSecurity::tls}));
    EXPECT_EQ(failureOf([&] { client.start(dovecot.user(), dovecot.password(), MailSecurity::tls); }),
              MailError::Kind::cantConnect);
    server.kill();
    server.waitForFinished();
}

TEST(MailStream, TrustsOnlyTheAuthorityItWasGiven)
{
    DovecotServer dovecot;
    ASSERT_TRUE(dovecot.isRunning()) << dovecot.startError().toStdString();
    IMAPClient untrusting(MailStream::open(dovecot.server(MailSecurity::tls)));
    EXPECT_EQ(failureOf([&] { untrusting.start(dovecot.user(), dovecot.password(), MailSecurity::tls); }),
              MailError::Kind::cantConnect);
    // With STARTTLS the certificate is met only in the middle of the conversation, and it has to
    // be refused there too.
    IMAPClient starting(MailStream::open(dovecot.server(MailSecurity::startTLS)));
    EXPECT_EQ(failureOf([&] { starting.start(dovecot.user(), dovecot.password(), MailSecurity::startTLS); }),
              MailError::Kind::cantConnect);
    // The same server with its authority handed over: this success shows that the two failures
    // above come from missing trust and not from the server.
    IMAPClient trusting(MailStream::open(dovecot.server(MailSecurity::tls), dovecot.authority()));
    EXPECT_NO_THROW(trusting.start(dovecot.user(), dovecot.password(), MailSecurity::tls));
}
