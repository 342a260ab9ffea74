/*
 * Draws a task as a list row or as a card, each on one widget without child widgets for its parts.
 * The constructors put PaintedItems into ordinary Qt layouts, and painting and hit tests read the
 * rectangles of those same items, so what is drawn and what is clicked agree. TaskFacts measures
 * due day, priority and tags once, from its own origin, and is painted at an offset. A press is
 * remembered and acted on at release, when it toggles the check or opens the task; a card can also
 * turn it into a drag. The views keep a copy of the task and leave changes to the model.
 */
#include "views/tasks/TaskViews.h"

#include "design/Catalog.h"
#include "design/DesignResources.h"
#include "design/DisplayText.h"
#include "design/ElidedLabel.h"
#include "design/Shapes.h"
#include "model/AppModel.h"
#include "views/tasks/PaintedItem.h"
#include "views/tasks/TaskMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <QVBoxLayout>
#include <utility>

namespace zelk {

// Joins status, facts and note in that order. A task in progress with high priority, no due day
// and the tag home, in the note Plans, gives "Doing, High, #home, Plans".
QString spokenFacts(const TaskItem &task, const TaskFacts &facts)
{
    QStringList parts;
    if (task.status == TaskStatus::doing)
        parts << Catalog::tr("Doing");
    parts << facts.spoken();
    parts << task.noteTitle;
    return parts.join(QStringLiteral(", "));
}

namespace {

constexpr qreal ringWidth = 1.5;
constexpr int checkIconSize = 11;
constexpr int cardRadius = 9;
constexpr int cardPadding = 12;
constexpr int noteBoxWidth = 150;
constexpr int factsSpacing = 8;
constexpr int dotSize = 7;
constexpr int dotGap = 4;

QFont titleFont(qreal size, QFont::Weight weight, bool done)
{
    QFont font = Theme::font(size, weight);
    // The strike-out belongs to the font, so measuring and drawing share it.
    font.setStrikeOut(done);
    return font;
}

// The description note's preview, when the task has a description note.
std::optional<Note> descriptionOf(const AppModel *model, const TaskItem &task)
{
    // A link alone is not enough: the model must also find the note.
    if (!task.linkedNote)
        return std::nullopt;
    return model->noteTitled(*task.linkedNote);
}

bool isPrimaryClick(const QMouseEvent *event) { return event->button() == Qt::LeftButton; }

// What a screen reader says of a row or a card: the title as its name, the rest as its
// description, since the texts are drawn rather than labels of their own.
void describe(QWidget *view, const TaskItem &task, const TaskFacts &facts)
{
    view->setAccessibleName(task.title);
    view->setAccessibleDescription(spokenFacts(task, facts));
}

// A text drawn in its box (on one line, left and centred by default) as a label draws it: cut
// at the box's edge, where a glyph's ink may reach past its advance.
void paintText(QPainter &painter, const TaskText &text, int flags = Qt::AlignLeft | Qt::AlignVCenter,
               const QRect &clip = {})
{
    painter.setFont(text.font);
    painter.setPen(text.color.color());
    // A caller drawing several lines passes the box around them all as the clip, so that one line
    // is not cut at its own edge.
    painter.setClipRect(clip.isNull() ? text.rect : clip);
    painter.drawText(text.rect, flags, text.text);
    // Switches clipping off instead of restoring it, so a clip the caller had set is no longer in
    // force.
    painter.setClipping(false);
}

// A label's place: its text's size, never narrower.
PaintedItem *labelItem(const QFont &font, const QString &text)
{
    // As hint and minimum hint alike, the size cannot be squeezed by the layout.
    const QSize size = PaintedItem::textSize(font, text);
    return new PaintedItem({size, size});
}

// A one-line cut text's place: the text's width when there is room, none at least.
PaintedItem::Shape elidedShape(const QFont &font, const QString &text, QSizePolicy::Policy horizontal)
{
    // The minimum width of 0 lets a policy that may shrink squeeze the text. The text is then cut
    // when it is read for painting, once the width is known.
    const int height = QFontMetrics(font).height();
    return {QSize(Button::textWidth(font, text), height), QSize(0, height), QSizePolicy(horizontal, QSizePolicy::Fixed)};
}

PaintedItem *add(QBoxLayout *layout, PaintedItem *item, int stretch = 0)
{
    // The layout owns the item from here on; the returned pointer is for reading its geometry. The
    // stretch is set by index, hence the last place.
    layout->addItem(item);
    layout->setStretch(layout->count() - 1, stretch);
    return item;
}

} // namespace

// A null `picture` means the whole source is shown under the pointer, otherwise just that part of
// it. The call returns only once the drag has ended.
void dragTask(QWidget *source, const TaskItem &task, const QPoint &hotSpot, const QRect &picture)
{
    auto *drag = new QDrag(source);
    auto *data = new QMimeData;
    data->setText(AppModel::dragPayload(task));
    drag->setMimeData(data);
    drag->setPixmap(picture.isNull() ? source->grab() : source->grab(picture));
    // The hot spot counts from the picture's corner: a pointer at (50, 25) over a picture starting
    // at (40, 10) gives (10, 15).
    drag->setHotSpot(picture.isNull() ? hotSpot : hotSpot - picture.topLeft());
    drag->exec(Qt::MoveAction);
}

void TaskPointer::press(QMouseEvent *event)
{
    // Another button is passed on to the parent and leaves an earlier left press as it was.
    if (!isPrimaryClick(event)) {
        event->ignore();
        return;
    }
    m_pressedAt = event->position().toPoint();
}

void TaskPointer::move(QWidget *source, const TaskItem &task, QMouseEvent *event, const QRect &picture)
{
    // The distance is the sum of both directions: with a start distance of 10, a move of 6 across
    // and 4 down is enough. A move event names no button of its own, so the held buttons are
    // asked.
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the drag, which runs its own event loop: later moves of the same press must
    // not start a second one.
    m_pressedAt.reset();
    dragTask(source, task, event->position().toPoint(), picture);
}

bool TaskPointer::release(const QWidget *view, const QMouseEvent *event) { return release(view->rect(), event); }

bool TaskPointer::release(const QRect &area, const QMouseEvent *event)
{
    // A press gives one click at most, as it is forgotten whatever the outcome. After a drag it is
    // already gone, so the release counts for nothing.
    const bool click = m_pressedAt && isPrimaryClick(event) && area.contains(event->position().toPoint());
    m_pressedAt.reset();
    return click;
}

// --- TaskCheck ---

TaskCheck::TaskCheck(AppModel *model, const TaskItem &task, QWidget *parent)
    : Button(QString(), parent), m_model(model), m_task(task)
{
    setFixedSize(diameter, diameter);
    setAccessibleName(task.status == TaskStatus::done ? Catalog::tr("Done") : Catalog::tr("To do"));
    connect(this, &QAbstractButton::clicked, this, [this] { toggle(m_model, m_task); });
}

void TaskCheck::toggle(AppModel *model, const TaskItem &task)
{
    // A task in progress counts as not done: the first click makes it done, the next one to do,
    // not in progress again.
    const TaskStatus next = task.status == TaskStatus::done ? TaskStatus::todo : TaskStatus::done;
    model->update(task, [next](TaskEdit &edit) { edit.status = next; });
}

QColor TaskCheck::ringColorOf(const TaskItem &task)
{
    // Done comes before priority, so a finished task with high priority loses its amber.
    if (task.status == TaskStatus::done)
        return Theme::accent();
    return task.priority == TaskPriority::high ? Theme::amber.color() : Theme::ink3.color();
}

QColor TaskCheck::fillColorOf(const TaskItem &task)
{
    return task.status == TaskStatus::done ? Theme::accent() : QColor(Qt::transparent);
}

bool TaskCheck::hits(const QRect &box, const QPoint &pos)
{
    // Measured from the pixel's centre to the box's exact centre, so the corners of the box miss.
    // For a diameter of 18 the corner pixel is 8.5 away each way, and 144.5 is more than 81.
    const QPointF offset = QPointF(pos) + QPointF(0.5, 0.5) - QRectF(box).center();
    return QPointF::dotProduct(offset, offset) <= (diameter / 2.0) * (diameter / 2.0);
}

// Keeps the button's own clicks to the circle that rows and cards test for the check they paint.
bool TaskCheck::hitButton(const QPoint &pos) const { return hits(rect(), pos); }

void TaskCheck::paint(QPainter &painter, const QRectF &box, const TaskItem &task)
{
    // Rows and cards paint the check with their own painter, so pen, brush and antialiasing must
    // be put back afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the corner of `box` counts; the size comes from the diameter.
    const QRectF circle(box.topLeft(), QSizeF(diameter, diameter));
    if (task.status == TaskStatus::done) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fillColorOf(task));
        painter.drawEllipse(circle);
        const qreal inset = (diameter - checkIconSize) / 2.0;
        Icon::paint(painter, QStringLiteral("check"), circle.adjusted(inset, inset, -inset, -inset), Qt::white);
    } else {
        painter.setPen(QPen(ringColorOf(task), ringWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen runs along the middle of its path. Moving the path in by half its width, 0.75,
        // keeps the ring within the circle.
        const qreal half = ringWidth / 2;
        painter.drawEllipse(circle.adjusted(half, half, -half, -half));
    }
    painter.restore();
}

void TaskCheck::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_task);
}

