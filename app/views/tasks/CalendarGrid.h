// The month mode's grid: the month's title with Today and the two month steps, the weekday
// labels in the locale's order from its first weekday, and one cell per day of the month
// (blanks before and after, never the neighbouring months' days). A cell shows its day number,
// ringed in the accent when it is today, up to three task chips and "+N" for the rest; a click
// selects its day, a dropped task takes its day as its due day. Gregorian dates; the grid owns
// nothing of the screen's: it says when the month or the selected day changes. Main thread only.
#pragma once

#include "views/tasks/PaintedItem.h"
#include "views/tasks/TaskPages.h"
#include "views/tasks/TaskViews.h"

#include <QDate>
#include <QImage>
#include <QLocale>
#include <QTextLayout>
#include <memory>
#include <optional>

namespace zelk {

class Button;
class Label;
class SecondaryButton;

// A task on a day, painted by its day: its title on one line, draggable, the task menu on the
// secondary click.
class CalendarChip
{
public:
    explicit CalendarChip(const TaskItem &task);

    const TaskItem &task() const { return m_task; }
    QColor textColor() const;
    QColor fillColor() const;
    bool isStruckThrough() const { return m_task.status == TaskStatus::done; }
    const QFont &font() const { return m_font; }
    // Where its day has it, in the day's coordinates.
    QRect geometry() const;
    // Its place in its day's layout.
    PaintedItem *item() const { return m_item; }
    void setItem(PaintedItem *item) { m_item = item; }
    static PaintedItem::Shape shape(const QFont &font);
    void paint(QPainter &painter) const;

private:
    TaskItem m_task;
    QFont m_font;
    PaintedItem *m_item = nullptr;
    // The title as cut for the width it was last drawn at, laid out once for it.
    mutable int m_elidedWidth = -1;
    mutable QString m_elided;
    mutable std::shared_ptr<QTextLayout> m_layout;
};

// A day of the month: one widget that paints its number, chips and count where a column of
// widgets would have them. A click selects it; a press on a chip may drag that chip's task.
class CalendarDay : public TaskDropArea
{
    Q_OBJECT

public:
    // Chips shown at most; "+N" counts the rest.
    static constexpr int chipLimit = 3;

    CalendarDay(AppModel *model, const QDate &date, const TaskRows &tasks, bool isToday, QWidget *parent = nullptr);

    const QDate &date() const { return m_date; }
    // The day text "YYYY-MM-DD" the cell stands for.
    const QString &key() const { return m_key; }
    bool isToday() const { return m_today; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    const QList<CalendarChip> &chips() const { return m_chips; }
    // The chip at `pos`, or null.
    const CalendarChip *chipAt(const QPoint &pos) const;
    // The tasks of the chips, and how many are due in all.
    const QList<TaskItem> &shownTasks() const { return m_shownTasks; }
    qsizetype taskCount() const { return m_taskCount; }
    // "+N" when more than three tasks are due; empty otherwise.
    QString overflowText() const;
    QRect overflowRect() const;
    QRect numberRect() const;
    QColor fillColor() const;

Q_SIGNALS:
    void clicked();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // What the cell's pixels depend on besides its tasks: drawn again when any of it changes.
    struct Look
    {
        QSize size;
        qreal ratio = 0;
        int format = 0;
        bool targeted = false;
        QList<QRgb> colors;
        QList<QRect> places;
        bool operator==(const Look &) const = default;
    };
    Look look(const QImage &target) const;
    void draw(QPainter &painter) const;

    AppModel *m_model;
    QDate m_date;
    QString m_key;
    bool m_today;
    bool m_selected = false;
    bool m_pressed = false;
    QList<TaskItem> m_shownTasks;
    qsizetype m_taskCount;
    PaintedItem *m_number;
    QList<CalendarChip> m_chips;
    PaintedItem *m_overflow = nullptr;
    // The chip a press began on, by its place, and the pointer over it.
    qsizetype m_pressedChip = -1;
    TaskPointer m_pointer;
    // The cell as last drawn, and what for.
    QImage m_drawn;
    Look m_look;
};

class CalendarGrid : public QWidget
{
    Q_OBJECT

public:
    // `month` is any day of the month shown; `tasks` in the screen's order.
    CalendarGrid(AppModel *model, const QDate &month, const QString &selectedDay, const TaskList &tasks,
                 const QLocale &locale = QLocale(), QWidget *parent = nullptr);

    // The month's rows of seven cells; nothing is a blank cell.
    static QList<QList<std::optional<QDate>>> weeks(const QDate &month, const QLocale &locale);
    // The locale's short stand-alone weekday names from its first weekday on.
    static QStringList weekdays(const QLocale &locale);

    const QDate &month() const { return m_month; }
    const QString &selectedDay() const { return m_selectedDay; }
    // The tasks now: only the cells whose chips or count change are built again. `days` are
    // their due days as `dueDayNumbers` gives them, worked out here when not given.
    void setTasks(const TaskList &tasks, const QList<int> &days = {});
    // Moves the month shown by `months`.
    void shift(int months);
    // Today's month, and today selected.
    void goToToday();

    Label *titleLabel() const { return m_title; }
    QList<Label *> weekdayLabels() const { return m_weekdays; }
    SecondaryButton *todayButton() const { return m_today; }
    Button *previousButton() const { return m_previous; }
    Button *nextButton() const { return m_next; }
    int rowCount() const { return int(m_rows); }
    QList<CalendarDay *> days() const { return m_days; }
    // The cell of a day text, or null.
    CalendarDay *day(const QString &key) const;
    // The blank cells.
    QList<QWidget *> blanks() const { return m_blanks; }

Q_SIGNALS:
    void monthChanged(const QDate &month);
    void selectedDayChanged(const QString &day);

private:
    void build();
    // The month's tasks by day of the month, from the first.
    QList<TaskRows> dueByDay() const;
    CalendarDay *makeDay(const QDate &date, const TaskRows &tasks);
    void select(const QString &day);

    AppModel *m_model;
    QDate m_month;
    QString m_selectedDay;
    TaskList m_tasks;
    // The tasks' due days as numbers.
    QList<int> m_dueDays;
    QLocale m_locale;
    Label *m_title;
    SecondaryButton *m_today;
    Button *m_previous;
    Button *m_next;
    QList<Label *> m_weekdays;
    QWidget *m_cells;
    qsizetype m_rows = 0;
    QList<CalendarDay *> m_days;
    QList<QWidget *> m_blanks;
};

} // namespace zelk
