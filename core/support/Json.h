// The one JSON writer. Our files and replies have fixed layouts QJsonDocument cannot make:
// pretty (two-space indent, " : " between key and value) or compact; object keys in code-point
// order; "/" escaped or not; whole numbers as plain digits, others in shortest round-trip form.
// Reading goes through QJsonDocument.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace zelk::Json {

struct Style
{
    bool pretty = true;
    bool escapeSlash = false;
};

constexpr Style pretty{true, false};
constexpr Style compact{false, false};
constexpr Style compactEscapingSlash{false, true};

QByteArray write(const QJsonValue &value, Style style = pretty);
inline QByteArray write(const QJsonObject &object, Style style = pretty) { return write(QJsonValue(object), style); }
inline QByteArray write(const QJsonArray &array, Style style = pretty) { return write(QJsonValue(array), style); }
QString writeText(const QJsonValue &value, Style style = pretty);

// The JSON string literal of `text` (quotes included), in the given slash style.
QByteArray quoted(const QString &text, bool escapeSlash = false);
// A number in the writer's form: whole numbers as digits, others shortest round-trip.
QByteArray number(double value);

// Reads standard JSON only: valid UTF-8 and the standard grammar (QJsonDocument alone also takes
// raw control characters in strings, unknown escapes dropping the backslash, ".5" and "1.").
// One leading byte-order mark is skipped, as the platform's readers do, unless told otherwise.
std::optional<QJsonDocument> parseStrict(const QByteArray &bytes, bool skipByteOrderMark = true);
// The same, for a text that must be one object.
std::optional<QJsonObject> parseObject(const QByteArray &bytes);

// The standard grammar alone, for request lines: valid JSON may still hold a value no reader can
// give back (a lone surrogate escape such as "\ud83d", a number beyond double range such as
// 1e309). `unusable` is the text of the first such value.
struct Grammar
{
    bool wellFormed = false;
    std::optional<QByteArray> unusable;
};
Grammar checkGrammar(QByteArrayView bytes);
// The exact text of member `key` of the object that `bytes` (well formed by checkGrammar) holds,
// blanks around it cut; the last one where the key repeats. Nothing when the text is no object
// or has no such member.
std::optional<QByteArrayView> memberText(QByteArrayView bytes, QStringView key);

// True when the bytes are one JSON text by the standard grammar, blanks around it allowed,
// and every \u escape names a whole character (no lone surrogate).
// QJsonDocument also takes raw control characters in strings, unknown escapes, ".5" and "1.";
// check with this first where such text must be refused.
bool isWellFormed(const QByteArray &bytes);

} // namespace zelk::Json
