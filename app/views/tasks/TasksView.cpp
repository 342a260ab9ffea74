/*
 * Shows the model's tasks as dated sections, status columns or a month with one day's cards, or
 * hands over to a planner board, on two pages of a stack. A change of the mode setting runs
 * followMode, which picks the page; a change of tasks or folder runs rebuild, which filters the
 * list, reads the due days and then refreshes the widgets in place, or builds them anew when the
 * mode or the day differs. Each TaskRows names its tasks by row number in the filtered list, and
 * m_days uses the same numbers, so both are replaced before any section, column or card list is
 * filled.
 */
#include "views/tasks/TasksView.h"

#include "design/Appearance.h"
#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/Paged.h"
#include "design/PageElements.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "model/AppModel.h"
#include "support/Text.h"
#include "views/planner/PlannerBoard.h"
#include "views/shell/DetailRouting.h"
#include "views/tasks/CalendarGrid.h"
#include "views/tasks/KanbanColumn.h"
#include "views/tasks/TaskViews.h"

#include <QButtonGroup>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int pickerPadding = 2;

// One mode of the picker: medium 12, 10 each side, 22 high; raised on the panel with a faint
// shadow while it is the mode shown.
class ModeButton : public SurfaceButton
{
public:
    // The width is fixed from the measured label, 10 on each side, so checking a button never
    // shifts its neighbours.
    ModeButton(PlannerMode mode, QWidget *parent) : SurfaceButton(false, 5, parent), m_mode(mode)
    {
        setText(mode.label());
        setCheckable(true);
        setFont(Theme::font(12, QFont::Medium));
        setFixedSize(Button::textWidth(font(), text()) + 20, 22);
    }

    QSize sizeHint() const override { return {Button::textWidth(font(), text()) + 20, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base paints first, so the raised shape and the label lie over whatever it draws.
        SurfaceButton::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The bottom pixel is left for the shadow: in a button 22 high the shape takes 21, and the
        // same shape moved down by 1 shows below it as a thin edge.
        const QRectF area = QRectF(rect()).adjusted(0, 0, 0, -1);
        if (isChecked()) {
            Shapes::fill(painter, area.translated(0, 1), 5, QColor(0, 0, 0, 26));
            Shapes::fill(painter, area, 5, Theme::panel.color());
        }
        painter.setFont(font());
        painter.setPen((isChecked() ? Theme::ink : Theme::ink2).color());
        painter.drawText(area, Qt::AlignCenter, text());
    }

private:
    PlannerMode m_mode;
};

} // namespace

// --- ModePicker ---

ModePicker::ModePicker(QWidget *parent) : QWidget(parent), m_group(new QButtonGroup(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(pickerPadding, pickerPadding, pickerPadding, pickerPadding);
    row->setSpacing(0);
    m_group->setExclusive(true);
    for (const PlannerMode mode : PlannerMode::allCases()) {
        auto *button = new ModeButton(mode, this);
        // The mode's value is the button's id, which lets idClicked turn back into a mode and
        // button() find the button of a mode.
        m_group->addButton(button, int(mode.value));
        row->addWidget(button);
    }
    // A click only writes the setting; the pages and the pickers follow from its changed signal.
    // Since idClicked comes from clicks and not from setChecked, follow() can check a button
    // without writing the setting again.
    connect(m_group, &QButtonGroup::idClicked, this,
            [](int id) { PlannerSettings::shared().setMode(PlannerMode(PlannerMode::Value(id))); });
    connect(&PlannerSettings::shared(), &PlannerSettings::changed, this, &ModePicker::follow);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    follow();
}

QAbstractButton *ModePicker::button(PlannerMode mode) const { return m_group->button(int(mode.value)); }

// Runs on each change of the settings, also one made through another picker: the list page has one
// and a planner board gets its own, and they must agree. The exclusive group unchecks the former
// button.
void ModePicker::follow()
{
    if (QAbstractButton *current = button(PlannerSettings::shared().mode()))
        current->setChecked(true);
    update();
}

void ModePicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect(), 7, Theme::surface().color());
    Shapes::strokeInside(painter, rect(), 7, Theme::line.color());
}

// --- TasksView ---

void TasksView::registerRoute()
{
    DetailRegistry::shared().add(Route::tasks, {[](AppModel *model, const Route &) { return new TasksView(model); }, {}, {}});
}

