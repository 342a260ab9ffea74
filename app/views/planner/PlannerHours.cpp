/*
 * Shows one day of the calendar as an hour grid, with events as blocks that share the width where
 * they overlap and a line at the present time. A change of day, calendar revision or access goes
 * through follow, which reloads the events when one of those differs; a change of tasks rebuilds
 * the blocks from the events already held. Loading may answer later, so a generation number
 * discards answers that were overtaken. Positions are counted from the first hour's line, and the
 * grid's inset is added when drawing and taken off mouse positions. A task dropped on the grid
 * gets the shown day and the half hour under the pointer.
 */
#include "views/planner/PlannerHours.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/ElidedLabel.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/Shapes.h"
#include "design/ToolTip.h"
#include "model/AppModel.h"
#include "views/planner/PlannerBoard.h"
#include "views/tasks/TaskMenu.h"
#include "views/tasks/TaskViews.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// Shared by the event blocks and the drop highlight, so the two have the same corners.
constexpr qreal blockRadius = 6;

// The now line over the blocks, taking no clicks.
class NowLine : public QWidget
{
public:
    NowLine(PlannerHours *hours, QWidget *parent) : QWidget(parent), m_hours(hours)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The widget covers the whole grid and paints just this strip. There is no value when the
        // shown day is not today, and then nothing is drawn.
        const auto y = m_hours->nowLine();
        if (!y)
            return;
        QPainter painter(this);
        painter.fillRect(QRectF(PlannerHours::gutter, PlannerHours::inset + *y, width() - PlannerHours::gutter, 1.5),
                         Theme::amber.color());
    }

private:
    PlannerHours *m_hours;
};

} // namespace

void plannerEvents(CalendarAgenda *agenda, const QDateTime &from, const QDateTime &to,
                   std::function<void(const QList<AgendaEvent> &)> done)
{
    // The agenda's own list answers when access is full, it has been loaded at least once and the
    // asked range lies wholly inside its window. In that case done runs before this function
    // returns, so callers must be ready for both an immediate and a later answer.
    const QDateTime windowStart = agenda->today().startOfDay();
    const QDateTime windowEnd = agenda->today().addDays(CalendarAgenda::windowDays).startOfDay();
    if (agenda->status() == CalendarAgenda::Status::fullAccess && agenda->revision() > 0 && from >= windowStart
        && to <= windowEnd) {
        QList<AgendaEvent> inRange;
        // Overlap is tested with open ends: for a range from midnight to midnight, an event of the
        // evening before that ends at 00:00 is out, while one from 23:30 to 00:30 is in.
        for (const AgendaEvent &event : agenda->events())
            if (event.end > from && event.start < to)
                inRange << event;
        done(inRange);
        return;
    }
    // A failure is not passed on: done gets whatever list came with it.
    agenda->events(from, to, [done = std::move(done)](const QList<AgendaEvent> &events, const CalendarAgenda::Failure &) {
        done(events);
    });
}

// --- HoursBlock ---

HoursBlock::HoursBlock(AppModel *model, const AgendaEvent &event, const std::optional<TaskItem> &task, QWidget *parent)
    : QWidget(parent), m_model(model), m_event(event), m_task(task)
{
    const qreal height = PlannerHours::blockHeight(event);
    m_title = new ElidedLabel(event.title, Theme::font(12), task ? Theme::accentText() : Theme::ink, this);
    // A second line is allowed above a height of 30. The height comes from the event's length, not
    // the widget, which has no geometry yet.
    m_title->setMaximumLines(height > 30 ? 2 : 1);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A block with a task takes the mouse for opening, dragging and its menu, and so also gets the
    // pointer cursor and a tooltip with the full title.
    if (task) {
        usePointerCursor(this);
        setToolTip(ToolTip::plain(event.title));
    } else {
        // Ordinary events leave the mouse to the hours beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

QColor HoursBlock::fillColor() const
{
    if (m_task)
        return Theme::accentSoft().color();
    // An event without a colour of its own falls back to the accent. The low alpha lets the hour
    // lines show through.
    QColor fill = m_event.color.value_or(Theme::accent());
    fill.setAlphaF(0.18);
    return fill;
}

void HoursBlock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The title at the top left inside 6 and 2 points of padding.
    const int lines = QFontMetrics(m_title->font()).lineSpacing() * m_title->maximumLines();
    // The height is kept between 0 and the allowed lines. A block 16 high leaves 12 for the title,
    // and a block narrower than 12 gives it no width rather than a negative one.
    m_title->setGeometry(6, 2, std::max(width() - 12, 0), std::clamp(height() - 4, 0, lines));
}

void HoursBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect(), blockRadius, fillColor());
}

