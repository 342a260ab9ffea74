// A message about to be sent, written as an Internet message in one fixed layout: the header
// lines in a fixed order (every value cleaned of line breaks, names quoted or as encoded
// words), a base64 UTF-8 text body, and a multipart/mixed container with one base64 part per
// attached file. Bcc recipients appear in no header. The SMTP client sends these bytes and the
// sync engine stores the same bytes in the Sent folder.
#pragma once

#include "mail/MailAddress.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace zelk {

struct OutgoingAttachment
{
    QString name;
    QString type; // e.g. application/pdf
    QByteArray data;

    bool operator==(const OutgoingAttachment &) const = default;
};

struct OutgoingMail
{
    OutgoingMail(MailAddress from, QList<MailAddress> to, QList<MailAddress> cc, QList<MailAddress> bcc,
                 QString subject, QString body, QString inReplyTo = QString(), QString references = QString(),
                 QList<OutgoingAttachment> attachments = {}, QDateTime date = QDateTime::currentDateTime());

    MailAddress from;
    QList<MailAddress> to;
    QList<MailAddress> cc;
    QList<MailAddress> bcc;
    QString subject;
    QString body; // plain text
    QString inReplyTo; // as the header should read, angle brackets included
    QString references;
    QList<OutgoingAttachment> attachments;
    QString messageID; // made here, without angle brackets
    QDateTime date;
    // Made here too, so that every rfc822() of one value gives the same bytes: the ones sent
    // and the ones stored in the Sent folder.
    QString boundary;

    // The addresses of to, cc and bcc in that order, duplicates kept, names dropped.
    QStringList recipients() const;
    // The whole message, ending in CR LF.
    QByteArray rfc822() const;

    // The fallback domain of message identifiers, and the name the SMTP client greets with.
    static constexpr QStringView localHostName = u"zelk.local";
};

} // namespace zelk
