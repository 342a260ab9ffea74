/*
 * Pairs each open task that has a due day and a reminder with its instant, using the planner's
 * clock reading and clock-change rules, then keeps and sorts those still ahead. Tasks whose day or
 * time cannot be read are skipped.
 */
#include "vault/Reminders.h"

#include "vault/Planner.h"

#include <algorithm>

namespace zelk {

QList<UpcomingReminder> Reminders::upcoming(const VaultSnapshot &snapshot, const QDateTime &after,
                                            const QTimeZone &timeZone)
{
    QList<UpcomingReminder> result;
    for (const TaskItem &task : snapshot.tasks()) {
        if (task.status == TaskStatus::done || !task.due || !task.reminder)
            continue;
        const auto day = TaskDay::date(*task.due, timeZone);
        if (!day)
            continue;
        const auto time = Planner::clockTime(*task.reminder);
        if (!time)
            continue;
        const auto moment = Planner::moment(day->toTimeZone(timeZone).date(), time->first, time->second, timeZone);
        // The comparison is strict: a reminder falling exactly on `after` is left out.
        if (moment && *moment > after)
            result << UpcomingReminder{task, *moment};
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const UpcomingReminder &a, const UpcomingReminder &b) { return a.date < b.date; });
    return result;
}

} // namespace zelk
