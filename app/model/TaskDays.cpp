/*
 * Answers questions about due days by comparing small integer ranks instead of texts. The
 * constructor sorts the distinct due texts and fills two position lists with parallel ranks: dated
 * tasks in due order, and open dated tasks in list order. `openBefore` filters the second, while
 * `dueBetween` cuts one run out of the first by binary search.
 */
#include "model/TaskDays.h"

#include <QHash>
#include <algorithm>
#include <numeric>

namespace zelk {

TaskDays::TaskDays(const TaskList &tasks) : m_tasks(tasks)
{
    // Few distinct days among many tasks: each text is ranked once, through a hash.
    QHash<QString, int> rankOfDay;
    for (const TaskItem &task : tasks)
        if (task.due)
            rankOfDay.insert(*task.due, 0);
    m_days = rankOfDay.keys();
    std::sort(m_days.begin(), m_days.end());
    for (qsizetype i = 0; i < m_days.size(); ++i)
        rankOfDay[m_days[i]] = int(i);

    QList<int> rank(tasks.size(), -1);
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const TaskItem &task = tasks[i];
        if (!task.due)
            continue;
        rank[i] = rankOfDay.value(*task.due);
        m_byDue << int(i);
        if (task.status != TaskStatus::done) {
            m_open << int(i);
            m_openRank << rank[i];
        }
    }
    std::sort(m_byDue.begin(), m_byDue.end(), [&](int a, int b) {
        if (rank[a] != rank[b])
            return rank[a] < rank[b];
        if (tasks[a].line != tasks[b].line)
            return tasks[a].line < tasks[b].line;
        // `std::sort` is not stable, so the position settles ties.
        return a < b;
    });
    m_byDueRank.reserve(m_byDue.size());
    for (const int position : std::as_const(m_byDue))
        m_byDueRank << rank[position];
}

qsizetype TaskDays::rankOf(const QString &day) const
{
    // `day` need not occur: among "2024-05-01" and "2024-05-03", "2024-05-02" has rank 1.
    return std::lower_bound(m_days.cbegin(), m_days.cend(), day) - m_days.cbegin();
}

QList<int> TaskDays::openBefore(const QString &day) const
{
    const qsizetype before = rankOf(day);
    QList<int> positions;
    for (qsizetype i = 0; i < m_open.size(); ++i)
        if (m_openRank[i] < before)
            positions << m_open[i];
    return positions;
}

QList<int> TaskDays::dueBetween(const QString &first, const QString &last) const
{
    const qsizetype from = rankOf(first);
    // The upper bound counts `last` itself, making `to` exclusive. Reversed days, or a span
    // without due texts, return empty below.
    const qsizetype to = std::upper_bound(m_days.cbegin(), m_days.cend(), last) - m_days.cbegin();
    if (to <= from)
        return {};
    const auto begin = std::lower_bound(m_byDueRank.cbegin(), m_byDueRank.cend(), int(from));
    const auto end = std::lower_bound(begin, m_byDueRank.cend(), int(to));
    return m_byDue.mid(begin - m_byDueRank.cbegin(), end - begin);
}

} // namespace zelk