// Keeps the tasks in the folder itself and in the folders below it; without a folder the list
// passes through whole. The slash added before the prefix test keeps siblings out: "Projects/Home"
// takes "Projects/Home/Garden" but not "Projects/Homework".
TaskList TasksView::shown(const TaskList &tasks, const std::optional<QString> &folder)
{
    if (!folder)
        return tasks;
    const QString below = *folder + u'/';
    return tasks.where([&](const TaskItem &task) { return task.folderPath == *folder || task.folderPath.startsWith(below); });
}

QStringList TasksView::folders(const QStringList &destinations, const VaultSnapshot &snapshot)
{
    // The archive folder and what lies in it; "Archive ideas" is another folder.
    const QString archive = snapshot.folder(Bucket::archive).value_or(u"Archive"_s);
    QStringList offered;
    for (const QString &path : destinations) {
        // A path without a slash is a top-level folder and is not offered: "Areas/Health" can be
        // chosen, "Areas" cannot.
        if (!path.contains(u'/') || path == archive || path.startsWith(archive + u'/'))
            continue;
        offered << path;
    }
    return offered;
}

QString TasksView::title(qsizetype open)
{
    return Catalog::tr("%n open tasks", nullptr, int(open));
}

TasksView::TasksView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_mode(PlannerSettings::shared().mode()), m_stack(new QStackedWidget(this)),
      m_midnight(new QTimer(this))
{
    setObjectName(u"TasksView"_s);
    const QDateTime now = model->now();
    m_month = QDate(now.date().year(), now.date().month(), 1);
    // The day is kept as text in the form TaskDay writes, because it is compared with the due
    // texts of tasks and passed on to addTask.
    m_selectedDay = TaskDay::string(now);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    m_plannerPage = new QWidget(m_stack);
    // Gives the page an empty layout, which followMode clears and fills whenever the planner mode
    // changes.
    new QVBoxLayout(m_plannerPage);
    m_plannerPage->layout()->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_plannerPage);

    m_lists = new QWidget(m_stack);
    auto *frame = new QVBoxLayout(m_lists);
    frame->setContentsMargins(40, 28, 40, 20);
    frame->setSpacing(16);
    auto *titleRow = new QHBoxLayout;
    m_title = new Label(QString(), Theme::font(30, QFont::DemiBold), Theme::ink, m_lists);
    m_picker = new ModePicker(m_lists);
    titleRow->addWidget(m_title, 0, Qt::AlignBottom);
    titleRow->addStretch(1);
    titleRow->addWidget(m_picker, 0, Qt::AlignBottom);
    frame->addLayout(titleRow);
    auto *addRow = new QHBoxLayout;
    addRow->setSpacing(8);
    m_field = new ZelkField(QString(), 30, Theme::panel, m_lists);
    m_folderMenu = new SelectMenu(Catalog::tr("All projects"), 30, false, m_lists);
    addRow->addWidget(m_field, 1, Qt::AlignVCenter);
    addRow->addWidget(m_folderMenu, 0, Qt::AlignVCenter);
    frame->addLayout(addRow);
    m_stack->addWidget(m_lists);
    connect(m_field, &ZelkField::submitted, this, &TasksView::add);

    connect(&PlannerSettings::shared(), &PlannerSettings::changed, this, &TasksView::followMode);
    connect(model, &AppModel::tasksChanged, this, &TasksView::rebuild);
    const auto redraw = [this] {
        // Forgetting the built mode makes the comparison in rebuild fail, so the widgets are made
        // again under the new theme or appearance instead of only getting new tasks. In a planner
        // mode rebuild stops early, and the reset holds until the lists are next shown.
        m_builtMode.reset();
        rebuild();
    };
    connect(model, &AppModel::themeIDChanged, this, redraw);
    connect(&Appearance::shared(), &Appearance::changed, this, redraw);
    m_midnight->setSingleShot(true);
    // The timer is single-shot, so both branches have to start it again: rebuild does so itself,
    // the other branch directly. It may well fire before the day has changed, and then nothing is
    // redrawn.
    connect(m_midnight, &QTimer::timeout, this, [this] {
        if (TaskDay::string(m_model->now()) != m_drawnDay)
            rebuild();
        else
            armMidnight();
    });
    // Comes last because it needs both pages and the field. m_mode already equals the setting
    // here, so the first list page is built because m_content is not there yet; when the view
    // opens in a planner mode, that waits until a list mode is chosen.
    followMode();
}

