/*
 * Turns the raw bytes of a message into a ParsedMail, and later hands out the bytes of one
 * attachment by its number. Both entry points take the same path: split() cuts headers from body,
 * walk() descends through multipart bodies by way of sections() and split() again, and the leaves
 * come out in document order with their transfer encoding undone. parse() then sorts them into
 * text, HTML and attachments, while attachment() walks afresh and counts. Nothing is kept between
 * the two calls, so a number holds only for the same message bytes.
 */
#include "mail/MIME.h"

#include "support/Catalog.h"
#include "support/Text.h"

#include <QHash>
#include <QJsonValue>
#include <QStringDecoder>
#include <algorithm>
#include <map>

namespace zelk {

namespace {

struct Part
{
    QHash<QString, QString> headers; // lower-case name → unfolded value; the first of a name wins
    QByteArray body;

    // A missing header and an empty one both give "" here, so walk() looks up Content-Type in the
    // hash itself to tell them apart.
    QString header(const QString &name) const { return headers.value(name); }
};

struct Leaf
{
    QString type;
    QString disposition;
    // Unset when neither header names a file. A declared but empty name still counts, because
    // cleanedFileName() turns it into "attachment".
    std::optional<QString> filename;
    std::optional<QString> charset;
    QByteArray data;

    // Must choose the same leaves as the loop in parse(), since attachment() counts with this test
    // and parse() numbers with its own. A second unnamed text/plain leaf, for example, gets no
    // number in either.
    bool isAttachment() const
    {
        return disposition == u"attachment" || filename || !type.startsWith(u"text/");
    }
};

struct HeaderValue
{
    QString value;
    QHash<QString, QString> parameters;
};

// Bytes that are not valid UTF-8 have every byte from 0x80 up replaced by "?", so the ASCII
// structure that split() looks for (colons, folds, line ends) survives.
QString headerText(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end count as an error, where a decoder with state
    // would wait for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QByteArray cleaned = bytes.toByteArray();
    for (char &c : cleaned)
        if (uchar(c) >= 0x80)
            c = '?';
    return QString::fromUtf8(cleaned);
}

Part split(const QByteArray &bytes)
{
    Part part;
    qsizetype headerEnd = -1;
    qsizetype bodyStart = bytes.size();
    // The headers end at the first line feed followed by an empty line, written LF or CRLF. In "A:
    // b\r\n\r\nhi" that line feed is at 5 and the body starts at 5 + 3 = 8. When there is none,
    // the whole input is headers and the body stays empty.
    for (qsizetype i = bytes.indexOf('\n'); i >= 0; i = bytes.indexOf('\n', i + 1)) {
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            headerEnd = i;
            bodyStart = i + 2;
            break;
        }
        if (i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n') {
            headerEnd = i;
            bodyStart = i + 3;
            break;
        }
    }
    const QByteArrayView header = headerEnd < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(headerEnd);
    if (headerEnd >= 0)
        part.body = bytes.mid(bodyStart);
    const QString text = headerText(header);
    QString current;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A line that starts with a blank continues the header above it; its text is joined on
        // with one space.
        if (!line.isEmpty() && (line.front() == u' ' || line.front() == u'\t') && !current.isEmpty()) {
            QString &value = part.headers[current];
            value += u' ';
            value += Text::trimBlanks(line);
            continue;
        }
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString name = line.left(colon).toString().toLower();
        if (part.headers.contains(name)) {
            // Forgetting the name keeps the folded lines of a repeated header from being added to
            // the value of the first one.
            current.clear();
            continue;
        }
        part.headers.insert(name, Text::trimBlanks(line.mid(colon + 1)));
        current = name;
    }
    return part;
}

bool isWhiteSpaceOrQuote(QChar c)
{
    return Text::isWhiteSpace(c.unicode()) || c == u'"';
}

