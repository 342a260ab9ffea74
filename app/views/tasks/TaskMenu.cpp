/*
 * Builds the whole menu in the constructor from one copied task and leads its entries to the
 * model. A change of a single field goes through edit(), which passes the model a function
 * touching just that field; notes, dialogs and set reminder times use the model's own calls.
 * Labels and optional entries are settled at construction, while a due day is worked out only when
 * chosen. popUp shows such a menu and leaves it to delete itself.
 */
#include "views/tasks/TaskMenu.h"

#include "design/Catalog.h"
#include "model/AppModel.h"
#include "model/PlannerDuration.h"

#include <array>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

TaskMenu::TaskMenu(AppModel *model, const TaskItem &task, QWidget *parent)
    : QMenu(parent), m_model(model), m_task(task)
{
    // A link the model finds no note for counts as no description, so the menu then offers to add
    // one.
    const bool described = task.linkedNote && model->noteTitled(*task.linkedNote);
    if (described)
        addAction(Catalog::tr("Open description"), this, [this] { m_model->open(m_task); });
    else
        addAction(Catalog::tr("Add description"), this, [this] { m_model->addDescription(m_task); });
    // The route is the same under both labels. The wording changes once a description gives the
    // menu two notes to tell apart.
    addAction(described ? Catalog::tr("Open source note") : Catalog::tr("Open note"), this,
              [this] { m_model->setRoute(Route::noteWith(m_task.noteID)); });
    addAction(Catalog::tr("Edit task"), this, [this] { m_model->askToEdit(m_task); });

    QMenu *status = addMenu(Catalog::tr("Status"));
    const std::array<std::pair<TaskStatus, QString>, 3> statuses{
        {{TaskStatus::todo, Catalog::tr("To do")}, {TaskStatus::doing, Catalog::tr("Doing")}, {TaskStatus::done, Catalog::tr("Done")}}};
    // `value` is captured by copy, since the array is gone by the time an entry is chosen.
    for (const auto &[value, label] : statuses)
        status->addAction(label, this, [this, value] { edit([value](TaskEdit &e) { e.status = value; }); });

    QMenu *due = addMenu(Catalog::tr("Due date"));
    const std::array<std::pair<int, QString>, 3> days{
        {{0, Catalog::tr("Today")}, {1, Catalog::tr("Tomorrow")}, {7, Catalog::tr("Next week")}}};
    for (const auto &[offset, label] : days) {
        // The day is taken when the entry is chosen: a menu left open past midnight still
        // means the day it says.
        due->addAction(label, this, [this, offset] {
            // From 31 January, an offset of 1 gives 1 February and an offset of 7 gives 7
            // February.
            const std::optional<QString> day = this->day(offset);
            edit([day](TaskEdit &e) { e.due = day; });
        });
    }
    due->addAction(Catalog::tr("Pick a date"), this, [this] { m_model->askForDue(m_task); });
    due->addSeparator();
    due->addAction(Catalog::tr("No date"), this, [this] { edit([](TaskEdit &e) { e.due.reset(); }); });

    // No permission to ask for here: the desktop shows notifications without one.
    QMenu *reminder = addMenu(Catalog::tr("Reminder"));
    // The text passed on is padded to two digits, unlike the label. Setting a time goes through
    // setReminder; only clearing it is a plain edit.
    reminder->addAction(Catalog::tr("9:00"), this, [this] { m_model->setReminder(m_task, u"09:00"_s); });
    reminder->addAction(Catalog::tr("14:00"), this, [this] { m_model->setReminder(m_task, u"14:00"_s); });
    reminder->addAction(Catalog::tr("Pick a time"), this, [this] { m_model->askForReminder(m_task); });
    reminder->addSeparator();
    reminder->addAction(Catalog::tr("No reminder"), this, [this] { edit([](TaskEdit &e) { e.reminder.reset(); }); });

    QMenu *duration = addMenu(Catalog::tr("Duration"));
    for (const int minutes : PlannerDuration::options())
        duration->addAction(PlannerDuration::label(minutes), this, [this, minutes] { edit([minutes](TaskEdit &e) { e.duration = minutes; }); });

    if (task.start)
        addAction(Catalog::tr("Remove time"), this, [this] { edit([](TaskEdit &e) { e.start.reset(); }); });

    QMenu *priority = addMenu(Catalog::tr("Priority"));
    priority->addAction(Catalog::tr("High"), this, [this] { edit([](TaskEdit &e) { e.priority = TaskPriority::high; }); });
    priority->addAction(Catalog::tr("Low"), this, [this] { edit([](TaskEdit &e) { e.priority = TaskPriority::low; }); });
    priority->addSeparator();
    // No priority is an empty optional, not a third level.
    priority->addAction(Catalog::tr("None"), this, [this] { edit([](TaskEdit &e) { e.priority.reset(); }); });

    addSeparator();
    addAction(Catalog::tr("Remove task"), this, [this] { m_model->askToRemove(m_task); });
}

TaskMenu *TaskMenu::popUp(AppModel *model, const TaskItem &task, const QPoint &globalPos)
{
    auto *menu = new TaskMenu(model, task);
    // Deleted only after the chosen entry has run: the menu hides before it triggers.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    // Returns at once, unlike exec(), so the menu outlives this call. The returned pointer is good
    // only until the menu has closed and the event loop has run.
    menu->popup(globalPos);
    return menu;
}

// m_task itself stays as it was, so the model is given the task from construction together with
// the change.
void TaskMenu::edit(const std::function<void(TaskEdit &)> &change) { m_model->update(m_task, change); }

std::optional<QString> TaskMenu::day(int days) const
{
    // Calendar days: across a change of daylight saving time the day still moves by one.
    const QDateTime moved = m_model->now().addDays(days);
    if (!moved.isValid())
        return std::nullopt;
    return TaskDay::string(moved);
}

} // namespace zelk
