// The planner's columns. A day: a heading with the weekday, the day number, the planned time
// and a meter of dots against the day's work hours (the whole heading makes the day the focused
// one), its meetings and task cards, and for today and later days a field adding a task due
// that day. The backlog: the undated and unfinished tasks with their count and a field adding
// an undated task. A task dropped on a day takes that day; dropped on the backlog it loses its
// day. Each column keeps its field across refreshes, so typed text stays while the tasks change.
// The tasks of a column are chosen and sorted on a pool thread, and only the answer to its last
// refresh is shown; its cards are painted, a card widget made only while its row is in sight.
// Main thread only.
#pragma once

#include "model/CalendarAgenda.h"
#include "views/tasks/TaskPages.h"

#include <QDate>

namespace zelk {

class Button;
class DotMeter;
class Label;
class PlannerCard;
class ScrollPage;
class ZelkField;

// What both columns share: the rounded column colour, soft while a drag hovers, the scrolling
// list between a top band and the field.
class PlannerColumn : public TaskDropArea
{
    Q_OBJECT

public:
    static constexpr qreal radius = 12;
    static constexpr int inset = 8;
    static constexpr int bandHeight = 36;

    QColor fillColor() const;
    ZelkField *field() const { return m_field; }
    // The cards' list; rebuilt at every answer.
    Paged *cards() const { return m_cards; }
    // The card that paints the row of `index` of cards(), made now if need be.
    PlannerCard *card(const QModelIndex &index) const;
    ScrollPage *scroller() const { return m_scroll; }

protected:
    PlannerColumn(AppModel *model, std::function<void(TaskEdit &)> change, QWidget *parent);
    void paintEvent(QPaintEvent *event) override;
    // A paged list of painted planner cards, `pageSize` a page.
    Paged *cardList(const TaskList &tasks, int pageSize, bool namingDays);
    void add(const std::optional<QString> &due);

    AppModel *m_model;
    ScrollPage *m_scroll;
    ZelkField *m_field;
    Paged *m_cards = nullptr;
};

class PlannerDay : public PlannerColumn
{
    Q_OBJECT

public:
    static constexpr int pageSize = 20;
    static constexpr int dots = 8;

    PlannerDay(AppModel *model, const QDate &day, QWidget *parent = nullptr);

    // Draws the column again: the focus border and the field only from today on at once; its
    // tasks from the model's list, its events and the planned time against `workHours` once the
    // tasks are chosen off the main thread. Until then the column shows what it had.
    void refresh(const QString &today, bool isFocused, const QList<AgendaEvent> &events, int workHours);

    // The short weekday without dots, each word capitalised ("Thu", "Qui", "Jeu").
    static QString weekday(const QDate &day, const QLocale &locale = QLocale());
    // The events' whole minutes and the unfinished tasks' durations (30 without one).
    static qint64 usedMinutes(const QList<AgendaEvent> &events, const QList<TaskItem> &tasks);

    const QDate &day() const { return m_day; }
    QString dayText() const;
    bool isFocused() const { return m_focused; }
    const QList<TaskItem> &tasks() const { return m_tasks; }
    qint64 used() const { return m_used; }
    qint64 capacity() const { return m_capacity; }
    Button *heading() const { return m_heading; }
    Label *weekdayLabel() const { return m_weekday; }
    Label *dayNumber() const { return m_number; }
    // Hidden when nothing is planned.
    Label *usedLabel() const { return m_usedLabel; }
    DotMeter *meter() const { return m_meter; }
    QList<QWidget *> meetings() const { return m_meetings; }

Q_SIGNALS:
    // The heading was pressed: the day wants to be the focused one.
    void focusRequested(const QDate &day);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Chosen
    {
        QList<TaskItem> tasks;
        qint64 used = 0;
    };
    void showTasks(Chosen &&chosen, const QList<AgendaEvent> &events, qint64 capacity);

    QDate m_day;
    quint64 m_asked = 0;
    bool m_focused = false;
    QList<TaskItem> m_tasks;
    qint64 m_used = 0;
    qint64 m_capacity = 0;
    Button *m_heading;
    Label *m_weekday;
    Label *m_number;
    Label *m_usedLabel;
    DotMeter *m_meter = nullptr;
    QWidget *m_list = nullptr;
    QList<QWidget *> m_meetings;
};

class PlannerBacklog : public PlannerColumn
{
    Q_OBJECT

public:
    static constexpr int pageSize = 30;

    explicit PlannerBacklog(AppModel *model, QWidget *parent = nullptr);

    // Works the backlog out again from the model's tasks, off the main thread; the column
    // shows what it had until the answer is back.
    void refresh(const QString &today);

    const TaskList &tasks() const { return m_tasks; }
    Label *countLabel() const { return m_count; }
    // Null while the backlog holds tasks.
    Label *emptyLabel() const { return m_empty; }

private:
    void showTasks(TaskList &&tasks);

    TaskList m_tasks;
    quint64 m_asked = 0;
    Label *m_count;
    Label *m_empty = nullptr;
    QWidget *m_list = nullptr;
};

} // namespace zelk