// --- TaskFacts ---

TaskFacts::TaskFacts(const TaskItem &task, const QDateTime &now)
{
    // Each part centred on the line as tall as the tallest.
    QList<QRect *> boxes;
    // The right end of the parts so far. The gap comes before each part but the first: parts 40
    // and 30 wide start at 0 and 48 and end at 78.
    int x = 0;
    const auto place = [&](QRect &box, const QSize &size) {
        if (!boxes.isEmpty())
            x += factsSpacing;
        box = QRect(QPoint(x, 0), size);
        x += size.width();
        boxes << &box;
    };
    // Dot and word are placed as one part, so that the wide gap does not fall between them. They
    // are separated once the pair has been centred.
    QRect priorityPair;
    if (task.due) {
        const bool overdue = isOverdue(task, now);
        m_due = TaskText{DisplayText::dueText(*task.due, now), Theme::font(12, overdue ? QFont::Medium : QFont::Normal),
                         overdue ? Theme::amber : Theme::ink2, {}};
        place(m_due->rect, PaintedItem::textSize(m_due->font, m_due->text));
    }
    if (task.priority == TaskPriority::high) {
        m_priority = TaskText{Catalog::tr("High"), Theme::font(12), Theme::ink2, {}};
        const QSize text = PaintedItem::textSize(m_priority->font, m_priority->text);
        // A word 26 wide makes a pair of 7 + 4 + 26 = 37.
        place(priorityPair, QSize(dotSize + dotGap + text.width(), std::max(dotSize, text.height())));
        // Only marks that there is a dot; the real place is filled in at the end.
        m_dot = QRect();
    } else if (task.priority == TaskPriority::low) {
        m_priority = TaskText{Catalog::tr("Low"), Theme::font(12), Theme::ink3, {}};
        place(m_priority->rect, PaintedItem::textSize(m_priority->font, m_priority->text));
    }
    // At most two tags are kept, for drawing and for speech alike.
    m_tags = task.tags.first(std::min<qsizetype>(2, task.tags.size()));
    // Sized before the loop because `boxes` keeps pointers into this list, and growing it later
    // could move the rectangles.
    m_tagRects.resize(m_tags.size());
    for (qsizetype tag = 0; tag < m_tags.size(); ++tag)
        place(m_tagRects[tag], TagChip::sizeOf(m_tags.at(tag), true));
    int height = 0;
    for (const QRect *box : std::as_const(boxes))
        height = std::max(height, box->height());
    // A part 14 tall on a line of 20 moves down by 3.
    for (QRect *box : std::as_const(boxes))
        box->moveTop((height - box->height()) / 2);
    if (m_dot) {
        // The dot and the word, 4 apart, each centred in the pair.
        const QSize text = PaintedItem::textSize(m_priority->font, m_priority->text);
        m_dot = QRect(priorityPair.left(), priorityPair.top() + (priorityPair.height() - dotSize) / 2, dotSize, dotSize);
        m_priority->rect = QRect(QPoint(priorityPair.left() + dotSize + dotGap, priorityPair.top() + (priorityPair.height() - text.height()) / 2), text);
    }
    // Without any part both numbers are 0.
    m_size = QSize(x, height);
}