QString trimmedParameter(QStringView value)
{
    while (!value.isEmpty() && isWhiteSpaceOrQuote(value.front()))
        value = value.mid(1);
    while (!value.isEmpty() && isWhiteSpaceOrQuote(value.back()))
        value.chop(1);
    return value.toString();
}

// Splits text such as "text/plain; charset=UTF-8" into a lower-case value and parameters with
// lower-case names; the parameter values keep their case. A later parameter replaces an earlier
// one of the same name, and joined numbered pieces replace both because they are inserted last.
HeaderValue headerValue(const QString &text)
{
    QList<QStringView> segments;
    bool quoted = false;
    qsizetype start = 0;
    // Semicolons inside quotes belong to the value, so name="a;b.txt" stays one segment.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'"')
            quoted = !quoted;
        else if (text[i] == u';' && !quoted) {
            segments.append(QStringView(text).mid(start, i - start));
            start = i + 1;
        }
    }
    segments.append(QStringView(text).mid(start));

    HeaderValue out;
    out.value = Text::trimWhiteSpace(segments.front()).toLower();
    // Numbered pieces of a continued value, by name; stable order among equal numbers.
    std::map<QString, std::vector<std::pair<qint64, QString>>> pieces;
    for (qsizetype s = 1; s < segments.size(); ++s) {
        const QStringView segment = segments[s];
        const qsizetype equals = segment.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = Text::trimBlanks(segment.left(equals)).toLower();
        const QString value = trimmedParameter(segment.mid(equals + 1));
        const QList<QStringView> keyPieces = QStringView(key).split(u'*');
        if (keyPieces.size() >= 2) {
            // "filename*0*" splits at the asterisks into "filename", "0" and "", which makes it
            // piece 0 of "filename". A key without a number in second place goes on to the tests
            // below.
            if (const auto number = Text::parseDigits(keyPieces[1])) {
                pieces[keyPieces[0].toString()].push_back({*number, value});
                continue;
            }
        }
        if (key.endsWith(u'*'))
            out.parameters.insert(key.chopped(1), MIME::extended(value));
        else
            out.parameters.insert(key, value);
    }
    for (auto &[name, list] : pieces) {
        // Pieces may arrive in any order; comparing numbers and not text puts piece 10 after piece
        // 2.
        std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QString joined;
        for (const auto &piece : list)
            joined += piece.second;
        // Decoding waits until the pieces are joined, as the charset prefix stands only in the
        // first. "UTF-8''a%20" and "b.txt" join to "UTF-8''a%20b.txt"; dropping the two leading
        // fields leaves "a%20b.txt", which decodes to "a b.txt".
        if (joined.contains(QStringLiteral("''"))) {
            const QStringList parts = joined.split(u'\'');
            const QString encoded = parts.size() < 3 ? joined : parts.mid(2).join(u'\'');
            joined = Text::percentDecoded(encoded).value_or(encoded);
        }
        out.parameters.insert(name, joined);
    }
    return out;
}

// The parts of a multipart body; the line break before a delimiter belongs to the delimiter.
QList<QByteArray> sections(const QByteArray &body, const QByteArray &boundary)
{
    QList<QByteArray> out;
    if (body.isEmpty())
        return out;
    const QByteArray delimiter = "--" + boundary;
    // Stays -1 until the first delimiter, so text before it belongs to no section.
    qsizetype sectionStart = -1;
    qsizetype lineStart = 0;
    const qsizetype n = body.size();
    while (lineStart < n) {
        const qsizetype lineFeed = body.indexOf('\n', lineStart);
        const qsizetype next = lineFeed < 0 ? n : lineFeed + 1;
        if (QByteArrayView(body).sliced(lineStart).startsWith(delimiter)) {
            if (sectionStart >= 0) {
                // For boundary "b", the body "--b\r\nX\r\n--b--" has a section starting at 5 and
                // the next delimiter at 8. Stepping back over LF and CR moves the end to 6, which
                // leaves just "X".
                qsizetype end = lineStart;
                if (end > sectionStart && body[end - 1] == '\n') {
                    --end;
                    if (end > sectionStart && body[end - 1] == '\r')
                        --end;
                }
                out.append(body.mid(sectionStart, end - sectionStart));
            }
            const qsizetype after = lineStart + delimiter.size();
            // Two hyphens after the delimiter close the multipart; whatever follows is ignored.
            if (after + 1 < n && body[after] == '-' && body[after + 1] == '-')
                return out;
            sectionStart = next;
        }
        lineStart = next;
    }
    // Without a closing delimiter the last section runs to the end of the body, so a message that
    // was cut off still gives its last part.
    if (sectionStart >= 0 && sectionStart < n)
        out.append(body.mid(sectionStart));
    return out;
}

