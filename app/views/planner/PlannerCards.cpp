/*
 * Builds the cards of a planner column: one for a task, with its status box, title, duration menu
 * and facts, and one for a calendar meeting. Both work on copies of the task or event they were
 * given, so they show the state at the time they were built; edits go to the model and not into
 * the card. heightFor() works out a task card's height without building it and repeats the
 * constructor's layout rules, so the two must change together.
 */
#include "views/planner/PlannerCards.h"

#include "design/Catalog.h"
#include "design/DisplayText.h"
#include "design/ElidedLabel.h"
#include "design/MarkdownStyler.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/Shapes.h"
#include "design/TagColors.h"
#include "design/Theme.h"
#include "design/UrlOpener.h"
#include "model/AppModel.h"
#include "model/PlannerDuration.h"
#include "views/tasks/PaintedItem.h"
#include "views/tasks/TaskMenu.h"
#include "views/tasks/TaskViews.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace zelk {

namespace {

// padding, titleGap, rowGap and titleLines are read by both heightFor() and the card's
// constructor, which keeps the measured and the built card alike.
constexpr int padding = 12;
// Between the status box and the title, the title and the facts, and the facts.
constexpr int titleGap = 8;
constexpr int rowGap = 4;
constexpr int factGap = 6;
constexpr int titleLines = 3;

QFont titleFont(bool done)
{
    QFont font = Theme::font(13);
    font.setStrikeOut(done);
    return font;
}

// Plain text keeps anything that looks like markup in the text literal. The fixed policy holds the
// label at its own size, leaving spare width to the row's stretch.
Label *plainLabel(const QString &text, const QFont &font, const ZColor &color, QWidget *parent)
{
    auto *label = new Label(text, font, color, parent);
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

} // namespace

// --- DurationMenu ---

DurationMenu::DurationMenu(AppModel *model, const TaskItem &task, QWidget *parent) : QToolButton(parent)
{
    // A task without a duration shows the default one; nothing is stored until an option is
    // picked.
    setText(PlannerDuration::label(task.duration.value_or(Planner::defaultDuration)));
    setFont(Theme::font(12));
    setToolTip(Catalog::tr("Duration"));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // setMenu() does not take ownership, so the button is made the menu's parent to have it
    // deleted along with the button.
    auto *menu = new QMenu(this);
    for (const int minutes : PlannerDuration::options()) {
        // The action outlives the constructor's arguments, so the task is captured by value. The
        // edit sets the duration and leaves the other fields alone.
        menu->addAction(PlannerDuration::label(minutes), this, [model, task, minutes] {
            model->update(task, [minutes](TaskEdit &edit) { edit.duration = minutes; });
        });
    }
    setMenu(menu);
}

// Leaves no space for a frame or an arrow, as paintEvent() draws neither; with the fixed policy
// this is the button's size in a layout.
QSize DurationMenu::sizeHint() const
{
    return {Button::textWidth(font(), text()), QFontMetrics(font()).height()};
}

void DurationMenu::paintEvent(QPaintEvent *)
{
    // The label alone: no chrome and no arrow.
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(Theme::ink2.color());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// --- PlannerCard ---

std::optional<QColor> PlannerCard::tint(const TaskItem &task)
{
    // The first of the task's tags that has an entry decides: for tags home and work with only
    // work listed, work's colour is used. Later tags are not tried, whatever parse() makes of that
    // entry.
    const QMap<QString, QString> &colors = MarkdownStyler::snapshot.appearance.tagColors;
    for (const QString &tag : task.tags) {
        const auto found = colors.constFind(tag);
        if (found != colors.constEnd())
            return TagColors::parse(*found);
    }
    return std::nullopt;
}

std::optional<QString> PlannerCard::leftFromText(const QString &day)
{
    const auto date = TaskDay::date(day);
    // The date is written back and compared, so a text that can be read as a day but is not in
    // TaskDay's own form gives no label.
    if (!date || !date->isValid() || TaskDay::string(*date) != day)
        return std::nullopt;
    return Catalog::fill(Catalog::tr("Left from %@"), {DisplayText::formatted(*date, QStringLiteral("dMMM"))});
}

int PlannerCard::heightFor(const TaskItem &task, const std::optional<QString> &leftFrom, int width)
{
    const QFont title = titleFont(task.status == TaskStatus::done);
    // What the constructor's layout leaves for the title: a card 280 wide has 280 - 24 - 8 = 248,
    // less the status box. Line breaks are counted at this width.
    const int titleWidth = width - 2 * padding - TaskCheck::diameter - titleGap;
    // An empty title still takes the height of one line.
    const auto lines = std::max<qsizetype>(ElidedLabel::lines(title, task.title, titleWidth, titleLines).size(), 1);
    const int top = std::max(TaskCheck::diameter, int(lines) * QFontMetrics(title).lineSpacing());
    const QFont small = Theme::font(12);
    int facts = QFontMetrics(small).height();
    if (task.start)
        facts = std::max(facts, PaintedItem::textSize(small, *task.start).height());
    // A day that gives no text adds nothing here, just as the constructor then adds no label.
    if (leftFrom) {
        if (const auto text = leftFromText(*leftFrom))
            facts = std::max(facts, PaintedItem::textSize(small, *text).height());
    }
    // Comes to 28 plus the taller of box and title, plus the tallest fact.
    return padding + top + rowGap + facts + padding;
}

PlannerCard::PlannerCard(AppModel *model, const TaskItem &task, const std::optional<QString> &leftFrom, QWidget *parent)
    : QFrame(parent), m_model(model), m_task(task), m_tint(tint(task))
{
    const bool done = task.status == TaskStatus::done;
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(rowGap);

    auto *top = new QHBoxLayout;
    top->setSpacing(titleGap);
    m_check = new TaskCheck(model, task, this);
    top->addWidget(m_check, 0, Qt::AlignTop);
    m_title = new ElidedLabel(task.title, titleFont(done), done ? Theme::ink3 : Theme::ink, this);
    m_title->setMaximumLines(titleLines);
    // Lets presses on the title reach the card, so that it can be clicked and dragged there too.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(m_title, 1, Qt::AlignTop);
    stack->addLayout(top);

    auto *facts = new QHBoxLayout;
    facts->setSpacing(factGap);
    m_duration = new DurationMenu(model, task, this);
    facts->addWidget(m_duration, 0, Qt::AlignVCenter);
    if (task.start) {
        m_start = plainLabel(*task.start, Theme::font(12), Theme::accentText(), this);
        facts->addWidget(m_start, 0, Qt::AlignVCenter);
    }
    // The label is made only when the day can be read; otherwise the row simply goes without it.
    if (leftFrom) {
        if (const auto text = leftFromText(*leftFrom)) {
            m_leftFrom = plainLabel(*text, Theme::font(12), Theme::amber, this);
            facts->addWidget(m_leftFrom, 0, Qt::AlignVCenter);
        }
    }
    facts->addStretch(1);
    stack->addLayout(facts);

    new HoverSurface(this, radius);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    usePointerCursor(this);
    // Keyboard focus given to the card lands on its status box.
    setFocusProxy(m_check);
}

// Makes a new object on each call, which the caller takes over.
QMimeData *PlannerCard::dragData() const
{
    auto *data = new QMimeData;
    data->setText(AppModel::dragPayload(m_task));
    return data;
}

void PlannerCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    Shapes::fill(painter, area, radius, Theme::panel.color());
    // The wash is translucent, so it needs the panel fill beneath it. Copies are changed because
    // setAlphaF() alters the colour, and the wash and the border need different opacities from the
    // same tint.
    if (m_tint) {
        QColor wash = *m_tint;
        wash.setAlphaF(washOpacity);
        Shapes::fill(painter, area, radius, wash);
        QColor border = *m_tint;
        border.setAlphaF(borderOpacity);
        Shapes::strokeInside(painter, area, radius, border);
    } else {
        Shapes::strokeInside(painter, area, radius, Theme::line.color());
    }
}

void PlannerCard::mousePressEvent(QMouseEvent *event) { m_pointer.press(event); }

void PlannerCard::mouseMoveEvent(QMouseEvent *event) { m_pointer.move(this, m_task, event); }

// Press, move and release all go through m_pointer, and its answer to the release decides whether
// the task opens.
void PlannerCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pointer.release(this, event))
        m_model->open(m_task);
}