// A task due today is not overdue, because the two texts are equal.
bool TaskFacts::isOverdue(const TaskItem &task, const QDateTime &now)
{
    // Day texts sort as the days they name.
    return task.due && task.status != TaskStatus::done && *task.due < TaskDay::string(now);
}

QStringList TaskFacts::spoken() const
{
    QStringList parts;
    if (m_due)
        parts << m_due->text;
    if (m_priority)
        parts << m_priority->text;
    for (const QString &tag : m_tags)
        parts << u'#' + tag;
    return parts;
}

void TaskFacts::paint(QPainter &painter, const QPoint &topLeft) const
{
    // Moved rather than translated: shapes drawn under a transform land on other pixels.
    const auto moved = [&topLeft](TaskText text) {
        // Works on a copy, so the stored places keep counting from (0, 0) and the facts can be
        // painted at any corner.
        text.rect.translate(topLeft);
        return text;
    };
    if (m_due)
        paintText(painter, moved(*m_due));
    if (m_dot)
        StatusDot::paint(painter, m_dot->topLeft() + topLeft, Theme::amber.color());
    if (m_priority)
        paintText(painter, moved(*m_priority));
    for (qsizetype tag = 0; tag < m_tags.size(); ++tag)
        TagChip::paint(painter, m_tagRects.at(tag).translated(topLeft), m_tags.at(tag), true);
}

