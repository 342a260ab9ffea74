#include "services/Insights.h"

#include "support/RawValue.h"
#include "support/Text.h"

#include <QHash>

#include <algorithm>

namespace zelk {

namespace {

constexpr std::array<QStringView, 3> projectStatusTexts{u"Active", u"Stalled", u"Done"};

} // namespace

QString rawValue(ProjectStatus status)
{
    return projectStatusTexts[std::size_t(status)].toString();
}

std::optional<ProjectStatus> projectStatusFromRawValue(QStringView text)
{
    return caseWithRawValue<ProjectStatus>(text, projectStatusTexts);
}

qint64 CollectionSummary::daysQuiet(const QDateTime &now) const
{
    if (!lastActivity)
        return std::numeric_limits<qint64>::max();
    return Insights::wholeDays(*lastActivity, now);
}

ProjectStatus CollectionSummary::status(const QDateTime &now) const
{
    if (openTasks.isEmpty() && totalTasks() > 0)
        return ProjectStatus::done;
    if (!lastActivity)
        return ProjectStatus::stalled;
    if (Insights::wholeDays(*lastActivity, now) >= Insights::stalledAfterDays)
        return ProjectStatus::stalled;
    return ProjectStatus::active;
}

QList<CollectionSummary> Insights::collections(Bucket role, const VaultSnapshot &snapshot)
{
    QList<CollectionSummary> summaries;
    const std::optional<FolderNode> place = snapshot.bucket(role);
    if (!place)
        return summaries;
    for (const FolderNode &folder : place->folders) {
        CollectionSummary summary{folder, std::nullopt, {}, 0};
        // Every note counts, application pages such as the context note included.
        for (const Note &note : folder.allNotes()) {
            if (!summary.lastActivity || note.modified > *summary.lastActivity)
                summary.lastActivity = note.modified;
            summary.openTasks.append(note.openTasks);
            summary.doneTasks += note.doneTaskCount;
        }
        summaries.append(std::move(summary));
    }
    return summaries;
}

namespace {

// The summaries that `keep` accepts, fewest quiet days first (equal days in folder order). Each
// summary's days are worked out once, in one time zone: asking for the system's zone reads the
// disk, which for hundreds of collections in a sort costs more than the rest together.
template<typename Keep>
QList<CollectionSummary> quietestFirst(QList<CollectionSummary> summaries, const QDateTime &now, Keep keep)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QList<std::pair<qint64, CollectionSummary>> kept;
    for (CollectionSummary &summary : summaries) {
        const qint64 days = summary.lastActivity ? Insights::wholeDays(*summary.lastActivity, now, zone)
                                                 : std::numeric_limits<qint64>::max();
        if (keep(summary, days))
            kept.append({days, std::move(summary)});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<CollectionSummary> out;
    out.reserve(kept.size());
    for (auto &entry : kept)
        out.append(std::move(entry.second));
    return out;
}

} // namespace

QList<CollectionSummary> Insights::stalledProjects(const VaultSnapshot &snapshot, const QDateTime &now)
{
    // As CollectionSummary::status: not done, and without notes or quiet for long enough.
    return quietestFirst(collections(Bucket::projects, snapshot), now, [](const CollectionSummary &summary, qint64 days) {
        if (summary.openTasks.isEmpty() && summary.totalTasks() > 0)
            return false;
        return !summary.lastActivity || days >= stalledAfterDays;
    });
}

QList<CollectionSummary> Insights::untouchedAreas(const VaultSnapshot &snapshot, const QDateTime &now)
{
    return quietestFirst(collections(Bucket::areas, snapshot), now,
                         [](const CollectionSummary &, qint64 days) { return days >= untouchedAfterDays; });
}

QList<DayCount> Insights::savedPerDay(const VaultSnapshot &snapshot, int days, const QDateTime &now,
                                      const QTimeZone &calendar)
{
    QList<DayCount> result;
    if (days <= 0)
        return result;
    QHash<qint64, int> perDay; // start of day (ms since the epoch) → notes created that day
    for (const Note &note : snapshot.notes) {
        const QDateTime start = note.created.toTimeZone(calendar).date().startOfDay(calendar);
        if (start.isValid())
            ++perDay[start.toMSecsSinceEpoch()];
    }
    const QDate today = now.toTimeZone(calendar).date();
    result.reserve(days);
    for (int offset = -(days - 1); offset <= 0; ++offset) {
        const QDateTime start = today.addDays(offset).startOfDay(calendar);
        if (!start.isValid())
            continue;
        result.append(DayCount{start, perDay.value(start.toMSecsSinceEpoch())});
    }
    return result;
}

QDateTime Insights::nextReview(const QDateTime &after, const QTimeZone &calendar)
{
    const QDate day = after.toTimeZone(calendar).date();
    constexpr int sunday = 7; // Qt counts Monday = 1 ... Sunday = 7, whatever the locale
    const QDateTime review = day.addDays(sunday - day.dayOfWeek()).startOfDay(calendar);
    return review.isValid() ? review : day.startOfDay(calendar);
}

qint64 Insights::wholeDays(const QDateTime &from, const QDateTime &to, const QTimeZone &zone)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    const QDateTime start = from.toTimeZone(zone);
    const QDateTime end = to.toTimeZone(zone);
    // The calendar-day distance is off by at most one from the complete days: adding days keeps
    // the wall-clock time, so a day shortened or lengthened by a clock change still counts as one.
    qint64 days = start.date().daysTo(end.date());
    if (end >= start) {
        if (days < 0)
            days = 0;
        while (days > 0 && start.addDays(days) > end)
            --days;
    } else {
        if (days > 0)
            days = 0;
        while (days < 0 && start.addDays(days) < end)
            ++days;
    }
    return days;
}

} // namespace zelk
