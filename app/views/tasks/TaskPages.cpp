/*
 * Feeds tasks into paged lists and takes tasks dropped on an area. TaskRows pairs a list with row
 * numbers, so a filter yields numbers and leaves the tasks in place; TaskListModel holds one and
 * turns its replacement into insert, remove and change signals for the view. The three list
 * builders differ in when a row's widget is made and how its height is known, and two of them fill
 * the model last. setPagedTasks later updates a list from any of them. Replaced tasks can be
 * handed to releaseTasks, which puts off the cost of freeing them.
 */
#include "views/tasks/TaskPages.h"

#include "design/Paged.h"
#include "model/AppModel.h"
#include "views/tasks/TaskViews.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <memory>
#include <numeric>

namespace zelk {

TaskRows TaskRows::every(const TaskList &all)
{
    TaskRows made{all, QList<int>(all.size())};
    // The places simply count up: three tasks get 0, 1, 2.
    std::iota(made.rows.begin(), made.rows.end(), 0);
    return made;
}

TaskRows TaskRows::where(const TaskList &all, const std::function<bool(const TaskItem &)> &keep)
{
    // The places index the full list, not the result: keeping the second and fourth of four tasks
    // gives 1 and 3.
    TaskRows made{all, {}};
    for (int row = 0; row < all.size(); ++row)
        if (keep(all.at(row)))
            made.rows << row;
    return made;
}

QList<TaskItem> TaskRows::first(qsizetype count) const
{
    QList<TaskItem> tasks;
    // A count beyond the end is cut to the size, so asking for 10 of 4 tasks copies 4.
    tasks.reserve(std::min(count, size()));
    for (qsizetype row = 0; row < std::min(count, size()); ++row)
        tasks << at(row);
    return tasks;
}

bool TaskRows::operator==(const TaskRows &other) const
{
    // Skips reading the tasks when both sides share list and places. Different places can still be
    // equal below, if equal tasks stand there.
    if (isSameAs(other))
        return true;
    if (size() != other.size())
        return false;
    for (qsizetype row = 0; row < size(); ++row)
        if (!(at(row) == other.at(row)))
            return false;
    return true;
}

int dayNumber(QStringView text)
{
    // The length is checked first, which keeps the indexes here and below in range. Whether the
    // day exists is not checked: "2026-02-31" gives 20260231.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return -1;
    int number = 0;
    // Positions 4 and 7 are the dashes. Only ASCII digits pass, and the largest result, 99999999,
    // fits an int.
    for (const int at : {0, 1, 2, 3, 5, 6, 8, 9}) {
        const char16_t digit = text[at].unicode();
        if (digit < u'0' || digit > u'9')
            return -1;
        number = number * 10 + (digit - u'0');
    }
    return number;
}

QList<int> dueDayNumbers(const TaskList &tasks)
{
    QList<int> numbers(tasks.size(), -1);
    const TaskList::const_iterator items = tasks.begin();
    // The due texts lie apart in memory: each is asked for a few tasks ahead of its turn.
    constexpr qsizetype ahead = 8;
    for (qsizetype row = 0; row < tasks.size(); ++row) {
        // Only a hint to the processor, through a GCC and Clang builtin: it changes no result. The
        // last eight rows have nothing left to fetch ahead.
        if (row + ahead < tasks.size() && items[row + ahead].due)
            __builtin_prefetch(items[row + ahead].due->constData());
        if (const std::optional<QString> &due = items[row].due)
            numbers[row] = dayNumber(*due);
    }
    return numbers;
}

namespace {

// Tasks on their way out.
template<typename List>
class ReleasedTasks : public QObject
{
public:
    ReleasedTasks(List &&tasks, QObject *owner) : QObject(owner), m_tasks(std::move(tasks)) {}

private:
    // Freed with this object, by deleteLater or by the owner's destruction, whichever comes first.
    List m_tasks;
};

template<typename List>
void release(List &&tasks, QObject *owner)
{
    // While others share the list, letting go only lowers a count and frees no task, so it is done
    // at once. A sole holder's list moves into an object that dies later.
    if (!tasks.isDetached()) {
        tasks = {};
        return;
    }
    (new ReleasedTasks<List>(std::move(tasks), owner))->deleteLater();
}

} // namespace

void releaseTasks(QList<TaskItem> &&tasks, QObject *owner) { release(std::move(tasks), owner); }
void releaseTasks(TaskList &&tasks, QObject *owner) { release(std::move(tasks), owner); }

TaskListModel::TaskListModel(const TaskRows &tasks, QObject *parent) : QAbstractListModel(parent), m_tasks(tasks) {}

void TaskListModel::setTasks(const TaskRows &tasks, int window)
{
    // The old rows are still needed for the comparisons after m_tasks is replaced.
    const TaskRows old = m_tasks;
    const qsizetype oldSize = old.size();
    const qsizetype newSize = tasks.size();
    const qsizetype delta = newSize - oldSize;
    // Comparing stops at the window, so the work follows the rows shown, not the length of the
    // list.
    const qsizetype reach = std::min<qsizetype>({window, oldSize, newSize});
    qsizetype front = 0;
    while (front < reach && old.at(front) == tasks.at(front))
        ++front;
    // A run inserted or removed at `front`, the shown rows after it the same as before.
    const qsizetype shownEnd = std::min<qsizetype>(window, newSize);
    // Old A B C D, new A X B C D, window 3: front is 1 and delta 1, so new row 2 is compared with
    // old row 1. Both are B, and one insert at row 1 is signalled. When an inserted run fills the
    // rest of the window, nothing is left to compare and it counts as shifted.
    bool shifted = front < reach && delta != 0;
    for (qsizetype row = front + std::max<qsizetype>(delta, 0); shifted && row < shownEnd; ++row)
        shifted = tasks.at(row) == old.at(row - delta);
    if (shifted && delta > 0) {
        // Qt needs the begin call while the old rows still stand and the end call once the new
        // ones do. Both row numbers are inclusive.
        beginInsertRows({}, int(front), int(front + delta - 1));
        m_tasks = tasks;
        endInsertRows();
        return;
    }
    if (shifted) {
        // delta is negative here: front 1 and delta -2 remove rows 1 and 2.
        beginRemoveRows({}, int(front), int(front - delta - 1));
        m_tasks = tasks;
        endRemoveRows();
        return;
    }
    // Otherwise the count changes at the end, and the shown rows that differ change in place.
    if (delta > 0) {
        beginInsertRows({}, int(oldSize), int(newSize - 1));
        m_tasks = tasks;
        endInsertRows();
    } else if (delta < 0) {
        beginRemoveRows({}, int(newSize), int(oldSize - 1));
        m_tasks = tasks;
        endRemoveRows();
    } else {
        m_tasks = tasks;
    }
    for (qsizetype row = front; row < reach;) {
        if (old.at(row) == tasks.at(row)) {
            ++row;
            continue;
        }
        // Neighbouring changed rows share one signal: changes in rows 1, 2 and 4 give 1 to 2 and
        // then 4 to 4.
        qsizetype last = row;
        while (last + 1 < reach && !(old.at(last + 1) == tasks.at(last + 1)))
            ++last;
        Q_EMIT dataChanged(index(int(row)), index(int(last)));
        row = last + 1;
    }
}

// A list row has no children, so a valid parent must give 0.
int TaskListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_tasks.size()); }

