/*
 * Shows the tasks of one status as a column: a title and count above a scrolling list of cards. A
 * card dropped on it takes the column's status. tasksOf() picks the rows for a status out of the
 * full list; the constructor or setTasks() then shows them as given, without checking their
 * status.
 */
#include "views/tasks/KanbanColumn.h"

#include "design/Catalog.h"
#include "design/PageElements.h"
#include "design/Paged.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "views/tasks/TaskViews.h"

#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr qreal columnRadius = 14;

} // namespace

KanbanColumn::KanbanColumn(AppModel *model, TaskStatus status, const TaskRows &tasks, QWidget *parent)
    : TaskDropArea(model, [status](TaskEdit &edit) { edit.status = status; }, parent), m_status(status)
{
    // The drop's edit holds its own copy of the status, as the base class is built before
    // m_status.
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(10);
    auto *header = new QHBoxLayout;
    m_title = new Label(title(status), Theme::font(13, QFont::DemiBold), Theme::ink, this);
    m_count = new Label(QString::number(tasks.size()), Theme::font(12), Theme::ink2, this);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_count);
    stack->addLayout(header);

    auto *scroll = new ScrollPage(QMargins(), 0, this);
    // The function makes a card for a task when asked, so it captures the model pointer by value
    // and outlives this constructor.
    m_cards = sightedTasks(tasks, 8, [model](const TaskItem &task) { return new TaskCard(model, task); }, scroll->page());
    scroll->column()->addWidget(m_cards);
    scroll->finish();
    stack->addWidget(scroll, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

TaskRows KanbanColumn::tasksOf(TaskStatus status, const TaskList &tasks)
{
    return TaskRows::where(tasks, [status](const TaskItem &task) { return task.status == status; });
}

void KanbanColumn::setTasks(const TaskRows &tasks)
{
    // The count does not follow the cards by itself, so both are set here from the same rows.
    m_count->setText(QString::number(tasks.size()));
    setPagedTasks(m_cards, tasks);
}

QString KanbanColumn::title(TaskStatus status)
{
    switch (status) {
    case TaskStatus::todo:
        return Catalog::tr("To do");
    case TaskStatus::doing:
        return Catalog::tr("Doing");
    case TaskStatus::done:
        return Catalog::tr("Done");
    }
    // Reached only by a value outside the three cases, which gives an empty title.
    return {};
}

// Read at each paint, so the column shows the accent tint while a drag is over it.
QColor KanbanColumn::fillColor() const { return (isTargeted() ? Theme::accentSoft() : Theme::surface()).color(); }

void KanbanColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect(), columnRadius, fillColor());
}

} // namespace zelk
