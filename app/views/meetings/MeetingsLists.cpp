/*
 * Turns calendar events and recorded meetings into the rows of a day-grouped list and works out
 * which item is current. Both lists take the same path: `byDay` gathers the items by local day, a
 * sort puts the days in order, and `grouped` flattens them into headings, dividers and item rows.
 * Recorded meetings are also indexed by day and folded name, the key under which `recordedFor`
 * looks up an event. Nothing is kept between calls; the day cache lives only as long as the call
 * that made it.
 */
#include "views/meetings/MeetingsLists.h"

#include "support/RawValue.h"
#include "support/Text.h"
#include "views/meetings/MeetingsText.h"

#include <algorithm>
#include <array>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// In the order of the `MeetingsSpan` cases, since `text` uses the case's value as the index here.
constexpr std::array<QStringView, 2> spanTexts{u"upcoming", u"past"};

// Rows of day groups: a divider before every group but the first, then its heading and items.
template<typename Item>
QList<MeetingsRow> grouped(const QList<std::pair<QDate, QList<Item>>> &groups, const QDateTime &now, const QLocale &locale,
                           MeetingsRow::Kind kind)
{
    QList<MeetingsRow> rows;
    qsizetype count = 0;
    // Two rows beside the items, a heading and a divider; the first group has no divider, so the
    // sum is one too high. Groups of 3 and 2 items reserve 9 places and fill 8.
    for (const auto &group : groups)
        count += 2 + group.second.size();
    rows.reserve(count);
    for (const auto &[day, items] : groups) {
        if (!rows.isEmpty())
            rows.append(MeetingsRow{MeetingsRow::Kind::divider, {}, {}, {}});
        rows.append(MeetingsRow{MeetingsRow::Kind::heading, MeetingsText::dayName(day.startOfDay(), now, locale), {}, {}});
        for (const Item &item : items) {
            MeetingsRow row{kind, {}, {}, {}};
            // Decided at compile time, because an event cannot be assigned to `entry` nor a
            // meeting to `event`.
            if constexpr (std::is_same_v<Item, AgendaEvent>)
                row.event = item;
            else
                row.entry = item;
            rows.append(row);
        }
    }
    return rows;
}

template<typename Item>
QList<std::pair<QDate, QList<Item>>> byDay(const QList<Item> &items, const std::function<QDate(const Item &)> &dayOf)
{
    QList<std::pair<QDate, QList<Item>>> groups;
    // Maps a day to its group's index, which stays right when `groups` grows and moves its
    // elements. With days Mon, Tue, Mon the third item misses the last group and is found here at
    // index 0.
    QHash<QDate, qsizetype> groupOf;
    for (const Item &item : items) {
        const QDate day = dayOf(item);
        // Items come mostly day by day: the last group first.
        qsizetype group = !groups.isEmpty() && groups.last().first == day ? groups.size() - 1 : groupOf.value(day, -1);
        if (group < 0) {
            group = groups.size();
            groupOf.insert(day, group);
            groups.append({day, {}});
        }
        groups[group].second.append(item);
    }
    return groups;
}

// The local day of instants at one conversion a day rather than one an instant: the last day's
// bounds are kept while its offset from UTC stays the same all day.
class LocalDays
{
public:
    QDate of(const QDateTime &at)
    {
        // An invalid time or one already in local time is answered directly and leaves the kept
        // bounds alone.
        if (!at.isValid() || at.timeSpec() == Qt::LocalTime)
            return at.toLocalTime().date();
        const qint64 instant = at.toMSecsSinceEpoch();
        if (instant >= m_from && instant < m_to)
            return m_day;
        m_day = at.toLocalTime().date();
        const qint64 from = m_day.startOfDay().toMSecsSinceEpoch();
        // The start of the next day rather than 24 hours on, so that the bounds also fit days of
        // another length; this bound itself is outside the day.
        const qint64 to = m_day.addDays(1).startOfDay().toMSecsSinceEpoch();
        const bool even = from < to
            && QDateTime::fromMSecsSinceEpoch(from).offsetFromUtc() == QDateTime::fromMSecsSinceEpoch(to - 1).offsetFromUtc();
        // Two zeros make an empty range that no instant falls into, so on a day whose offset
        // changes the next instant is converted anew.
        m_from = even ? from : 0;
        m_to = even ? to : 0;
        return m_day;
    }

private:
    QDate m_day;
    qint64 m_from = 0;
    qint64 m_to = 0;
};

} // namespace

