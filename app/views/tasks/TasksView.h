// The tasks screen: every task of the vault in the remembered mode. Day and week hand the
// screen to the planner; month, list and kanban share one frame: the open-task count with the
// mode picker, the add field with the folder filter, and the mode's content (the month grid
// with the chosen day's cards, the list in sections by due day, the three status columns).
// The filter, the month and the chosen day are the visit's own; the mode is a user default.
// Everything shown is built again when the theme or the appearance change, when the mode
// changes and when the day turns on the model's clock; new tasks or another filter update what
// is shown in place, building again only the rows whose task changed. Main thread only.
#pragma once

#include "model/PlannerSettings.h"
#include "views/tasks/TaskPages.h"
#include "vault/VaultSnapshot.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QStackedWidget;
class QTimer;

namespace zelk {

class AppModel;
class CalendarGrid;
class KanbanColumn;
class Label;
class Paged;
class SelectMenu;
class ZelkField;

// The five modes side by side on a rounded well; the current one raised on the panel colour.
// A press writes the mode. Each host has its own.
class ModePicker : public QWidget
{
    Q_OBJECT

public:
    explicit ModePicker(QWidget *parent = nullptr);

    QButtonGroup *group() const { return m_group; }
    QAbstractButton *button(PlannerMode mode) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    QButtonGroup *m_group;
};

class TasksView : public QWidget
{
    Q_OBJECT

public:
    explicit TasksView(AppModel *model, QWidget *parent = nullptr);
    static void registerRoute();

    // The tasks of `folder` and its subfolders, all when none, in the given order.
    static TaskList shown(const TaskList &tasks, const std::optional<QString> &folder);
    // The folders the filter offers: below a top-level place, none of the archive's.
    static QStringList folders(const QStringList &destinations, const VaultSnapshot &snapshot);
    // "1 open task", "N open tasks".
    static QString title(qsizetype open);

    PlannerMode mode() const { return m_mode; }
    const std::optional<QString> &folder() const { return m_folder; }
    void setFolder(const std::optional<QString> &folder);
    const QString &selectedDay() const { return m_selectedDay; }
    // The month grid's choice; any text, a day or not.
    void setSelectedDay(const QString &day);
    const QDate &month() const { return m_month; }

    QStackedWidget *stack() const { return m_stack; }
    // The planner's page (day and week) and the shared frame's parts.
    QWidget *plannerPage() const { return m_plannerPage; }
    QWidget *lists() const { return m_lists; }
    Label *titleLabel() const { return m_title; }
    ModePicker *picker() const { return m_picker; }
    ZelkField *field() const { return m_field; }
    SelectMenu *folderMenu() const { return m_folderMenu; }
    QWidget *content() const { return m_content; }
    // The list mode's sections in order: title and rows.
    QList<std::pair<QString, Paged *>> sections() const;
    // "No tasks yet…", or null.
    Label *emptyLabel() const { return m_tasks.isEmpty() ? m_empty : nullptr; }
    QList<KanbanColumn *> columns() const { return m_columns; }
    CalendarGrid *grid() const { return m_grid; }
    Label *dayHeading() const { return m_dayHeading; }
    // "Nothing due this day", or null.
    Label *nothingDue() const;
    Paged *dayCards() const { return m_dayCards; }
    // How many times the content was built or updated; an unchanged rescan adds none.
    int builds() const { return m_builds; }

private:
    void followMode();
    // Shows the tasks, in place when the content is of the mode and the day in force.
    void rebuild();
    // Builds the content anew.
    void build();
    // Gives the built content the tasks now.
    void refresh();
    void add();
    void buildFolderMenu();
    QWidget *listContent();
    QWidget *kanbanContent();
    QWidget *calendarContent();
    // The list's sections: Overdue, Today, Upcoming, No date, Done.
    std::array<TaskRows, 5> sorted() const;
    // Sorts by due day, keeping the list order within a day; `days` are the rows' day numbers.
    static void byDueDay(TaskRows &tasks, const QList<int> &days);
    void updateList();
    void buildDayList();
    TaskRows dueOnSelectedDay() const;
    void armMidnight();

    AppModel *m_model;
    PlannerMode m_mode;
    std::optional<QString> m_folder;
    QDate m_month;
    QString m_selectedDay;
    QString m_drawnDay;
    TaskList m_tasks;
    // Each task's due day as a number (list and month modes), -1 where none is exact.
    QList<int> m_days;

    QStackedWidget *m_stack;
    QWidget *m_plannerPage;
    std::optional<PlannerMode> m_plannerMode;
    QWidget *m_lists;
    Label *m_title;
    ModePicker *m_picker;
    ZelkField *m_field;
    SelectMenu *m_folderMenu;
    // The folders the menu offers now.
    std::optional<QStringList> m_offeredFolders;
    QPointer<QWidget> m_content;
    // The list's five sections in order, hidden while empty.
    QList<std::pair<QString, Paged *>> m_sections;
    QList<QWidget *> m_sectionBlocks;
    Label *m_empty = nullptr;
    // What the content was built for.
    std::optional<PlannerMode> m_builtMode;
    QList<KanbanColumn *> m_columns;
    CalendarGrid *m_grid = nullptr;
    QWidget *m_dayList = nullptr;
    QWidget *m_dayBody = nullptr;
    Label *m_dayHeading = nullptr;
    Label *m_nothingDue = nullptr;
    Paged *m_dayCards = nullptr;
    QTimer *m_midnight;
    int m_builds = 0;
};

} // namespace zelk
