// One message delivered to a submission server in one SMTP conversation: greeting, EHLO,
// STARTTLS when the account asks for it, AUTH PLAIN or LOGIN (whichever the server offers,
// PLAIN first), MAIL FROM, one RCPT per recipient (Bcc included), DATA, QUIT. No pipelining
// and no retry: any unexpected answer ends the delivery with a MailError. Blocking: one client
// per message, used by one owner on one thread.
#pragma once

#include "mail/MailBuffer.h"
#include "mail/MailConnection.h"
#include "mail/MailServer.h"
#include "mail/OutgoingMail.h"

#include <QStringList>
#include <memory>

namespace zelk {

// Tests shorten the wait; a server has this long for each chunk of a reply.
struct SMTPLimits
{
    double reply = 60;
};

class SMTPClient
{
public:
    explicit SMTPClient(std::unique_ptr<MailConnection> connection, SMTPLimits limits = {});
    ~SMTPClient();
    SMTPClient(const SMTPClient &) = delete;
    SMTPClient &operator=(const SMTPClient &) = delete;

    // On failure the error is thrown at once, no QUIT is sent, and the connection stays open
    // until the client is dropped.
    void send(const OutgoingMail &mail, const QString &username, const QString &password, MailSecurity security);

    // "<", ">", spaces and line breaks removed: an address cannot end or extend its command.
    static QString box(const QString &address);
    // A "." opening the data or a line doubled.
    static QByteArray dotStuffed(const QByteArray &bytes);

    // No reply may exceed this: a hostile server cannot make the client buffer without end.
    static constexpr qsizetype replyLimit = 1 << 20;

private:
    struct Reply
    {
        int code = 0;
        QStringList lines;
    };
    Reply reply();
    QStringList command(const QString &text, std::initializer_list<int> accepted);

    std::unique_ptr<MailConnection> m_connection;
    SMTPLimits m_limits;
    MailBuffer m_buffer;
};

} // namespace zelk