MeetingsSpan MeetingsSpans::fromText(const QString &text)
{
    return caseWithRawValue<MeetingsSpan>(text, spanTexts).value_or(MeetingsSpan::upcoming);
}

QString MeetingsSpans::text(MeetingsSpan span) { return spanTexts[std::size_t(span)].toString(); }

MeetingsSelection MeetingsRow::selection() const
{
    // Only for event and entry rows: a heading or divider would fall through to the event's key.
    if (kind == Kind::entry)
        return {MeetingsSelection::Kind::entry, entry.id()};
    return {MeetingsSelection::Kind::event, MeetingsText::selectionKey(event)};
}

namespace MeetingsLists {

QList<MeetingsRow> upcoming(const QList<AgendaEvent> &upcoming, const QDateTime &now, const QLocale &locale)
{
    // An event that runs past midnight is listed once, under the day it starts.
    auto groups = byDay<AgendaEvent>(upcoming, [](const AgendaEvent &event) { return event.start.toLocalTime().date(); });
    // Whole groups move here; within a day the events keep the order they came in.
    std::stable_sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return grouped(groups, now, locale, MeetingsRow::Kind::event);
}

QList<MeetingsRow> past(const QList<MeetingEntry> &meetings, const QDateTime &now, const QLocale &locale)
{
    // Held by reference in the lambda, so the bounds found for one meeting serve the next.
    LocalDays days;
    auto groups = byDay<MeetingEntry>(meetings, [&days](const MeetingEntry &entry) { return days.of(entry.date()); });
    std::stable_sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    return grouped(groups, now, locale, MeetingsRow::Kind::entry);
}

RecordedIndex recordedIndex(const QList<MeetingEntry> &meetings)
{
    RecordedIndex index;
    LocalDays days;
    for (const MeetingEntry &entry : meetings) {
        // Must be built just as in `recordedFor`, from the local day and the folded name, or
        // lookups miss.
        std::pair<QDate, QString> key{days.of(entry.date()), Text::foldCase(entry.name())};
        // `insert` would replace an earlier entry, so the first one of a key is kept by this test.
        if (!index.contains(key))
            index.insert(std::move(key), entry);
    }
    return index;
}

std::optional<MeetingEntry> recordedFor(const AgendaEvent &event, const RecordedIndex &index)
{
    const auto found = index.constFind({event.start.toLocalTime().date(), Text::foldCase(event.title)});
    return found == index.constEnd() ? std::nullopt : std::optional(*found);
}

bool exists(const MeetingsSelection &selection, const QList<AgendaEvent> &events, const QList<MeetingEntry> &meetings)
{
    if (selection.kind == MeetingsSelection::Kind::entry)
        return std::any_of(meetings.begin(), meetings.end(), [&](const MeetingEntry &entry) { return entry.id() == selection.value; });
    return std::any_of(events.begin(), events.end(),
                       [&](const AgendaEvent &event) { return MeetingsText::selectionKey(event) == selection.value; });
}

std::optional<MeetingsSelection> current(const std::optional<MeetingsSelection> &stored, MeetingsSpan span,
                                         const QList<AgendaEvent> &events, const QList<AgendaEvent> &upcoming,
                                         const QList<MeetingEntry> &meetings)
{
    // The span is not asked here: a stored meeting stays current under the upcoming span too. The
    // span only decides what takes its place when it is gone.
    if (stored && exists(*stored, events, meetings))
        return stored;
    // The first of the given list, not of the rows; the two agree as long as the meetings come
    // newest first.
    if (span == MeetingsSpan::past)
        return meetings.isEmpty() ? std::nullopt
                                  : std::optional(MeetingsSelection{MeetingsSelection::Kind::entry, meetings.first().id()});
    if (upcoming.isEmpty())
        return std::nullopt;
    return MeetingsSelection{MeetingsSelection::Kind::event, MeetingsText::selectionKey(upcoming.first())};
}

} // namespace MeetingsLists

} // namespace zelk
