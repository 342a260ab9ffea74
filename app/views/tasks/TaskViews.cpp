#include "views/tasks/TaskViews.h"

#include "design/Catalog.h"
#include "design/DisplayText.h"
#include "design/Shapes.h"
#include "model/AppModel.h"
#include "views/ElidedLabel.h"
#include "views/tasks/TaskMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr qreal ringWidth = 1.5;
constexpr int checkIconSize = 11;
constexpr int cardRadius = 9;
constexpr int cardPadding = 12;
constexpr int noteBoxWidth = 150;

QFont titleFont(qreal size, QFont::Weight weight, bool done)
{
    QFont font = Theme::font(size, weight);
    font.setStrikeOut(done);
    return font;
}

// The description note's preview, when the task has a description note.
std::optional<Note> descriptionOf(const AppModel *model, const TaskItem &task)
{
    if (!task.linkedNote)
        return std::nullopt;
    return model->noteTitled(*task.linkedNote);
}

bool isPrimaryClick(const QMouseEvent *event) { return event->button() == Qt::LeftButton; }

// What a screen reader says of a row or a card: the title as its name, the rest as its
// description, since the texts are drawn rather than labels of their own.
void describe(QWidget *view, const TaskItem &task, const TaskFacts *facts)
{
    view->setAccessibleName(task.title);
    QStringList parts;
    if (task.status == TaskStatus::doing)
        parts << Catalog::tr("Doing");
    if (facts->dueLabel())
        parts << facts->dueLabel()->text();
    if (facts->priorityLabel())
        parts << facts->priorityLabel()->text();
    for (const TagChip *chip : facts->tagChips())
        parts << u'#' + chip->name();
    parts << task.noteTitle;
    view->setAccessibleDescription(parts.join(QStringLiteral(", ")));
}

} // namespace

void dragTask(QWidget *source, const TaskItem &task, const QPoint &hotSpot)
{
    auto *drag = new QDrag(source);
    auto *data = new QMimeData;
    data->setText(AppModel::dragPayload(task));
    drag->setMimeData(data);
    drag->setPixmap(source->grab());
    drag->setHotSpot(hotSpot);
    drag->exec(Qt::MoveAction);
}

// --- TaskCheck ---

TaskCheck::TaskCheck(AppModel *model, const TaskItem &task, QWidget *parent)
    : Button(QString(), parent), m_model(model), m_task(task)
{
    setFixedSize(diameter, diameter);
    setAccessibleName(task.status == TaskStatus::done ? Catalog::tr("Done") : Catalog::tr("To do"));
    connect(this, &QAbstractButton::clicked, this, [this] {
        const TaskStatus next = m_task.status == TaskStatus::done ? TaskStatus::todo : TaskStatus::done;
        m_model->update(m_task, [next](TaskEdit &edit) { edit.status = next; });
    });
}

QColor TaskCheck::ringColor() const
{
    if (m_task.status == TaskStatus::done)
        return Theme::accent();
    return m_task.priority == TaskPriority::high ? Theme::amber.color() : Theme::ink3.color();
}

QColor TaskCheck::fillColor() const
{
    return m_task.status == TaskStatus::done ? Theme::accent() : QColor(Qt::transparent);
}

bool TaskCheck::hitButton(const QPoint &pos) const
{
    const QPointF offset = QPointF(pos) + QPointF(0.5, 0.5) - QRectF(rect()).center();
    return QPointF::dotProduct(offset, offset) <= (diameter / 2.0) * (diameter / 2.0);
}