// --- TaskRow ---

TaskRow::TaskRow(AppModel *model, const TaskItem &task, QWidget *parent)
    : QWidget(parent), m_model(model), m_task(task), m_facts(task, model->now()),
      m_titleFont(titleFont(13, QFont::Normal, task.status == TaskStatus::done))
{
    // The places a divider and a line of widgets 12 apart, centred, would take.
    auto *line = new QHBoxLayout(this);
    // The top pixel is kept for the divider that paintEvent draws there.
    line->setContentsMargins(0, 1, 0, 0);
    line->setSpacing(12);
    line->setAlignment(Qt::AlignVCenter);
    m_check = add(line, new PaintedItem(PaintedItem::fixed(QSize(TaskCheck::diameter, TaskCheck::diameter))));
    // As wide as the title needs, narrower when the row is short of room.
    m_title = add(line, new PaintedItem(elidedShape(m_titleFont, task.title, QSizePolicy::Maximum)));
    if (descriptionOf(model, task)) {
        // Without the image the place has no size but still takes part in the line, so the spacing
        // of 12 around it remains.
        const bool drawn = DesignResources::image(QStringLiteral("file"), QStringLiteral("Icons")).has_value();
        m_icon = add(line, new PaintedItem(PaintedItem::fixed(drawn ? QSize(14, 14) : QSize(0, 0))));
    }
    if (task.status == TaskStatus::doing)
        m_doing = add(line, labelItem(Theme::font(12, QFont::Medium), Catalog::tr("Doing")));
    // Takes up the spare room, which pushes the facts and the note to the right end.
    line->addStretch(1);
    m_factsItem = add(line, new PaintedItem(PaintedItem::fixed(m_facts.size())));
    // A hidden place counts as empty, so the line spends neither room nor spacing on it.
    m_factsItem->setVisible(!m_facts.isEmpty());
    PaintedItem::Shape note = elidedShape(Theme::font(12), task.noteTitle, QSizePolicy::Fixed);
    // An equal minimum and maximum keep the note's column 150 wide whatever its text, so notes
    // line up from row to row.
    note.minimum.setWidth(noteBoxWidth);
    note.maximum.setWidth(noteBoxWidth);
    m_note = add(line, new PaintedItem(note));

    describe(this, task, m_facts);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    usePointerCursor(this);
}

