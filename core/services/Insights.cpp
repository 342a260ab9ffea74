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

void sortByQuietDays(QList<CollectionSummary> &summaries, const QDateTime &now)
{
    std::stable_sort(summaries.begin(), summaries.end(), [&](const CollectionSummary &a, const CollectionSummary &b) {
        return a.daysQuiet(now) < b.daysQuiet(now);
    });
}

} // namespace

QList<CollectionSummary> Insights::stalledProjects(const VaultSnapshot &snapshot, const QDateTime &now)
{
    QList<CollectionSummary> stalled;
    for (CollectionSummary &summary : collections(Bucket::projects, snapshot)) {
        if (summary.status(now) == ProjectStatus::stalled)
            stalled.append(std::move(summary));
    }
    sortByQuietDays(stalled, now);
    return stalled;
}

QList<CollectionSummary> Insights::untouchedAreas(const VaultSnapshot &snapshot, const QDateTime &now)
{
    QList<CollectionSummary> quiet;
    for (CollectionSummary &summary : collections(Bucket::areas, snapshot)) {
        if (summary.daysQuiet(now) >= untouchedAfterDays)
            quiet.append(std::move(summary));
    }
    sortByQuietDays(quiet, now);
    return quiet;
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