void TaskCheck::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, diameter, diameter);
    if (m_task.status == TaskStatus::done) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fillColor());
        painter.drawEllipse(circle);
        const qreal inset = (diameter - checkIconSize) / 2.0;
        Icon::paint(painter, QStringLiteral("check"), circle.adjusted(inset, inset, -inset, -inset), Qt::white);
        return;
    }
    painter.setPen(QPen(ringColor(), ringWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal half = ringWidth / 2;
    painter.drawEllipse(circle.adjusted(half, half, -half, -half));
}

// --- TaskFacts ---

TaskFacts::TaskFacts(const TaskItem &task, const QDateTime &now, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (task.due) {
        const bool overdue = isOverdue(task, now);
        m_due = new Label(DisplayText::dueText(*task.due, now), Theme::font(12, overdue ? QFont::Medium : QFont::Normal),
                          overdue ? Theme::amber : Theme::ink2, this);
        layout->addWidget(m_due, 0, Qt::AlignVCenter);
    }
    if (task.priority == TaskPriority::high) {
        auto *priority = new QWidget(this);
        auto *pair = new QHBoxLayout(priority);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(4);
        m_dot = new StatusDot(Theme::amber, priority);
        m_priority = new Label(Catalog::tr("High"), Theme::font(12), Theme::ink2, priority);
        pair->addWidget(m_dot, 0, Qt::AlignVCenter);
        pair->addWidget(m_priority, 0, Qt::AlignVCenter);
        layout->addWidget(priority, 0, Qt::AlignVCenter);
    } else if (task.priority == TaskPriority::low) {
        m_priority = new Label(Catalog::tr("Low"), Theme::font(12), Theme::ink3, this);
        layout->addWidget(m_priority, 0, Qt::AlignVCenter);
    }
    for (const QString &tag : task.tags.first(std::min<qsizetype>(2, task.tags.size()))) {
        auto *chip = new TagChip(tag, true, this);
        m_tags << chip;
        layout->addWidget(chip, 0, Qt::AlignVCenter);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool TaskFacts::isOverdue(const TaskItem &task, const QDateTime &now)
{
    // Day texts sort as the days they name.
    return task.due && task.status != TaskStatus::done && *task.due < TaskDay::string(now);
}

// --- TaskRow ---

TaskRow::TaskRow(AppModel *model, const TaskItem &task, QWidget *parent)
    : Row(rowHeight, parent), m_model(model), m_task(task)
{
    const bool done = task.status == TaskStatus::done;
    QHBoxLayout *line = content();
    m_check = new TaskCheck(model, task, this);
    line->addWidget(m_check);

    m_title = new ElidedLabel(task.title, titleFont(13, QFont::Normal, done), done ? Theme::ink3 : Theme::ink, this);
    // As wide as the title needs, narrower when the row is short of room.
    m_title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    line->addWidget(m_title);

    if (descriptionOf(model, task)) {
        m_icon = new Icon(QStringLiteral("file"), 14, Theme::ink3, this);
        m_icon->setToolTip(Catalog::tr("Has a description"));
        line->addWidget(m_icon);
    }
    if (task.status == TaskStatus::doing) {
        m_doing = new Label(Catalog::tr("Doing"), Theme::font(12, QFont::Medium), Theme::accentText(), this);
        line->addWidget(m_doing);
    }
    line->addStretch(1);

    m_facts = new TaskFacts(task, model->now(), this);
    m_facts->setVisible(!m_facts->isEmpty());
    line->addWidget(m_facts);

    m_note = new ElidedLabel(task.noteTitle, Theme::font(12), Theme::ink3, this);
    m_note->setAlignment(Qt::AlignRight);
    m_note->setFixedWidth(noteBoxWidth);
    m_note->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(m_note);

    describe(this, task, m_facts);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    usePointerCursor(this);
}

void TaskRow::mousePressEvent(QMouseEvent *event)
{
    m_pressed = isPrimaryClick(event);
    event->setAccepted(m_pressed);
}

void TaskRow::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && isPrimaryClick(event) && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        m_model->open(m_task);
}

void TaskRow::contextMenuEvent(QContextMenuEvent *event)
{
    TaskMenu::popUp(m_model, m_task, event->globalPos());
}

// --- TaskCard ---

TaskCard::TaskCard(AppModel *model, const TaskItem &task, QWidget *parent)
    : QFrame(parent), m_model(model), m_task(task)
{
    const bool done = task.status == TaskStatus::done;
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    stack->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    m_check = new TaskCheck(model, task, this);
    top->addWidget(m_check, 0, Qt::AlignTop);
    m_title = new Label(task.title, titleFont(13, QFont::Medium, done), done ? Theme::ink3 : Theme::ink, this);
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Its height follows its width, so the card is as tall as the title's lines at the width
    // it has, not at the label's own idea of a width.
    QSizePolicy wrapping(QSizePolicy::Ignored, QSizePolicy::Preferred);
    wrapping.setHeightForWidth(true);
    m_title->setSizePolicy(wrapping);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(m_title, 1, Qt::AlignTop);
    stack->addLayout(top);

    if (const auto description = descriptionOf(model, task)) {
        if (const QString preview = description->preview(); !preview.isEmpty()) {
            m_preview = new ElidedLabel(preview, Theme::font(12), Theme::ink2, this);
            m_preview->setMaximumLines(2);
            stack->addWidget(m_preview);
        }
    }

    m_facts = new TaskFacts(task, model->now(), this);
    m_facts->setVisible(!m_facts->isEmpty());
    stack->addWidget(m_facts, 0, Qt::AlignLeft);

    m_note = new ElidedLabel(task.noteTitle, Theme::font(12), Theme::ink3, this);
    stack->addWidget(m_note);

    describe(this, task, m_facts);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    usePointerCursor(this);
}

QMimeData *TaskCard::dragData() const
{
    auto *data = new QMimeData;
    data->setText(AppModel::dragPayload(m_task));
    return data;
}

void TaskCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    Shapes::fill(painter, area, cardRadius, Theme::panel.color());
    Shapes::strokeInside(painter, area, cardRadius, Theme::line.color());
}

void TaskCard::mousePressEvent(QMouseEvent *event)
{
    if (!isPrimaryClick(event)) {
        event->ignore();
        return;
    }
    m_pressedAt = event->position().toPoint();
}

void TaskCard::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    m_pressedAt.reset();
    dragTask(this, m_task, event->position().toPoint());
}

void TaskCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressedAt && isPrimaryClick(event) && rect().contains(event->position().toPoint());
    m_pressedAt.reset();
    if (click)
        m_model->open(m_task);
}

void TaskCard::contextMenuEvent(QContextMenuEvent *event)
{
    TaskMenu::popUp(m_model, m_task, event->globalPos());
}

} // namespace zelk
