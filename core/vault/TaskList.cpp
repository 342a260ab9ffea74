/*
 * Builds, filters and compares task lists through pointers, copying task records only in toList.
 * The constructor and ofNotes take hold of whole task lists and point into them; where and taking
 * pick among the pointers of an existing list. A pointer stays good only while m_held keeps the
 * storage it points into, so the two members have to travel together.
 */
#include "vault/TaskList.h"

#include "vault/Note.h"

namespace zelk {

TaskList::TaskList(QList<TaskItem> tasks)
{
    if (tasks.isEmpty())
        return;
    m_items.reserve(tasks.size());
    // as_const keeps the loop from detaching a shared list, which would copy each record.
    for (const TaskItem &task : std::as_const(tasks))
        m_items << &task;
    // Moving the list hands over its storage without moving the tasks, so the pointers just taken
    // stay valid.
    m_held << std::move(tasks);
}

TaskList TaskList::ofNotes(const QList<Note> &notes, const std::function<bool(const Note &)> &keep)
{
    // keep runs twice for a note with tasks, first to size the lists and then to fill them, so it
    // should answer the same both times.
    TaskList list;
    qsizetype lists = 0;
    qsizetype tasks = 0;
    for (const Note &note : notes)
        if (!note.tasks.isEmpty() && keep(note)) {
            ++lists;
            tasks += note.tasks.size();
        }
    list.m_held.reserve(lists);
    list.m_items.reserve(tasks);
    for (const Note &note : notes) {
        if (note.tasks.isEmpty() || !keep(note))
            continue;
        // The copy shares the note's own storage, so the entries point into it.
        list.m_held << note.tasks;
        for (const TaskItem &task : list.m_held.constLast())
            list.m_items << &task;
    }
    return list;
}

TaskList TaskList::where(const std::function<bool(const TaskItem &)> &keep) const
{
    TaskList kept;
    // All held lists are shared, even those from which no task is kept.
    kept.m_held = m_held;
    for (const TaskItem *task : m_items)
        if (keep(*task))
            kept.m_items << task;
    return kept;
}

TaskList TaskList::taking(const QList<qsizetype> &places) const
{
    TaskList taken;
    taken.m_held = m_held;
    taken.m_items.reserve(places.size());
    // A place may repeat, but each must lie within the list.
    for (const qsizetype place : places)
        taken.m_items << m_items.at(place);
    return taken;
}

QList<TaskItem> TaskList::toList() const
{
    QList<TaskItem> tasks;
    tasks.reserve(size());
    for (const TaskItem &task : *this)
        tasks << task;
    return tasks;
}

bool operator==(const TaskList &a, const TaskList &b)
{
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    // Comparing the pointers first spares the field-by-field comparison for a task both lists
    // share.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.m_items[i] != b.m_items[i] && !(*a.m_items[i] == *b.m_items[i]))
            return false;
    return true;
}

bool operator==(const TaskList &a, const QList<TaskItem> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a.at(i) == b.at(i)))
            return false;
    return true;
}

} // namespace zelk
