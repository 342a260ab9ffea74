/*
 * Reads a tool call's arguments into typed values and turns results into text. A missing key and a
 * value of the wrong type read alike; the caller then gets nothing, a default or a ToolError,
 * depending on the reader. limit and offset go through integer, and guideLanguage through
 * optionalText, so a change in those two reaches them too.
 */
#include "mcp/ToolArguments.h"

#include "mcp/ToolError.h"
#include "support/Json.h"
#include "support/RecordText.h"
#include "support/Text.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace zelk::ToolArguments {

QString text(const QJsonObject &arguments, const QString &key, const QString &message)
{
    const std::optional<QString> value = Json::member<QString>(arguments, key);
    if (!value || value->isEmpty())
        throw ToolError(message);
    return *value;
}

std::optional<QString> optionalText(const QJsonObject &arguments, const QString &key)
{
    return Json::member<QString>(arguments, key);
}

std::optional<qint64> integer(const QJsonObject &arguments, const QString &key)
{
    const QJsonValue value = arguments.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // Integers parsed as such keep all 64 bits; other numbers count only when whole.
    const QVariant variant = value.toVariant();
    // As a double, 9007199254740993 (2^53 + 1) would lose its last digit, so a number stored as an
    // integer returns before the conversion below.
    if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
        return variant.toLongLong();
    const double number = value.toDouble();
    // The bound lies just under 2^63, about 9.223e18, so the cast below can't overflow. 3.0 gives
    // 3, while 3.5 and 1e19 give nothing.
    if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) >= 9.2e18)
        return std::nullopt;
    return qint64(number);
}

std::optional<QStringList> tags(const QJsonObject &arguments)
{
    const std::optional<QList<QString>> tags = Json::elements<QString>(arguments.value(QStringLiteral("tags")));
    if (!tags)
        return std::nullopt;
    // The front matter's one-line list "tags: [a, b]" has no quoting: such a tag would split
    // into others, end the list early or spill into a line of its own.
    for (const QString &tag : *tags) {
        const bool unsafe = Text::trimWhiteSpace(tag) != tag || std::any_of(tag.begin(), tag.end(), [](QChar c) {
            return c == QLatin1Char(',') || c == QLatin1Char('[') || c == QLatin1Char(']')
                || (Text::isWhiteSpace(c.unicode()) && !Text::isBlank(c.unicode()));
        });
        if (unsafe)
            throw ToolError(QStringLiteral("A tag can't hold a line break, a comma or square brackets, "
                                           "or begin or end with a blank. Change or leave out that tag."));
    }
    return QStringList(*tags);
}

qint64 limit(const QJsonObject &arguments)
{
    const std::optional<qint64> value = integer(arguments, QStringLiteral("limit"));
    if (!value)
        return 50;
    // 0 becomes 1 and 500 becomes 200, with no error to the caller.
    return std::clamp<qint64>(*value, 1, 200);
}

qint64 offset(const QJsonObject &arguments)
{
    const std::optional<qint64> value = integer(arguments, QStringLiteral("offset"));
    if (!value || *value < 0)
        return 0;
    return *value;
}

Guide::Language guideLanguage(const QJsonObject &arguments)
{
    // An empty text still counts as given: it goes to fromCode, not on to the system's language.
    if (const std::optional<QString> code = optionalText(arguments, QStringLiteral("language")))
        return Guide::Language::fromCode(*code);
    const QStringList preferred = QLocale::system().uiLanguages();
    return Guide::Language::fromCode(preferred.isEmpty() ? QStringLiteral("en") : preferred.first());
}

QString json(const QJsonValue &value)
{
    return Json::writeText(value, Json::pretty);
}

QString isoDate(const QDateTime &date)
{
    return RecordText::dateText(date);
}

} // namespace zelk::ToolArguments
