/*
 * Turns captured e-mail into notes and keeps each vault's list of the mails it already took in.
 * Mail arrives either as the script's separated records or as .eml text, and both ways end in the
 * MailMessage constructor, which normalises the fields. Vault::add() then checks the id against
 * the ledger, renders title and body, creates the note and writes the ledger again. The trimmed id
 * ties these steps together: the ledger stores it, and the fallback link is made from it.
 */
#include "vault/MailMessage.h"

#include "support/Catalog.h"
#include "support/FileMove.h"
#include "support/FileSystem.h"
#include "support/Json.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include <QSet>
#include "vault/TaskLine.h"
#include "vault/Vault.h"
#include "vault/VaultError.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace zelk {

namespace {

// The link form the Mail application opens; the escapes leave no character a link cannot hold.
QString mailLink(const QString &id)
{
    // Works by code point rather than by QChar, so a character outside the basic plane is escaped
    // as one UTF-8 sequence and not as two surrogate halves.
    QString encoded;
    const QList<uint> codePoints = id.toUcs4();
    for (const uint c : codePoints) {
        const char32_t point = c;
        // The test is Unicode-wide: letters and digits beyond ASCII also stay as they are.
        if (QChar::isLetterOrNumber(point) || point == U'.' || point == U'-' || point == U'_' || point == U'@') {
            encoded += QString::fromUcs4(&point, 1);
            continue;
        }
        const QByteArray bytes = QString::fromUcs4(&point, 1).toUtf8();
        // The cast to quint8 keeps bytes above 127 from turning negative, and the padding keeps
        // two digits for small ones: "+" gives %2B, a line feed %0A.
        for (const char byte : bytes)
            encoded += u'%' + QString::number(quint8(byte), 16).toUpper().rightJustified(2, u'0');
    }
    return QStringLiteral("message://%3C") + encoded + QStringLiteral("%3E");
}

// "EEE, d MMM yyyy HH:mm:ss Z" in English, as the first 31 characters of a Date header.
std::optional<QDateTime> emlDate(const QString &header)
{
    static const QStringList months{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                    QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    // With a two-digit day the form is exactly 31 characters, so a trailing remark such as "(UTC)"
    // is cut off. A one-digit day leaves one space at the end, which SkipEmptyParts drops.
    const QStringList parts = header.left(31).split(u' ', Qt::SkipEmptyParts);
    // The weekday must be three characters and a comma, but it is not compared with the date. A
    // header without a weekday gives no date.
    if (parts.size() != 6 || parts[0].size() != 4 || !parts[0].endsWith(u','))
        return std::nullopt;
    const auto day = Text::parseDigits(parts[1]);
    // An unknown month name has index -1 and so becomes 0, which the check below refuses. The
    // comparison is case-sensitive.
    const int month = int(months.indexOf(parts[2])) + 1;
    const auto year = Text::parseDigits(parts[3]);
    const QStringList clock = parts[4].split(u':');
    const QString &zone = parts[5];
    // Only numeric zones pass; a named one such as "GMT" fails the length check.
    if (!day || month == 0 || !year || parts[3].size() != 4 || clock.size() != 3 || zone.size() != 5
        || (zone[0] != u'+' && zone[0] != u'-'))
        return std::nullopt;
    const auto hours = Text::parseDigits(clock[0]);
    const auto minutes = Text::parseDigits(clock[1]);
    const auto seconds = Text::parseDigits(clock[2]);
    const auto zoneHours = Text::parseDigits(zone.mid(1, 2));
    const auto zoneMinutes = Text::parseDigits(zone.mid(3, 2));
    if (!hours || !minutes || !seconds || !zoneHours || !zoneMinutes)
        return std::nullopt;
    const QDate date{int(*year), month, int(*day)};
    const QTime time{int(*hours), int(*minutes), int(*seconds)};
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Seconds east of UTC: "-0530" gives -(5 * 3600 + 30 * 60) = -19800, so 10:00 in that zone
    // becomes 15:30 UTC.
    const int offset = (zone[0] == u'-' ? -1 : 1) * int(*zoneHours * 3600 + *zoneMinutes * 60);
    return QDateTime(date, time, QTimeZone(offset)).toUTC();
}

// A missing ledger, a FileError, text that is not a JSON array and an array with a non-string
// entry all give an empty list, so callers see no captured mail instead of an error.
QStringList readLedger(const Vault &vault)
{
    QStringList ids;
    try {
        const auto bytes = vault.tree().tryRead(MailMessage::ledgerFileName(), FileSystem::settingsLimit);
        if (!bytes)
            return ids;
        const auto document = Json::parseStrict(*bytes);
        if (!document || !document->isArray())
            return ids;
        for (const QJsonValue &value : document->array()) {
            if (!value.isString())
                return {};
            ids.append(value.toString());
        }
    } catch (const FileError &) {
        return {};
    }
    return ids;
}

} // namespace

// The fallback link uses this->id, the trimmed member, because the plain name means the raw
// parameter. That relies on id being declared before link in the struct, since members are
// initialised in declaration order. White space in the snippet is collapsed before the cut, so the
// limit counts only what is kept.
MailMessage::MailMessage(const QString &id, const QString &subject, const QString &sender,
                         const std::optional<QDateTime> &date, const QString &snippet,
                         const std::optional<QString> &link)
    : id(Text::trimmedOf(id, u"<> \n\t"))
    , subject(Text::trimWhiteSpace(subject))
    , sender(Text::trimWhiteSpace(sender))
    , date(date)
    , snippet(Text::firstCharacters(Text::collapseWhiteSpace(snippet), snippetLength))
    , link(link ? link : mailLink(this->id))
{
}

std::optional<QString> MailMessage::idFromLink(const QString &link)
{
    if (!link.startsWith(QStringLiteral("message:")))
        return std::nullopt;
    // Drops the eight characters of "message:" and then every "//", not just the leading one. This
    // must happen before decoding: mailLink() writes slashes of an id as %2F, so they survive.
    const QString rest = link.mid(8).remove(QStringLiteral("//"));
    const auto text = Text::percentDecoded(rest);
    if (!text)
        return std::nullopt;
    // Trimming has to follow decoding, because %3C and %3E become angle brackets only then.
    const QString result = Text::trimmedOf(*text, u"<> ");
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

QString MailMessage::noteBody() const
{
    QStringList lines{QStringLiteral("**") + Catalog::tr("From") + QStringLiteral(":** ") + sender};
    if (date)
        lines.append(QStringLiteral("**") + Catalog::tr("Date") + QStringLiteral(":** ") + TaskDay::string(*date));
    // Two spaces before the line feed are a Markdown hard break; without them From and Date would
    // run together in one paragraph.
    QString body = lines.join(QStringLiteral("  \n"));
    // One quote mark is enough because the constructor has already put the snippet on a single
    // line.
    if (!snippet.isEmpty())
        body += QStringLiteral("\n\n> ") + snippet;
    if (link)
        body += QStringLiteral("\n\n[") + Catalog::tr("Open email") + QStringLiteral("](") + *link + u')';
    return body + u'\n';
}

QString MailMessage::noteTitle() const
{
    // A subject of only forbidden characters ("???") or one that would hide the file (".NET 8")
    // gives no file name: the sender's line, then the plain word, still make a note.
    const QStringList candidates{subject, Catalog::tr("Email from ") + sender, Catalog::tr("Email")};
    for (const QString &title : candidates) {
        if (title.isEmpty())
            continue;
        // The returned name is not used; the call is made for its exception, and a VaultError
        // moves on to the next candidate.
        try {
            Vault::fileName(title);
            return title;
        } catch (const VaultError &) {
        }
    }
    return Catalog::tr("Email");
}

QList<MailMessage> MailMessage::messages(const QString &scriptOutput, const QDateTime &now)
{
    QList<MailMessage> result;
    for (const QString &record : scriptOutput.split(recordSeparator)) {
        const QStringList fields = record.split(fieldSeparator);
        // The fields are id, subject, sender, age in seconds and snippet. Requiring exactly five
        // also skips the empty piece after a final separator. An id of just "<>" passes here but
        // is empty after construction, and Vault::add() refuses it.
        if (fields.size() != 5 || Text::trimWhiteSpace(fields[0]).isEmpty())
            continue;
        std::optional<QDateTime> date;
        bool ok = false;
        const double age = Text::trimSpacesAndTabs(fields[3]).toDouble(&ok);
        if (ok && std::isfinite(age))
            date = now.addMSecs(qint64(-age * 1000));
        result.append(MailMessage(fields[0], fields[1], fields[2], date, fields[4]));
    }
    return result;
}

std::optional<MailMessage> MailMessage::fromEml(const QString &text)
{
    QString plain = text;
    // Line ends are unified first, so that the blank line after the headers is always found as two
    // line feeds.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList pieces = plain.split(QStringLiteral("\n\n"));
    const QString headerBlock = pieces.takeFirst();

    QHash<QString, QString> headers;
    QString current;
    for (const QString &line : headerBlock.split(u'\n')) {
        if (line.isEmpty())
            continue;
        // A line that begins with a blank continues the header above it and is joined to it with
        // one space. Before the first header there is nothing to continue, and it is dropped.
        if (line[0] == u' ' || line[0] == u'\t') {
            if (!current.isEmpty())
                headers[current] += u' ' + Text::trimSpacesAndTabs(line);
            continue;
        }
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        // Names are stored in lower case so that the lookups below ignore case. When a header is
        // repeated, the last one replaces the earlier ones.
        current = line.left(colon).toLower();
        headers[current] = Text::trimSpacesAndTabs(QStringView(line).mid(colon + 1));
    }
    const QString messageID = headers.value(QStringLiteral("message-id"));
    if (messageID.isEmpty())
        return std::nullopt;
    const QString type = headers.value(QStringLiteral("content-type"));
    // A mail without a Content-Type counts as plain text. Other types, such as multipart or HTML,
    // give an empty snippet instead of markup.
    const bool isPlain = !headers.contains(QStringLiteral("content-type"))
        || type.toLower().startsWith(QStringLiteral("text/plain"));
    std::optional<QDateTime> date;
    if (headers.contains(QStringLiteral("date")))
        date = emlDate(headers.value(QStringLiteral("date")));
    return MailMessage(messageID, headers.value(QStringLiteral("subject")), headers.value(QStringLiteral("from")),
                       date, isPlain ? pieces.join(u' ') : QString());
}

QString MailMessage::ledgerFileName()
{
    return QStringLiteral(".zelk/mail.json");
}

// The ledger holds ids as add() stores them, already trimmed, so compare them with MailMessage::id
// and not with a raw header value.
QSet<QString> Vault::importedMail() const
{
    const QStringList ids = readLedger(*this);
    return QSet<QString>(ids.begin(), ids.end());
}

QStringList MailMessage::noteTags()
{
    return {QStringLiteral("email")};
}

// Returns the new note's id, or nothing when the mail has no id or is already in the ledger.
std::optional<QString> Vault::add(const MailMessage &mail, const QString &folder) const
{
    QStringList ids = readLedger(*this);
    if (mail.id.isEmpty() || ids.contains(mail.id))
        return std::nullopt;
    // The note comes before the ledger entry: if creating it throws, the id is not recorded and
    // the mail can be captured later.
    const QString noteID = createNote(mail.noteTitle(), mail.noteBody(), MailMessage::noteTags(), folder);
    ids.append(mail.id);
    // The sort makes the file independent of capture order, and std::unique needs it because it
    // only drops equal neighbours.
    std::sort(ids.begin(), ids.end(), Text::codePointLess);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const QString path = m_root + u'/' + MailMessage::ledgerFileName();
    FileMove::makeFolders(FileSystem::parentOf(path));
    TextFile::writeBytes(path, Json::write(QJsonArray::fromStringList(ids), Json::compact));
    return noteID;
}

} // namespace zelk
