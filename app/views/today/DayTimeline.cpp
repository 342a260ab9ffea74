/*
 * Draws one day's events as blocks on an hour ruler, with a line at the current time. `show` takes
 * the events and the time, works out the hour span and the fixed height, then `layOut` replaces
 * the child blocks and chips and places the line; the ruler itself is painted by the widget.
 * Vertical places come from `y`, which depends on the day and first hour in force, so these are
 * set before any layout. Overlapping events share the width through `columns`. A width change lays
 * out again from the stored events.
 */
#include "views/today/DayTimeline.h"

#include "design/Catalog.h"
#include "design/Chip.h"
#include "design/DisplayText.h"
#include "design/ElidedLabel.h"
#include "design/PageElements.h"
#include "design/Shapes.h"
#include "design/ToolTip.h"
#include "views/meetings/MeetingsText.h"

#include <QPainter>
#include <algorithm>
#include <algorithm>
#include <tuple>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// The least height of a block in pixels, so a very short event keeps room for its title; such a
// block can reach over the one that follows it.
constexpr int minimumBlock = 28;

// Used both to measure and to paint titles: line breaking, chip places and drawing agree because
// they share this font.
QFont titleFont() { return Theme::font(12, QFont::Medium); }

QFont rangeFont() { return Theme::font(11); }

QColor tintOf(const AgendaEvent &event) { return event.color ? *event.color : Theme::accent(); }

// Hours into `day` of a moment: 0 before it, 24 from the next day on.
qreal hoursInto(const QDate &day, const QDateTime &date)
{
    // Works in local time with seconds dropped: 14:30 on `day` gives 14.5. The clamping keeps an
    // event that runs past midnight within the day's 24 hours.
    const QDateTime local = date.toLocalTime();
    if (local.date() < day)
        return 0;
    if (local.date() > day)
        return 24;
    return local.time().hour() + local.time().minute() / 60.0;
}

// The hour line an event's end needs: its hour, one more when it is past the hour; 24 when it
// ends on a later day.
int endHour(const QDate &day, const QDateTime &end)
{
    const QDateTime local = end.toLocalTime();
    if (local.date() > day)
        return 24;
    return local.time().hour() + (local.time().minute() > 0 ? 1 : 0);
}

// The first event in the given order decides the day, by its local start; `now` decides when there
// are none. The list isn't sorted here, so the caller's order matters.
QDate dayOf(const QList<AgendaEvent> &events, const QDateTime &now)
{
    return (events.isEmpty() ? now : events.first().start).toLocalTime().date();
}

// Passes every click to the blocks below.
class NowLine : public QWidget
{
public:
    explicit NowLine(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = Theme::accent();
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawEllipse(QRectF(0, 0, 8, 8));
        // The bar is 1.5 thick around height 4, the middle of the 8 pixel dot, so `layOut` centres
        // the widget on the time by placing it 4 above.
        painter.fillRect(QRectF(8, 4 - 0.75, width() - 8, 1.5), accent);
    }
};

// A long block's status chip under its time range, at its natural size: where the block is
// shorter than its label it hangs below the block's ground, as the label's column places it,
// unless a later block would cover it there. It takes no clicks.
class BlockChip : public QWidget
{
public:
    // The chip is a sibling of its block, not a child, so that it can hang below the block without
    // being cut off. It takes the block's opacity to fade along with it.
    BlockChip(const StatusChip &chip, qreal opacity, QWidget *parent)
        : QWidget(parent), m_chip(chip), m_opacity(opacity)
    {
        setObjectName(u"TimelineChip"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(Chip::naturalSize(chip.text));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        Chip::paint(painter, rect(), m_chip.text, m_chip.dot);
    }

private:
    StatusChip m_chip;
    qreal m_opacity;
};

} // namespace

// --- TimelineBlock ---

TimelineBlock::TimelineBlock(const AgendaEvent &event, const std::optional<StatusChip> &chip, const QDateTime &now,
                             QWidget *parent)
    : Button({}, parent), m_event(event), m_long(event.start.secsTo(event.end) >= longSeconds), m_past(event.end <= now)
{
    // A short block keeps no chip, so `layOut` makes none for it.
    if (m_long)
        m_chip = chip;
    // One `arg` call with three values replaces them in a single pass, so a title that holds "%2"
    // stays as written. The times are given for short blocks too, which don't paint them.
    setToolTip(ToolTip::plain(Catalog::tr("%1, %2 – %3")
                                  .arg(event.title, DisplayText::clock(event.start), DisplayText::clock(event.end))));
    setDrawnOpacity(m_past ? 0.55 : 1.0);
}

