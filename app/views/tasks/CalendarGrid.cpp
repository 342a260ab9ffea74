/*
 * Shows one month as day cells and turns clicks, drags and drops on them into a selected day or a
 * task's new due day. The grid holds the month, the selected day's text and the tasks; a change of
 * month rebuilds the cells, while new tasks replace just the cells whose visible content differs.
 * A day cell is a single widget whose layout holds places instead of child widgets, and painting
 * and hit tests read the same places. A click in a cell goes up to the grid, which marks the day
 * and tells its listeners.
 */
#include "views/tasks/CalendarGrid.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/PageElements.h"
#include "design/Shapes.h"
#include "design/ToolTip.h"
#include "model/AppModel.h"
#include "views/tasks/TaskMenu.h"
#include "views/tasks/TaskViews.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QPaintEngine>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

namespace zelk {

namespace {

constexpr qreal gridRadius = 9;
constexpr qreal chipRadius = 4;
// A least height: CalendarChip::shape() takes the font's height plus 2 when that is more, so a
// font 18 high makes a chip of 20.
constexpr int chipHeight = 16;
constexpr int arrowSize = 26;

// 5 March 2026 gives "2026-03-05". The selected day, a cell's key and the due day a drop writes
// share this form, so they can be compared as plain text.
QString keyOf(const QDate &date) { return date.toString(Qt::ISODate); }

// A blank cell: the surface, no clicks, no drops. It covers all its pixels, so nothing behind
// it is painted.
class Blank : public QWidget
{
public:
    explicit Blank(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Theme::surface().color()); }
};

// The grid's hairline over its cells.
class GridBorder : public QWidget
{
public:
    // It lies above the day cells, so without this attribute it would take the clicks meant for
    // them.
    explicit GridBorder(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::strokeInside(painter, rect(), gridRadius, Theme::line.color());
    }
};

// The cells, cut at the rounded corners, the border above them.
class Cells : public QWidget
{
public:
    // The border is a child but in no layout, so resizeEvent() has to size it by hand.
    explicit Cells(QWidget *parent) : QWidget(parent), border(new GridBorder(this)) {}
    GridBorder *border;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        border->setGeometry(rect());
        border->raise();
        // The mask cuts the child cells too, so a square corner cell does not show outside the
        // rounded edge.
        setMask(QRegion(Shapes::roundedRect(rect(), gridRadius).toFillPolygon().toPolygon()));
    }
};

// A month step: the chevron at 16 in ink2, clickable over its 26-point square.
class Arrow : public Button
{
public:
    Arrow(const QString &icon, const QString &help, QWidget *parent) : Button(QString(), parent), m_icon(icon)
    {
        setFixedSize(arrowSize, arrowSize);
        setToolTip(help);
        // The button's text is empty, so a screen reader has just this name to announce.
        setAccessibleName(help);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // (26 - 16) / 2 leaves 5 on each side of the icon.
        const qreal inset = (arrowSize - 16) / 2.0;
        Icon::paint(painter, m_icon, QRectF(rect()).adjusted(inset, inset, -inset, -inset), Theme::ink2.color());
    }

private:
    QString m_icon;
};

} // namespace

// --- CalendarChip ---

CalendarChip::CalendarChip(const TaskItem &task) : m_task(task), m_font(Theme::font(11))
{
    // The font takes the strike from the status once. A chip has no way to change its task, so
    // this stays in step with textColor(), which reads the status at each call.
    m_font.setStrikeOut(isStruckThrough());
}

QColor CalendarChip::textColor() const { return (isStruckThrough() ? Theme::ink3 : Theme::accentText()).color(); }

QColor CalendarChip::fillColor() const { return Theme::accentSoft().color(); }

// The layout owns the item and the chip just points at it. Before setItem() the rectangle is empty
// and contains no point.
QRect CalendarChip::geometry() const { return m_item ? m_item->geometry() : QRect(); }

