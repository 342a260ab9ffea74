// What the Today screen shows, worked out from its inputs at one moment: the span, the tasks
// overdue and due (grouped by day), the span's meetings and the next one, and the short texts
// its cards share (the date line, the summary, "in 1 h 5 min", "3h", day headings, "2 days
// late", an event's status chip). Pure functions of their arguments: the screen computes them
// once per change of an input and keeps the result. Day texts are "YYYY-MM-DD", compared as
// text; days are counted on the calendar, so a change of daylight saving time moves nothing.
#pragma once

#include "ai/MeetingNote.h"
#include "design/Theme.h"
#include "model/CalendarAgenda.h"
#include "model/TaskDays.h"
#include "vault/TaskLine.h"
#include "views/tasks/TaskPages.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

namespace zelk {

// The span the screen covers, stored under "todaySpan" as "today" or "week"; any other stored
// text reads as today.
enum class TodaySpan { today, week };

namespace TodaySpans {
TodaySpan fromText(const QString &text);
QString text(TodaySpan span);
TodaySpan stored();
void store(TodaySpan span);
} // namespace TodaySpans

// The tasks of one day of the span, in the order of the due list.
struct TodayDayGroup
{
    QString key;
    QList<TaskItem> tasks;
    bool operator==(const TodayDayGroup &) const = default;
};

struct TodayLists
{
    QString todayKey;
    // The span's last day, inclusive.
    QString lastKey;
    // Open tasks due before today, in the model's order; the span plays no part. Places in
    // the task list, which it shares.
    TaskRows overdue;
    // Tasks of any status due from today to lastKey: by day, then line number, stable.
    QList<TaskItem> due;
    QList<TodayDayGroup> groups;
    // Events starting within the span, by start, stable; time-block events are tasks, left out.
    QList<AgendaEvent> meetings;
    // The event of today with the earliest start that has not ended; the first on equal starts.
    // No time-block event is one.
    std::optional<AgendaEvent> nextMeeting;
    // Entries of `due` not done.
    qsizetype toDo = 0;

    bool operator==(const TodayLists &) const = default;

    static TodayLists derive(const TaskList &tasks, const QList<AgendaEvent> &events, TodaySpan span,
                             const QDateTime &now);
    // The same from the tasks already sorted by day: reads only the tasks it lists.
    static TodayLists derive(const TaskDays &tasks, const QList<AgendaEvent> &events, TodaySpan span,
                             const QDateTime &now);
};

struct TodayCounts
{
    qsizetype waiting = 0;
    qsizetype suggestions = 0;
    qsizetype toDo = 0;
    qsizetype overdue = 0;
    qsizetype meetings = 0;
};

// An event's status: the chip's translated text and its dot colour.
struct StatusChip
{
    QString text;
    std::optional<ZColor> dot;
    bool operator==(const StatusChip &) const = default;
};

namespace TodayText {

// The first character (grapheme) upper-cased by the locale's rules, the rest kept.
QString capitalized(const QString &text, const QLocale &locale = QLocale());
// The weekday, the month and the day in the locale's own pattern, capitalised.
QString title(const QDateTime &now, const QLocale &locale = QLocale());
// The phrases of the non-zero counts joined by the locale's list pattern, else "Nothing planned".
QString summary(const TodayCounts &counts, const QLocale &locale = QLocale());
// "in 1 min" (anything under two minutes), "in 2 h", "in 2 h 5 min". For moments ahead.
QString startsIn(const QDateTime &moment, const QDateTime &now);
// "0m" … "59m", "1h" … "23h", "1d" …; a moment ahead reads as "0m".
QString ago(const QDateTime &moment, const QDateTime &now);
// A day group's heading: "Today", "Tomorrow", else the weekday capitalised; a text that names
// no day comes back unchanged.
QString dayName(const QString &day, const QDateTime &now, const QLocale &locale = QLocale());
// "1 day late", "3 days late"; empty for a text that names no day.
QString late(const QString &day, const QDateTime &now);
// The recorded meeting of an event: the first of `meetings` (newest first) created on the day of
// its start whose name equals its title ignoring case.
std::optional<MeetingEntry> entryFor(const AgendaEvent &event, const QList<MeetingEntry> &meetings);
// "Transcript saved" (ink3) for a transcript no summary links to, else "Summary ready" (green).
StatusChip entryChip(const MeetingEntry &entry);
// The recorded meeting of an event (same day of its start, its name equal ignoring case) gives
// "Transcript saved" or "Summary ready"; else an event under way is "Happening now".
std::optional<StatusChip> status(const AgendaEvent &event, const QList<MeetingEntry> &meetings, const QDateTime &now);

} // namespace TodayText

} // namespace zelk
