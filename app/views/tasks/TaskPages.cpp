#include "views/tasks/TaskPages.h"

#include "design/Paged.h"
#include "model/AppModel.h"

#include <QDragEnterEvent>
#include <QMimeData>

namespace zelk {

TaskListModel::TaskListModel(const QList<TaskItem> &tasks, QObject *parent) : QAbstractListModel(parent), m_tasks(tasks) {}

int TaskListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_tasks.size()); }

QVariant TaskListModel::data(const QModelIndex &, int) const
{
    // The rows are widgets; the view draws no text of its own.
    return {};
}

Paged *pagedTasks(const QList<TaskItem> &tasks, int spacing, std::function<QWidget *(const TaskItem &)> make,
                  QWidget *parent, int pageSize)
{
    auto *items = new TaskListModel(tasks);
    auto *paged = new Paged(items, pageSize, spacing, nullptr, parent);
    items->setParent(paged);
    paged->setRowWidgets([items, make = std::move(make)](const QModelIndex &index) {
        return make(items->tasks().at(index.row()));
    });
    return paged;
}

TaskDropArea::TaskDropArea(AppModel *model, std::function<void(TaskEdit &)> change, QWidget *parent)
    : QWidget(parent), m_model(model), m_change(std::move(change))
{
    setAcceptDrops(true);
}

void TaskDropArea::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasText())
        return;
    event->acceptProposedAction();
    setTargeted(true);
}

void TaskDropArea::dragLeaveEvent(QDragLeaveEvent *) { setTargeted(false); }

void TaskDropArea::dropEvent(QDropEvent *event)
{
    setTargeted(false);
    // Only the first text counts; QMimeData holds one.
    const bool taken = event->mimeData()->hasText() && m_model->dropTask(event->mimeData()->text(), m_change);
    event->setAccepted(taken);
    if (taken)
        event->acceptProposedAction();
}

void TaskDropArea::setTargeted(bool targeted)
{
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    update();
}

} // namespace zelk
