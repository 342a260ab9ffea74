/*
 * Wraps Qt's event-driven socket in calls that block up to a limit. open() only starts connecting;
 * the waits in send() and receive() carry the connection and the TLS handshake forward, so
 * failures surface there through fail(). Once m_closed is set, send(), receive() and startTLS()
 * throw before touching the socket.
 */
#include "mail/MailStream.h"

#include "mail/MailError.h"

#include <QDeadlineTimer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <cmath>

namespace zelk {

std::unique_ptr<MailConnection> MailStream::open(const MailServer &server,
                                                 const QList<QSslCertificate> &extraAuthorities)
{
    if (server.security == MailSecurity::none && !server.isLocal())
        throw MailError::insecureServer();
    auto socket = std::make_unique<QSslSocket>();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    if (!extraAuthorities.isEmpty())
        config.addCaCertificates(extraAuthorities);
    // Set explicitly, so a process-wide default with a weaker mode does not carry over.
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket->setSslConfiguration(config);
    const auto port = quint16(server.port);
    if (server.security == MailSecurity::tls)
        socket->connectToHostEncrypted(server.host, port);
    else
        socket->connectToHost(server.host, port);
    return std::unique_ptr<MailConnection>(new MailStream(std::move(socket)));
}

MailConnector MailStream::connector(const QList<QSslCertificate> &extraAuthorities)
{
    return [extraAuthorities](const MailServer &server) { return open(server, extraAuthorities); };
}

MailStream::MailStream(std::unique_ptr<QSslSocket> socket) : m_socket(std::move(socket)) {}

MailStream::~MailStream()
{
    close();
}

// Translates the socket's latest error, so it belongs straight after the failing operation, before
// another call replaces that error.
void MailStream::fail() const
{
    switch (m_socket->error()) {
    case QAbstractSocket::SocketTimeoutError:
        throw MailError::timedOut();
    case QAbstractSocket::RemoteHostClosedError:
        throw MailError::closed();
    default:
        throw MailError::cantConnect();
    }
}

void MailStream::send(const QByteArray &bytes)
{
    if (m_closed)
        throw MailError::cantConnect();
    if (m_socket->write(bytes) != bytes.size())
        fail();
    // One deadline covers the whole send: after 50 seconds of waiting, the next wait gets the
    // remaining 10.
    QDeadlineTimer deadline(writeLimitMs);
    while (m_socket->bytesToWrite() > 0) {
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            fail();
        if (deadline.hasExpired())
            throw MailError::timedOut();
        if (!m_socket->waitForBytesWritten(int(deadline.remainingTime())) && m_socket->bytesToWrite() > 0)
            fail();
    }
}

std::optional<QByteArray> MailStream::receive(double timeoutSeconds)
{
    if (m_closed)
        throw MailError::cantConnect();
    // Rounding up keeps a tiny wait from becoming zero: 0.0004 s gives 1 ms. The cap keeps the
    // value within the int passed to waitForReadyRead, and a negative limit, which Qt would read
    // as endless, becomes 0.
    const qint64 ms = timeoutSeconds > 0 ? qint64(std::min(std::ceil(timeoutSeconds * 1000), 2.0e9)) : 0;
    QDeadlineTimer deadline(ms);
    // A wake-up can bring only TLS records without application data: wait on until bytes or the limit.
    while (m_socket->bytesAvailable() == 0) {
        // Checked only while nothing is buffered, so bytes that came before the server hung up are
        // handed out first.
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            fail();
        if (!m_socket->waitForReadyRead(int(deadline.remainingTime())) && m_socket->bytesAvailable() == 0) {
            // A quiet server that is still connected is no error; the caller can call again.
            if (m_socket->error() == QAbstractSocket::SocketTimeoutError
                && m_socket->state() != QAbstractSocket::UnconnectedState)
                return std::nullopt;
            fail();
        }
        if (m_socket->bytesAvailable() == 0 && deadline.hasExpired())
            return std::nullopt;
    }
    return m_socket->read(chunkLimit);
}

void MailStream::startTLS()
{
    if (m_closed)
        throw MailError::cantConnect();
    // Bytes already here came in the clear after the server's go-ahead: whoever sent them must
    // not have them read as if they had come through TLS.
    if (m_socket->bytesAvailable() > 0) {
        close();
        throw MailError::cantConnect();
    }
    // Returns before the handshake is done, so a rejected certificate shows up in the next send or
    // receive.
    m_socket->startClientEncryption();
}

void MailStream::close() noexcept
{
    // Drops unsent data instead of waiting for it, so the destructor does not block on a slow
    // server.
    if (!m_closed && m_socket)
        m_socket->abort();
    m_closed = true;
}

} // namespace zelk