// The extra 1 is the divider's pixel. Only the height has a floor; the width is the layout's.
QSize TaskRow::sizeHint() const { return QWidget::sizeHint().expandedTo(QSize(0, 1 + rowHeight)); }

QRect TaskRow::checkRect() const { return m_check->geometry(); }

TaskText TaskRow::title() const
{
    // The place is set by the layout, so the cut title is right only once that has run, and it
    // follows each new width.
    const QRect box = m_title->geometry();
    return {Button::fitted(m_titleFont, m_task.title, box.width()), m_titleFont,
            m_task.status == TaskStatus::done ? Theme::ink3 : Theme::ink, box};
}

// A null rectangle contains no point, so the tooltip needs no case of its own for a task without a
// description.
QRect TaskRow::descriptionIconRect() const { return m_icon ? m_icon->geometry() : QRect(); }

std::optional<TaskText> TaskRow::doing() const
{
    if (!m_doing)
        return std::nullopt;
    return TaskText{Catalog::tr("Doing"), Theme::font(12, QFont::Medium), Theme::accentText(), m_doing->geometry()};
}

QRect TaskRow::factsRect() const { return m_facts.isEmpty() ? QRect() : m_factsItem->geometry(); }

TaskText TaskRow::note() const
{
    const QFont font = Theme::font(12);
    const QRect box = m_note->geometry();
    return {Button::fitted(font, m_task.noteTitle, box.width()), font, Theme::ink3, box};
}

QString TaskRow::toolTipAt(const QPoint &pos) const
{
    return descriptionIconRect().contains(pos) ? Catalog::tr("Has a description") : QString();
}

bool TaskRow::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // The rectangle passed to showText takes the tip away as soon as the pointer leaves the
        // icon.
        if (const QString tip = toolTipAt(help->pos()); !tip.isEmpty())
            QToolTip::showText(help->globalPos(), tip, this, descriptionIconRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TaskRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), Theme::line.color());
    TaskCheck::paint(painter, checkRect(), m_task);
    paintText(painter, title());
    if (m_icon)
        Icon::paint(painter, QStringLiteral("file"), m_icon->geometry(), Theme::ink3.color());
    if (const auto shown = doing())
        paintText(painter, *shown);
    if (!m_facts.isEmpty())
        m_facts.paint(painter, m_factsItem->geometry().topLeft());
    paintText(painter, note(), Qt::AlignRight | Qt::AlignVCenter);
}

void TaskRow::mousePressEvent(QMouseEvent *event)
{
    if (!isPrimaryClick(event)) {
        // Another button cancels a left press still under way, so the left release after it does
        // nothing.
        m_pressed = Pressed::none;
        event->ignore();
        return;
    }
    m_pressed = TaskCheck::hits(checkRect(), event->position().toPoint()) ? Pressed::check : Pressed::row;
}

void TaskRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared by the release of any button, before it is known whether the click counts.
    const Pressed pressed = std::exchange(m_pressed, Pressed::none);
    const QPoint at = event->position().toPoint();
    if (!isPrimaryClick(event))
        return;
    // Press and release must agree: a press on the check let go over the title does nothing. A
    // press on the row opens the task wherever in the row it ends, even over the check.
    if (pressed == Pressed::check && TaskCheck::hits(checkRect(), at))
        TaskCheck::toggle(m_model, m_task);
    else if (pressed == Pressed::row && rect().contains(at))
        m_model->open(m_task);
}