QString TimelineBlock::rangeText() const
{
    if (!m_long)
        return {};
    return DisplayText::clock(m_event.start) + u" – "_s + DisplayText::clock(m_event.end);
}

// The text and bar area. A block of 200 by 60 gives left 5, top 5, right 194 and bottom 55; the
// text then starts at 16, after the 3 pixel bar and a gap of 8, and is 178 wide.
QRectF TimelineBlock::inner() const { return QRectF(rect()).adjusted(5, 5, -6, -5); }

// Breaks the title at the same width `paintEvent` draws it, so the number of lines here can be
// used to place what comes below.
QStringList TimelineBlock::titleShown() const
{
    const QRectF area = inner();
    return ElidedLabel::lines(titleFont(), m_event.title, int(area.right() - (area.left() + 3 + 8)), titleLines());
}

QPointF TimelineBlock::chipPlace() const
{
    const QRectF area = inner();
    return {area.left() + 3 + 8, area.top() + titleShown().size() * QFontMetricsF(titleFont()).height() + 2
                                     + QFontMetricsF(rangeFont()).height() + 2};
}

// Puts the chip 8 after the range text, centred on that line. Gives none for a short block, or
// where the chip would pass the text area's right edge or the block's bottom; the caller then
// leaves the chip where it was.
std::optional<QPointF> TimelineBlock::chipBesideTheRange(QSize chip) const
{
    if (!m_long)
        return std::nullopt;
    const QRectF area = inner();
    const QFontMetricsF range(rangeFont());
    const qreal line = area.top() + titleShown().size() * QFontMetricsF(titleFont()).height() + 2;
    const QPointF place(area.left() + 3 + 8 + range.horizontalAdvance(rangeText()) + 8,
                        line + (range.height() - chip.height()) / 2);
    if (place.x() + chip.width() > area.right() || place.y() + chip.height() > height())
        return std::nullopt;
    return place;
}

void TimelineBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(drawnOpacity());
    // A title taller than the block is cut at its edge.
    painter.setClipRect(rect());
    const QColor tint = tintOf(m_event);
    QColor wash = tint;
    wash.setAlphaF(0.1f);
    painter.fillPath(Shapes::roundedRect(rect(), 8), wash);

    const QRectF area = inner();
    painter.fillPath(Shapes::roundedRect(QRectF(area.left(), area.top(), 3, area.height()), 1.5), tint);
    const qreal x = area.left() + 3 + 8;
    const int textWidth = int(area.right() - x);
    qreal y = area.top();
    const QFont title = titleFont();
    const QFontMetricsF titleMetrics(title);
    painter.setFont(title);
    painter.setPen(Theme::ink.color());
    for (const QString &line : titleShown()) {
        painter.drawText(QRectF(x, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += titleMetrics.height();
    }
    // Short blocks end after the title, in step with the empty `rangeText`.
    if (!m_long)
        return;
    y += 2;
    const QFont range = rangeFont();
    const qreal rangeHeight = QFontMetricsF(range).height();
    painter.setFont(range);
    painter.setPen(Theme::ink3.color());
    painter.drawText(QRectF(x, y, textWidth, rangeHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     Button::fitted(range, rangeText(), textWidth));
}

// --- DayTimeline ---

DayTimeline::DayTimeline(StatusOf status, Open open, int hourHeight, int ruler, QWidget *parent)
    : QWidget(parent), m_status(std::move(status)), m_open(std::move(open)), m_hourHeight(hourHeight), m_ruler(ruler),
      m_nowLine(new NowLine(this))
{
    setObjectName(u"DayTimeline"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Stays hidden until a layout finds the current time within the hours shown.
    m_nowLine->hide();
}

// An event from 14:00 to 14:30 at 16:10 gives 14 to 17: the end hour 15 is raised to the least
// span of three hours. An earlier current hour pulls the start up the day, but a later one doesn't
// extend the end. At 23 the span is cut to 23 to 24. With no events the base is 9 to 18.
std::pair<int, int> DayTimeline::hours(const QList<AgendaEvent> &events, const QDateTime &now)
{
    const QDate day = dayOf(events, now);
    int earliest = 9;
    int latest = 18;
    if (!events.isEmpty()) {
        // Starts from the opposite extremes, so the events alone set the span and the 9 to 18 base
        // drops out.
        earliest = 24;
        latest = 0;
        for (const AgendaEvent &event : events) {
            earliest = std::min(earliest, event.start.toLocalTime().time().hour());
            latest = std::max(latest, endHour(day, event.end));
        }
    }
    const int first = std::min(now.toLocalTime().time().hour(), earliest);
    return {first, std::min(std::max(latest, first + 3), 24)};
}

// Sorted by start, events are gathered into a group while they overlap its latest end, and a group
// shares one column count. For 9:00–10:00, 9:30–11:00 and 10:00–10:30 the columns are 0, 1 and 0,
// each of 2: the third reuses the column freed at 10:00.
QHash<QString, TimelineColumn> DayTimeline::columns(const QList<AgendaEvent> &events)
{
    QList<AgendaEvent> sorted = events;
    std::stable_sort(sorted.begin(), sorted.end(), [](const AgendaEvent &a, const AgendaEvent &b) { return a.start < b.start; });
    QHash<QString, TimelineColumn> layout;
    // Points into `sorted`, which must not change until the last group is closed.
    QList<std::pair<const AgendaEvent *, int>> group;
    QDateTime groupEnd;
    // The count is known once the group is complete, so places are written here and not as events
    // are met. Events with an equal selection key share one entry, the last written.
    const auto close = [&] {
        int count = 1;
        for (const auto &[event, column] : group)
            count = std::max(count, column + 1);
        for (const auto &[event, column] : group)
            layout.insert(MeetingsText::selectionKey(*event), {column, count});
        group.clear();
    };
    for (const AgendaEvent &event : sorted) {
        if (!groupEnd.isValid() || event.start >= groupEnd)
            close();
        int column = 0;
        // Starts over from the group's first event after each step to the right, since the event
        // holding the next column may stand earlier in the group.
        for (bool moved = true; moved;) {
            moved = false;
            for (const auto &[other, taken] : group)
                if (taken == column && other->end > event.start) {
                    ++column;
                    moved = true;
                    break;
                }
        }
        group.append({&event, column});
        if (!groupEnd.isValid() || event.end >= groupEnd)
            groupEnd = event.end;
    }
    // The loop closes a group when the next one begins, so the last is still open here.
    close();
    return layout;
}

QDate DayTimeline::day() const { return dayOf(m_events, m_now); }

qreal DayTimeline::y(const QDateTime &date) const { return (hoursInto(day(), date) - m_first) * m_hourHeight; }

// The extra 8 leaves room for the lower half of the last hour's label, which reaches 6 below its
// line.
int DayTimeline::timelineHeight() const { return (m_last - m_first) * m_hourHeight + 8; }

// None when the current time is on another day or outside the hours shown; the last hour is
// excluded, so with 9 to 18 the line is gone from 18:00.
std::optional<qreal> DayTimeline::nowY() const
{
    const int hour = m_now.toLocalTime().time().hour();
    if (hour < m_first || hour >= m_last || m_now.toLocalTime().date() != day())
        return std::nullopt;
    return y(m_now);
}

void DayTimeline::show(const QList<AgendaEvent> &events, const QDateTime &now)
{
    // Cut to the whole minute so that repeated calls within a minute compare equal and keep the
    // existing blocks.
    const QDateTime minute = now.addSecs(-(now.toLocalTime().time().second())).addMSecs(-now.time().msec());
    if (m_layouts > 0 && events == m_events && minute == m_now)
        return;
    m_events = events;
    m_now = minute;
    // The hours come before the height and the layout, which both read them.
    std::tie(m_first, m_last) = hours(m_events, m_now);
    setFixedHeight(inset + timelineHeight());
    updateGeometry();
    layOut();
}

void DayTimeline::layOut()
{
    for (TimelineBlock *block : std::as_const(m_blocks))
        discard(block);
    m_blocks.clear();
    for (QWidget *chip : std::as_const(m_chips))
        discard(chip);
    m_chips.clear();
    const QHash<QString, TimelineColumn> layout = columns(m_events);
    // Chips are checked in a second pass, because whether one is covered depends on blocks not yet
    // placed.
    QList<std::pair<TimelineBlock *, QWidget *>> chipped;
    const qreal available = std::max(0, width() - m_ruler);
    for (const AgendaEvent &event : std::as_const(m_events)) {
        const TimelineColumn place = layout.value(MeetingsText::selectionKey(event));
        // With a ruler of 56 and a width of 356, two columns get 150 each; the second starts at
        // 206 and its block is 146 wide, leaving a gap of 4.
        const qreal column = available / place.of;
        auto *block = new TimelineBlock(event, m_status ? m_status(event) : std::nullopt, m_now, this);
        // One pixel off the top and bottom keeps events that follow each other apart.
        const qreal top = inset + y(event.start) + 1;
        const qreal height = std::max(y(event.end) - y(event.start) - 2, qreal(minimumBlock));
        block->setGeometry(QRectF(m_ruler + place.column * column, top, std::max<qreal>(column - 4, 0), height).toRect());
        // The event is captured by copy, as the loop's reference doesn't outlive this call.
        connect(block, &QAbstractButton::clicked, this, [this, event] {
            if (m_open)
                m_open(event);
        });
        block->show();
        m_blocks << block;
        if (block->chip()) {
            auto *chip = new BlockChip(*block->chip(), block->drawnOpacity(), this);
            chip->move(block->geometry().topLeft() + block->chipPlace().toPoint());
            chip->show();
            m_chips << chip;
            chipped << std::pair{block, chip};
        }
    }
    // A chip hanging below its block where a later block covers it goes up beside its time
    // range instead, where its own block has room for it.
    for (const auto &[block, chip] : std::as_const(chipped)) {
        const qsizetype index = m_blocks.indexOf(block);
        // Only blocks made after this one are tested: siblings made later are stacked above the
        // chip, earlier ones lie beneath it.
        const bool covered = std::any_of(m_blocks.begin() + index + 1, m_blocks.end(), [chip = chip](const TimelineBlock *later) {
            return later->geometry().intersects(chip->geometry());
        });
        if (!covered)
            continue;
        if (const std::optional<QPointF> beside = block->chipBesideTheRange(chip->size()))
            chip->move(block->geometry().topLeft() + beside->toPoint());
    }
    if (const std::optional<qreal> line = nowY()) {
        m_nowLine->setGeometry(QRectF(m_ruler - 4, inset + *line - 4, std::max(0, width() - m_ruler + 4), 8).toRect());
        m_nowLine->show();
        // The blocks were just created and so lie above the line until it is raised.
        m_nowLine->raise();
    } else {
        m_nowLine->hide();
    }
    m_laidWidth = width();
    ++m_layouts;
    update();
}

void DayTimeline::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A change of height alone, as `show` makes by fixing it, moves nothing and is passed over.
    // Before the first `show` there is nothing to lay out.
    if (m_layouts > 0 && width() != m_laidWidth)
        layOut();
}

QSize DayTimeline::sizeHint() const { return {m_ruler + 200, inset + timelineHeight()}; }

QSize DayTimeline::minimumSizeHint() const { return {m_ruler + 60, inset + timelineHeight()}; }

void DayTimeline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(Theme::font(11));
    const QColor ink3 = Theme::ink3.color();
    const QColor line = Theme::line.color();
    // Includes the last hour, so the span ends with a labelled line, "24:00" at the day's end. The
    // label is 12 high and starts 6 above the hour, which centres it on the line.
    for (int hour = m_first; hour <= m_last; ++hour) {
        const qreal top = inset + (hour - m_first) * m_hourHeight - 6;
        painter.setPen(ink3);
        painter.drawText(QRectF(0, top, m_ruler - 8, 12), Qt::AlignLeft | Qt::AlignVCenter,
                         u"%1:00"_s.arg(hour, 2, 10, QChar(u'0')));
        painter.fillRect(QRectF(m_ruler, top + 5.5, width() - m_ruler, 1), line);
    }
}

} // namespace zelk
