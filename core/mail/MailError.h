// The error of every mail operation, each case with the sentence the user sees. Shared by the
// protocol clients, the mail store and the sync engine.
#pragma once

#include "support/Errors.h"

#include <QString>

namespace zelk {

class MailError : public Error
{
public:
    enum class Kind { refused, cantConnect, closed, timedOut, wrongPassword, insecureServer, noPassword, noFolder,
                      folderChanged };

    // The server answered with something the step does not accept; `reply` is its own text.
    static MailError refused(const QString &reply) { return MailError(Kind::refused, reply); }
    static MailError cantConnect() { return MailError(Kind::cantConnect); }
    static MailError closed() { return MailError(Kind::closed); }
    static MailError timedOut() { return MailError(Kind::timedOut); }
    static MailError wrongPassword() { return MailError(Kind::wrongPassword); }
    static MailError insecureServer() { return MailError(Kind::insecureServer); }
    static MailError noPassword() { return MailError(Kind::noPassword); }
    static MailError noFolder() { return MailError(Kind::noFolder); }
    // The message's folder was made again on the server since it was stored (another
    // UIDVALIDITY), so its UID may name another message now.
    static MailError folderChanged() { return MailError(Kind::folderChanged); }

    Kind kind() const { return m_kind; }
    // The server's text of `refused`; empty for the other kinds.
    const QString &reply() const { return m_reply; }

    bool operator==(const MailError &other) const
    {
        return m_kind == other.m_kind && (m_kind != Kind::refused || m_reply == other.m_reply);
    }

    // The user's sentence, through the application's catalog when one is loaded.
    static QString message(Kind kind, const QString &reply = QString());

private:
    explicit MailError(Kind kind, const QString &reply = QString())
        : Error(message(kind, reply)), m_kind(kind), m_reply(reply) {}

    Kind m_kind;
    QString m_reply;
};

} // namespace zelk
