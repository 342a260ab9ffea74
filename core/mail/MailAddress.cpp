/*
 * Reads address lists as people and mail headers write them, and stores mailboxes as JSON. list()
 * scans the text once, tracking quotes and angle brackets to find the real separators, and passes
 * each piece with its quotes and brackets intact to parseEntry(), which divides it into name and
 * address or drops it.
 */
#include "mail/MailAddress.h"

#include "support/Text.h"

#include <QJsonValue>

namespace zelk {

namespace {

bool isTrimmedFromName(QChar c)
{
    return Text::isBlank(c.unicode()) || c == u'"';
}

std::optional<MailAddress> parseEntry(QStringView entry)
{
    const QString text = Text::trimWhiteSpace(entry);
    if (text.isEmpty())
        return std::nullopt;
    // The last brackets are used, so a name may hold brackets of its own.
    const qsizetype open = text.lastIndexOf(u'<');
    const qsizetype close = text.lastIndexOf(u'>');
    if (open >= 0 && close >= 0 && open < close) {
        const QString address = Text::trimBlanks(QStringView(text).mid(open + 1, close - open - 1));
        if (!address.contains(u'@'))
            return std::nullopt;
        QStringView name = QStringView(text).left(open);
        while (!name.isEmpty() && isTrimmedFromName(name.front()))
            name = name.mid(1);
        while (!name.isEmpty() && isTrimmedFromName(name.back()))
            name.chop(1);
        QString unescaped = name.toString();
        unescaped.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        return MailAddress{unescaped, address};
    }
    // Without a usable pair of brackets the whole entry is the address, with no name.
    if (text.contains(u'@'))
        return MailAddress{QString(), text};
    return std::nullopt;
}

} // namespace

QList<MailAddress> MailAddress::list(const QString &text)
{
    QList<MailAddress> out;
    bool quoted = false;
    int depth = 0;
    QChar previous;
    QString piece;
    const auto addPiece = [&] {
        if (auto address = parseEntry(piece))
            out.append(*address);
        piece.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A quote after a backslash is part of the name and does not open or close anything.
        if (c == u'"' && previous != u'\\') {
            quoted = !quoted;
        } else if (!quoted && c == u'<') {
            ++depth;
        } else if (!quoted && c == u'>') {
            --depth; // may go below zero: a stray ">" keeps later separators working
        } else if (!quoted && depth <= 0 && (c == u',' || c == u';')) {
            addPiece();
            previous = c;
            continue;
        }
        piece.append(c);
        previous = c;
    }
    // The last entry has no separator after it. Empty pieces, as after a trailing comma, are
    // dropped by parseEntry().
    addPiece();
    return out;
}

QJsonObject MailAddress::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("address"), address}};
}

std::optional<MailAddress> MailAddress::fromJson(const QJsonObject &object)
{
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue address = object.value(QStringLiteral("address"));
    // Only the types are checked, so an address without "@" is accepted here, unlike in list().
    if (!name.isString() || !address.isString())
        return std::nullopt;
    return MailAddress{name.toString(), address.toString()};
}

} // namespace zelk