void TasksView::followMode()
{
    const PlannerMode mode = PlannerSettings::shared().mode();
    const bool changed = mode != m_mode;
    m_mode = mode;
    if (mode.isPlanner()) {
        // The board is replaced only when the planner mode itself differs: going from day to list
        // and back to day finds the same board, going from day to week makes a new one.
        if (m_plannerMode != mode) {
            m_plannerMode = mode;
            QLayout *layout = m_plannerPage->layout();
            // takeAt hands the layout item to the caller, so it is deleted here. The item does not
            // own its widget, which is discarded separately and must be read from the item first.
            while (QLayoutItem *item = layout->takeAt(0)) {
                if (QWidget *widget = item->widget())
                    discard(widget);
                delete item;
            }
            // The day mode shows one day, any other planner mode seven. The board gets its own
            // picker, since m_picker sits on the list page, which is hidden meanwhile.
            layout->addWidget(new PlannerBoard(m_model, mode == PlannerMode::day ? 1 : 7, new ModePicker));
        }
        m_stack->setCurrentWidget(m_plannerPage);
        return;
    }
    m_stack->setCurrentWidget(m_lists);
    // Coming back from a planner counts as a change even when the list mode is the one built
    // before. That is needed because rebuild skips the lists while a planner is shown, so their
    // tasks may be out of date; with the same mode and day they are then refreshed in place.
    if (changed || !m_content)
        rebuild();
}

// The folder both filters the list and goes to addTask, so a task added while a folder is chosen
// is sent there. No value stands for all folders.
void TasksView::setFolder(const std::optional<QString> &folder)
{
    m_folder = folder;
    m_folderMenu->setTitle(folder ? DisplayText::breadcrumb(*folder) : Catalog::tr("All projects"));
    rebuild();
}

// Makes only the day's cards again and leaves the grid, which reports its own selection here, as
// it is. Outside the calendar the day is just stored and used when the calendar is next built.
void TasksView::setSelectedDay(const QString &day)
{
    m_selectedDay = day;
    buildDayList();
}

void TasksView::rebuild()
{
    // Armed before the planner check, so the clock is still watched while the lists are not shown.
    armMidnight();
    if (m_mode.isPlanner())
        return;
    ++m_builds;
    const QString today = TaskDay::string(m_model->now());
    // Held until the content has the new tasks, then freed after the paint.
    TaskList previous = std::exchange(m_tasks, shown(m_model->tasks(), m_folder));
    // Kanban needs no days; the other two read each task's due text once, here.
    m_days = m_mode == PlannerMode::kanban ? QList<int>() : dueDayNumbers(m_tasks);
    const auto open = std::count_if(m_tasks.cbegin(), m_tasks.cend(), [](const TaskItem &task) { return task.status != TaskStatus::done; });
    m_title->setText(title(open));
    m_field->lineEdit()->setPlaceholderText(m_mode == PlannerMode::calendar
                                                ? Catalog::tr("Add a task to the selected day")
                                                : Catalog::tr("Add a task. Tags like #due/2026-11-05 work too."));
    buildFolderMenu();
    // The rows show the day (overdue, "Today"): a new day draws them all again.
    if (m_content && m_builtMode == m_mode && m_drawnDay == today)
        refresh();
    else
        build();
    releaseTasks(std::move(previous), this);
}

// Replaces the whole content for the current mode. The day is recorded first because sorted()
// compares due days with m_drawnDay while the list is being made.
void TasksView::build()
{
    m_drawnDay = TaskDay::string(m_model->now());
    m_builtMode = m_mode;
    if (m_content)
        discard(m_content);
    // The pointers into the old content are cleared before the new one sets its own. A null
    // m_dayList is also how buildDayList knows that no calendar is shown, so none of them may be
    // left over from another mode.
    m_sections.clear();
    m_sectionBlocks.clear();
    m_empty = nullptr;
    m_columns.clear();
    m_grid = nullptr;
    m_dayList = nullptr;
    m_dayBody = nullptr;
    m_dayHeading = nullptr;
    m_nothingDue = nullptr;
    m_dayCards = nullptr;
    if (m_mode == PlannerMode::calendar)
        m_content = calendarContent();
    else if (m_mode == PlannerMode::kanban)
        m_content = kanbanContent();
    else
        m_content = listContent();
    static_cast<QVBoxLayout *>(m_lists->layout())->addWidget(m_content, 1);
}

