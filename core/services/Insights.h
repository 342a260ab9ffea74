// Insights: small summaries over one snapshot (collection activity and tasks, stalled projects,
// quiet areas, notes saved per day, the next weekly review). Pure functions of their arguments:
// they never touch the disk, never fail and keep no state.
#pragma once

#include "vault/VaultSnapshot.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTimeZone>
#include <limits>
#include <optional>

namespace zelk {

enum class ProjectStatus { active, stalled, done };

// "Active", "Stalled", "Done": also the English words the screens show.
QString rawValue(ProjectStatus status);
// Only an exactly equal raw value (case included) gives a status.
std::optional<ProjectStatus> projectStatusFromRawValue(QStringView rawValue);

struct CollectionSummary
{
    FolderNode folder;                  // the collection's folder with its whole subtree
    std::optional<QDateTime> lastActivity; // latest modification below the folder
    QStringList openTasks;
    qint64 doneTasks = 0;

    QString id() const { return folder.id; }
    QString name() const { return folder.name; }
    qint64 noteCount() const { return folder.noteCount(); }
    qint64 totalTasks() const { return openTasks.size() + doneTasks; }

    // Whole days since the last activity in the user's calendar; the largest value without any.
    qint64 daysQuiet(const QDateTime &now) const;
    ProjectStatus status(const QDateTime &now) const;

    bool operator==(const CollectionSummary &) const = default;
};

struct DayCount
{
    QDateTime date; // the first moment of the day in the calendar used
    int count = 0;

    bool operator==(const DayCount &) const = default;
};

struct Insights
{
    static constexpr int stalledAfterDays = 14;
    static constexpr int untouchedAfterDays = 30;

    // One summary per direct subfolder of the folder that plays `role`, in folder order.
    static QList<CollectionSummary> collections(Bucket role, const VaultSnapshot &snapshot);
    // Stalled projects, fewest quiet days first; projects without notes last.
    static QList<CollectionSummary> stalledProjects(const VaultSnapshot &snapshot, const QDateTime &now);
    // Areas quiet for 30 days or more, fewest quiet days first.
    static QList<CollectionSummary> untouchedAreas(const VaultSnapshot &snapshot, const QDateTime &now);
    // Notes created on each of the last `days` days of `calendar`, oldest first, today last.
    static QList<DayCount> savedPerDay(const VaultSnapshot &snapshot, int days, const QDateTime &now,
                                       const QTimeZone &calendar);
    // The start of the next weekly review (Sunday 00:00); on a Sunday the start of that day.
    static QDateTime nextReview(const QDateTime &after, const QTimeZone &calendar);

    // Complete days of elapsed wall-clock time from `from` to `to` in `zone`: 23 hours are 0 days
    // even across midnight, a 23- or 25-hour daylight-saving day is one day, negative when `from`
    // lies a day or more after `to`. 0 when either moment is invalid.
    static qint64 wholeDays(const QDateTime &from, const QDateTime &to,
                            const QTimeZone &zone = QTimeZone::systemTimeZone());
};

} // namespace zelk