PaintedItem::Shape CalendarChip::shape(const QFont &font)
{
    // The width is ignored and may shrink to 0, so a long title is cut to the cell instead of
    // widening it. The height is fixed.
    const int height = std::max(chipHeight, QFontMetrics(font).height() + 2);
    return {QSize(40, height), QSize(0, height), QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed)};
}

void CalendarChip::paint(QPainter &painter) const
{
    const QRect area = geometry();
    // Saved because the font, pen and perhaps the clip change below; a clip left behind would cut
    // off the chips drawn after this one. Both ways out restore it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, area, chipRadius, fillColor());
    painter.setFont(m_font);
    painter.setPen(textColor());
    // A chip 60 wide leaves 52 for its title.
    const QRect text = area.adjusted(4, 0, -4, 0);
    // Cut once per width, not at every paint.
    if (m_elidedWidth != text.width()) {
        m_elidedWidth = text.width();
        m_elided = QFontMetrics(m_font).elidedText(m_task.title, Qt::ElideRight, text.width());
        // The layout still holds the title as cut for the old width, so it has to go together with
        // it.
        m_layout.reset();
    }
    // Drawn as plain text: a title's markup shows as typed. A struck-through title goes through
    // drawText, whose line across differs from a layout's own.
    if (m_font.strikeOut() || m_elided.contains(u'\n')) {
        // The path below centres by the height of a single line, so a title with a line break is
        // drawn here as well.
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_elided);
        painter.restore();
        return;
    }
    // Otherwise laid out once, as drawText lays out one line, and drawn where it puts it.
    if (!m_layout) {
        // Chips are copied into their day's list and a QTextLayout cannot be copied, hence the
        // shared pointer. The layout is made for the device painted on, so its measures fit that
        // device.
        m_layout = std::make_shared<QTextLayout>(m_elided, m_font, painter.device());
        QTextOption option;
        option.setWrapMode(QTextOption::ManualWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        option.setTextDirection(painter.layoutDirection());
        m_layout->setTextOption(option);
        // Keeps the shaped text after endLayout(), so later draws of the same layout need not work
        // it out again.
        m_layout->setCacheEnabled(true);
        m_layout->beginLayout();
        // The title is already cut to the chip. Manual wrapping and a width far beyond a cell's
        // keep it on one line.
        for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine())
            line.setLineWidth(0x01000000);
        m_layout->endLayout();
    }
    const QTextLine line = m_layout->lineAt(0);
    const qreal height = line.isValid() ? line.height() : 0;
    const qreal width = line.isValid() ? line.naturalTextWidth() : 0;
    const QRectF box = text;
    const QPointF origin(box.x(), box.y() + (box.height() - height) / 2);
    // Cut at the box, as drawText cuts a text that overflows it.
    if (!box.contains(QRectF(origin, QSizeF(width, height))))
        painter.setClipRect(box, Qt::IntersectClip);
    m_layout->draw(&painter, origin);
    painter.restore();
}

// --- CalendarDay ---

namespace {

QFont numberFont(bool isToday) { return Theme::font(12, isToday ? QFont::DemiBold : QFont::Normal); }

// Used both to measure the count's place and to draw it, so the text fits the place.
QFont overflowFont() { return Theme::font(11); }

} // namespace

