// The text forms of record identifiers and dates in our JSON files: UUIDs in their 36-character
// form with upper-case digits, internet date-times in UTC with whole seconds and "Z".
// Knows no file; each file's reader decides what an unreadable value spoils.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QUuid>
#include <optional>

namespace zelk::RecordText {

// "01234567-89AB-CDEF-0123-456789ABCDEF".
QString uuidText(const QUuid &id);
// Exactly the 8-4-4-4-12 form (hexadecimal digits of either case); nothing otherwise.
std::optional<QUuid> parseUuid(QStringView text);

// "2026-03-01T09:30:00Z": the date in UTC, any fraction of a second dropped.
QString dateText(const QDateTime &date);
// An internet date-time with whole seconds and "Z" or a numeric offset, as UTC; nothing otherwise.
std::optional<QDateTime> parseDate(QStringView text);

} // namespace zelk::RecordText