// Gives the existing widgets the new tasks. It relies on the content having been built for m_mode,
// which rebuild checks first: the grid and the day cards, for example, exist only in the calendar.
void TasksView::refresh()
{
    if (m_mode == PlannerMode::calendar) {
        m_grid->setTasks(m_tasks, m_days);
        const TaskRows due = dueOnSelectedDay();
        setPagedTasks(m_dayCards, due);
        m_nothingDue->setVisible(due.isEmpty());
    } else if (m_mode == PlannerMode::kanban) {
        // The three columns in one pass.
        std::array<TaskRows, 3> byStatus{TaskRows{m_tasks, {}}, TaskRows{m_tasks, {}}, TaskRows{m_tasks, {}}};
        // The status value is the index, so it has to lie in 0 to 2. Rows are appended in list
        // order, which each column therefore keeps.
        for (int row = 0; row < m_tasks.size(); ++row)
            byStatus[m_tasks.at(row).status.value].rows << row;
        for (KanbanColumn *column : std::as_const(m_columns))
            column->setTasks(byStatus[column->status().value]);
    } else {
        updateList();
    }
}

// Empty sections stay in m_sections, hidden, so that updateList can address all five by position;
// this leaves them out. In the other modes there are none.
QList<std::pair<QString, Paged *>> TasksView::sections() const
{
    QList<std::pair<QString, Paged *>> shownSections;
    for (const auto &section : m_sections)
        if (section.second->model()->sourceModel()->rowCount() > 0)
            shownSections << section;
    return shownSections;
}

void TasksView::buildFolderMenu()
{
    // Entries made again only when the folders change, not with every task.
    QStringList offered = folders(m_model->destinations(), m_model->snapshot());
    if (offered == m_offeredFolders)
        return;
    m_offeredFolders = offered;
    QMenu *menu = m_folderMenu->entries();
    menu->clear();
    menu->addAction(Catalog::tr("All projects"), this, [this] { setFolder(std::nullopt); });
    // The path is captured by value, because the action can be triggered long after this loop and
    // its list are gone.
    for (const QString &path : std::as_const(offered))
        menu->addAction(DisplayText::menuLabel(DisplayText::breadcrumb(path)), this, [this, path] { setFolder(path); });
}

void TasksView::add()
{
    const QString text = Text::trimBlanks(m_field->text());
    if (text.isEmpty())
        return;
    // The field is emptied before the model is called, as adding may lead back into rebuild; the
    // text is already held in its own copy. Blank input returns above and leaves the field alone.
    m_field->setText(QString());
    // Only the calendar supplies a day. In the other modes the task gets none from here.
    m_model->addTask(text, m_mode == PlannerMode::calendar ? std::optional<QString>(m_selectedDay) : std::nullopt, m_folder);
}

// Splits the rows into the five parts in the order of the headings in listContent, which are
// matched by position. Done is tested first, so a finished task never counts as overdue. Overdue
// and upcoming are then ordered by day, while the other three keep the list order.
std::array<TaskRows, 5> TasksView::sorted() const
{
    std::array<TaskRows, 5> parts;
    auto &[overdue, dueToday, upcoming, undated, done] = parts;
    for (TaskRows &part : parts)
        part.all = m_tasks;
    // Days compared as numbers where both texts are exact days, as texts otherwise.
    const int today = dayNumber(m_drawnDay);
    QList<int> overdueDays, upcomingDays;
    for (int row = 0; row < m_tasks.size(); ++row) {
        const TaskItem &task = m_tasks.at(row);
        if (task.status == TaskStatus::done) {
            done.rows << row;
            continue;
        }
        if (!task.due) {
            undated.rows << row;
            continue;
        }
        const int day = m_days.at(row);
        // Two comparisons subtracted give -1, 0 or 1: a task due 2026-11-04 on 2026-11-05 gives 0
        // - 1 = -1 and is overdue. When either number is negative the texts decide: "soon" sorts
        // after "2026-11-05", as letters follow digits, and lands in upcoming.
        const int order = day >= 0 && today >= 0 ? (day > today) - (day < today) : task.due->compare(m_drawnDay);
        if (order < 0) {
            overdue.rows << row;
            // Kept in step with the rows, so that entry n belongs to row n of this part. A -1 is
            // stored too and makes byDueDay compare texts.
            overdueDays << day;
        } else if (order == 0) {
            dueToday.rows << row;
        } else {
            upcoming.rows << row;
            upcomingDays << day;
        }
    }
    byDueDay(overdue, overdueDays);
    byDueDay(upcoming, upcomingDays);
    return parts;
}

