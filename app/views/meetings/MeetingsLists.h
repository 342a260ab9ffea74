// What the Meetings screen's list column holds, worked out from the agenda and the recorded
// meetings: the upcoming events and the past meetings as rows grouped by day (a heading per day,
// a divider before every day but the first), and which item is current: the one last clicked
// while it still exists, else the first of the shown list. Pure functions. Main thread only.
#pragma once

#include "ai/MeetingNote.h"
#include "model/CalendarAgenda.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <optional>

namespace zelk {

// Stored under "meetingsSpan" as "upcoming" or "past"; any other text reads as upcoming.
enum class MeetingsSpan { upcoming, past };

namespace MeetingsSpans {
MeetingsSpan fromText(const QString &text);
QString text(MeetingsSpan span);
} // namespace MeetingsSpans

// A calendar event by its occurrence key, or a recorded meeting by its note id.
struct MeetingsSelection
{
    enum class Kind { event, entry };
    Kind kind = Kind::event;
    QString value;
    bool operator==(const MeetingsSelection &) const = default;
};

struct MeetingsRow
{
    enum class Kind { heading, divider, event, entry };
    Kind kind = Kind::heading;
    // The heading's day name.
    QString heading;
    AgendaEvent event;
    MeetingEntry entry;

    // What a click on an event or entry row chooses.
    MeetingsSelection selection() const;
    bool operator==(const MeetingsRow &) const = default;
};

namespace MeetingsLists {

// The events not ended yet, by the day of their start, in the agenda's order.
QList<MeetingsRow> upcoming(const QList<AgendaEvent> &upcoming, const QDateTime &now, const QLocale &locale = QLocale());
// The recorded meetings by the day they were created, the latest day first, each day in the
// given order (newest first).
QList<MeetingsRow> past(const QList<MeetingEntry> &meetings, const QDateTime &now, const QLocale &locale = QLocale());
// The recorded meetings by the local day they were created and their case-folded name, the
// first (newest) of each: where an event's recorded meeting is looked up, once per snapshot.
using RecordedIndex = QHash<std::pair<QDate, QString>, MeetingEntry>;
RecordedIndex recordedIndex(const QList<MeetingEntry> &meetings);
// The meeting recorded on the event's day under its title, letter case aside.
std::optional<MeetingEntry> recordedFor(const AgendaEvent &event, const RecordedIndex &index);
// An entry exists while some recorded meeting has its id; an event while some loaded event,
// ended ones included, has its key.
bool exists(const MeetingsSelection &selection, const QList<AgendaEvent> &events, const QList<MeetingEntry> &meetings);
// The stored choice while it exists, else the first item of the span's list, else none.
std::optional<MeetingsSelection> current(const std::optional<MeetingsSelection> &stored, MeetingsSpan span,
                                         const QList<AgendaEvent> &events, const QList<AgendaEvent> &upcoming,
                                         const QList<MeetingEntry> &meetings);

} // namespace MeetingsLists

} // namespace zelk
