// A message being written, kept in the mail store until it is sent or thrown away, and the
// rules that prepare a reply from a stored message. Sending is the sync engine's.
#pragma once

#include "mailstore/MailRecords.h"
#include "support/Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace zelk {

struct MailDraft
{
    QString id; // upper-case UUID text
    QString accountID; // the sending account
    QString to; // as typed: addresses separated by commas (MailAddress::list reads them)
    QString cc;
    QString bcc;
    QString subject;
    QString body; // plain text
    QString inReplyTo; // "<id>" of the answered message; "" otherwise
    QString references; // "<id> <id>..."; "" otherwise
    bool byAI = false; // an assistant wrote it
    QDateTime updated; // orders the list of drafts; saving does not change it

    // A new draft: a fresh id, updated now.
    static MailDraft make(const QString &accountID, const QString &to, const QString &cc, const QString &bcc,
                          const QString &subject, const QString &body, const QString &inReplyTo,
                          const QString &references, bool byAI, const Clock &clock = Clock::system());

    // A reply (to Reply-To, else the sender; with `all`, the others of To and Cc as copies,
    // without the account's own address) quoting the message's text. A message without a
    // Message-ID of its own gets no In-Reply-To and adds none to References.
    static MailDraft reply(const MailDetail &message, const QString &accountAddress, bool all,
                           const Clock &clock = Clock::system());

    // All eleven keys written and required; "updated" in seconds since 2001-01-01 UTC.
    QJsonObject toJson() const;
    static std::optional<MailDraft> fromJson(const QJsonObject &object);

    bool operator==(const MailDraft &) const = default;
};

// Dates inside the store's JSON columns count seconds from 2001-01-01 UTC.
double secondsSince2001(const QDateTime &date);
QDateTime dateFromSecondsSince2001(double seconds);

} // namespace zelk