QVariant TaskListModel::data(const QModelIndex &index, int role) const
{
    // The rows are widgets that draw themselves; the title is the row's text for the rest, and
    // a painted row tells assistive technology what its widget would.
    if (!index.isValid() || index.row() >= m_tasks.size())
        return {};
    const TaskItem &task = m_tasks.at(index.row());
    if (role == Qt::AccessibleDescriptionRole)
        return spokenFacts(task, TaskFacts(task));
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    return task.title;
}

Paged *pagedTasks(const TaskRows &tasks, int spacing, std::function<QWidget *(const TaskItem &)> make, QWidget *parent,
                  int pageSize)
{
    auto *items = new TaskListModel(tasks);
    auto *paged = new Paged(items, pageSize, spacing, nullptr, parent);
    // The list now owns its model, so the raw pointer captured below stays good as long as the
    // list does.
    items->setParent(paged);
    paged->setRowWidgets([items, make = std::move(make)](const QModelIndex &index) { return make(items->task(index.row())); });
    return paged;
}

Paged *stampedTasks(const TaskRows &tasks, int spacing, std::function<QWidget *(const TaskItem &)> make, int rowHeight,
                    QWidget *parent, int pageSize)
{
    // The rows come once the list knows their height: laid out before, each would be measured.
    auto *items = new TaskListModel(TaskRows{tasks.all, {}});
    auto *paged = new Paged(items, pageSize, spacing, nullptr, parent);
    items->setParent(paged);
    paged->setRowStamps([items, make = std::move(make)](const QModelIndex &index) { return make(items->task(index.row())); },
                        rowHeight);
    // The model was empty, so with a window of 0 the rows arrive as one insert and no task is
    // compared.
    items->setTasks(tasks, 0);
    return paged;
}

Paged *sightedTasks(const TaskRows &tasks, int spacing, std::function<QWidget *(const TaskItem &)> make, QWidget *parent,
                    int pageSize)
{
    // Starts without places, so the list meets no row before it can build and measure one.
    auto *items = new TaskListModel(TaskRows{tasks.all, {}});
    auto *paged = new Paged(items, pageSize, spacing, nullptr, parent);
    items->setParent(paged);
    // Both functions need `make`, so it is copied into each.
    paged->setRowWidgets([items, make](const QModelIndex &index) { return make(items->task(index.row())); },
                         [items, make, paged](const QModelIndex &index, int width) {
                             // Measured as the list would measure the row's widget in its place.
                             const std::unique_ptr<QWidget> sample(make(items->task(index.row())));
                             // Under the viewport the sample takes on the font and style a real
                             // row would have, which polishing then applies. The unique_ptr
                             // deletes it on return, which also takes it out of the viewport.
                             sample->setParent(paged->view()->viewport());
                             sample->ensurePolished();
                             return sample->hasHeightForWidth() ? sample->heightForWidth(width) : sample->sizeHint().height();
                         });
    items->setTasks(tasks, 0);
    return paged;
}

void setPagedTasks(Paged *paged, const TaskRows &tasks)
{
    // The cast is unchecked: `paged` must come from one of the builders above. The number of rows
    // shown now becomes the window for comparing.
    static_cast<TaskListModel *>(paged->model()->sourceModel())->setTasks(tasks, paged->model()->shown());
}

TaskDropArea::TaskDropArea(AppModel *model, std::function<void(TaskEdit &)> change, QWidget *parent)
    : QWidget(parent), m_model(model), m_change(std::move(change))
{
    setAcceptDrops(true);
}

void TaskDropArea::dragEnterEvent(QDragEnterEvent *event)
{
    // Any text lights the area; whether it names a task is settled only by the model at the drop.
    if (!event->mimeData()->hasText())
        return;
    event->acceptProposedAction();
    setTargeted(true);
}

void TaskDropArea::dragLeaveEvent(QDragLeaveEvent *) { setTargeted(false); }

void TaskDropArea::dropEvent(QDropEvent *event)
{
    // No leave event follows a drop, so the light must be put out here too.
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
