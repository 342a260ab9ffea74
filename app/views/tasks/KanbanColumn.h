// One column of the kanban board: the status's title and its plain count over a paged list of
// task cards, on a rounded panel that takes the soft accent while a drag hovers over it. A card
// dropped on it takes the column's status; the column moves no card itself, the next snapshot
// does. Main thread only.
#pragma once

#include "views/tasks/TaskPages.h"

namespace zelk {

class Label;

class KanbanColumn : public TaskDropArea
{
    Q_OBJECT

public:
    KanbanColumn(AppModel *model, TaskStatus status, const TaskRows &tasks, QWidget *parent = nullptr);

    // The tasks of `status` among `tasks`, in their order.
    static TaskRows tasksOf(TaskStatus status, const TaskList &tasks);

    TaskStatus status() const { return m_status; }
    // The column's tasks now; the cards of tasks that stay are kept.
    void setTasks(const TaskRows &tasks);
    Label *titleLabel() const { return m_title; }
    Label *countLabel() const { return m_count; }
    Paged *cards() const { return m_cards; }
    // The panel's colour now.
    QColor fillColor() const;
    // "To do", "Doing", "Done", translated.
    static QString title(TaskStatus status);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TaskStatus m_status;
    Label *m_title;
    Label *m_count;
    Paged *m_cards;
};

} // namespace zelk
