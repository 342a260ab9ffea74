// The meetings card's day timeline: an hour ruler from the earlier of now and the first start
// to the last end (three hours at least, 24:00 at most), one flat button per event placed by its
// overlap column with a long event's status chip right above it, and the now line drawn over
// them, passing clicks through. Blocks are laid out
// again only when the events, the width or the clock's minute change; an event reaching into the
// next day ends at 24:00 and the timeline clips what falls below its bottom. Main thread only.
#pragma once

#include "design/PointerButton.h"
#include "views/today/TodayLists.h"

#include <QHash>
#include <functional>

namespace zelk {

// An event's column within its overlap group and the group's number of columns.
struct TimelineColumn
{
    int column = 0;
    int of = 1;
    bool operator==(const TimelineColumn &) const = default;
};

// One event on the timeline: its bar in the calendar's colour (else the accent) on that colour
// at 10 %, the title (two lines when it lasts 45 minutes or more, else one), then for long ones
// the time range, under which the timeline places the status chip; drawn at 55 % once it has
// ended.
class TimelineBlock : public Button
{
    Q_OBJECT

public:
    static constexpr int longSeconds = 2700;

    TimelineBlock(const AgendaEvent &event, const std::optional<StatusChip> &chip, const QDateTime &now,
                  QWidget *parent = nullptr);

    const AgendaEvent &event() const { return m_event; }
    bool isLong() const { return m_long; }
    bool isPast() const { return m_past; }
    int titleLines() const { return m_long ? 2 : 1; }
    // "10:00 – 10:45" for a long event, else empty.
    QString rangeText() const;
    // The chip shown: only a long event's.
    const std::optional<StatusChip> &chip() const { return m_chip; }
    // Where the chip's top left corner goes, under the title and the time range, in the block's
    // coordinates; below the block's bottom when the block is too short to hold it.
    QPointF chipPlace() const;
    // Where a chip of that size goes on the time range's line, right of the range, when it fits
    // there inside the block.
    std::optional<QPointF> chipBesideTheRange(QSize chip) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The label's box inside the padding, and the title's lines at its width.
    QRectF inner() const;
    QStringList titleShown() const;

    AgendaEvent m_event;
    std::optional<StatusChip> m_chip;
    bool m_long;
    bool m_past;
};

class DayTimeline : public QWidget
{
    Q_OBJECT

public:
    // Room above the first hour line for its label; the timeline's own positions start below it.
    static constexpr int inset = 6;

    using StatusOf = std::function<std::optional<StatusChip>(const AgendaEvent &)>;
    using Open = std::function<void(const AgendaEvent &)>;

    DayTimeline(StatusOf status, Open open, int hourHeight = 48, int ruler = 40, QWidget *parent = nullptr);

    // The day's events by start, seen at `now`; lays out again only when they or the minute changed.
    void show(const QList<AgendaEvent> &events, const QDateTime &now);

    int firstHour() const { return m_first; }
    int lastHour() const { return m_last; }
    // Points from the top for a moment of the timeline's day: 0 before it, 24:00 after it.
    qreal y(const QDateTime &date) const;
    // (lastHour − firstHour) × hourHeight + 8.
    int timelineHeight() const;
    const QList<TimelineBlock *> &blocks() const { return m_blocks; }
    // How often the blocks were laid out.
    int layouts() const { return m_layouts; }
    // Where the now line is drawn, when it is.
    std::optional<qreal> nowY() const;

    // The first and last hour lines for the events (by start) seen at `now`.
    static std::pair<int, int> hours(const QList<AgendaEvent> &events, const QDateTime &now);
    // Each event's column and its group's count of columns, keyed by MeetingsText::selectionKey.
    static QHash<QString, TimelineColumn> columns(const QList<AgendaEvent> &events);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOut();
    QDate day() const;

    StatusOf m_status;
    Open m_open;
    int m_hourHeight;
    int m_ruler;
    QList<AgendaEvent> m_events;
    QDateTime m_now;
    int m_first = 9;
    int m_last = 18;
    QList<TimelineBlock *> m_blocks;
    // The long blocks' status chips, each stacked right above its own block.
    QList<QWidget *> m_chips;
    QWidget *m_nowLine;
    int m_layouts = 0;
    int m_laidWidth = -1;
};

} // namespace zelk