void HoursBlock::mousePressEvent(QMouseEvent *event) { m_pointer.press(event); }

void HoursBlock::mouseMoveEvent(QMouseEvent *event)
{
    if (m_task)
        m_pointer.move(this, *m_task, event);
}

void HoursBlock::mouseReleaseEvent(QMouseEvent *event)
{
    // The release goes to the pointer helper before the task is tested, so a press is ended there
    // in either case. The task opens when the helper says so.
    if (m_pointer.release(this, event) && m_task)
        m_model->open(*m_task);
}

void HoursBlock::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_task)
        TaskMenu::popUp(m_model, *m_task, event->globalPos());
}

// --- HoursGrid ---

HoursGrid::HoursGrid(PlannerHours *hours, QWidget *parent) : QWidget(parent), m_hours(hours)
{
    // The height is fixed by the hours, so the resizable scroll area stretches the grid in width
    // alone and scrolls it in height.
    setAcceptDrops(true);
    setFixedHeight(sizeHint().height());
}

QSize HoursGrid::sizeHint() const { return {PlannerHours::gutter * 2, PlannerHours::inset + PlannerHours::gridHeight}; }

void HoursGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = Theme::font(12);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    for (int hour = PlannerHours::firstHour; hour < PlannerHours::endHour; ++hour) {
        const qreal top = PlannerHours::inset + (hour - PlannerHours::firstHour) * PlannerHours::hourHeight;
        painter.setPen(Theme::ink3.color());
        // Padded to two digits whatever the locale: hour 7 reads "07:00".
        const QString label = u"%1:00"_s.arg(hour, 2, 10, QChar(u'0'));
        painter.drawText(QRectF(0, top - PlannerHours::labelRise, PlannerHours::gutter - 8, metrics.height()),
                         Qt::AlignRight | Qt::AlignTop, label);
        painter.fillRect(QRectF(PlannerHours::gutter, top, width() - PlannerHours::gutter, 1), Theme::line.color());
    }
    if (m_target) {
        // The highlight snaps down to the half hour under the pointer, by the same rounding slot
        // uses for the drop. At 0.8 of a row, dividing by half a row gives 1.6, floored to 1, so
        // the second half of the first row lights up. Positions above the first line count as 0.
        const qreal half = PlannerHours::hourHeight / 2.0;
        const qreal top = std::floor(std::max(*m_target, 0.0) / half) * half;
        Shapes::fill(painter, QRectF(PlannerHours::gutter, PlannerHours::inset + top, width() - PlannerHours::gutter, half),
                     blockRadius, Theme::accentSoft().color());
    }
}

void HoursGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Block widths are a share of the grid's width, so they are placed again at every resize.
    m_hours->placeBlocks();
}

void HoursGrid::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasText())
        return;
    event->acceptProposedAction();
    // Taking off the inset turns the widget position into one measured from the first hour's line,
    // which is what the painting, slot and drop work with.
    setTarget(event->position().y() - PlannerHours::inset);
}

void HoursGrid::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setTarget(event->position().y() - PlannerHours::inset);
}

void HoursGrid::dragLeaveEvent(QDragLeaveEvent *) { setTarget(std::nullopt); }