// The drop's edit captures its own copy of the day text, as the base class is built before m_key.
// The shown tasks and the count are fixed for the cell's life: five due tasks give three chips and
// "+2", and other tasks need a new cell.
CalendarDay::CalendarDay(AppModel *model, const QDate &date, const TaskRows &tasks, bool isToday, QWidget *parent)
    : TaskDropArea(model, [key = keyOf(date)](TaskEdit &edit) { edit.due = key; }, parent), m_model(model), m_date(date),
      m_key(keyOf(date)), m_today(isToday), m_shownTasks(tasks.first(chipLimit)),
      m_taskCount(tasks.size())
{
    // The places a column of a number, chips and a count would take, 2 apart inside 4.
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(4, 4, 4, 4);
    stack->setSpacing(2);
    m_number = new PaintedItem(PaintedItem::fixed(QSize(20, 20)), Qt::AlignLeft);
    stack->addItem(m_number);
    m_chips.reserve(m_shownTasks.size());
    for (const TaskItem &task : std::as_const(m_shownTasks)) {
        CalendarChip chip(task);
        // Set before the chip is copied into m_chips, so the copy points at the item too. The list
        // does not change after the constructor, which keeps the pointers chipAt() returns valid
        // as long as the cell lives.
        chip.setItem(new PaintedItem(CalendarChip::shape(chip.font())));
        stack->addItem(chip.item());
        m_chips << chip;
    }
    if (tasks.size() > chipLimit) {
        const QSize size = PaintedItem::textSize(overflowFont(), overflowText());
        m_overflow = new PaintedItem({size, size});
        stack->addItem(m_overflow);
    }
    // Takes the spare height, so the number and chips stay at the top of a tall cell.
    stack->addStretch(1);
    setMinimumSize(0, 0);
    // Ignored both ways, the content asks the grid for no room: columns and rows share the space
    // by their stretches, however many chips a day has.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The texts are painted, with no labels for a screen reader to find, so the day, the titles
    // and the count are given to it here.
    setAccessibleName(QString::number(date.day()));
    QStringList titles;
    for (const TaskItem &task : std::as_const(m_shownTasks))
        titles << task.title;
    if (m_overflow)
        titles << overflowText();
    setAccessibleDescription(titles.join(QStringLiteral(", ")));
    usePointerCursor(this);
    // Its fill covers every pixel: what lies behind it need not be painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QString CalendarDay::overflowText() const
{
    return m_taskCount > chipLimit ? u'+' + QString::number(m_taskCount - chipLimit) : QString();
}

QRect CalendarDay::overflowRect() const { return m_overflow ? m_overflow->geometry() : QRect(); }

// Needs no null check, unlike the overflow: the constructor makes the number for every date.
QRect CalendarDay::numberRect() const { return m_number->geometry(); }

// Positions are in the cell's coordinates. The gap between two chips belongs to neither and gives
// null, so a press there counts for the cell itself.
const CalendarChip *CalendarDay::chipAt(const QPoint &pos) const
{
    for (const CalendarChip &chip : m_chips)
        if (chip.geometry().contains(pos))
            return &chip;
    return nullptr;
}

void CalendarDay::setSelected(bool selected)
{
    // select() calls this on all cells of the month; this check limits the repaint to the day that
    // loses the mark and the one that gains it.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QColor CalendarDay::fillColor() const
{
    // A cell under a drag is filled like the selected one; the accent border in draw() tells them
    // apart.
    return (m_selected || isTargeted() ? Theme::surface() : ZColor(Theme::panel)).color();
}

bool CalendarDay::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // The chip's rectangle goes along with the text, so the tip closes once the pointer leaves
        // that chip. Between chips an open tip is hidden.
        auto *help = static_cast<QHelpEvent *>(event);
        if (const CalendarChip *chip = chipAt(help->pos()))
            QToolTip::showText(help->globalPos(), ToolTip::plain(chip->task().title), this, chip->geometry());
        else
            QToolTip::hideText();
        return true;
    }
    return TaskDropArea::event(event);
}

CalendarDay::Look CalendarDay::look(const QImage &target) const
{
    // The selection has no entry of its own, as it shows through fillColor(). The tasks need none,
    // because they do not change within a cell. A colour that draw() or a chip starts to use has
    // to be added to the list below, or the kept picture stays as it was when that colour changes.
    Look now{size(), target.devicePixelRatio(), int(target.format()), isTargeted(), {}, {numberRect(), overflowRect()}};
    for (const QColor &color : {QColor(Theme::accent()), Theme::accentSoft().color(), Theme::accentText().color(),
                                Theme::ink2.color(), Theme::ink3.color(), Theme::line.color(), fillColor()})
        now.colors << color.rgba();
    for (const CalendarChip &chip : m_chips)
        now.places << chip.geometry();
    return now;
}

