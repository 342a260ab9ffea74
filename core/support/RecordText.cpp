/*
 * Writes record identifiers and dates in one fixed text form, and reads them back by checking the
 * shape with a pattern before Qt parses the value.
 */
#include "support/RecordText.h"

#include "support/Regex.h"

namespace zelk::RecordText {

using namespace Qt::Literals::StringLiterals;

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(QStringView text)
{
    static const Regex form(
        u"[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"_s);
    // QUuid alone would also take other forms, such as one in braces.
    if (!form.matchesWhole(text))
        return std::nullopt;
    return QUuid::fromString(text);
}

QString dateText(const QDateTime &date)
{
    return date.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s);
}

std::optional<QDateTime> parseDate(QStringView text)
{
    static const Regex form(
        u"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(Z|[+-][0-9]{2}:[0-9]{2})"_s);
    if (!form.matchesWhole(text))
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text.toString(), Qt::ISODate);
    // The pattern checks the shape only: month 13 passes it and is refused here.
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

} // namespace zelk::RecordText
