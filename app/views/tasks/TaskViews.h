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
#include <QRect>
#include <optional>

class QMimeData;
class QMouseEvent;

namespace zelk {

class AppModel;

// Starts the drag of a task from `source`: its payload as plain text, the picture of the
// source's `picture` part (all of it when null) held where `hotSpot` (in the source) lies in it.
// Returns once the drag is over.
void dragTask(QWidget *source, const TaskItem &task, const QPoint &hotSpot, const QRect &picture = {});

// The pointer over a task card, chip or block: a left press, a drag of the task once the pointer
// moved the drag distance with the button held, and a release inside that counts as a click.
class TaskPointer
{
public:
    // Anything but the left button is ignored, so it reaches the parent.
    void press(QMouseEvent *event);
    // `picture` is the part of `source` the drag shows (all of it when null), in its coordinates.
    void move(QWidget *source, const TaskItem &task, QMouseEvent *event, const QRect &picture = {});
    // True when this release ends a click inside `view`, or inside `area` of the view pressed.
    bool release(const QWidget *view, const QMouseEvent *event);
    bool release(const QRect &area, const QMouseEvent *event);

private:
    std::optional<QPoint> m_pressedAt;
};

// An 18-point circle whose hit area is the circle: a click completes the task, or reopens it
// when it is done (a doing task becomes done). Done: filled with the accent and a white check;
// otherwise a ring, amber for high priority, else ink3. Rows and cards that paint themselves
// draw and hit-test it through the static functions.
class TaskCheck : public Button
{
    Q_OBJECT

public:
    static constexpr int diameter = 18;

    TaskCheck(AppModel *model, const TaskItem &task, QWidget *parent = nullptr);

    const TaskItem &task() const { return m_task; }
    // What the ring and the fill are painted in now (the fill is transparent unless done).
    QColor ringColor() const { return ringColorOf(m_task); }
    QColor fillColor() const { return fillColorOf(m_task); }
    QSize sizeHint() const override { return {diameter, diameter}; }

    static QColor ringColorOf(const TaskItem &task);
    static QColor fillColorOf(const TaskItem &task);
    // The check of `task` in the square `box`.
    static void paint(QPainter &painter, const QRectF &box, const TaskItem &task);
    // Whether `pos` lies in the circle of the square `box`.
    static bool hits(const QRect &box, const QPoint &pos);
    // Completes the task, or reopens it when done.
    static void toggle(AppModel *model, const TaskItem &task);

protected:
    bool hitButton(const QPoint &pos) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    AppModel *m_model;
    TaskItem m_task;
};

// A line of text as a row or card paints it, where its layout placed it.
struct TaskText
{
    QString text;
    QFont font;
    ZColor color;
    QRect rect;
};

// The facts behind a task, 8 apart and centred on one line: the due day (medium amber while it
// is overdue, else ink2), "High" with an amber dot or a plain "Low", and the first two tags as
// soft chips. Laid out from its own top left; the row or card that shows it paints it.
class TaskFacts
{
public:
    explicit TaskFacts(const TaskItem &task, const QDateTime &now = QDateTime::currentDateTime());

    // Not done and due on a day before today's.
    static bool isOverdue(const TaskItem &task, const QDateTime &now);

    // Nothing to show: the hosts give it no room, so it takes no spacing.
    bool isEmpty() const { return !m_due && !m_priority && m_tags.isEmpty(); }
    QSize size() const { return m_size; }
    // The parts shown; empty where the task has none.
    const std::optional<TaskText> &due() const { return m_due; }
    const std::optional<QRect> &priorityDot() const { return m_dot; }
    const std::optional<TaskText> &priority() const { return m_priority; }
    const QStringList &tags() const { return m_tags; }
    const QList<QRect> &tagRects() const { return m_tagRects; }
    // What a screen reader says of them.
    QStringList spoken() const;
    void paint(QPainter &painter, const QPoint &topLeft) const;

private:
    std::optional<TaskText> m_due;
    std::optional<QRect> m_dot;
    std::optional<TaskText> m_priority;
    QStringList m_tags;
    QList<QRect> m_tagRects;
    QSize m_size;
};

// What a screen reader says of a task beside its title: "Doing" while doing, its facts and the
// title of its note.
QString spokenFacts(const TaskItem &task, const TaskFacts &facts);

class PaintedItem;

// A list row, 44 tall under its divider: check, title on one line, the file icon when the
// description note exists, "Doing" while doing, the facts and the note's title at the trailing
// edge. One widget that paints its parts where a row of widgets would have them. A click on the
// check (or Space while the row has the focus) completes or reopens the task, a click elsewhere
// opens it; the secondary click opens its menu.
class TaskRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 44;

    TaskRow(AppModel *model, const TaskItem &task, QWidget *parent = nullptr);

    const TaskItem &task() const { return m_task; }
    // Where the parts are, in the row's coordinates.
    QRect checkRect() const;
    // The title as drawn at the width it has now.
    TaskText title() const;
    // Empty when the task has no description note.
    QRect descriptionIconRect() const;
    // Unset unless the task is doing.
    std::optional<TaskText> doing() const;
    const TaskFacts &facts() const { return m_facts; }
    QRect factsRect() const;
    TaskText note() const;
    // The tip over `pos`, if any.
    QString toolTipAt(const QPoint &pos) const;
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    AppModel *m_model;
    TaskItem m_task;
    TaskFacts m_facts;
    QFont m_titleFont;
    PaintedItem *m_check;
    PaintedItem *m_title;
    PaintedItem *m_icon = nullptr;
    PaintedItem *m_doing = nullptr;
    PaintedItem *m_factsItem;
    PaintedItem *m_note;
    enum class Pressed { none, row, check } m_pressed = Pressed::none;
};

// A card on the panel colour with a hairline, radius 9, padding 12: check and the wrapping
// title, two lines of the description note's preview when it has one, the facts and the note's
// title. One widget that paints its parts where a card of widgets would have them. A click on
// the check completes or reopens the task, elsewhere it opens the task; dragging it carries the
// task's drag payload as plain text; the secondary click opens its menu.
class TaskCard : public QFrame
{
    Q_OBJECT

public:
    TaskCard(AppModel *model, const TaskItem &task, QWidget *parent = nullptr);

    const TaskItem &task() const { return m_task; }
    QRect checkRect() const;
    // The whole title, wrapped in its place.
    TaskText title() const;
    // Empty without a description note or when its preview is empty.
    const QString &preview() const { return m_preview; }
    // The preview's lines as drawn at the width it has now.
    QStringList previewLines() const;
    const TaskFacts &facts() const { return m_facts; }
    TaskText note() const;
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
    TaskFacts m_facts;
    QFont m_titleFont;
    QString m_preview;
    PaintedItem *m_check;
    PaintedItem *m_title;
    PaintedItem *m_previewItem = nullptr;
    PaintedItem *m_factsItem;
    PaintedItem *m_note;
    TaskPointer m_pointer;
    bool m_checkPressed = false;
};

} // namespace zelk
