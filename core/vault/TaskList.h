// A list of tasks read where they are held: each entry points at a task of a note's own task
// list (or of a list given whole), and the list holds those lists alive. A list of every task of
// a snapshot then costs a pointer a task, not a second copy of each record. Copies share it all;
// it is never changed in place, so it may be read on any thread.
#pragma once

#include "vault/TaskLine.h"

#include <QList>
#include <functional>
#include <initializer_list>
#include <iterator>

namespace zelk {

struct Note;
struct VaultSnapshot;

class TaskList
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = TaskItem;
        using difference_type = qsizetype;
        using pointer = const TaskItem *;
        using reference = const TaskItem &;

        const_iterator() = default;
        explicit const_iterator(const TaskItem *const *at) : m_at(at) {}
        reference operator*() const { return **m_at; }
        pointer operator->() const { return *m_at; }
        reference operator[](difference_type n) const { return *m_at[n]; }
        const_iterator &operator++() { ++m_at; return *this; }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        const_iterator &operator--() { --m_at; return *this; }
        const_iterator operator--(int) { return const_iterator(m_at--); }
        const_iterator &operator+=(difference_type n) { m_at += n; return *this; }
        const_iterator &operator-=(difference_type n) { m_at -= n; return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const_iterator a, const_iterator b) { return a.m_at - b.m_at; }
        friend auto operator<=>(const_iterator, const_iterator) = default;

    private:
        const TaskItem *const *m_at = nullptr;
    };
    using iterator = const_iterator;
    using value_type = TaskItem;
    using size_type = qsizetype;

    TaskList() = default;
    // Every task of `tasks`, which the list holds.
    TaskList(QList<TaskItem> tasks);
    TaskList(std::initializer_list<TaskItem> tasks) : TaskList(QList<TaskItem>(tasks)) {}
    // The tasks of the notes that `keep` takes, in note order; each note's task list is held,
    // not the notes.
    static TaskList ofNotes(const QList<Note> &notes, const std::function<bool(const Note &)> &keep);
    // The snapshot's task list (`VaultSnapshot::tasks`), read where its notes hold the tasks.
    static TaskList of(const VaultSnapshot &snapshot);
    // The tasks `keep` takes, in their order, read where this list reads them.
    TaskList where(const std::function<bool(const TaskItem &)> &keep) const;
    // The tasks at `places` of this list, in that order, read where this list reads them.
    TaskList taking(const QList<qsizetype> &places) const;

    qsizetype size() const { return m_items.size(); }
    qsizetype count() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const TaskItem &at(qsizetype i) const { return *m_items.at(i); }
    const TaskItem &operator[](qsizetype i) const { return *m_items.at(i); }
    const TaskItem &first() const { return *m_items.first(); }
    const TaskItem &last() const { return *m_items.last(); }
    const_iterator begin() const { return const_iterator(m_items.constData()); }
    const_iterator end() const { return const_iterator(m_items.constData() + m_items.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    // The same list, not an equal one.
    bool isSharedWith(const TaskList &other) const { return m_items.isSharedWith(other.m_items); }
    // Nothing else holds this very list.
    bool isDetached() const { return m_items.isDetached(); }
    // A copy of each task.
    QList<TaskItem> toList() const;

    // Equal tasks in the same order; a task held once by both is not read.
    friend bool operator==(const TaskList &a, const TaskList &b);
    friend bool operator==(const TaskList &a, const QList<TaskItem> &b);

private:
    // The lists the entries point into.
    QList<QList<TaskItem>> m_held;
    QList<const TaskItem *> m_items;
};

} // namespace zelk