void PlannerCard::contextMenuEvent(QContextMenuEvent *event)
{
    TaskMenu::popUp(m_model, m_task, event->globalPos());
}

// --- PlannerMeeting ---

QString PlannerMeeting::time(const QDateTime &start)
{
    // Local time on a 24-hour clock in every locale, each part padded to two digits: five past
    // nine gives "09:05".
    const QTime clock = start.toLocalTime().time();
    return QStringLiteral("%1:%2").arg(clock.hour(), 2, 10, QChar(u'0')).arg(clock.minute(), 2, 10, QChar(u'0'));
}

// A count of zero or less gives an empty text; otherwise tr() puts the count in for %n.
QString PlannerMeeting::people(qsizetype count)
{
    if (count <= 0)
        return {};
    return Catalog::tr("%n people", nullptr, int(count));
}

PlannerMeeting::PlannerMeeting(const AgendaEvent &event, QWidget *parent) : QFrame(parent), m_event(event)
{
    // The text starts 12 + 3 + 8 = 23 from the left: padding, bar and gap. paintEvent() draws the
    // bar at the same 12 and 3, so these numbers belong together.
    auto *row = new QHBoxLayout(this);
    // The colour bar takes the left padding's first 3 points' place beside the text.
    row->setContentsMargins(padding + 3 + 8, padding, padding, padding);
    auto *stack = new QVBoxLayout;
    stack->setSpacing(4);
    m_title = new ElidedLabel(event.title, Theme::font(13), Theme::ink, this);
    m_title->setMaximumLines(2);
    stack->addWidget(m_title);
    auto *facts = new QHBoxLayout;
    facts->setSpacing(6);
    m_time = plainLabel(time(event.start), Theme::font(12), Theme::ink2, this);
    facts->addWidget(m_time, 0, Qt::AlignVCenter);
    // Without people no label is made, so no gap is left for an empty one.
    if (!event.people.isEmpty()) {
        m_people = plainLabel(people(event.people.size()), Theme::font(12), Theme::ink3, this);
        facts->addWidget(m_people, 0, Qt::AlignVCenter);
    }
    facts->addStretch(1);
    if (event.joinURL) {
        m_join = new Button(Catalog::tr("Join"), this);
        m_join->setFont(Theme::font(12));
        m_join->setTextColor(Theme::ink2);
        // Captured by value, so the click does not depend on the event passed to the constructor.
        const QUrl url(*event.joinURL);
        connect(m_join, &QAbstractButton::clicked, this, [url] { UrlOpener::open(url); });
        facts->addWidget(m_join, 0, Qt::AlignVCenter);
    }
    stack->addLayout(facts);
    row->addLayout(stack, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The event's own colour wins; the accent is asked for on each call, so a later repaint picks up a
// changed one.
QColor PlannerMeeting::barColor() const { return m_event.color.value_or(Theme::accent()); }

void PlannerMeeting::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    Shapes::fill(painter, area, PlannerCard::radius, Theme::panel.color());
    Shapes::strokeInside(painter, area, PlannerCard::radius, Theme::line.color());
    // The bar is as tall as the row inside the padding.
    const QRectF bar(padding, padding, 3, area.height() - 2 * padding);
    // An outline would make the bar wider than its 3 points.
    painter.setPen(Qt::NoPen);
    painter.setBrush(barColor());
    painter.drawPath(Shapes::capsule(bar));
}

} // namespace zelk