// Orders one part by due day and keeps the list order within a day. `days` must have one entry for
// each row, in the same order. One -1 among them sends the whole part to the text sort, so numbers
// and texts are never mixed in one ordering.
void TasksView::byDueDay(TaskRows &tasks, const QList<int> &days)
{
    if (!days.contains(-1)) {
        // Exact days only: a stable sort of their numbers keeps the list order within a day.
        std::vector<std::pair<int, int>> keyed;
        keyed.reserve(tasks.rows.size());
        for (qsizetype at = 0; at < tasks.rows.size(); ++at)
            keyed.emplace_back(days.at(at), tasks.rows.at(at));
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (qsizetype at = 0; at < tasks.rows.size(); ++at)
            tasks.rows[at] = keyed[at].second;
        return;
    }
    // Few distinct days among many tasks: the days are sorted, the tasks only grouped under
    // them, each group in list order.
    QHash<QString, int> groupOf;
    QStringList dayTexts;
    QList<int> groups;
    groups.reserve(tasks.size());
    for (const int row : std::as_const(tasks.rows)) {
        // The due text is read without a check, because sorted() passes only parts whose tasks
        // have one.
        const QString &day = *tasks.all.at(row).due;
        auto found = groupOf.constFind(day);
        if (found == groupOf.cend()) {
            found = groupOf.insert(day, int(dayTexts.size()));
            dayTexts << day;
        }
        groups << *found;
    }
    // From here the groups, numbered as first met, are put in day order. For rows r0, r1, r2 due
    // on days B, A, B the groups are 0, 1, 0; the order becomes 1, 0 and rankOf, its inverse,
    // gives B rank 1 and A rank 0.
    QList<int> order(dayTexts.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&dayTexts](int a, int b) { return dayTexts.at(a) < dayTexts.at(b); });
    QList<int> rankOf(dayTexts.size());
    for (int rank = 0; rank < order.size(); ++rank)
        rankOf[order.at(rank)] = rank;
    QList<int> counts(dayTexts.size(), 0);
    for (const int group : std::as_const(groups))
        ++counts[rankOf.at(group)];
    // Where each day's tasks begin.
    QList<int> start(dayTexts.size() + 1, 0);
    for (int rank = 0; rank < order.size(); ++rank)
        start[rank + 1] = start.at(rank) + counts.at(rank);
    QList<int> sortedRows(tasks.size());
    for (qsizetype at = 0; at < tasks.size(); ++at)
        sortedRows[start[rankOf.at(groups.at(at))]++] = tasks.rows.at(at);
    tasks.rows = sortedRows;
}

QWidget *TasksView::listContent()
{
    auto *page = new ScrollPage(QMargins(0, 0, 0, 0), 20, m_lists);
    page->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_empty = new Label(Catalog::tr("No tasks yet. Add one above, or type - [ ] in any note."), Theme::font(14),
                        Theme::ink2, page->page());
    page->column()->addWidget(m_empty);
    const QString headings[] = {Catalog::tr("Overdue"), Catalog::tr("Today"), Catalog::tr("Upcoming"),
                                Catalog::tr("No date"), Catalog::tr("Done")};
    const auto parts = sorted();
    // All five sections are made, also the empty ones, and those are hidden. A later refresh can
    // then fill and show a section without building the page again.
    for (int part = 0; part < 5; ++part) {
        auto *section = new QWidget(page->page());
        auto *stack = new QVBoxLayout(section);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        stack->addWidget(new SectionLabel(headings[part], section));
        // The height passed is 45: a row of 44 and its divider of 1.
        Paged *rows = stampedTasks(
            parts.at(part), 0, [this](const TaskItem &task) { return new TaskRow(m_model, task); }, 1 + TaskRow::rowHeight,
            section);
        stack->addWidget(rows);
        m_sections << std::pair(headings[part], rows);
        m_sectionBlocks << section;
        page->column()->addWidget(section);
        section->setVisible(!parts.at(part).isEmpty());
    }
    m_empty->setVisible(m_tasks.isEmpty());
    page->finish();
    return page;
}

// Depends on m_sections and m_sectionBlocks having been filled together in the order of sorted().
// The page and its scroll area stay, only their rows and visibility change.
void TasksView::updateList()
{
    const auto parts = sorted();
    for (int part = 0; part < 5; ++part) {
        setPagedTasks(m_sections.at(part).second, parts.at(part));
        m_sectionBlocks.at(part)->setVisible(!parts.at(part).isEmpty());
    }
    m_empty->setVisible(m_tasks.isEmpty());
}

