// The byte stream of every mail conversation, as the protocol clients see it: send, receive the
// next chunk within a time limit, switch to TLS in the middle (STARTTLS), close. One owner uses
// it at a time, on one thread; other transports (scripted ones in tests) come in through a
// connector.
#pragma once

#include "mail/MailServer.h"

#include <QByteArray>
#include <functional>
#include <memory>
#include <optional>

namespace zelk {

class MailConnection
{
public:
    virtual ~MailConnection() = default;

    // Returns once every byte is written; throws MailError.
    virtual void send(const QByteArray &bytes) = 0;
    // The next chunk, or nothing when `timeoutSeconds` passed without data (bytes arriving later
    // are returned by the next call). An empty chunk is never returned: the server's end of the
    // stream throws MailError::closed once everything before it was returned.
    virtual std::optional<QByteArray> receive(double timeoutSeconds) = 0;
    // The next bytes written and read go through TLS. Throws MailError::cantConnect when bytes
    // are already waiting: they came in the clear and must not pass as if they were encrypted.
    virtual void startTLS() = 0;
    // Drops the connection at once; later calls fail with MailError::cantConnect.
    virtual void close() noexcept = 0;
};

using MailConnector = std::function<std::unique_ptr<MailConnection>(const MailServer &)>;

} // namespace zelk
