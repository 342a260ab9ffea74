/*
 * Derives the Today screen's lists and short texts from tasks, events, recorded meetings and a
 * moment passed in by the caller. Apart from the stored span and the current palette's accent,
 * results depend on the arguments, the locale and the translations, so one `now` should serve a
 * whole refresh. Tasks are selected by comparing day texts, events by comparing moments against
 * local midnights; both ranges cover the same calendar days.
 */
#include "views/today/TodayLists.h"

#include "design/Catalog.h"
#include "design/DisplayText.h"
#include "support/RawValue.h"
#include "support/Text.h"

#include <QSettings>
#include <algorithm>
#include <array>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// In the order of the TodaySpan enumerators, because text() uses the enumerator's value as the
// index.
constexpr std::array<QStringView, 2> spanTexts{u"today", u"week"};

QSettings defaults() { return QSettings(u"Zelk"_s, u"Zelk"_s); }

// A counted phrase (its plural form chosen by the catalog), only when there is something to count.
void addPhrase(QStringList &phrases, qsizetype count, const QString &phrase)
{
    if (count > 0)
        phrases << phrase;
}

// Whole minutes from `from` to `to`, truncated toward zero.
qint64 minutesBetween(const QDateTime &from, const QDateTime &to) { return from.secsTo(to) / 60; }

} // namespace

TodaySpan TodaySpans::fromText(const QString &text)
{
    // An unknown text falls back to today, and so does a setting that was never stored, which
    // arrives as an empty string.
    return caseWithRawValue<TodaySpan>(text, spanTexts).value_or(TodaySpan::today);
}

QString TodaySpans::text(TodaySpan span) { return spanTexts[std::size_t(span)].toString(); }

TodaySpan TodaySpans::stored() { return fromText(defaults().value(u"todaySpan"_s).toString()); }

void TodaySpans::store(TodaySpan span) { defaults().setValue(u"todaySpan"_s, text(span)); }

TodayLists TodayLists::derive(const TaskList &tasks, const QList<AgendaEvent> &events, TodaySpan span,
                              const QDateTime &now)
{
    return derive(TaskDays(tasks), events, span, now);
}

TodayLists TodayLists::derive(const TaskDays &tasks, const QList<AgendaEvent> &events, TodaySpan span,
                              const QDateTime &now)
{
    TodayLists lists;
    lists.todayKey = TaskDay::string(now);
    // The last day is inclusive, so a week adds 6: from 2030-03-04 it runs to 2030-03-10.
    lists.lastKey = TaskDay::string(now.addDays(span == TodaySpan::week ? 6 : 0));

    lists.overdue = TaskRows{tasks.tasks(), tasks.openBefore(lists.todayKey)};
    const QList<int> places = tasks.dueBetween(lists.todayKey, lists.lastKey);
    lists.due.reserve(places.size());
    for (const int place : places)
        lists.due << tasks.tasks().at(place);
    // Each day's run of the due list; a span of one day shares the list itself.
    qsizetype first = 0;
    // Relies on the due list being sorted by day: a group closes when the next task has another
    // day or the list ends. For days A, A, B, index 1 closes A with mid(0, 2) and index 2 closes B
    // with mid(2, 1). The to-do count comes before the skip, so tasks inside a run are counted
    // too.
    for (qsizetype at = 0; at < lists.due.size(); ++at) {
        const TaskItem &task = lists.due.at(at);
        if (task.status != TaskStatus::done)
            ++lists.toDo;
        if (at + 1 < lists.due.size() && *lists.due.at(at + 1).due == *task.due)
            continue;
        lists.groups.append({*task.due, first == 0 && at + 1 == lists.due.size() ? lists.due : lists.due.mid(first, at + 1 - first)});
        first = at + 1;
    }

    const QDate today = now.toLocalTime().date();
    const QDateTime dayStart = today.startOfDay();
    // The end is exclusive, hence 7 here against 6 above. Adding days to the date and then taking
    // the start of day keeps the limit at local midnight even when a day has 23 or 25 hours.
    const QDateTime spanEnd = today.addDays(span == TodaySpan::week ? 7 : 1).startOfDay();
    for (const AgendaEvent &event : events) {
        // Zelk's own time blocks are planned tasks, not meetings.
        if (event.blockID)
            continue;
        if (event.start >= dayStart && event.start < spanEnd)
            lists.meetings << event;
        // Independent of the span's list. A meeting under way still qualifies until its end, one
        // ending exactly at `now` doesn't, and one begun yesterday is left out even if it is still
        // running. The strict comparison keeps the first of equal starts.
        if (event.end > now && event.start.toLocalTime().date() == today
            && (!lists.nextMeeting || event.start < lists.nextMeeting->start))
            lists.nextMeeting = event;
    }
    std::stable_sort(lists.meetings.begin(), lists.meetings.end(),
                     [](const AgendaEvent &a, const AgendaEvent &b) { return a.start < b.start; });
    return lists;
}

