/*
 * Decodes the single values that the message reader meets: transfer encodings, text in a named
 * character set, encoded words, extended parameters and dates. decode() turns a body into bytes
 * and text() turns bytes into a string; decodeWords() runs both steps for each encoded word in a
 * header. date() tries a hand-written reader for the usual layout first and goes to ICU's slower
 * formats only when that one declines. The only state that outlives a call is the compiled word
 * pattern and each thread's set of date formats.
 */
#include "mail/MIMEDecoders.h"

#include "support/Regex.h"
#include "support/Text.h"
#include "support/TextFile.h"

#include <unicode/ucnv.h>
#include <unicode/udat.h>
#include <unicode/ustring.h>
#include <memory>
#include <vector>

namespace zelk::MIME {

namespace {

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    return TextFile::decode(bytes);
}

// The bytes in the named character set, or nothing when ICU does not know the name or the bytes
// do not fit it. ICU matches names and aliases ignoring case and punctuation.
std::optional<QString> inCharset(const QByteArray &bytes, const QString &name)
{
    const QByteArray label = name.toLatin1();
    if (label.isEmpty() || name.size() > 64)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter *)> converter(ucnv_open(label.constData(), &status), ucnv_close);
    if (U_FAILURE(status) || !converter)
        return std::nullopt;
    // ICU by default puts a substitute character for bytes that do not fit and reports success.
    // Stopping instead lets text() notice a wrongly declared character set and try the next
    // reading.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    QString out;
    out.resize(bytes.size() * 2 + 16);
    const char *source = bytes.constData();
    const char *sourceEnd = source + bytes.size();
    qsizetype written = 0;
    for (;;) {
        // Worked out afresh on each round, because growing the string can move its data.
        UChar *target = reinterpret_cast<UChar *>(out.data()) + written;
        UChar *targetEnd = reinterpret_cast<UChar *>(out.data()) + out.size();
        status = U_ZERO_ERROR;
        // The call moves `source` and `target` forward, and the converter keeps its state, so
        // after an overflow the next round goes on where this one stopped. The `true` says that no
        // more input follows, which makes a sequence cut off at the end an error.
        ucnv_toUnicode(converter.get(), &target, targetEnd, &source, sourceEnd, nullptr, true, &status);
        written = target - reinterpret_cast<UChar *>(out.data());
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(out.size() * 2);
            continue;
        }
        if (U_FAILURE(status))
            return std::nullopt;
        break;
    }
    out.resize(written);
    return out;
}

} // namespace

QByteArray base64(const QByteArray &bytes)
{
    QByteArray kept;
    kept.reserve(bytes.size());
    for (const char c : bytes) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/')
            kept.append(c);
    }
    // One character left over carries six bits, too few for a byte, so it is dropped. Two or three
    // left over are padded: "QUJDRA" becomes "QUJDRA==" and decodes to "ABCD".
    if (kept.size() % 4 == 1)
        kept.chop(1);
    while (kept.size() % 4 != 0)
        kept.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(kept, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}

// "=3D" gives 3 * 16 + 13 = 61, which is "=". An "=" that starts neither two hex digits nor a soft
// line break is kept as it is.
QByteArray quotedPrintable(const QByteArray &bytes, bool underscoreIsSpace)
{
    QByteArray out;
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '=') {
            // Only a bare underscore becomes a space in an encoded word; a real one is written
            // "=5F" and takes the hex path below.
            out.append(underscoreIsSpace && c == '_' ? ' ' : c);
            continue;
        }
        if (i + 2 < n) {
            const int high = Text::hexDigitValue(bytes[i + 1]);
            const int low = Text::hexDigitValue(bytes[i + 2]);
            if (high >= 0 && low >= 0) {
                out.append(char(high * 16 + low));
                i += 2;
                continue;
            }
        }
        if (i + 1 < n && bytes[i + 1] == '\n') {
            i += 1; // soft line break
        } else if (i + 2 < n && bytes[i + 1] == '\r' && bytes[i + 2] == '\n') {
            i += 2;
        } else {
            out.append('=');
        }
    }
    return out;
}

