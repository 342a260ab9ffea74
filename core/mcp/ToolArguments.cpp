#include "mcp/ToolArguments.h"

#include "mcp/ToolError.h"
#include "support/Json.h"

#include <QDateTime>
#include <QTimeZone>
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
    if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
        return variant.toLongLong();
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) >= 9.2e18)
        return std::nullopt;
    return qint64(number);
}

qint64 limit(const QJsonObject &arguments)
{
    const std::optional<qint64> value = integer(arguments, QStringLiteral("limit"));
    if (!value)
        return 50;
    return std::clamp<qint64>(*value, 1, 200);
}

qint64 offset(const QJsonObject &arguments)
{
    const std::optional<qint64> value = integer(arguments, QStringLiteral("offset"));
    if (!value || *value < 0)
        return 0;
    return *value;
}

QString json(const QJsonValue &value)
{
    return Json::writeText(value, Json::pretty);
}

QString isoDate(const QDateTime &date)
{
    return date.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

} // namespace zelk::ToolArguments
