// The hours panel beside the planner: the planner day from 06:00 to 23:00, its calendar events
// as blocks at their times, side by side where they overlap, and the time blocks of timed tasks
// in the accent tint, which open, drag and offer the task menu like a card. A task dropped on
// the hours gets the shown day and the half hour it was dropped on; its block shows once the
// calendar has it. Without the calendar the panel asks to connect it. Shows and moves the
// model's planner day, as the board does. Main thread only.
#pragma once

#include "model/CalendarAgenda.h"
#include "vault/TaskLine.h"
#include "views/tasks/TaskViews.h"

#include <QWidget>
#include <optional>

class QScrollArea;

namespace zelk {

class AppModel;
class ElidedLabel;
class Label;
class SecondaryButton;
class SurfaceButton;

// One event's block: ordinary events let the mouse through; a task's block opens the task on a
// click, drags its payload and opens its menu.
class HoursBlock : public QWidget
{
    Q_OBJECT

public:
    HoursBlock(AppModel *model, const AgendaEvent &event, const std::optional<TaskItem> &task, QWidget *parent);

    const AgendaEvent &event() const { return m_event; }
    const std::optional<TaskItem> &task() const { return m_task; }
    ElidedLabel *titleLabel() const { return m_title; }
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    AppModel *m_model;
    AgendaEvent m_event;
    std::optional<TaskItem> m_task;
    ElidedLabel *m_title;
    TaskPointer m_pointer;
};

class PlannerHours;

// The painted hours with the blocks as children; takes dropped tasks. Positions in it are the
// hours' positions plus the inset above the first line.
class HoursGrid : public QWidget
{
    Q_OBJECT

public:
    explicit HoursGrid(PlannerHours *hours, QWidget *parent);

    // The highlighted half hour's position in the hours, while a drag hovers.
    std::optional<qreal> target() const { return m_target; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setTarget(const std::optional<qreal> &target);

    PlannerHours *m_hours;
    std::optional<qreal> m_target;
};

// The agenda's events from `from` to `to`: taken from its window of days when the range lies in
// it and it has been read, so a refresh that raised the revision needs no second read; else
// read from the calendar. `done` may run before this returns.
void plannerEvents(CalendarAgenda *agenda, const QDateTime &from, const QDateTime &to,
                   std::function<void(const QList<AgendaEvent> &)> done);

class PlannerHours : public QWidget
{
    Q_OBJECT

public:
    static constexpr int firstHour = 6;
    // Rows for the hours before this one.
    static constexpr int endHour = 23;
    static constexpr int hourHeight = 44;
    static constexpr int gutter = 44;
    static constexpr int inset = 8;
    // How far an hour's label stands above its line.
    static constexpr int labelRise = 8;
    static constexpr int gridHeight = (endHour - firstHour) * hourHeight;

    struct Placed
    {
        AgendaEvent event;
        int column = 0;
        int columns = 1;
        bool operator==(const Placed &) const = default;
    };
    struct Slot
    {
        int hour = 0;
        int minute = 0;
        bool operator==(const Slot &) const = default;
    };

    explicit PlannerHours(AppModel *model, QWidget *parent = nullptr);

    // Overlap groups, each given its columns; in the events' order.
    static QList<Placed> placed(const QList<AgendaEvent> &events);
    // The clock time's position in the hours (the day is not looked at).
    static qreal offset(const QDateTime &date);
    // The half hour at a position in the hours: above the first line 06:00, below the last row 22:30.
    static Slot slot(qreal y);
    // The larger of 16 and the event's hours less 2 points.
    static qreal blockHeight(const AgendaEvent &event);
    // Where a placed block lies in a grid of that width (the inset above the hours included).
    static QRectF blockRect(const Placed &item, qreal gridWidth);
    // "HH:MM" of a slot.
    static QString clock(const Slot &slot);

    // Reads the planner day's events from the agenda; an older answer never replaces a newer.
    void load();

    const QList<AgendaEvent> &events() const { return m_events; }
    int loads() const { return m_loads; }
    Label *titleLabel() const { return m_title; }
    SurfaceButton *previousButton() const { return m_previous; }
    SurfaceButton *nextButton() const { return m_next; }
    QScrollArea *scroller() const { return m_scroll; }
    HoursGrid *grid() const { return m_grid; }
    QList<HoursBlock *> blocks() const { return m_blocks; }
    // The now line's position in the hours, only while the planner day is today.
    std::optional<qreal> nowLine() const;
    // The prompt shown without calendar access; hidden with it.
    QWidget *prompt() const { return m_prompt; }
    Label *promptText() const { return m_promptText; }
    SecondaryButton *promptButton() const { return m_promptButton; }

    // A drop's payload at a position in the hours; whether a task took it.
    bool drop(const QString &payload, qreal y);
    AppModel *model() const { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class HoursGrid;
    void follow();
    void placeBlocks();
    void buildBlocks();
    void scrollToNow();
    // The furthest row the grid can scroll to the top with its label whole.
    int furthestRow() const;
    void keepTheTopLabelWhole();

    AppModel *m_model;
    Label *m_title;
    SurfaceButton *m_previous;
    SurfaceButton *m_next;
    QScrollArea *m_scroll;
    HoursGrid *m_grid;
    QWidget *m_now;
    QWidget *m_prompt;
    Label *m_promptText;
    SecondaryButton *m_promptButton;
    QList<AgendaEvent> m_events;
    QList<HoursBlock *> m_blocks;
    QString m_loadKey;
    int m_loadGeneration = 0;
    int m_loads = 0;
    bool m_scrollPending = true;
};

} // namespace zelk
