/*
 * Builds a message in two stages: the constructor draws the random identifier and boundary once,
 * and rfc822() then formats the members without drawing anything new. Subject, names and file
 * names are encoded where they are not plain ASCII, and the text and files become base64. The
 * members stay public and changeable, so rfc822() cleans the identifier and boundary itself.
 */
#include "mail/OutgoingMail.h"

#include "support/Text.h"

#include <QLocale>
#include <QTextBoundaryFinder>
#include <QUuid>

namespace zelk {

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028)
        || c == QChar(0x2029);
}

// No header can be ended or extended by its content.
QString clean(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (isLineBreak(c))
            c = u' ';
    return Text::trimBlanks(out);
}

// Plain means space to tilde, 32 to 126; a tab already fails. Empty text counts as plain.
bool isPlain(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    return true;
}

QString upperUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString encodedWord(const QString &chunk)
{
    return QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(chunk.toUtf8().toBase64()) + QStringLiteral("?=");
}

// Encoded words of at most 42 bytes each, never splitting a character, on folded lines.
QString encoded(const QString &raw)
{
    // Cleaned before the test: a line break would otherwise make the text count as not plain and
    // travel inside the base64.
    const QString text = clean(raw);
    if (isPlain(text))
        return text;
    QStringList words;
    QString chunk;
    qsizetype chunkBytes = 0;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = characters.toNextBoundary(); end > 0; end = characters.toNextBoundary()) {
        const QString character = text.mid(start, end - start);
        const qsizetype bytes = character.toUtf8().size();
        // With 40 bytes collected, a two-byte "é" makes 42 and fits; with 41 it makes 43 and opens
        // a new word. 42 bytes are 56 base64 characters, 68 with the 12 around them, within the 75
        // RFC 2047 allows. The isEmpty test keeps one oversized character from producing an empty
        // word.
        if (!chunk.isEmpty() && chunkBytes + bytes >= 43) {
            words.append(encodedWord(chunk));
            chunk.clear();
            chunkBytes = 0;
        }
        chunk += character;
        chunkBytes += bytes;
        start = end;
    }
    if (!chunk.isEmpty())
        words.append(encodedWord(chunk));
    // The leading space continues the header line, and mail readers drop the gap between
    // neighbouring encoded words, so the text joins up again.
    return words.join(QStringLiteral("\r\n "));
}

QString header(const MailAddress &address)
{
    QString mailbox = clean(address.address);
    // A bracket inside the address would close the surrounding pair too early.
    mailbox.remove(u'<');
    mailbox.remove(u'>');
    if (address.name.isEmpty())
        return mailbox;
    QString name = clean(address.name);
    // Quotes keep a name such as "Sales, Lisbon" from reading as two addresses; backslashes and
    // quotes are dropped as they would need escaping there. Encoded words go unquoted, since mail
    // readers do not decode them inside quotes.
    if (isPlain(name)) {
        name.remove(u'\\');
        name.remove(u'"');
        name = u'"' + name + u'"';
    } else {
        name = encoded(name);
    }
    return name + QStringLiteral(" <") + mailbox + u'>';
}

// An identifier's domain or whole text as one token: no line breaks, brackets or spaces.
QString identifierText(const QString &text)
{
    QString out = clean(text);
    out.removeIf([](QChar c) { return c == u'<' || c == u'>' || Text::isWhiteSpace(c.unicode()); });
    return out;
}

QString base64Lines(const QByteArray &bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QString out;
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    // 76 characters carry 57 bytes, so 58 bytes give a line of 76 and one of 4. No break follows
    // the last line; rfc822() adds it.
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        if (i > 0)
            out += QStringLiteral("\r\n");
        out += QString::fromLatin1(encoded.mid(i, 76));
    }
    return out;
}

// RFC 2231: letters, digits, ".", "-" and "_" stay; every other UTF-8 byte as %XX.
QString fileNameParameter(const QString &name)
{
    QString out;
    for (const char c : clean(name).toUtf8()) {
        // "é" becomes %C3%A9. Without the uchar cast, a signed char would print such bytes as
        // negative numbers.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
            || c == '_')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("%%1").arg(uchar(c), 2, 16, QChar(u'0')).toUpper();
    }
    return out;
}

