// What the tasks screen's lists share: a list model of tasks for `Paged`, whose rows are task
// widgets built only for the rows a page shows, and the drop target every place that takes a
// dragged task is (a kanban column, a day of the month). Main thread only.
#pragma once

#include "vault/TaskEdit.h"

#include <QAbstractListModel>
#include <QWidget>
#include <functional>

namespace zelk {

class AppModel;
class Paged;

class TaskListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit TaskListModel(const QList<TaskItem> &tasks, QObject *parent = nullptr);

    const QList<TaskItem> &tasks() const { return m_tasks; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<TaskItem> m_tasks;
};

// A paged list of `tasks`, `pageSize` a page, `spacing` apart, each row the widget `make` builds.
Paged *pagedTasks(const QList<TaskItem> &tasks, int spacing, std::function<QWidget *(const TaskItem &)> make,
                  QWidget *parent, int pageSize = 50);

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
