// What the tasks screen's lists share: a list model of tasks for `Paged`, whose rows are task
// widgets built only for the rows a page shows, and the drop target every place that takes a
// dragged task is (a kanban column, a day of the month). Main thread only.
#pragma once

#include "vault/TaskEdit.h"
#include "vault/TaskList.h"

#include <QAbstractListModel>
#include <QWidget>
#include <functional>

namespace zelk {

class AppModel;
class Paged;

// Some tasks of a list, by their places in it: choosing, sorting and sectioning move only the
// places, never the tasks.
struct TaskRows
{
    TaskList all;
    QList<int> rows;

    // Every task of `all`, in its order.
    static TaskRows every(const TaskList &all);
    // Those of `all` that `keep` takes, in their order.
    static TaskRows where(const TaskList &all, const std::function<bool(const TaskItem &)> &keep);
    qsizetype size() const { return rows.size(); }
    bool isEmpty() const { return rows.isEmpty(); }
    const TaskItem &at(qsizetype row) const { return all.at(rows.at(row)); }
    // The first `count` tasks, copied.
    QList<TaskItem> first(qsizetype count) const;
    // The same places in the very same list: what tells rows apart without reading the tasks.
    bool isSameAs(const TaskRows &other) const { return rows == other.rows && (rows.isEmpty() || all.isSharedWith(other.all)); }
    // Equal tasks row by row.
    bool operator==(const TaskRows &other) const;
};

// The day an exact "YYYY-MM-DD" text names, as a number that sorts as the text does
// (20260305); -1 for any other text. Equal numbers are equal texts.
int dayNumber(QStringView text);
// The due day of each task as such a number, -1 where it has no exact due day: worked out in
// one pass, so the screen's sorting and choosing by day read numbers, not texts.
QList<int> dueDayNumbers(const TaskList &tasks);
// Lets go of tasks `owner` showed before; when nothing else holds them, they are freed once
// the event loop is back, after the update that replaced them is painted, or with the owner.
void releaseTasks(QList<TaskItem> &&tasks, QObject *owner);
void releaseTasks(TaskList &&tasks, QObject *owner);

class TaskListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit TaskListModel(const TaskRows &tasks, QObject *parent = nullptr);

    const TaskItem &task(int row) const { return m_tasks.at(row); }
    // Takes the new tasks as the few rows that differ among the first `window` (those a view
    // shows): a run inserted or removed there, or the rows changed in place; the rows beyond
    // it only say how many there are. Rows that stay keep their widgets.
    void setTasks(const TaskRows &tasks, int window);
    int rowCount(const QModelIndex &parent = {}) const override;
    // The title, for the rows' accessible text.
    QVariant data(const QModelIndex &index, int role) const override;

private:
    TaskRows m_tasks;
};

// A paged list of `tasks`, `pageSize` a page, `spacing` apart, each row the widget `make` builds.
Paged *pagedTasks(const TaskRows &tasks, int spacing, std::function<QWidget *(const TaskItem &)> make, QWidget *parent,
                  int pageSize = 50);
// The same list with every row `rowHeight` tall, painted by the widget `make` builds for it,
// which is made only while its row is in sight.
Paged *stampedTasks(const TaskRows &tasks, int spacing, std::function<QWidget *(const TaskItem &)> make, int rowHeight,
                    QWidget *parent, int pageSize = 50);
// The same list with each row's widget made only while the row is near sight, its height
// measured on a widget `make` builds and lets go at once.
Paged *sightedTasks(const TaskRows &tasks, int spacing, std::function<QWidget *(const TaskItem &)> make, QWidget *parent,
                    int pageSize = 50);
// Gives such a list new tasks; only the shown rows that differ are built again.
void setPagedTasks(Paged *paged, const TaskRows &tasks);

// Takes plain text dragged onto it: lit while such a drag hovers, cleared when it leaves or
// drops; a drop hands the text and the place's change to the model and is accepted exactly
// when the model took it.
class TaskDropArea : public QWidget
{
    Q_OBJECT

public:
    TaskDropArea(AppModel *model, std::function<void(TaskEdit &)> change, QWidget *parent = nullptr);

    bool isTargeted() const { return m_targeted; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setTargeted(bool targeted);

    AppModel *m_model;
    std::function<void(TaskEdit &)> m_change;
    bool m_targeted = false;
};

} // namespace zelk