void TaskRow::keyPressEvent(QKeyEvent *event)
{
    // The row takes the focus its check would have had, and what Space did there.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && event->modifiers() == Qt::NoModifier) {
        // Repeats of a held Space are left out above, since they would flip the status to and fro.
        TaskCheck::toggle(m_model, m_task);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TaskRow::contextMenuEvent(QContextMenuEvent *event)
{
    TaskMenu::popUp(m_model, m_task, event->globalPos());
}

// --- TaskCard ---

namespace {

// What a word-wrapped label asks for at `width` (any when negative).
QSize wrappedSize(const QFont &font, const QString &text, int width)
{
    const QFontMetrics metrics(font);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const bool trying = width < 0;
    // The first try is 80 average characters wide, then half and a quarter of that. With
    // characters 7 wide these are 560, 280 and 140: a single line of 200 skips the second try and
    // is wrapped at 140, while one of 100 stays as it is.
    if (trying)
        width = metrics.averageCharWidth() * 80;
    QRect box = metrics.boundingRect(0, 0, width, 2000, flags, text);
    // A label without a width tries narrower ones for a shape nearer a golden rectangle.
    if (trying && box.height() < 4 * metrics.lineSpacing() && box.width() > width / 2)
        box = metrics.boundingRect(0, 0, width / 2, 2000, flags, text);
    if (trying && box.height() < 2 * metrics.lineSpacing() && box.width() > width / 4)
        box = metrics.boundingRect(0, 0, width / 4, 2000, flags, text);
    return box.size();
}

// The flags wrappedSize measures with, so the drawn title breaks its lines where the measured one
// did.
constexpr int titleFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

TaskCard::TaskCard(AppModel *model, const TaskItem &task, QWidget *parent)
    : QFrame(parent), m_model(model), m_task(task), m_facts(task, model->now()),
      m_titleFont(titleFont(13, QFont::Medium, task.status == TaskStatus::done))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    stack->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    // Kept at the top, beside the title's first line, when the title wraps.
    m_check = new PaintedItem(PaintedItem::fixed(QSize(TaskCheck::diameter, TaskCheck::diameter)), Qt::AlignTop);
    add(top, m_check);
    // Its height follows its width, so the card is as tall as the title's lines at the width
    // it has, not at the title's own idea of a width.
    const QFont font = m_titleFont;
    // The item's function holds copies of font and text, because the layout that owns the item is
    // destroyed only after the card's own members.
    const QString text = task.title;
    const QSize hint = wrappedSize(font, text, -1);
    // Wrapped at 0 the text is as narrow as its longest unbroken piece, and at an unbounded width
    // it is as low as it gets. These are the least it needs each way.
    QSize least(wrappedSize(font, text, 0).width(), std::min(wrappedSize(font, text, QWIDGETSIZE_MAX).height(), hint.height()));
    // An ignored width reports a minimum of 0, so a long word cannot force the card wider. The
    // stretch of 1 gives the title the room beside the check.
    QSizePolicy wrapping(QSizePolicy::Ignored, QSizePolicy::Preferred);
    wrapping.setHeightForWidth(true);
    m_title = new PaintedItem({hint, least, wrapping, QSize(0, 0), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                               [font, text](int width) { return wrappedSize(font, text, width).height(); }},
                              Qt::AlignTop);
    add(top, m_title, 1);
    stack->addLayout(top);

    if (const auto description = descriptionOf(model, task))
        m_preview = description->preview();
    // A description with an empty preview gets no place at all, so the stack leaves no gap for it.
    if (!m_preview.isEmpty()) {
        const QFont small = Theme::font(12);
        PaintedItem::Shape lines = elidedShape(small, m_preview, QSizePolicy::Ignored);
        // elidedShape describes a single line of fixed height, while a preview may need a second
        // one.
        lines.policy.setVerticalPolicy(QSizePolicy::Preferred);
        lines.policy.setHeightForWidth(true);
        lines.heightForWidth = [small, preview = m_preview](int width) {
            // Font, text and line limit must match previewLines, or the room and the drawn lines
            // would disagree. One line is reserved even when none comes back.
            return int(std::max<qsizetype>(ElidedLabel::lines(small, preview, width, 2).size(), 1))
                * QFontMetrics(small).lineSpacing();
        };
        m_previewItem = add(stack, new PaintedItem(lines));
    }

    m_factsItem = new PaintedItem(PaintedItem::fixed(m_facts.size()), Qt::AlignLeft);
    // As in a row, hiding the empty facts saves their spacing too.
    m_factsItem->setVisible(!m_facts.isEmpty());
    add(stack, m_factsItem);
    m_note = add(stack, new PaintedItem(elidedShape(Theme::font(12), task.noteTitle, QSizePolicy::Ignored)));

    describe(this, task, m_facts);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    usePointerCursor(this);
}

QRect TaskCard::checkRect() const { return m_check->geometry(); }

TaskText TaskCard::title() const
{
    // The text is whole, unlike a row's title, since it wraps and its place asks for the height of
    // its lines.
    return {m_task.title, m_titleFont, m_task.status == TaskStatus::done ? Theme::ink3 : Theme::ink, m_title->geometry()};
}

QStringList TaskCard::previewLines() const
{
    if (!m_previewItem)
        return {};
    // Broken anew on each call for the width the preview has at that moment.
    return ElidedLabel::lines(Theme::font(12), m_preview, m_previewItem->geometry().width(), 2);
}

TaskText TaskCard::note() const
{
    const QFont font = Theme::font(12);
    const QRect box = m_note->geometry();
    return {Button::fitted(font, m_task.noteTitle, box.width()), font, Theme::ink3, box};
}

QMimeData *TaskCard::dragData() const
{
    // Carries the same payload as a real drag without starting one. The caller owns the object.
    auto *data = new QMimeData;
    data->setText(AppModel::dragPayload(m_task));
    return data;
}

void TaskCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF area = rect();
    Shapes::fill(painter, area, cardRadius, Theme::panel.color());
    Shapes::strokeInside(painter, area, cardRadius, Theme::line.color());
    TaskCheck::paint(painter, checkRect(), m_task);
    paintText(painter, title(), titleFlags);
    if (m_previewItem) {
        const QFont font = Theme::font(12);
        const QRect box = m_previewItem->geometry();
        const int spacing = QFontMetrics(font).lineSpacing();
        int top = box.top();
        for (const QString &line : previewLines()) {
            // Each line stands on its own strip but is clipped to the whole preview, so a letter
            // reaching below its strip is not cut there.
            paintText(painter, {line, font, Theme::ink2, QRect(box.left(), top, box.width(), spacing)},
                      Qt::AlignLeft | Qt::AlignVCenter, box);
            top += spacing;
        }
    }
    if (!m_facts.isEmpty())
        m_facts.paint(painter, m_factsItem->geometry().topLeft());
    paintText(painter, note());
}

void TaskCard::mousePressEvent(QMouseEvent *event)
{
    // The check is tested first and its press is kept from m_pointer, so it can become neither a
    // drag nor a click on the card. A press with another button goes on to m_pointer, which
    // ignores it.
    m_checkPressed = isPrimaryClick(event) && TaskCheck::hits(checkRect(), event->position().toPoint());
    if (!m_checkPressed)
        m_pointer.press(event);
}

void TaskCard::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_checkPressed)
        m_pointer.move(this, m_task, event);
}

void TaskCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The flag is cleared even when the release misses the check, and the early return keeps such
    // a release from opening the task.
    if (std::exchange(m_checkPressed, false)) {
        if (isPrimaryClick(event) && TaskCheck::hits(checkRect(), event->position().toPoint()))
            TaskCheck::toggle(m_model, m_task);
        return;
    }
    // A press that became a drag was forgotten when the drag began, so letting go afterwards does
    // not open the task.
    if (m_pointer.release(this, event))
        m_model->open(m_task);
}

void TaskCard::contextMenuEvent(QContextMenuEvent *event)
{
    TaskMenu::popUp(m_model, m_task, event->globalPos());
}

} // namespace zelk