void CalendarDay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Most repaints of a month change nothing in a day: it is drawn once into a picture like
    // the one painted on, and copied from there while nothing it shows changes.
    const QPaintDevice *device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    // The picture can be copied pixel for pixel only onto an image and at a whole-pixel offset.
    // With an offset of 12.5, or any scaling or rotation, the cell is drawn directly instead.
    const QTransform moved = painter.deviceTransform();
    if (!device || device->devType() != QInternal::Image || moved.type() > QTransform::TxTranslate
        || moved.dx() != std::floor(moved.dx()) || moved.dy() != std::floor(moved.dy())) {
        draw(painter);
        return;
    }
    // The cast relies on the devType() check above.
    const auto *target = static_cast<const QImage *>(device);
    const Look now = look(*target);
    if (m_drawn.isNull() || !(now == m_look)) {
        m_look = now;
        // A new QImage has undefined content; draw() begins by filling the whole cell, so none of
        // it shows. The size is in device pixels, and the ratio set next lets draw() keep to the
        // cell's own coordinates.
        m_drawn = QImage(size() * now.ratio, target->format());
        m_drawn.setDevicePixelRatio(now.ratio);
        QPainter cell(&m_drawn);
        // A painter on an image does not know the widget's direction, which the chips read for
        // their titles.
        cell.setLayoutDirection(layoutDirection());
        draw(cell);
    }
    // Opaque: copied as it is, with nothing to blend.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), m_drawn);
}

void CalendarDay::draw(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Has to come first and cover the whole cell: both the opaque attribute and the fresh picture
    // in paintEvent() depend on it.
    painter.fillRect(rect(), fillColor());
    if (isTargeted()) {
        painter.setPen(QPen(Theme::accent(), 1.5));
        // Inset by half the pen's 1.5 width, so the whole stroke falls inside the cell.
        painter.drawRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
    } else {
        // The half-point hairline inside the edge: each edge pixel half covered, filled at
        // half strength rather than stroked, which costs far more for every cell.
        QColor hairline = Theme::line.color();
        hairline.setAlphaF(hairline.alphaF() / 2);
        const QRect edge = rect();
        painter.fillRect(QRect(edge.left(), edge.top(), edge.width(), 1), hairline);
        painter.fillRect(QRect(edge.left(), edge.bottom(), edge.width(), 1), hairline);
        // The sides leave out the top and bottom rows, already filled above: a cell 90 high gets
        // sides of 88. Otherwise the translucent line would be blended twice at the corners.
        Shapes::fillRect(painter, QRect(edge.left(), edge.top() + 1, 1, edge.height() - 2), hairline);
        Shapes::fillRect(painter, QRect(edge.right(), edge.top() + 1, 1, edge.height() - 2), hairline);
    }
    // Drawn before the number, which lies on top of it in white.
    if (m_today) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::accent());
        painter.drawEllipse(QRectF(numberRect()));
    }
    // The texts as labels draw them, without antialiased shapes.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(numberFont(m_today));
    painter.setPen(m_today ? QColor(Qt::white) : Theme::ink2.color());
    painter.drawText(numberRect(), Qt::AlignCenter, QString::number(m_date.day()));
    for (const CalendarChip &chip : std::as_const(m_chips))
        chip.paint(painter);
    if (m_overflow) {
        // Each chip restored the painter, so the number's font and pen are still set and have to
        // be replaced.
        painter.setFont(overflowFont());
        painter.setPen(Theme::ink3.color());
        painter.drawText(overflowRect(), Qt::AlignLeft | Qt::AlignVCenter, overflowText());
    }
}