// Appends the leaves depth first, in document order; the attachment numbers rest on that order.
// The depth limit also bounds the recursion on deeply nested input.
void walk(const Part &part, int depth, QList<Leaf> &leaves)
{
    if (depth > MIME::depthLimit)
        return;
    const auto typeField = part.headers.constFind(QStringLiteral("content-type"));
    // A part without a Content-Type is plain text by the MIME default.
    const HeaderValue type = headerValue(typeField == part.headers.constEnd() ? QStringLiteral("text/plain") : *typeField);
    const QString boundary = type.parameters.value(QStringLiteral("boundary"));
    // A multipart without a boundary cannot be cut up. It falls through and becomes one leaf,
    // which counts as an attachment because its type is not text.
    if (type.value.startsWith(u"multipart/") && !boundary.isEmpty()) {
        for (const QByteArray &section : sections(part.body, boundary.toUtf8()))
            walk(split(section), depth + 1, leaves);
        return;
    }
    const HeaderValue disposition = headerValue(part.header(QStringLiteral("content-disposition")));
    Leaf leaf;
    leaf.type = type.value;
    leaf.disposition = disposition.value;
    // The filename of Content-Disposition goes before the older name parameter of Content-Type.
    if (auto name = disposition.parameters.constFind(QStringLiteral("filename")); name != disposition.parameters.constEnd())
        leaf.filename = MIME::cleanedFileName(*name);
    else if (auto name = type.parameters.constFind(QStringLiteral("name")); name != type.parameters.constEnd())
        leaf.filename = MIME::cleanedFileName(*name);
    if (auto charset = type.parameters.constFind(QStringLiteral("charset")); charset != type.parameters.constEnd())
        leaf.charset = *charset;
    leaf.data = MIME::decode(part.body, part.header(QStringLiteral("content-transfer-encoding")));
    leaves.append(std::move(leaf));
}

bool isIdentifierEdge(QChar c)
{
    return c == u'<' || c == u'>' || c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Spoofing in a saved name: the bidirectional embeddings, overrides and isolates.
bool isDirectionControl(char32_t c)
{
    // These are format characters, not control characters, so the category test in
    // cleanedFileName() would let them through. With U+202E before "fdp.exe", a screen shows
    // "exe.pdf".
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F;
}

} // namespace

QJsonObject MailAttachment::toJson() const
{
    return QJsonObject{{QStringLiteral("index"), index},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("size"), size}};
}