QByteArray decode(const QByteArray &bytes, const QString &encoding)
{
    const QString name = Text::trimBlanks(encoding).toLower();
    if (name == u"base64")
        return base64(bytes);
    if (name == u"quoted-printable")
        return quotedPrintable(bytes, false);
    // Names such as 7bit, 8bit and binary mean that the bytes were not transformed.
    return bytes;
}

QString text(const QByteArray &bytes, const std::optional<QString> &charset)
{
    if (charset) {
        if (auto decoded = inCharset(bytes, Text::trimBlanks(*charset)))
            return *decoded;
    }
    if (auto utf8 = strictUtf8(bytes))
        return *utf8;
    // Latin-1 comes last because it has a character for every byte and so cannot refuse.
    return QString::fromLatin1(bytes);
}

QString decodeWords(const QString &text)
{
    if (!text.contains(QStringLiteral("=?")))
        return text;
    // The last group takes the white space after a word when "=?" follows, and the replacement
    // leaves it out: "=?UTF-8?Q?a?= =?UTF-8?Q?b?=" becomes "ab". The lookahead does not consume
    // the "=?", so the next word can still match.
    static const Regex word(QStringLiteral("=\\?([^?\\s]+)\\?([bBqQ])\\?([^?\\s]*)\\?=(\\s+(?==\\?))?"));
    return word.replaceAll(text, [](const RegexMatch &match) {
        const QByteArray encoded = match.captured(3).toUtf8();
        const QChar letter = match.capturedView(2).front();
        const QByteArray bytes = letter == u'b' || letter == u'B' ? base64(encoded) : quotedPrintable(encoded, true);
        // Qualified because the parameter `text` hides the function of that name.
        return MIME::text(bytes, match.captured(1));
    });
}

QString extended(const QString &value)
{
    const QStringList pieces = value.split(u'\'');
    // The first two fields are the character set and the language. Joining the rest puts back
    // apostrophes of the text itself, so "UTF-8''it's" gives "it's". With fewer than two
    // apostrophes the whole value is taken as text.
    const QString encoded = pieces.size() < 3 ? value : pieces.mid(2).join(u'\'');
    return Text::percentDecoded(encoded).value_or(encoded);
}