QWidget *TasksView::kanbanContent()
{
    auto *board = new QWidget(m_lists);
    auto *row = new QHBoxLayout(board);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (const TaskStatus status : TaskStatus::allCases()) {
        auto *column = new KanbanColumn(m_model, status, KanbanColumn::tasksOf(status, m_tasks), board);
        // Kept for refresh, which picks the rows by the column's own status, so the order of the
        // columns does not matter there.
        m_columns << column;
        row->addWidget(column, 1);
    }
    return board;
}

QWidget *TasksView::calendarContent()
{
    auto *month = new QWidget(m_lists);
    auto *row = new QHBoxLayout(month);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    m_grid = new CalendarGrid(m_model, m_month, m_selectedDay, m_tasks, QLocale(), month);
    row->addWidget(m_grid, 1);
    // Remembers the month shown, so a calendar built again, after a theme change for example,
    // opens on it.
    connect(m_grid, &CalendarGrid::monthChanged, this, [this](const QDate &shown) { m_month = shown; });
    connect(m_grid, &CalendarGrid::selectedDayChanged, this, &TasksView::setSelectedDay);
    m_dayList = new QWidget(month);
    m_dayList->setFixedWidth(260);
    auto *column = new QVBoxLayout(m_dayList);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    row->addWidget(m_dayList);
    // Needs m_dayList with its layout in place, since the body is added to that layout.
    buildDayList();
    return month;
}

// isHidden asks whether the label itself was hidden, where isVisible would also be false while a
// parent is not shown. The answer thus holds before the window appears.
Label *TasksView::nothingDue() const { return m_nothingDue && !m_nothingDue->isHidden() ? m_nothingDue : nullptr; }

TaskRows TasksView::dueOnSelectedDay() const
{
    // An exact day by its number, which only the same text has; any other text as text.
    const int day = dayNumber(m_selectedDay);
    // Falls back to comparing texts when the selected day is not exact, or when m_days does not
    // cover the list, as after kanban has left it empty. A task without a due text equals no day.
    if (day < 0 || m_days.size() != m_tasks.size())
        return TaskRows::where(m_tasks, [this](const TaskItem &task) { return task.due == m_selectedDay; });
    TaskRows due{m_tasks, {}};
    for (int row = 0; row < m_days.size(); ++row)
        if (m_days.at(row) == day)
            due.rows << row;
    return due;
}

void TasksView::buildDayList()
{
    if (!m_dayList)
        return;
    // The whole body is replaced, and m_dayHeading, m_nothingDue and m_dayCards are set to the new
    // parts below; refresh later updates the last two in place.
    if (m_dayBody)
        discard(m_dayBody);
    m_dayBody = new QWidget(m_dayList);
    m_dayList->layout()->addWidget(m_dayBody);
    auto *stack = new QVBoxLayout(m_dayBody);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    const auto date = TaskDay::date(m_selectedDay);
    // The date is written back and must give the same text, so a day that parses but is spelled
    // differently gets an empty heading rather than a date it does not exactly name.
    const bool valid = date && date->isValid() && TaskDay::string(*date) == m_selectedDay;
    m_dayHeading = new Label(valid ? DisplayText::formatted(*date, u"EEEEdMMMM"_s) : QString(),
                             Theme::font(13, QFont::DemiBold), Theme::ink, m_dayBody);
    stack->addWidget(m_dayHeading);
    const TaskRows due = dueOnSelectedDay();
    m_nothingDue = new Label(Catalog::tr("Nothing due this day"), Theme::font(13), Theme::ink2, m_dayBody);
    stack->addWidget(m_nothingDue);
    m_nothingDue->setVisible(due.isEmpty());
    auto *scroll = new ScrollPage(QMargins(), 0, m_dayBody);
    m_dayCards = pagedTasks(due, 8, [this](const TaskItem &task) { return new TaskCard(m_model, task); }, scroll->page());
    scroll->column()->addWidget(m_dayCards);
    scroll->finish();
    stack->addWidget(scroll, 1);
}

// Starting a running timer restarts it, so repeated calls leave a single wait.
void TasksView::armMidnight()
{
    const QDateTime now = m_model->now();
    const qint64 left = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0)));
    // Looked at again at least each minute, so a clock set meanwhile is followed too.
    m_midnight->start(int(std::clamp<qint64>(left + 1, 20, 60000)));
}

} // namespace zelk
