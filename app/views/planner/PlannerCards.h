// The planner's cards. A task card: status box and title, the duration menu, the start time
// and, in the backlog, the day the task was left from, washed with the colour of the task's
// first coloured tag; a click opens the task, a drag carries it, the secondary click opens its
// menu; a list that paints cards hands its keys to the status box. A meeting card: the
// calendar's colour bar, title, start time, the number of people and "Join". Both are built
// from one value and keep no state; changes go through the model's task actions and show once
// the next snapshot rebuilds the column. Main thread only.
#pragma once

#include "model/CalendarAgenda.h"
#include "vault/TaskLine.h"
#include "views/tasks/TaskViews.h"

#include <QFrame>
#include <QToolButton>
#include <optional>

class QMimeData;

namespace zelk {

class AppModel;
class Button;
class ElidedLabel;
class Label;
class TaskCheck;

// The duration's label on a flat button without the menu's arrow; the menu offers the durations.
class DurationMenu : public QToolButton
{
    Q_OBJECT

public:
    DurationMenu(AppModel *model, const TaskItem &task, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

class PlannerCard : public QFrame
{
    Q_OBJECT

public:
    static constexpr qreal radius = 8;
    static constexpr qreal washOpacity = 0.14;
    static constexpr qreal borderOpacity = 0.28;

    PlannerCard(AppModel *model, const TaskItem &task, const std::optional<QString> &leftFrom = std::nullopt,
                QWidget *parent = nullptr);

    // The colour of the task's first tag that has a stored colour (read strictly); none when that
    // colour does not read or no tag has one. From the snapshot the styler holds.
    static std::optional<QColor> tint(const TaskItem &task);
    // "Left from " and the day's day and short month; nothing when the text names no day.
    static std::optional<QString> leftFromText(const QString &day);
    // How tall the card of `task` is at `width`, worked out as its layout does without making it.
    static int heightFor(const TaskItem &task, const std::optional<QString> &leftFrom, int width);

    const TaskItem &task() const { return m_task; }
    TaskCheck *check() const { return m_check; }
    ElidedLabel *titleLabel() const { return m_title; }
    DurationMenu *durationMenu() const { return m_duration; }
    // Null without a start time, or without a day left from.
    Label *startLabel() const { return m_start; }
    Label *leftFromLabel() const { return m_leftFrom; }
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
    std::optional<QColor> m_tint;
    TaskCheck *m_check;
    ElidedLabel *m_title;
    DurationMenu *m_duration;
    Label *m_start = nullptr;
    Label *m_leftFrom = nullptr;
    TaskPointer m_pointer;
};

class PlannerMeeting : public QFrame
{
    Q_OBJECT

public:
    explicit PlannerMeeting(const AgendaEvent &event, QWidget *parent = nullptr);

    // The start's hour and minute as "09:05", whatever the locale's clock.
    static QString time(const QDateTime &start);
    // Nothing, "1 person" or "N people" (translated).
    static QString people(qsizetype count);

    const AgendaEvent &event() const { return m_event; }
    ElidedLabel *titleLabel() const { return m_title; }
    Label *timeLabel() const { return m_time; }
    // Null without people, or without a join link.
    Label *peopleLabel() const { return m_people; }
    Button *joinButton() const { return m_join; }
    QColor barColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AgendaEvent m_event;
    ElidedLabel *m_title;
    Label *m_time;
    Label *m_people = nullptr;
    Button *m_join = nullptr;
};

} // namespace zelk