namespace TodayText {

QString capitalized(const QString &text, const QLocale &locale)
{
    const QString first = Text::firstCharacters(text, 1);
    // Upper-casing can change the length, as with ß becoming SS, so the rest is cut by the
    // original character's size.
    return locale.toUpper(first) + text.mid(first.size());
}

QString title(const QDateTime &now, const QLocale &locale)
{
    return capitalized(DisplayText::formatted(now, u"EEEEMMMMd"_s, locale), locale);
}

QString summary(const TodayCounts &counts, const QLocale &locale)
{
    QStringList phrases;
    // The calls fix the order of the phrases; those with a zero count are dropped.
    addPhrase(phrases, counts.waiting, Catalog::tr("%n waiting on you", nullptr, int(counts.waiting)));
    addPhrase(phrases, counts.suggestions, Catalog::tr("%n suggestions", nullptr, int(counts.suggestions)));
    addPhrase(phrases, counts.toDo, Catalog::tr("%n tasks to do", nullptr, int(counts.toDo)));
    addPhrase(phrases, counts.overdue, Catalog::tr("%n overdue", nullptr, int(counts.overdue)));
    addPhrase(phrases, counts.meetings, Catalog::tr("%n meetings", nullptr, int(counts.meetings)));
    if (phrases.isEmpty())
        return Catalog::tr("Nothing planned");
    return locale.createSeparatedList(phrases);
}

QString startsIn(const QDateTime &moment, const QDateTime &now)
{
    // Seconds are cut off: 59 min 59 s gives "in 59 min", 60 minutes "in 1 h" and 125 minutes "in
    // 2 h 5 min". The lower bound of 1 also covers moments already past.
    const qint64 minutes = minutesBetween(now, moment);
    if (minutes <= 59)
        return Catalog::tr("in %1 min").arg(std::max<qint64>(minutes, 1));
    if (const qint64 rest = minutes % 60; rest != 0)
        return Catalog::tr("in %1 h %2 min").arg(minutes / 60).arg(rest);
    return Catalog::tr("in %1 h").arg(minutes / 60);
}

QString ago(const QDateTime &moment, const QDateTime &now)
{
    const qint64 minutes = std::max<qint64>(minutesBetween(moment, now), 0);
    if (minutes < 60)
        return Catalog::tr("%1m").arg(minutes);
    // Units are cut off, not rounded: 1439 minutes read "23h" and 1440 read "1d". These are spans
    // of 24 hours, not calendar days.
    if (minutes >= 1440)
        return Catalog::tr("%1d").arg(minutes / 1440);
    return Catalog::tr("%1h").arg(minutes / 60);
}

QString dayName(const QString &day, const QDateTime &now, const QLocale &locale)
{
    if (day == TaskDay::string(now))
        return Catalog::tr("Today");
    const std::optional<QDateTime> date = TaskDay::date(day);
    if (!date || !date->isValid())
        return day;
    // Compares calendar dates, so 23:59 today and the next day still count as one day apart.
    if (now.toLocalTime().date().daysTo(date->date()) == 1)
        return Catalog::tr("Tomorrow");
    return capitalized(DisplayText::formatted(*date, u"EEEE"_s, locale), locale);
}

QString late(const QString &day, const QDateTime &now)
{
    const std::optional<QDateTime> date = TaskDay::date(day);
    if (!date || !date->isValid())
        return {};
    // Positive for a day before today: 2030-03-01 seen on 2030-03-04 gives 3.
    const qint64 days = date->date().daysTo(now.toLocalTime().date());
    return Catalog::tr("%n days late", nullptr, int(days));
}

std::optional<MeetingEntry> entryFor(const AgendaEvent &event, const QList<MeetingEntry> &meetings)
{
    const QDate day = event.start.toLocalTime().date();
    // Returns the first match, so the order of `meetings` decides between several recordings with
    // the same name on one day.
    for (const MeetingEntry &entry : meetings)
        if (entry.date().toLocalTime().date() == day && Text::caseInsensitiveEqual(entry.name(), event.title))
            return entry;
    return std::nullopt;
}

StatusChip entryChip(const MeetingEntry &entry)
{
    if (entry.note.tags.contains(MeetingNote::transcriptTag))
        return StatusChip{Catalog::tr("Transcript saved"), Theme::ink3};
    return StatusChip{Catalog::tr("Summary ready"), Theme::green};
}

std::optional<StatusChip> status(const AgendaEvent &event, const QList<MeetingEntry> &meetings, const QDateTime &now)
{
    // A recording takes precedence, so an event still under way that already has one shows the
    // recording's chip instead of "Happening now".
    if (const std::optional<MeetingEntry> entry = entryFor(event, meetings))
        return entryChip(*entry);
    if (event.start <= now && event.end > now) {
        // The accent is read when the chip is made, so an existing chip keeps its colour if the
        // palette changes later.
        const quint32 accent = Theme::palette().accent;
        return StatusChip{Catalog::tr("Happening now"), ZColor{accent, accent}};
    }
    return std::nullopt;
}

} // namespace TodayText

} // namespace zelk