void CalendarDay::mousePressEvent(QMouseEvent *event)
{
    // Cleared first, so a press of another button also ends a chip press that was still open. That
    // press is not accepted and passes on to the parent.
    m_pressedChip = -1;
    m_pressed = event->button() == Qt::LeftButton;
    event->setAccepted(m_pressed);
    if (const CalendarChip *chip = m_pressed ? chipAt(event->position().toPoint()) : nullptr) {
        // The distance from the list's start is the chip's index: the second chip gives 1.
        m_pressedChip = chip - m_chips.constData();
        m_pointer.press(event);
    }
}

void CalendarDay::mouseMoveEvent(QMouseEvent *event)
{
    // A press on the number or the empty part of the cell starts no drag.
    if (m_pressedChip < 0)
        return;
    const CalendarChip &chip = m_chips.at(m_pressedChip);
    m_pointer.move(this, chip.task(), event, chip.geometry());
}

void CalendarDay::mouseReleaseEvent(QMouseEvent *event)
{
    // Both marks are taken and cleared at once, so no way out leaves a press open, and the
    // receivers of clicked() find none pending.
    const qsizetype chip = std::exchange(m_pressedChip, -1);
    const bool pressed = std::exchange(m_pressed, false);
    // A chip counts its own clicks (a drag is none); the rest of the cell counts the others.
    const bool click = chip >= 0 ? m_pointer.release(m_chips.at(chip).geometry(), event)
                                 : pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (click)
        Q_EMIT clicked();
}

// Away from the chips the event is ignored, so a parent may answer it.
void CalendarDay::contextMenuEvent(QContextMenuEvent *event)
{
    if (const CalendarChip *chip = chipAt(event->pos()))
        TaskMenu::popUp(m_model, chip->task(), event->globalPos());
    else
        event->ignore();
}

// --- CalendarGrid ---

