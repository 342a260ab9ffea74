// What is captured of one e-mail into a note, and the vault's captured-mail ledger
// (".zelk/mail.json": the ids of the mails captured into this vault, so none comes in twice).
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zelk {

struct MailMessage
{
    static constexpr int snippetLength = 280;
    static constexpr QChar fieldSeparator{char16_t(31)};
    static constexpr QChar recordSeparator{char16_t(30)};

    // Normalises: the id without surrounding "<", ">", spaces, line feeds and tabs; subject and
    // sender trimmed; the snippet on one line, cut to 280 characters; without a link, the
    // "message:" link of the id.
    MailMessage(const QString &id, const QString &subject, const QString &sender,
                const std::optional<QDateTime> &date, const QString &snippet,
                const std::optional<QString> &link = std::nullopt);

    QString id;
    QString subject;
    QString sender;
    std::optional<QDateTime> date;
    QString snippet;
    std::optional<QString> link; // a URL's full text

    // The Message-ID a "message:" link names.
    static std::optional<QString> idFromLink(const QString &link);
    // The note's text: the From and Date lines, the snippet quoted, the link.
    QString noteBody() const;
    // The note's tags.
    static QStringList noteTags();
    // The note's title: the subject, else "Email from " and the sender, else "Email", the first
    // that gives a file name.
    QString noteTitle() const;
    // The records the Mail-application script printed (five fields each), in output order.
    static QList<MailMessage> messages(const QString &scriptOutput, const QDateTime &now);
    // An .eml file's text; nothing without a Message-ID.
    static std::optional<MailMessage> fromEml(const QString &text);

    static QString ledgerFileName();

    bool operator==(const MailMessage &) const = default;
};

} // namespace zelk