std::optional<MailAttachment> MailAttachment::fromJson(const QJsonObject &object)
{
    const QJsonValue index = object.value(QStringLiteral("index"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue type = object.value(QStringLiteral("type"));
    const QJsonValue size = object.value(QStringLiteral("size"));
    // A missing key gives an undefined value, which fails these tests just as a wrong type does.
    if (!index.isDouble() || !name.isString() || !type.isString() || !size.isDouble())
        return std::nullopt;
    return MailAttachment{index.toInteger(), name.toString(), type.toString(), size.toInteger()};
}

namespace MIME {

QString cleanedFileName(const QString &raw)
{
    // Encoded words are decoded first so that separators and control characters hidden in them
    // meet the steps below. "..\..\.profile" splits into "..", ".." and ".profile", and ends as
    // "profile".
    QString name = decodeWords(raw);
    name.replace(u'\\', u'/');
    const QStringList pieces = name.split(u'/', Qt::SkipEmptyParts);
    name = pieces.isEmpty() ? QString() : pieces.last();
    QString safe;
    safe.reserve(name.size());
    // Going by code points keeps surrogate pairs whole. This pass comes before the dots are
    // counted, since a control character in front of a dot would otherwise shield it.
    for (const char32_t c : name.toUcs4()) {
        if (QChar::category(c) == QChar::Other_Control || isDirectionControl(c))
            continue;
        safe.append(QString::fromUcs4(&c, 1));
    }
    // A leading dot would hide the saved file, and "." and ".." name folders.
    qsizetype dots = 0;
    while (dots < safe.size() && safe[dots] == u'.')
        ++dots;
    safe.remove(0, dots);
    return safe.isEmpty() ? QStringLiteral("attachment") : safe;
}

ParsedMail parse(const QByteArray &message)
{
    ParsedMail mail;
    const Part top = split(message);
    mail.subject = decodeWords(top.header(QStringLiteral("subject")));
    // Only the first address of From is kept; the field stays unset when the header holds none.
    const QList<MailAddress> from = MailAddress::list(decodeWords(top.header(QStringLiteral("from"))));
    if (!from.isEmpty())
        mail.from = from.front();
    mail.to = MailAddress::list(decodeWords(top.header(QStringLiteral("to"))));
    mail.cc = MailAddress::list(decodeWords(top.header(QStringLiteral("cc"))));
    mail.replyTo = MailAddress::list(decodeWords(top.header(QStringLiteral("reply-to"))));
    mail.date = date(top.header(QStringLiteral("date")));
    const QString idText = top.header(QStringLiteral("message-id"));
    QStringView id = idText;
    while (!id.isEmpty() && isIdentifierEdge(id.front()))
        id = id.mid(1);
    while (!id.isEmpty() && isIdentifierEdge(id.back()))
        id.chop(1);
    mail.messageID = id.toString();
    mail.inReplyTo = Text::trimWhiteSpace(top.header(QStringLiteral("in-reply-to")));
    mail.references = Text::trimWhiteSpace(top.header(QStringLiteral("references")));

    QList<Leaf> leaves;
    walk(top, 0, leaves);
    for (const Leaf &leaf : leaves) {
        const bool attached = leaf.disposition == u"attachment" || leaf.filename;
        if (!attached && leaf.type == u"text/plain") {
            // The first leaf that gives any text becomes the body, so an empty one does not block
            // the next. Once the body is set, later unnamed leaves drop to the text test below and
            // are skipped.
            if (mail.text.isEmpty()) {
                mail.text = text(leaf.data, leaf.charset);
                continue;
            }
        } else if (!attached && leaf.type == u"text/html") {
            if (mail.html.isEmpty()) {
                mail.html = text(leaf.data, leaf.charset);
                continue;
            }
        }
        if (!attached && leaf.type.startsWith(u"text/"))
            continue;
        // The index is the size of the list before this append, which makes it 0 for the first
        // attachment.
        mail.attachments.append(MailAttachment{
            mail.attachments.size(),
            leaf.filename.value_or(Catalog::tr("Attachment")), leaf.type, leaf.data.size()});
    }
    if (mail.text.isEmpty() && !mail.html.isEmpty())
        mail.text = plainTextFromHTML(mail.html);
    return mail;
}

// Walks the whole message again on each call. A negative index or one past the last attachment
// gives nothing, while an attachment without bytes gives an empty array.
std::optional<QByteArray> attachment(qint64 index, const QByteArray &message)
{
    QList<Leaf> leaves;
    walk(split(message), 0, leaves);
    qint64 number = 0;
    for (const Leaf &leaf : leaves) {
        if (!leaf.isAttachment())
            continue;
        if (number == index)
            return leaf.data;
        ++number;
    }
    return std::nullopt;
}

} // namespace MIME

} // namespace zelk
