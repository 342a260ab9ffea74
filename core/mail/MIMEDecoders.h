// Decoders of single values in Internet messages: transfer encodings, body text by its declared
// character set (IANA names and aliases, through ICU's converters), RFC 2047 encoded words,
// RFC 2231 extended values and Date fields. None fails; each falls back to a usable value.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace zelk::MIME {

// Encoded words decoded; white space between two adjacent words dropped.
QString decodeWords(const QString &text);
// A Date field in one of the five layouts (English names, numeric zone); nothing otherwise.
std::optional<QDateTime> date(const QString &text);
// Body bytes as text: the declared character set when known and the bytes fit it, else UTF-8,
// else ISO Latin-1.
QString text(const QByteArray &bytes, const std::optional<QString> &charset);
QByteArray quotedPrintable(const QByteArray &bytes, bool underscoreIsSpace);
// Tolerant base64: stray bytes, padding and one dangling character are ignored.
QByteArray base64(const QByteArray &bytes);
// By the Content-Transfer-Encoding name: base64, quoted-printable, else unchanged.
QByteArray decode(const QByteArray &bytes, const QString &encoding);
// An RFC 2231 value charset'language'text, percent-decoded as UTF-8 (unchanged on failure).
QString extended(const QString &value);

} // namespace zelk::MIME
