// The tasks card of the Today screen: the overdue tasks a page of six at a time, then the
// span's tasks under day headings, and the field that adds a task due today. `TodayTaskRow` is
// one task: its check, its title, the name of its note when that is not a "Tasks" list and, past
// its day, how late it is. A click opens the task's note; the secondary click its task menu. The
// lists paint their rows from such widgets, made only for the rows in sight.
// Main thread only.
#pragma once

#include "views/today/TodayCards.h"
#include "views/today/TodayLists.h"

#include <QPointer>

namespace zelk {

class AppModel;
class Chip;
class ElidedLabel;
class Paged;
class TaskCheck;
class ZelkField;

class TodayTaskRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 36;
    static constexpr int chipWidth = 160;

    TodayTaskRow(AppModel *model, const TaskItem &task, const QDateTime &now, QWidget *parent = nullptr);

    const TaskItem &task() const { return m_task; }
    TaskCheck *check() const { return m_check; }
    ElidedLabel *titleLabel() const { return m_title; }
    // Null for a task of a "Tasks" list note.
    Chip *chip() const { return m_chip; }
    // Null unless the task is open and past its day.
    Label *lateLabel() const { return m_late; }
    QSize sizeHint() const override { return {QWidget::sizeHint().width(), rowHeight}; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    AppModel *m_model;
    TaskItem m_task;
    TaskCheck *m_check;
    ElidedLabel *m_title;
    Chip *m_chip = nullptr;
    Label *m_late = nullptr;
    bool m_pressed = false;
};

class TodayTasksCard : public TodayCard
{
    Q_OBJECT

public:
    static constexpr int overduePage = 6;

    explicit TodayTasksCard(AppModel *model, QWidget *parent = nullptr);

    // Lays the lists out again; the field keeps what is typed in it.
    void show(const TodayLists &lists, TodaySpan span, const QDateTime &now);
    // Adds the field's text, trimmed of spaces and tabs, as a task due today. The field is
    // emptied once the model takes the task, and given its text back if the write fails.
    void add();

    ZelkField *field() const { return m_field; }
    // Null without overdue tasks.
    Paged *overdueList() const;
    // The day headings in order, and the empty line (null unless both lists are empty).
    QList<Label *> headings() const { return m_headings; }
    // The tasks of each day heading, in the same order.
    QList<Paged *> dayLists() const { return m_dayLists; }
    Empty *emptyLine() const { return m_empty; }

private:
    AppModel *m_model;
    QWidget *m_body;
    ZelkField *m_field;
    QPointer<Paged> m_overdue;
    QList<Label *> m_headings;
    QList<Paged *> m_dayLists;
    Empty *m_empty = nullptr;
};

} // namespace zelk
