#include "mail/MIMEDecoders.h"

#include "support/Regex.h"
#include "support/Text.h"
#include "support/TextFile.h"

#include <unicode/ucnv.h>
#include <unicode/udat.h>
#include <unicode/ustring.h>
#include <memory>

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
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    QString out;
    out.resize(bytes.size() * 2 + 16);
    const char *source = bytes.constData();
    const char *sourceEnd = source + bytes.size();
    qsizetype written = 0;
    for (;;) {
        UChar *target = reinterpret_cast<UChar *>(out.data()) + written;
        UChar *targetEnd = reinterpret_cast<UChar *>(out.data()) + out.size();
        status = U_ZERO_ERROR;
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
    if (kept.size() % 4 == 1)
        kept.chop(1);
    while (kept.size() % 4 != 0)
        kept.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(kept, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}

QByteArray quotedPrintable(const QByteArray &bytes, bool underscoreIsSpace)
{
    QByteArray out;
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '=') {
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
    return QString::fromLatin1(bytes);
}

QString decodeWords(const QString &text)
{
    if (!text.contains(QStringLiteral("=?")))
        return text;
    static const Regex word(QStringLiteral("=\\?([^?\\s]+)\\?([bBqQ])\\?([^?\\s]*)\\?=(\\s+(?==\\?))?"));
    return word.replaceAll(text, [](const RegexMatch &match) {
        const QByteArray encoded = match.captured(3).toUtf8();
        const QChar letter = match.capturedView(2).front();
        const QByteArray bytes = letter == u'b' || letter == u'B' ? base64(encoded) : quotedPrintable(encoded, true);
        return MIME::text(bytes, match.captured(1));
    });
}

QString extended(const QString &value)
{
    const QStringList pieces = value.split(u'\'');
    const QString encoded = pieces.size() < 3 ? value : pieces.mid(2).join(u'\'');
    return Text::percentDecoded(encoded).value_or(encoded);
}

std::optional<QDateTime> date(const QString &value)
{
    QString text = Text::trimWhiteSpace(value);
    if (const qsizetype comment = text.indexOf(u'('); comment >= 0)
        text = Text::trimBlanks(QStringView(text).left(comment));
    if (text.isEmpty())
        return std::nullopt;
    static constexpr const char16_t *patterns[] = {u"EEE, d MMM yyyy HH:mm:ss Z", u"d MMM yyyy HH:mm:ss Z",
                                                   u"EEE, d MMM yyyy HH:mm Z", u"d MMM yyyy HH:mm Z",
                                                   u"dd-MMM-yyyy HH:mm:ss Z"};
    for (const char16_t *pattern : patterns) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UDateFormat, void (*)(UDateFormat *)> format(
            udat_open(UDAT_PATTERN, UDAT_PATTERN, "en_US_POSIX", nullptr, 0, reinterpret_cast<const UChar *>(pattern),
                      -1, &status),
            udat_close);
        if (U_FAILURE(status) || !format)
            continue;
        udat_setLenient(format.get(), false);
        int32_t position = 0;
        status = U_ZERO_ERROR;
        const UDate instant = udat_parse(format.get(), reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()),
                                         &position, &status);
        if (U_SUCCESS(status) && position == text.size())
            return QDateTime::fromMSecsSinceEpoch(qint64(instant), Qt::UTC);
    }
    return std::nullopt;
}

} // namespace zelk::MIME
