// How every tool handler reads its arguments and writes its result: lenient reading (a value
// of the wrong JSON type counts as absent), the shared limit and offset rules, and the one
// result layout (pretty JSON, keys sorted, "/" not escaped). Nothing here knows a tool.
#pragma once

#include "vault/Language.h"

#include <QJsonObject>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

namespace zelk::ToolArguments {

// The key's value when it is a non-empty text (blanks count as text); otherwise throws a
// ToolError with `message`.
QString text(const QJsonObject &arguments, const QString &key, const QString &message);
// The key's value when it is a text, empty or not.
std::optional<QString> optionalText(const QJsonObject &arguments, const QString &key);
// The key's value when it is a JSON number holding a whole number that fits 64 bits.
std::optional<qint64> integer(const QJsonObject &arguments, const QString &key);
// "tags" when it is an array of texts, else nothing. Throws a ToolError for a tag that front
// matter could not hold as one item: a line break, ",", "[" or "]", or blanks at either end.
std::optional<QStringList> tags(const QJsonObject &arguments);
// "limit" as a whole number held within 1 to 200; 50 when absent or not a whole number.
qint64 limit(const QJsonObject &arguments);
// "offset" as a whole number, 0 when negative, absent or not a whole number; no upper bound.
qint64 offset(const QJsonObject &arguments);
// The built-in language of guides and journal folders: "language" when it is a text, else the
// system's first preferred language (LANGUAGE, then the locale), English for any other code.
Guide::Language guideLanguage(const QJsonObject &arguments);
// A result text: pretty-printed, keys sorted, forward slashes not escaped.
QString json(const QJsonValue &value);

// A moment as tool results give it: UTC to the second, as in 2025-03-07T14:05:09Z.
QString isoDate(const QDateTime &date);

} // namespace zelk::ToolArguments