namespace {

constexpr const char16_t *datePatterns[] = {u"EEE, d MMM yyyy HH:mm:ss Z", u"d MMM yyyy HH:mm:ss Z",
                                            u"EEE, d MMM yyyy HH:mm Z", u"d MMM yyyy HH:mm Z",
                                            u"dd-MMM-yyyy HH:mm:ss Z"};

using DateFormat = std::unique_ptr<UDateFormat, void (*)(UDateFormat *)>;

// Opening a format costs more than reading a date with it, and a format is not safe to share:
// each thread opens the layouts once (a layout ICU refuses stays null).
const std::vector<DateFormat> &dateFormats()
{
    thread_local const std::vector<DateFormat> formats = [] {
        std::vector<DateFormat> out;
        for (const char16_t *pattern : datePatterns) {
            UErrorCode status = U_ZERO_ERROR;
            // The fixed locale makes ICU expect English day and month names whatever the system's
            // language; -1 says the pattern ends at its zero.
            DateFormat format(udat_open(UDAT_PATTERN, UDAT_PATTERN, "en_US_POSIX", nullptr, 0,
                                        reinterpret_cast<const UChar *>(pattern), -1, &status),
                              udat_close);
            if (U_FAILURE(status))
                format.reset();
            else if (format)
                udat_setLenient(format.get(), false);
            out.push_back(std::move(format));
        }
        return out;
    }();
    return formats;
}

// The usual layout, "Fri, 25 Dec 2026 10:00:00 +0000" (the day's name optional), read
// directly. Anything else, and any value ICU might read differently (names in another case, a
// day's name that does not fit the date, a year before 1900, a value out of range), is left to
// ICU's reading.
std::optional<QDateTime> usualDate(QStringView text)
{
    static constexpr const char16_t *days[] = {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};
    static constexpr const char16_t *months[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                 u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    // The cursor shared by the three readers below. They move it as they match, so they must be
    // called in the order of the layout.
    qsizetype at = 0;
    const auto name = [&](const char16_t *const *names, int count) {
        for (int i = 0; i < count; ++i)
            if (text.mid(at, 3) == QStringView(names[i], 3)) {
                at += 3;
                // Counted from 1, so that 0 can mean no match and the results fit QDate's months
                // and its weekdays, where Monday is 1.
                return i + 1;
            }
        return 0;
    };
    // Reads at most `most` digits and gives -1 when fewer than `least` were there.
    const auto number = [&](int least, int most) {
        int value = 0;
        int count = 0;
        while (count < most && at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
            value = value * 10 + (text[at].unicode() - u'0');
            ++at;
            ++count;
        }
        return count >= least ? value : -1;
    };
    const auto literal = [&](char16_t c) {
        if (at >= text.size() || text[at] != c)
            return false;
        ++at;
        return true;
    };
    int weekday = 0;
    if (text.size() > 4 && text[3] == u',') {
        weekday = name(days, 7);
        if (weekday == 0 || !literal(u',') || !literal(u' '))
            return std::nullopt;
    }
    const int day = number(1, 2);
    if (day < 0 || !literal(u' '))
        return std::nullopt;
    const int month = name(months, 12);
    if (month == 0 || !literal(u' '))
        return std::nullopt;
    const int year = number(4, 4);
    // A failed read gives -1, so this test covers it as well.
    if (year < 1900 || !literal(u' '))
        return std::nullopt;
    const int hour = number(2, 2);
    const bool colon = literal(u':');
    const int minute = number(2, 2);
    const bool colon2 = literal(u':');
    const int second = number(2, 2);
    if (hour < 0 || !colon || minute < 0 || !colon2 || second < 0 || !literal(u' '))
        return std::nullopt;
    const int sign = literal(u'+') ? 1 : literal(u'-') ? -1 : 0;
    const int offsetHours = number(2, 2);
    const int offsetMinutes = number(2, 2);
    if (sign == 0 || offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59 || at != text.size())
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // QDate and QTime do the range checks: 31 Feb or a second of 60 is invalid and goes to ICU.
    if (!date.isValid() || !time.isValid() || (weekday != 0 && date.dayOfWeek() != weekday))
        return std::nullopt;
    // The written time is local to its zone, so the offset is subtracted to reach UTC: 10:00:00
    // +0100 is 09:00:00 UTC, and 10:00:00 -0530 is 15:30:00 UTC.
    const qint64 offset = qint64(sign) * (offsetHours * 60 + offsetMinutes) * 60000;
    return QDateTime::fromMSecsSinceEpoch(QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() - offset, Qt::UTC);
}

} // namespace

std::optional<QDateTime> date(const QString &value)
{
    QString text = Text::trimWhiteSpace(value);
    // Cuts a trailing comment such as "(UTC)", which would keep the layouts from reading the text
    // to its end.
    if (const qsizetype comment = text.indexOf(u'('); comment >= 0)
        text = Text::trimBlanks(QStringView(text).left(comment));
    if (text.isEmpty())
        return std::nullopt;
    if (const std::optional<QDateTime> usual = usualDate(text))
        return usual;
    for (const DateFormat &format : dateFormats()) {
        if (!format)
            continue;
        int32_t position = 0;
        UErrorCode status = U_ZERO_ERROR;
        const UDate instant = udat_parse(format.get(), reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()),
                                         &position, &status);
        // udat_parse() also succeeds on a prefix, so a layout counts only when it has used the
        // whole text. "25 Dec 2026 10:00 +0000" has no seconds and is read by the fourth layout.
        if (U_SUCCESS(status) && position == text.size())
            return QDateTime::fromMSecsSinceEpoch(qint64(instant), Qt::UTC);
    }
    return std::nullopt;
}

} // namespace zelk::MIME