QString dateText(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    const int offset = local.offsetFromUtc() / 60;
    // The sign is written apart from the magnitude: -210 minutes gives 3 and 30, hence "-0330".
    const int magnitude = std::abs(offset);
    // The C locale keeps day and month names English whatever the system's language.
    return QLocale::c().toString(local, QStringLiteral("ddd, d MMM yyyy HH:mm:ss "))
        + (offset < 0 ? u'-' : u'+') + QStringLiteral("%1%2").arg(magnitude / 60, 2, 10, QChar(u'0')).arg(magnitude % 60, 2, 10, QChar(u'0'));
}

QString bodyText(const QString &body)
{
    QString text = body;
    // Existing CR LF pairs shrink first; otherwise the second step would turn them into CR CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return base64Lines(text.toUtf8());
}

} // namespace

// The body has to read this->from, because the parameter of the same name is already moved from.
OutgoingMail::OutgoingMail(MailAddress from, QList<MailAddress> to, QList<MailAddress> cc, QList<MailAddress> bcc,
                           QString subject, QString body, QString inReplyTo, QString references,
                           QList<OutgoingAttachment> attachments, QDateTime date)
    : from(std::move(from)), to(std::move(to)), cc(std::move(cc)), bcc(std::move(bcc)), subject(std::move(subject)),
      body(std::move(body)), inReplyTo(std::move(inReplyTo)), references(std::move(references)),
      attachments(std::move(attachments)), date(std::move(date))
{
    // The domain comes from the sender's address: cleaned, so an address holding a line break
    // cannot add a header through the identifier.
    const QStringList pieces = this->from.address.split(u'@', Qt::SkipEmptyParts);
    QString domain = pieces.isEmpty() ? QString() : identifierText(pieces.last());
    if (domain.isEmpty())
        domain = localHostName.toString();
    messageID = upperUuid() + u'@' + domain;
    // Base64 has no hyphen, so no line of an encoded body can look like a "--" delimiter.
    boundary = QStringLiteral("zelk-") + upperUuid();
}

// Sending must take its envelope from here, since the headers leave some recipients out.
QStringList OutgoingMail::recipients() const
{
    QStringList out;
    for (const QList<MailAddress> *list : {&to, &cc, &bcc})
        for (const MailAddress &address : *list)
            out.append(address.address);
    return out;
}

QByteArray OutgoingMail::rfc822() const
{
    const auto addresses = [](const QList<MailAddress> &list) {
        QStringList out;
        for (const MailAddress &address : list)
            out.append(header(address));
        return out.join(QStringLiteral(", "));
    };
    QStringList lines{QStringLiteral("From: ") + header(from), QStringLiteral("To: ") + addresses(to)};
    if (!cc.isEmpty())
        lines.append(QStringLiteral("Cc: ") + addresses(cc));
    lines.append(QStringLiteral("Subject: ") + encoded(subject));
    lines.append(QStringLiteral("Date: ") + dateText(date));
    lines.append(QStringLiteral("Message-ID: <") + identifierText(messageID) + u'>');
    lines.append(QStringLiteral("MIME-Version: 1.0"));
    if (!inReplyTo.isEmpty())
        lines.append(QStringLiteral("In-Reply-To: ") + clean(inReplyTo));
    if (!references.isEmpty())
        lines.append(QStringLiteral("References: ") + clean(references));
    const QString textHeaders = QStringLiteral("Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64");
    QString out;
    // Without files, the text's own headers join the top ones and no container is needed.
    if (attachments.isEmpty()) {
        lines.append(textHeaders);
        out = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n") + bodyText(body) + QStringLiteral("\r\n");
        return out.toUtf8();
    }
    // One cleaned copy serves the header and the delimiters, which must agree exactly; a quote in
    // it would end the header's quoted value.
    const QString boundary = identifierText(this->boundary).remove(u'"');
    lines.append(QStringLiteral("Content-Type: multipart/mixed; boundary=\"") + boundary + u'"');
    out = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n--") + boundary + QStringLiteral("\r\n")
        + textHeaders + QStringLiteral("\r\n\r\n") + bodyText(body) + QStringLiteral("\r\n");
    // Each part ends in CR LF so that the next "--" starts a line of its own.
    for (const OutgoingAttachment &file : attachments) {
        out += QStringLiteral("--") + boundary + QStringLiteral("\r\nContent-Type: ") + clean(file.type)
            + QStringLiteral("\r\nContent-Disposition: attachment; filename*=UTF-8''") + fileNameParameter(file.name)
            + QStringLiteral("\r\nContent-Transfer-Encoding: base64\r\n\r\n") + base64Lines(file.data)
            + QStringLiteral("\r\n");
    }
    out += QStringLiteral("--") + boundary + QStringLiteral("--\r\n");
    return out.toUtf8();
}

} // namespace zelk
