#include "views/meetings/MeetingsLists.h"

#include "support/RawValue.h"
#include "support/Text.h"
#include "views/meetings/MeetingsText.h"

#include <algorithm>
#include <array>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr std::array<QStringView, 2> spanTexts{u"upcoming", u"past"};

// Rows of day groups: a divider before every group but the first, then its heading and items.
template<typename Item>
QList<MeetingsRow> grouped(const QList<std::pair<QDate, QList<Item>>> &groups, const QDateTime &now, const QLocale &locale,
                           MeetingsRow::Kind kind)
{
    QList<MeetingsRow> rows;
    for (const auto &[day, items] : groups) {
        if (!rows.isEmpty())
            rows.append(MeetingsRow{MeetingsRow::Kind::divider, {}, {}, {}});
        rows.append(MeetingsRow{MeetingsRow::Kind::heading, MeetingsText::dayName(day.startOfDay(), now, locale), {}, {}});
        for (const Item &item : items) {
            MeetingsRow row{kind, {}, {}, {}};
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
    for (const Item &item : items) {
        const QDate day = dayOf(item);
        auto found = std::find_if(groups.begin(), groups.end(), [&](const auto &group) { return group.first == day; });
        if (found == groups.end())
            groups.append({day, {item}});
        else
            found->second.append(item);
    }
    return groups;
}

} // namespace

MeetingsSpan MeetingsSpans::fromText(const QString &text)
{
    return caseWithRawValue<MeetingsSpan>(text, spanTexts).value_or(MeetingsSpan::upcoming);
}

QString MeetingsSpans::text(MeetingsSpan span) { return spanTexts[std::size_t(span)].toString(); }

MeetingsSelection MeetingsRow::selection() const
{
    if (kind == Kind::entry)
        return {MeetingsSelection::Kind::entry, entry.id()};
    return {MeetingsSelection::Kind::event, MeetingsText::selectionKey(event)};
}

namespace MeetingsLists {

QList<MeetingsRow> upcoming(const QList<AgendaEvent> &upcoming, const QDateTime &now, const QLocale &locale)
{
    auto groups = byDay<AgendaEvent>(upcoming, [](const AgendaEvent &event) { return event.start.toLocalTime().date(); });
    std::stable_sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return grouped(groups, now, locale, MeetingsRow::Kind::event);
}

QList<MeetingsRow> past(const QList<MeetingEntry> &meetings, const QDateTime &now, const QLocale &locale)
{
    auto groups = byDay<MeetingEntry>(meetings, [](const MeetingEntry &entry) { return entry.date().toLocalTime().date(); });
    std::stable_sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    return grouped(groups, now, locale, MeetingsRow::Kind::entry);
}

RecordedIndex recordedIndex(const QList<MeetingEntry> &meetings)
{
    RecordedIndex index;
    for (const MeetingEntry &entry : meetings) {
        std::pair<QDate, QString> key{entry.date().toLocalTime().date(), Text::foldCase(entry.name())};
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
    if (stored && exists(*stored, events, meetings))
        return stored;
    if (span == MeetingsSpan::past)
        return meetings.isEmpty() ? std::nullopt
                                  : std::optional(MeetingsSelection{MeetingsSelection::Kind::entry, meetings.first().id()});
    if (upcoming.isEmpty())
        return std::nullopt;
    return MeetingsSelection{MeetingsSelection::Kind::event, MeetingsText::selectionKey(upcoming.first())};
}

} // namespace MeetingsLists

} // namespace zelk