CalendarGrid::CalendarGrid(AppModel *model, const QDate &month, const QString &selectedDay, const TaskList &tasks,
                           const QLocale &locale, QWidget *parent)
    : QWidget(parent), m_model(model), m_month(QDate(month.year(), month.month(), 1)), m_selectedDay(selectedDay),
      m_tasks(tasks), m_dueDays(dueDayNumbers(tasks)), m_locale(locale)
{
    // m_month is the first of its month from here on. goToToday() compares it with another first,
    // and shift() adds months to it without the day being cut, as 31 January plus one month would
    // be.
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    // Empty until build() sets the month's name.
    m_title = new Label(QString(), Theme::font(15, QFont::DemiBold), Theme::ink, this);
    header->addWidget(m_title);
    header->addStretch(1);
    m_today = new SecondaryButton(Catalog::tr("Today"), true, this);
    m_previous = new Arrow(QStringLiteral("chevron-left"), Catalog::tr("Previous month"), this);
    m_next = new Arrow(QStringLiteral("chevron-right"), Catalog::tr("Next month"), this);
    header->addWidget(m_today);
    header->addWidget(m_previous);
    header->addWidget(m_next);
    stack->addLayout(header);
    connect(m_today, &QAbstractButton::clicked, this, &CalendarGrid::goToToday);
    connect(m_previous, &QAbstractButton::clicked, this, [this] { shift(-1); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { shift(1); });

    auto *names = new QHBoxLayout;
    names->setSpacing(0);
    for (const QString &name : weekdays(locale)) {
        auto *label = new Label(name, Theme::font(12), Theme::ink3, this);
        label->setContentsMargins(6, 0, 0, 0);
        // Ignored widths with equal stretch make seven equal columns, so the names stand over the
        // cells, whatever their length.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_weekdays << label;
        names->addWidget(label, 1);
    }
    stack->addLayout(names);

    m_cells = new Cells(this);
    stack->addWidget(m_cells, 1);
    // build() and setTasks() cast this layout back to QGridLayout, so it has to be in place before
    // the first build() and stay of that type.
    new QGridLayout(m_cells);
    build();
}

// An invalid month gives no rows. Otherwise the list is filled up to full weeks, as build() reads
// seven columns from each row.
QList<QList<std::optional<QDate>>> CalendarGrid::weeks(const QDate &month, const QLocale &locale)
{
    QList<QList<std::optional<QDate>>> rows;
    const QDate first(month.year(), month.month(), 1);
    if (!first.isValid())
        return rows;
    QList<std::optional<QDate>> cells;
    // Qt counts Monday as 1 and Sunday as 7 for both, so the difference is the same.
    const int blanks = (first.dayOfWeek() - int(locale.firstDayOfWeek()) + 7) % 7;
    for (int i = 0; i < blanks; ++i)
        cells << std::nullopt;
    for (int day = 0; day < first.daysInMonth(); ++day)
        cells << first.addDays(day);
    while (cells.size() % 7 != 0)
        cells << std::nullopt;
    for (qsizetype at = 0; at < cells.size(); at += 7)
        rows << cells.mid(at, 7);
    return rows;
}

QStringList CalendarGrid::weekdays(const QLocale &locale)
{
    QStringList names;
    const int first = int(locale.firstDayOfWeek());
    // The index wraps within 1 to 7: from Sunday, (7 - 1 + 0) % 7 + 1 is 7, then (7 - 1 + 1) % 7 +
    // 1 is 1, Monday.
    for (int i = 0; i < 7; ++i)
        names << locale.standaloneDayName((first - 1 + i) % 7 + 1, QLocale::ShortFormat);
    return names;
}

void CalendarGrid::shift(int months)
{
    const QDate moved = m_month.addMonths(months);
    if (!moved.isValid())
        return;
    m_month = moved;
    // Built before the signal, so a listener that calls setTasks() meets the new month's cells.
    // The grid holds tasks of other months too, so the move itself needs no new list.
    build();
    Q_EMIT monthChanged(m_month);
}

void CalendarGrid::goToToday()
{
    // Today comes from the model's clock, as it does in makeDay(), so the day selected and the day
    // marked agree.
    const QDate today = m_model->now().date();
    const QDate month(today.year(), today.month(), 1);
    if (month != m_month) {
        m_month = month;
        build();
        Q_EMIT monthChanged(m_month);
    }
    // After the month, so that today's cell exists when it is marked.
    select(keyOf(today));
}

QList<TaskRows> CalendarGrid::dueByDay() const
{
    // Only exact day texts of the month shown: "2026-03-05", never "2026-3-5".
    QList<TaskRows> days(m_month.daysInMonth(), TaskRows{m_tasks, {}});
    const int month = m_month.year() * 100 + m_month.month();
    for (int row = 0; row < m_dueDays.size(); ++row) {
        // The number reads as year, month, day: 20260305 divided by 100 is 202603, the month, and
        // the remainder 5 goes to index 4. Negative numbers are skipped, and so is a day the month
        // does not have.
        const int due = m_dueDays.at(row);
        if (due < 0 || due / 100 != month)
            continue;
        const int day = due % 100;
        if (day >= 1 && day <= days.size())
            days[day - 1].rows << row;
    }
    return days;
}

CalendarDay *CalendarGrid::makeDay(const QDate &date, const TaskRows &tasks)
{
    // Both build() and setTasks() make their cells here, so a replaced cell gets the same mark and
    // the same connection.
    auto *day = new CalendarDay(m_model, date, tasks, date == m_model->now().date(), m_cells);
    day->setSelected(day->key() == m_selectedDay);
    day->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    connect(day, &CalendarDay::clicked, this, [this, key = day->key()] { select(key); });
    return day;
}

void CalendarGrid::setTasks(const TaskList &tasks, const QList<int> &days)
{
    m_tasks = tasks;
    // The numbers must match the tasks row by row. A list of another length, such as the empty
    // default, is worked out anew.
    m_dueDays = days.size() == tasks.size() ? days : dueDayNumbers(tasks);
    const auto due = dueByDay();
    auto *grid = static_cast<QGridLayout *>(m_cells->layout());
    // A reference to the list's entry, so the new cell takes the old one's place in m_days.
    for (CalendarDay *&cell : m_days) {
        const TaskRows &now = due.at(cell->date().day() - 1);
        // A cell shows its first chips and the count of the rest.
        if (now.size() == cell->taskCount() && now.first(CalendarDay::chipLimit) == cell->shownTasks())
            continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        // Read before the old cell is removed, since afterwards it has no position in the layout.
        grid->getItemPosition(grid->indexOf(cell), &row, &column, &rows, &columns);
        CalendarDay *made = makeDay(cell->date(), now);
        grid->removeWidget(cell);
        // The cell may be what a drop or a click is still on: it goes once that is over.
        discard(cell);
        grid->addWidget(made, row, column);
        cell = made;
    }
    // A new child is stacked above its siblings, so the border has to be brought back on top.
    static_cast<Cells *>(m_cells)->border->raise();
}

// Knows the month shown and no other; a day outside it gives null.
CalendarDay *CalendarGrid::day(const QString &key) const
{
    for (CalendarDay *cell : m_days)
        if (cell->key() == key)
            return cell;
    return nullptr;
}

void CalendarGrid::select(const QString &day)
{
    // Kept even when the day is not in the month shown: makeDay() marks its cell once that month
    // is built.
    m_selectedDay = day;
    for (CalendarDay *cell : std::as_const(m_days))
        cell->setSelected(cell->key() == day);
    // Also when it was selected already: the screen's day list follows either way.
    Q_EMIT selectedDayChanged(day);
}

void CalendarGrid::build()
{
    // Noon exists also on a day when a clock change skips midnight.
    m_title->setText(DisplayText::formatted(QDateTime(m_month, QTime(12, 0)), QStringLiteral("MMMMy"), m_locale));
    auto *grid = static_cast<QGridLayout *>(m_cells->layout());
    // A cell may be what asked for the change: the old ones go once the event is over.
    while (QLayoutItem *item = grid->takeAt(0)) {
        if (QWidget *widget = item->widget())
            discard(widget);
        // takeAt() hands the item over to the caller, and deleting it leaves its widget alone;
        // that is why the widget is discarded separately.
        delete item;
    }
    // The lists still point at the cells being discarded, so they are emptied before new ones are
    // added.
    m_days.clear();
    m_blanks.clear();
    grid->setContentsMargins(0, 0, 0, 0);
    // With no gap, the half-strength edges of neighbouring cells meet and read as one line.
    grid->setSpacing(0);

    // Both lists come from m_month, so callers set it before build(). A date's day less 1 is its
    // index in `due`.
    const auto due = dueByDay();
    const auto rows = weeks(m_month, m_locale);
    m_rows = rows.size();
    for (int row = 0; row < rows.size(); ++row) {
        grid->setRowStretch(row, 1);
        for (int column = 0; column < 7; ++column) {
            const std::optional<QDate> date = rows[row][column];
            QWidget *cell;
            if (date) {
                CalendarDay *day = makeDay(*date, due.at(date->day() - 1));
                m_days << day;
                cell = day;
            } else {
                cell = new Blank(m_cells);
                m_blanks << cell;
            }
            grid->addWidget(cell, row, column);
        }
    }
    // Rows a longer month had before take no room now.
    for (int row = int(rows.size()); row < grid->rowCount(); ++row)
        grid->setRowStretch(row, 0);
    for (int column = 0; column < 7; ++column)
        grid->setColumnStretch(column, 1);
    // The new cells were stacked above the border.
    static_cast<Cells *>(m_cells)->border->raise();
}

} // namespace zelk
