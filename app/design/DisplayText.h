// Short display texts used all over the screens: a folder path as a breadcrumb, the time of
// day, a date as "Today", "Yesterday" or a short month and day, a time relative to now, and a
// task's due day. Local
// calendar and time zone; the short date follows the locale's own order (ICU's "MMMd"
// skeleton). Main thread only: the formats are kept per locale without a lock.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace zelk::DisplayText {

// "Projects/Website redesign/Assets" -> "Projects / Website redesign / Assets", the first
// piece translated; empty pieces dropped ("a//b/" -> "a / b", "/" -> "").
QString breadcrumb(const QString &path);
// A user's text (a folder, a note, an address) as the label of a menu entry: each "&" doubled,
// so Qt shows it instead of taking it for a shortcut mark ("R&D" stays "R&D", not "RD").
QString menuLabel(QString text);
// "21:05": hours and minutes, 24-hour clock, two digits each.
QString clock(const QDateTime &date);
// "Today", "Yesterday" (translated), else the month abbreviated and the day, without year.
QString relativeLabel(const QDateTime &date, const QDateTime &now = QDateTime::currentDateTime(),
                      const QLocale &locale = QLocale());
// How long ago (or from now) `date` is, in words: ICU's relative format, long units, near
// ones named ("now", "yesterday", "3 hours ago", "last week"); the unit is the largest whole one.
QString relativeTime(const QDateTime &date, const QDateTime &now = QDateTime::currentDateTime(),
                     const QLocale &locale = QLocale());
// How long from `date` to `now` (either way), as the two largest units that fit, a zero second
// one left out ("2 hours, 5 minutes", "3 days"): ICU's measure format in wide units, the units
// chosen as relativeTime chooses its one.
QString elapsed(const QDateTime &date, const QDateTime &now = QDateTime::currentDateTime(),
                const QLocale &locale = QLocale());
// The seconds from `now` until elapsed() may give another text: 1 while seconds show, else up
// to the next whole minute of the span.
qint64 elapsedChange(const QDateTime &date, const QDateTime &now);
// The month abbreviated and the day, without year, in the locale's own order ("Dec 21",
// "21 de dez.").
QString monthDay(const QDateTime &date, const QLocale &locale = QLocale());
// The date in the locale's best pattern for an ICU skeleton ("MMMMy": "March 2026",
// "EEEEdMMMM": "Thursday, March 5").
QString formatted(const QDateTime &date, const QString &skeleton, const QLocale &locale = QLocale());
// A due day "YYYY-MM-DD" as "Today", "Tomorrow" (translated) or the month and day; a text that
// names no day comes back unchanged.
QString dueText(const QString &day, const QDateTime &now = QDateTime::currentDateTime(),
                const QLocale &locale = QLocale());

} // namespace zelk::DisplayText
