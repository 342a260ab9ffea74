/*
 * Runs one SMTP conversation in strict turns: command() sends a line and waits for reply(), which
 * collects bytes in m_buffer until a whole answer is there. send() goes through greeting, EHLO,
 * optional STARTTLS, login, envelope and data, and an answer that a step does not accept throws
 * and ends it. The connection is closed after delivery, so a client sends one message.
 */
#include "mail/SMTPClient.h"

#include "mail/MailError.h"
#include "support/Text.h"

#include <algorithm>

namespace zelk {

SMTPClient::SMTPClient(std::unique_ptr<MailConnection> connection, SMTPLimits limits)
    : m_connection(std::move(connection)), m_limits(limits)
{
}

SMTPClient::~SMTPClient() = default;

SMTPClient::Reply SMTPClient::reply()
{
    Reply out;
    qsizetype taken = 0;
    for (;;) {
        std::optional<QByteArray> line = m_buffer.takeLine();
        if (!line) {
            // Counts the unfinished line too, so a server that never ends its line cannot fill the
            // memory.
            if (m_buffer.size() + taken > replyLimit)
                throw MailError::cantConnect();
            std::optional<QByteArray> chunk = m_connection->receive(m_limits.reply);
            if (!chunk)
                throw MailError::timedOut();
            m_buffer.append(*chunk);
            continue;
        }
        taken += line->size();
        if (taken > replyLimit)
            throw MailError::cantConnect();
        const QString text = Text::trimWhiteSpace(QString::fromUtf8(*line));
        out.lines.append(text.mid(4));
        // "250-SIZE" has a hyphen in fourth place, so more lines follow; "250 OK" ends the reply.
        // A bare "250" ends it too, and a line under three characters gives code 0, which no step
        // accepts.
        if (text.size() < 4 || text[3] == u' ') {
            const auto code = Text::parseDigits(QStringView(text).left(3));
            out.code = code && text.size() >= 3 ? int(*code) : 0;
            return out;
        }
    }
}

QStringList SMTPClient::command(const QString &text, std::initializer_list<int> accepted)
{
    m_connection->send((text + QStringLiteral("\r\n")).toUtf8());
    Reply answer = reply();
    if (std::find(accepted.begin(), accepted.end(), answer.code) != accepted.end())
        return answer.lines;
    // These codes mean a failed login; a 550 for a recipient, say, becomes refused with the
    // server's text.
    if (answer.code == 534 || answer.code == 535)
        throw MailError::wrongPassword();
    throw MailError::refused(answer.lines.join(u' '));
}

QString SMTPClient::box(const QString &address)
{
    // Without this, an address could close its brackets early or start a command line of its own.
    QString out = address;
    out.removeIf([](QChar c) { return c == u'<' || c == u'>' || c == u' ' || c == u'\r' || c == u'\n'; });
    return out;
}

QByteArray SMTPClient::dotStuffed(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 16);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // A line holding just a dot would end the message; the receiving server takes the added
        // dot off again.
        if (bytes[i] == '.' && (i == 0 || bytes[i - 1] == '\n'))
            out.append('.');
        out.append(bytes[i]);
    }
    return out;
}

void SMTPClient::send(const OutgoingMail &mail, const QString &username, const QString &password, MailSecurity security)
{
    if (reply().code != 220)
        throw MailError::cantConnect();
    const QString ehlo = QStringLiteral("EHLO ") + OutgoingMail::localHostName.toString();
    QStringList capabilities = command(ehlo, {250});
    if (security == MailSecurity::startTLS) {
        command(QStringLiteral("STARTTLS"), {220});
        // Anything after the go-ahead came in the clear: it must not pass as sent over TLS.
        if (!m_buffer.isEmpty()) {
            m_connection->close();
            throw MailError::cantConnect();
        }
        m_connection->startTLS();
        // Asked again because the first list came unencrypted, and servers may offer AUTH only
        // under TLS.
        capabilities = command(ehlo, {250});
    }

    QString login;
    for (const QString &line : capabilities) {
        if (line.toUpper().startsWith(u"AUTH")) {
            login = line.toUpper();
            break;
        }
    }
    const auto base64 = [](const QString &text) { return QString::fromLatin1(text.toUtf8().toBase64()); };
    if (login.contains(u"PLAIN")) {
        // An empty identity, the user name and the password, separated by zero bytes: "a" and "b"
        // become 00 61 00 62, sent as AGEAYg==.
        command(QStringLiteral("AUTH PLAIN ") + base64(QChar(0) + username + QChar(0) + password), {235});
    } else if (login.contains(u"LOGIN")) {
        command(QStringLiteral("AUTH LOGIN"), {334});
        command(base64(username), {334});
        command(base64(password), {235});
    } else if (!login.isEmpty()) {
        // The server offers only login methods that are not handled here. With no AUTH line at
        // all, sending goes on without a login.
        throw MailError::refused(login);
    }

    command(QStringLiteral("MAIL FROM:<") + box(mail.from.address) + u'>', {250});
    // 251 means the server will forward the mail. One refused recipient throws before DATA, so the
    // message goes to nobody.
    for (const QString &recipient : mail.recipients())
        command(QStringLiteral("RCPT TO:<") + box(recipient) + u'>', {250, 251});
    command(QStringLiteral("DATA"), {354});
    // The CR LF that ends the message's last line is the start of the end mark: the server
    // then keeps exactly the bytes the Sent folder gets, without an added empty line.
    QByteArray data = dotStuffed(mail.rfc822());
    data += data.endsWith("\r\n") ? QByteArrayView(".\r\n") : QByteArrayView("\r\n.\r\n");
    // Not sent through command(), which would add another CR LF after the end mark.
    m_connection->send(data);
    const Reply accepted = reply();
    if (accepted.code != 250)
        throw MailError::refused(accepted.lines.join(u' '));
    try {
        command(QStringLiteral("QUIT"), {221});
    } catch (const MailError &) {
        // The message is delivered; a goodbye that goes wrong changes nothing.
    }
    m_connection->close();
}

} // namespace zelk
