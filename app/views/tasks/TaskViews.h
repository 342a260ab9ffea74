// One task as every screen that lists tasks shows it: the round status box, the line of facts
// (due day, priority, two tags), the list row and the draggable card. Each is built from one
// task value and keeps no state of its own: a change goes through the model's task actions and
// shows once the next snapshot rebuilds the view. Hosts rebuild with deleteLater, since a
// change may come while a view is handling its own click or drag. Main thread only.
#pragma once

#include "design/Controls.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "vault/TaskLine.h"

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QPoint>
#include <optional>

class QMimeData;
class QMouseEvent;

namespace zelk {

class AppModel;
class ElidedLabel;

// Starts the drag of a task from `source`: its payload as plain text, the source's picture held
// at `hotSpot`. Returns once the drag is over.
void dragTask(QWidget *source, const TaskItem &task, const QPoint &hotSpot);

// The pointer over a task card, chip or block: a left press, a drag of the task once the pointer
// moved the drag distance with the button held, and a release inside that counts as a click.
class TaskPointer
{
public:
    // Anything but the left button is ignored, so it reaches the parent.
    void press(QMouseEvent *event);
    void move(QWidget *source, const TaskItem &task, QMouseEvent *event);
    // True when this release ends a click inside `view`.
    bool release(const QWidget *view, const QMouseEvent *event);

private:
    std::optional<QPoint> m_pressedAt;
};

// An 18-point circle whose hit area is the circle: a click completes the task, or reopens it
// when it is done (a doing task becomes done). Done: filled with the accent and a white check;
// otherwise a ring, amber for high priority, else ink3.
class TaskCheck : public Button
{
    Q_OBJECT

public:
    static constexpr int diameter = 18;

    TaskCheck(AppModel *model, const TaskItem &task, QWidget *parent = nullptr);

    const TaskItem &task() const { return m_task; }
    // What the ring and the fill are painted in now (the fill is transparent unless done).
    QColor ringColor() const;
    QColor fillColor() const;
    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    bool hitButton(const QPoint &pos) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    AppModel *m_model;
    TaskItem m_task;
};

// The facts behind a task, 8 apart: the due day (medium amber while it is overdue, else ink2),
// "High" with an amber dot or a plain "Low", and the first two tags as soft chips.
class TaskFacts : public QWidget
{
    Q_OBJECT

public:
    explicit TaskFacts(const TaskItem &task, const QDateTime &now = QDateTime::currentDateTime(),
                       QWidget *parent = nullptr);

    // Not done and due on a day before today's.
    static bool isOverdue(const TaskItem &task, const QDateTime &now);

    // Nothing to show: the hosts hide it, so it takes no spacing.
    bool isEmpty() const { return !m_due && !m_priority && m_tags.isEmpty(); }
    // The parts shown; null or empty where the task has none.
    Label *dueLabel() const { return m_due; }
    StatusDot *priorityDot() const { return m_dot; }
    Label *priorityLabel() const { return m_priority; }
    const QList<TagChip *> &tagChips() const { return m_tags; }

private:
    Label *m_due = nullptr;
    StatusDot *m_dot = nullptr;
    Label *m_priority = nullptr;
    QList<TagChip *> m_tags;
};

// A list row, 44 tall under its divider: check, title on one line, the file icon when the
// description note exists, "Doing" while doing, the facts and the note's title at the trailing
// edge. A click outside the check opens the task; the secondary click opens its menu.
class TaskRow : public Row
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 44;

    TaskRow(AppModel *model, const TaskItem &task, QWidget *parent = nullptr);

    const TaskItem &task() const { return m_task; }
    TaskCheck *check() const { return m_check; }
    ElidedLabel *titleLabel() const { return m_title; }
    // Null when the task has no description note.
    Icon *descriptionIcon() const { return m_icon; }
    // Null unless the task is doing.
    Label *doingLabel() const { return m_doing; }
    TaskFacts *facts() const { return m_facts; }
    ElidedLabel *noteLabel() const { return m_note; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    AppModel *m_model;
    TaskItem m_task;
    TaskCheck *m_check;
    ElidedLabel *m_title;
    Icon *m_icon = nullptr;
    Label *m_doing = nullptr;
    TaskFacts *m_facts;
    ElidedLabel *m_note;
    bool m_pressed = false;
};

// A card on the panel colour with a hairline, radius 9, padding 12: check and the wrapping
// title, two lines of the description note's preview when it has one, the facts and the note's
// title. A click opens the task; dragging it carries the task's drag payload as plain text; the
// secondary click opens its menu.
class TaskCard : public QFrame
{
    Q_OBJECT

public:
    TaskCard(AppModel *model, const TaskItem &task, QWidget *parent = nullptr);

    const TaskItem &task() const { return m_task; }
    TaskCheck *check() const { return m_check; }
    Label *titleLabel() const { return m_title; }
    // Null without a description note or when its preview is empty.
    ElidedLabel *preview() const { return m_preview; }
    TaskFacts *facts() const { return m_facts; }
    ElidedLabel *noteLabel() const { return m_note; }
    // What a drag of the card carries (the caller owns it).
    QMimeData *dragData() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    AppModel *m_model;
    TaskItem m_task;
    TaskCheck *m_check;
    Label *m_title;
    ElidedLabel *m_preview = nullptr;
    TaskFacts *m_facts;
    ElidedLabel *m_note;
    TaskPointer m_pointer;
};

} // namespace zelk
