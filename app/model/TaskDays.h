// The tasks of one list by due day, worked out once per list (on the pool thread that derives
// the snapshot's lists), so that a screen asking for the tasks due before, on or between days
// reads runs of positions instead of going through every task. Due days are compared as text.
#pragma once

#include "vault/TaskList.h"

#include <QList>
#include <QString>

namespace zelk {

class TaskDays
{
public:
    TaskDays() = default;
    explicit TaskDays(const TaskList &tasks);

    // The list the positions refer to.
    const TaskList &tasks() const { return m_tasks; }
    // Built from this very list (not an equal copy).
    bool isFor(const TaskList &tasks) const { return m_tasks.isSharedWith(tasks) || (m_tasks.isEmpty() && tasks.isEmpty()); }

    // Positions of the open (not done) tasks due before `day`, in the list's order.
    QList<int> openBefore(const QString &day) const;
    // Positions of the tasks of any status due from `first` to `last` inclusive, by due day,
    // then line number, then the list's order.
    QList<int> dueBetween(const QString &first, const QString &last) const;

private:
    // How many of the distinct due texts sort before `day`.
    qsizetype rankOf(const QString &day) const;

    TaskList m_tasks;
    // The distinct due texts, sorted.
    QList<QString> m_days;
    // Tasks with a due day by (due, line, position), with the rank of their due text.
    QList<int> m_byDue;
    QList<int> m_byDueRank;
    // Open tasks with a due day in the list's order, with the rank of their due text.
    QList<int> m_open;
    QList<int> m_openRank;
};

} // namespace zelk