void HoursGrid::dropEvent(QDropEvent *event)
{
    // Cleared first, so the highlight goes even when the drop is refused.
    setTarget(std::nullopt);
    const bool taken = event->mimeData()->hasText()
                       && m_hours->drop(event->mimeData()->text(), event->position().y() - PlannerHours::inset);
    // The drop counts as accepted just when the model took the task, so a refusal is reported back
    // to the drag's source.
    event->setAccepted(taken);
    if (taken)
        event->acceptProposedAction();
}

void HoursGrid::setTarget(const std::optional<qreal> &target)
{
    // Drag moves come in quick succession; an unchanged position causes no repaint.
    if (m_target == target)
        return;
    m_target = target;
    update();
}

// --- PlannerHours ---

QList<PlannerHours::Placed> PlannerHours::placed(const QList<AgendaEvent> &events)
{
    // Splits the events into groups that overlap in a chain and gives each event the first free
    // column of its group. Events must come sorted by start. Take 9:00–11:00, 9:30–10:00,
    // 10:00–10:30 and 11:00–12:00: the first gets column 0, the second column 1, and the third
    // reuses column 1, which is free at 10:00. All three are told of 2 columns. The fourth starts
    // when the group ends and stands alone in 1 column.
    QList<Placed> result;
    QList<AgendaEvent> group;
    QDateTime groupEnd;
    const auto flush = [&] {
        QList<QDateTime> ends;
        QList<int> columns;
        for (const AgendaEvent &event : std::as_const(group)) {
            qsizetype column = 0;
            // ends holds the end of the last event in each column. An event starting exactly at
            // that end may follow in the same column.
            while (column < ends.size() && ends[column] > event.start)
                ++column;
            if (column == ends.size())
                ends << event.end;
            else
                ends[column] = event.end;
            columns << int(column);
        }
        // Results are written once the group is complete, because the number of columns is not
        // known before and must be the same for all its events.
        for (qsizetype i = 0; i < group.size(); ++i)
            result << Placed{group[i], columns[i], int(ends.size())};
        group.clear();
    };
    for (const AgendaEvent &event : events) {
        // The first event also comes through here; flushing the empty group then adds nothing.
        if (group.isEmpty() || event.start >= groupEnd) {
            flush();
            groupEnd = event.end;
        }
        group << event;
        // The group lasts until its latest end, not the end of its last event, so a long event
        // keeps later short ones beside it.
        if (event.end > groupEnd)
            groupEnd = event.end;
    }
    // The last group has no following event to close it.
    flush();
    return result;
}

qreal PlannerHours::offset(const QDateTime &date)
{
    // Uses the local clock and ignores seconds. Half past the first hour gives half of hourHeight;
    // a time before the first hour comes out negative.
    const QTime clock = date.toLocalTime().time();
    return (clock.hour() - firstHour + clock.minute() / 60.0) * hourHeight;
}

PlannerHours::Slot PlannerHours::slot(qreal y)
{
    // Counts whole half hours from the first line. At 1.75 rows the product is 3.5, cut to 3,
    // which is 90 minutes after firstHour: the second half of the second row. Positions above the
    // grid count as 0.
    const int half = int(std::max(y, 0.0) / hourHeight * 2);
    const int total = half * 30 + firstHour * 60;
    // Below the last row every position is its last half hour.
    const int last = (endHour - 1) * 60 + 30;
    const int minutes = std::min(total, last);
    return {minutes / 60, minutes % 60};
}

qreal PlannerHours::blockHeight(const AgendaEvent &event)
{
    // The 2 taken off leaves a gap between events that follow each other. The floor of 16 keeps
    // very short events, and those with no length, visible.
    return std::max(16.0, event.start.secsTo(event.end) / 3600.0 * hourHeight - 2);
}

