// The one real MailConnection: a TCP connection through Qt Network, TLS from the first byte,
// plain for a later STARTTLS, or plain to a server on this machine only. Certificates get Qt's
// default checks against the host name; a caller may add authorities to trust (a test's own
// CA), never switch the checks off. Blocking: it lives on, and is used from, one thread.
#pragma once

#include "mail/MailConnection.h"

#include <QList>
#include <QSslCertificate>

class QSslSocket;

namespace zelk {

class MailStream final : public MailConnection
{
public:
    // Throws MailError::insecureServer for a plain connection to a host that is not local,
    // before any network activity. It does not wait for the connection: a host that cannot be
    // reached is reported by the first send or receive.
    static std::unique_ptr<MailConnection> open(const MailServer &server,
                                                const QList<QSslCertificate> &extraAuthorities = {});
    // The default connector.
    static MailConnector connector(const QList<QSslCertificate> &extraAuthorities = {});

    ~MailStream() override;

    void send(const QByteArray &bytes) override;
    std::optional<QByteArray> receive(double timeoutSeconds) override;
    void startTLS() override;
    void close() noexcept override;

    static constexpr int writeLimitMs = 60000;
    static constexpr qint64 chunkLimit = 0x40000;

private:
    explicit MailStream(std::unique_ptr<QSslSocket> socket);
    [[noreturn]] void fail() const;

    std::unique_ptr<QSslSocket> m_socket;
    bool m_closed = false;
};

} // namespace zelk
