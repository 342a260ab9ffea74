// Any Internet message read into one ParsedMail: subject, addresses, date, identifiers, one
// plain-text body, one HTML body and the attachments (described; their bytes on request, by the
// same numbering). Never fails: malformed input gives empty or partial fields.
#pragma once

#include "mail/HTMLText.h"
#include "mail/MIMEDecoders.h"
#include "mail/MailAddress.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace zelk {

struct MailAttachment
{
    qint64 index = 0; // 0-based among the message's attachments, in document order
    // The file name, safe to save under as it is: no folders, no control characters, no
    // leading dot, never "", "." or ".."; the catalog's "Attachment" when the part has none.
    QString name;
    QString type; // lower case, without parameters
    qint64 size = 0; // bytes after the transfer decoding

    // {"index", "name", "type", "size"}, all required when reading.
    QJsonObject toJson() const;
    static std::optional<MailAttachment> fromJson(const QJsonObject &object);

    bool operator==(const MailAttachment &) const = default;
};

struct ParsedMail
{
    QString subject;
    std::optional<MailAddress> from;
    QList<MailAddress> to;
    QList<MailAddress> cc;
    QList<MailAddress> replyTo;
    std::optional<QDateTime> date;
    QString messageID; // without angle brackets
    QString inReplyTo; // as written
    QString references; // as written
    QString text; // the plain-text body, or the HTML body as text
    QString html;
    QList<MailAttachment> attachments;
};

namespace MIME {

ParsedMail parse(const QByteArray &message);
// The decoded bytes of attachment `index` as parse() numbers them; nothing past the list.
std::optional<QByteArray> attachment(qint64 index, const QByteArray &message);

// A part's raw file name as a name to save under: encoded words decoded, only the last path
// component, control characters and leading dots removed; "attachment" when nothing is left.
QString cleanedFileName(const QString &raw);

// Deeper parts are not read (levels 0 to 11).
constexpr int depthLimit = 11;

} // namespace MIME

} // namespace zelk