QRectF PlannerHours::blockRect(const Placed &item, qreal gridWidth)
{
    // With 200 beside the gutter and 2 columns, each column is 100 wide; column 1 starts 100 past
    // the gutter and is drawn 98 wide. At least one column is assumed, which avoids a division by
    // zero.
    const qreal width = (gridWidth - gutter) / std::max(item.columns, 1);
    return {gutter + width * item.column, inset + offset(item.event.start), std::max(width - 2, 0.0), blockHeight(item.event)};
}

QString PlannerHours::clock(const Slot &slot)
{
    return u"%1:%2"_s.arg(slot.hour, 2, 10, QChar(u'0')).arg(slot.minute, 2, 10, QChar(u'0'));
}

PlannerHours::PlannerHours(AppModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(u"PlannerHours"_s);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 20, 12, 10);
    stack->setSpacing(8);

    auto *band = new QWidget(this);
    band->setFixedHeight(36);
    auto *header = new QHBoxLayout(band);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(2);
    m_title = new Label(QString(), Theme::font(13, QFont::DemiBold), Theme::ink, band);
    m_title->setTextFormat(Qt::PlainText);
    header->addWidget(m_title, 0, Qt::AlignTop);
    header->addStretch(1);
    m_previous = plannerIconButton(u"chevron-left"_s, Catalog::tr("Previous day"), 24, band);
    m_next = plannerIconButton(u"chevron-right"_s, Catalog::tr("Next day"), 24, band);
    header->addWidget(m_previous, 0, Qt::AlignTop);
    header->addWidget(m_next, 0, Qt::AlignTop);
    stack->addWidget(band);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_grid = new HoursGrid(this, nullptr);
    m_grid->setAutoFillBackground(false);
    // The scroll area takes ownership of the grid here, which is why the grid is created without a
    // parent. The now line is the grid's child, so it scrolls along.
    m_scroll->setWidget(m_grid);
    m_now = new NowLine(this, m_grid);
    m_scroll->viewport()->installEventFilter(this);
    // The scroll range can become known after the viewport has its size, so the first scroll is
    // tried from here and from the resize in eventFilter. Whichever comes first with both known
    // does it, and the pending flag stops the other.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int most) {
        if (m_scrollPending && most > 0 && m_scroll->viewport()->height() > 0)
            scrollToNow();
    });
    stack->addWidget(m_scroll, 1);

    m_prompt = new QWidget(this);
    auto *prompt = new QVBoxLayout(m_prompt);
    prompt->setContentsMargins(0, 0, 0, 0);
    prompt->setSpacing(10);
    m_promptText = new Label(QString(), Theme::font(13), Theme::ink2, m_prompt);
    m_promptText->setWordWrap(true);
    m_promptButton = new SecondaryButton(QString(), false, m_prompt);
    prompt->addWidget(m_promptText);
    prompt->addWidget(m_promptButton, 0, Qt::AlignLeft);
    prompt->addStretch(1);
    stack->addWidget(m_prompt, 1);

    connect(m_previous, &QAbstractButton::clicked, this, [this] {
        // At the end of the range QDate can hold, the step gives an invalid date and the day stays
        // as it is.
        if (const QDate day = m_model->plannerDay().addDays(-1); day.isValid())
            m_model->setPlannerDay(day);
    });
    connect(m_next, &QAbstractButton::clicked, this, [this] {
        if (const QDate day = m_model->plannerDay().addDays(1); day.isValid())
            m_model->setPlannerDay(day);
    });
    // Access can be asked for while the user has not decided; after that, the button leads to the
    // system settings.
    connect(m_promptButton, &QAbstractButton::clicked, this, [this] {
        CalendarAgenda *agenda = m_model->agenda();
        if (agenda->status() == CalendarAgenda::Status::notDetermined)
            agenda->connect();
        else
            agenda->openSystemSettings();
    });
    connect(model, &AppModel::plannerDayChanged, this, &PlannerHours::follow);
    // A task change leaves the events as they are, so the blocks are rebuilt without loading
    // again.
    connect(model, &AppModel::tasksChanged, this, &PlannerHours::buildBlocks);
    connect(model->agenda(), &CalendarAgenda::revisionChanged, this, &PlannerHours::follow);
    connect(model->agenda(), &CalendarAgenda::statusChanged, this, &PlannerHours::follow);
    follow();
}

