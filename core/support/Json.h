// The one JSON writer. Our files and replies have fixed layouts QJsonDocument cannot make:
// pretty (two-space indent, " : " between key and value) or compact; object keys in code-point
// order; "/" escaped or not; whole numbers as plain digits, others in shortest round-trip form.
// Reading goes through QJsonDocument; members are read leniently with `member` and `elements`.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <type_traits>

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
// 1e309 or 1e-400). `unusable` is the text of the first such value.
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

// Lenient reading: a value of another JSON type counts as absent, so the caller's fallback
// (value_or) applies. T is QString, double, bool, QJsonArray or QJsonObject.
template<typename T>
std::optional<T> as(const QJsonValue &value)
{
    if constexpr (std::is_same_v<T, QString>)
        return value.isString() ? std::optional<T>(value.toString()) : std::nullopt;
    else if constexpr (std::is_same_v<T, double>)
        return value.isDouble() ? std::optional<T>(value.toDouble()) : std::nullopt;
    else if constexpr (std::is_same_v<T, bool>)
        return value.isBool() ? std::optional<T>(value.toBool()) : std::nullopt;
    else if constexpr (std::is_same_v<T, QJsonArray>)
        return value.isArray() ? std::optional<T>(value.toArray()) : std::nullopt;
    else if constexpr (std::is_same_v<T, QJsonObject>)
        return value.isObject() ? std::optional<T>(value.toObject()) : std::nullopt;
    else
        static_assert(!sizeof(T), "no JSON type reads as this");
}

// The member `key` of `object` as a T, or nothing.
template<typename T>
std::optional<T> member(const QJsonObject &object, const QString &key)
{
    return as<T>(object.value(key));
}

// Every element of an array as a T; nothing when the value is no array or any element is of
// another type.
template<typename T>
std::optional<QList<T>> elements(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<T> out;
    out.reserve(array.size());
    for (const QJsonValue &element : array) {
        std::optional<T> typed = as<T>(element);
        if (!typed)
            return std::nullopt;
        out.append(std::move(*typed));
    }
    return out;
}

// A member that is missing or null.
inline bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// A member that may be absent (missing or null: an empty value inside) but is otherwise a T;
// nothing at all when it has another type, for records that a wrong value spoils.
template<typename T>
std::optional<std::optional<T>> optionalMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::optional<T>();
    std::optional<T> typed = as<T>(value);
    if (!typed)
        return std::nullopt;
    return typed;
}

} // namespace zelk::Json
