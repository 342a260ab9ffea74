// The short texts of the Meetings screen: an event's length, how long until it starts, a line of
// people, a day's name, the readable name of an attendee written as an address and its
// initials, an event's status chip and the key that tells two occurrences of one event apart.
// Pure functions of their arguments; translated through the catalog. Main thread only (the ICU
// formats are made per call).
#pragma once

#include "views/today/TodayLists.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

namespace zelk::MeetingsText {

// "45m", "1h", "1h 30m": whole minutes from start to end, cut toward zero.
QString length(const QDateTime &start, const QDateTime &end);
// "starts in 1 min" … "starts in 47 h 59 min", then "starts in 2 days" from 48 hours on.
QString startsIn(const QDateTime &start, const QDateTime &now);
// Up to three names by the locale's "and" list ("A, B, and C"); more as "A, B and 2 more".
QString people(const QStringList &names, const QLocale &locale = QLocale());
// "Today, Mon 11 Jan" (the weekday, day and month abbreviated in the locale's order), "Tomorrow, …",
// "Yesterday, …", else that date with a capital first letter.
QString dayName(const QDateTime &date, const QDateTime &now, const QLocale &locale = QLocale());
// An attendee without a space and with "@": the local part's pieces between ".", "-", "_" and
// "+" that are not all number characters, each capitalised, joined by spaces ("first.last@x"
// gives "First Last"); without such pieces, and for any other text, the text itself.
QString displayName(const QString &attendee);
// The first characters of the first two pieces between spaces, "." and "@", upper-cased.
QString initials(const QString &name);
// The recorded meeting's chip, else "Happening now" under way, else "Brief ready" when the brief
// was prepared for exactly this title.
std::optional<StatusChip> status(const AgendaEvent &event, const QList<MeetingEntry> &meetings,
                                 const std::optional<QString> &briefTitle, const std::optional<QString> &brief,
                                 const QDateTime &now);
// The event's id, "|" and its start in seconds as the shortest text that reads back as the same
// double, with ".0" when whole: two occurrences of a recurring event differ.
QString selectionKey(const AgendaEvent &event);

} // namespace zelk::MeetingsText