std::optional<qreal> PlannerHours::nowLine() const
{
    const QDateTime now = m_model->now();
    if (now.toLocalTime().date() != m_model->plannerDay())
        return std::nullopt;
    return offset(now);
}

void PlannerHours::follow()
{
    const QDate day = m_model->plannerDay();
    QString title = DisplayText::formatted(day.startOfDay(), u"EEEdMMM"_s);
    // Raises just the first letter, for locales that write weekdays in lower case.
    if (!title.isEmpty())
        title.replace(0, 1, title.left(1).toUpper());
    m_title->setText(title);

    const CalendarAgenda::Status status = m_model->agenda()->status();
    const bool access = status == CalendarAgenda::Status::fullAccess;
    m_scroll->setVisible(access);
    m_prompt->setVisible(!access);
    if (status == CalendarAgenda::Status::notDetermined) {
        m_promptText->setText(Catalog::tr("See your appointments here, and drag tasks to set their time."));
        m_promptButton->setText(Catalog::tr("Connect your calendar"));
        m_promptButton->setVisible(true);
    } else {
        m_promptText->setText(Catalog::tr("Allow calendar access for Zelk in System Settings."));
        m_promptButton->setText(Catalog::tr("Open System Settings"));
        m_promptButton->setVisible(CalendarAgenda::canOpenSystemSettings());
    }
    m_promptButton->updateGeometry();

    // follow also runs whenever the widget is shown, so the key of day, revision and status keeps
    // it from loading again when none of them changed. The now line is updated regardless.
    const QString key = day.toString(Qt::ISODate) + QString::number(m_model->agenda()->revision()) + QString::number(int(status));
    if (key != m_loadKey) {
        m_loadKey = key;
        load();
    }
    m_now->update();
}

void PlannerHours::load()
{
    // Each load takes a new number, and an answer carrying an older one is ignored, so stepping
    // quickly through days cannot show the events of a day already left.
    const int generation = ++m_loadGeneration;
    const QDateTime start = m_model->plannerDay().startOfDay();
    QDateTime end = m_model->plannerDay().addDays(1).startOfDay();
    if (!end.isValid())
        end = start;
    // The answer may come after this widget is gone; the guarded pointer is then null.
    QPointer<PlannerHours> hours(this);
    plannerEvents(m_model->agenda(), start, end, [hours, generation, start, end](const QList<AgendaEvent> &events) {
        if (!hours || generation != hours->m_loadGeneration)
            return;
        QList<AgendaEvent> kept;
        // Copied on purpose, because the start may be moved. An event from 22:00 the day before to
        // 01:00 becomes 00:00–01:00, and its block is one hour tall. Events starting on the
        // following day are left out.
        for (AgendaEvent event : events) {
            if (event.start.toLocalTime().date() == end.toLocalTime().date())
                continue;
            // Begun on an earlier day: drawn from the day's start.
            if (event.start < start)
                event.start = start;
            kept << event;
        }
        hours->m_events = kept;
        ++hours->m_loads;
        hours->buildBlocks();
    });
}

void PlannerHours::buildBlocks()
{
    // deleteLater waits for the event loop, so the old blocks are hidden at once to keep them from
    // showing under the new ones.
    for (HoursBlock *block : std::as_const(m_blocks)) {
        block->hide();
        block->deleteLater();
    }
    m_blocks.clear();
    for (const Placed &item : placed(m_events)) {
        std::optional<TaskItem> task;
        if (item.event.blockID) {
            // Links an event to the first task carrying the same block ID. An event without an ID,
            // or with no matching task, gets an ordinary block.
            for (const TaskItem &candidate : m_model->tasks()) {
                if (candidate.block == item.event.blockID) {
                    task = candidate;
                    break;
                }
            }
        }
        auto *block = new HoursBlock(m_model, item.event, task, m_grid);
        // Kept on the block so that placeBlocks can put it back after a resize without working the
        // columns out again.
        block->setProperty("column", item.column);
        block->setProperty("columns", item.columns);
        // A child added to a parent that is already visible stays hidden until it is shown.
        block->show();
        m_blocks << block;
    }
    placeBlocks();
    // New children are stacked on top, so the line is raised above them after each rebuild.
    m_now->raise();
}

void PlannerHours::placeBlocks()
{
    m_now->setGeometry(m_grid->rect());
    for (HoursBlock *block : std::as_const(m_blocks)) {
        // The block's event carries the clipped start, so its position agrees with the one the
        // columns were worked out from.
        const Placed item{block->event(), block->property("column").toInt(), block->property("columns").toInt()};
        block->setGeometry(blockRect(item, m_grid->width()).toRect());
    }
}

bool PlannerHours::drop(const QString &payload, qreal y)
{
    // Day and time are fixed as text before the model runs the change, so the edit does not depend
    // on this widget. The result tells the grid whether to accept the drop.
    const Slot at = slot(y);
    const QString day = TaskDay::string(m_model->plannerDay().startOfDay());
    const QString start = clock(at);
    return m_model->dropTask(payload, [day, start](TaskEdit &edit) {
        edit.due = day;
        edit.start = start;
    });
}

void PlannerHours::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The clock may have moved on while the hours were hidden; this brings the now line up to date
    // and loads if the key has changed.
    follow();
}

bool PlannerHours::eventFilter(QObject *watched, QEvent *event)
{
    // The first time the hours have their height they scroll to the hour before this one.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_scrollPending
        && m_scroll->viewport()->height() > 0 && m_scroll->verticalScrollBar()->maximum() > 0)
        scrollToNow();
    else if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && !m_scrollPending)
        keepTheTopLabelWhole();
    return QWidget::eventFilter(watched, event);
}

int PlannerHours::furthestRow() const
{
    // The scroll bar may not know the new height yet: the furthest the grid can scroll.
    const int most = std::max(0, inset + gridHeight - m_scroll->viewport()->height());
    // Whole rows, rounded down: when the grid can scroll 4.6 rows beyond the first label's
    // position, the answer is 4. Never below 0, even when the whole grid fits.
    return std::max(0, (most - (inset - labelRise)) / hourHeight);
}

void PlannerHours::keepTheTopLabelWhole()
{
    // A taller view pulls a grid scrolled to its end down with it: onto a row whose label shows.
    const int most = std::max(0, inset + gridHeight - m_scroll->viewport()->height());
    // Applies when the view stands at the very end, where a label could be cut. A view resting
    // higher up is left where the user put it.
    if (most > 0 && m_scroll->verticalScrollBar()->value() >= most)
        m_scroll->verticalScrollBar()->setValue(inset - labelRise + furthestRow() * hourHeight);
}

void PlannerHours::scrollToNow()
{
    // Cleared first, so this happens once and later resizes leave the scrolling to
    // keepTheTopLabelWhole.
    m_scrollPending = false;
    // At 14:20 the view starts at 13:00, leaving some of the past in sight. Just after midnight
    // the hour would be -1 and is raised to firstHour.
    const int hour = std::max(m_model->now().toLocalTime().time().hour() - 1, firstHour);
    // The row's label stands 8 above its line, in the room the inset gives the first one: at the
    // top with its row, not cut in half. Late in the day the grid ends first: the row highest
    // up whose label still shows whole.
    m_scroll->verticalScrollBar()->setValue(inset - labelRise + std::min(hour - firstHour, furthestRow()) * hourHeight);
}

} // namespace zelk
