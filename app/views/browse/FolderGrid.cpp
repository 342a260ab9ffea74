/*
 * Draws collections as folder cards that open on hover, plus a small switch between list and
 * folders. The grid works out its columns from its width, then fill() builds cards for the cells
 * in sight and runs again on show, on resize and on scrolling. A card sorts its notes for the
 * folder art; hover and window activation both lead to follow(), which springs the art between
 * closed and open. Clicks leave through the model's route, while the picker just emits the choice.
 * Grid items and card slots share one index, which must stay aligned.
 */
#include "views/browse/FolderGrid.h"

#include "design/Catalog.h"
#include "design/FolderArt.h"
#include "design/Motion.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "model/AppModel.h"
#include "views/browse/CollectionMenu.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace zelk {

QString rawValue(CollectionLayout layout)
{
    return layout == CollectionLayout::list ? QStringLiteral("list") : QStringLiteral("folders");
}

std::optional<CollectionLayout> collectionLayoutFromRawValue(QStringView text)
{
    // Matching is exact and case-sensitive, so "List" gives nothing and the caller has to supply
    // its own default.
    if (text == u"list")
        return CollectionLayout::list;
    if (text == u"folders")
        return CollectionLayout::folders;
    return std::nullopt;
}

// --- The picker ---

namespace {

SurfaceButton *layoutOption(const QString &text, bool selected, QWidget *parent)
{
    auto *button = new SurfaceButton(selected, 6, parent);
    button->setAccessibleName(text);
    button->setFixedHeight(24);
    auto *inside = new QHBoxLayout(button);
    inside->setContentsMargins(10, 0, 10, 0);
    auto *label = new Label(text, Theme::font(12, QFont::Medium), selected ? Theme::ink : Theme::ink2, button);
    // Mouse events go past the label to the button, so pressing on the text counts as pressing the
    // option.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(label);
    return button;
}

// x(t) of a critically damped spring released from rest, scaled to reach 1 at the end.
qreal spring(qreal progress)
{
    // With 380 ms, omega is 2π / 0.38, about 16.5 per second. Halfway through, omega * t is π and
    // the raw curve is at about 0.82.
    constexpr qreal omega = 2 * M_PI / (FolderCard::springMs / 1000.0);
    const auto at = [](qreal t) { return 1 - (1 + omega * t) * std::exp(-omega * t); };
    // The raw curve has reached just 0.986 when time runs out. Dividing by that makes the last
    // value exactly 1, so the folder doesn't jump at the end; the halfway value becomes about
    // 0.83.
    const qreal end = at(FolderCard::springMs / 1000.0);
    return at(progress * FolderCard::springMs / 1000.0) / end;
}

} // namespace

// The selected look is fixed at construction. A click emits chosen but changes neither m_layout
// nor the two options, so showing another choice takes a new picker.
CollectionLayoutPicker::CollectionLayoutPicker(CollectionLayout layout, QWidget *parent)
    : QWidget(parent), m_layout(layout), m_list(layoutOption(Catalog::tr("List"), layout == CollectionLayout::list, this)),
      m_folders(layoutOption(Catalog::tr("Folders"), layout == CollectionLayout::folders, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    row->addWidget(m_list);
    row->addWidget(m_folders);
    m_list->setObjectName(QStringLiteral("layoutList"));
    m_folders->setObjectName(QStringLiteral("layoutFolders"));
    connect(m_list, &QAbstractButton::clicked, this, [this] { Q_EMIT chosen(CollectionLayout::list); });
    connect(m_folders, &QAbstractButton::clicked, this, [this] { Q_EMIT chosen(CollectionLayout::folders); });
}

SurfaceButton *CollectionLayoutPicker::option(CollectionLayout layout) const
{
    return layout == CollectionLayout::list ? m_list : m_folders;
}

void CollectionLayoutPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel outline on whole pixels; without it the line would
    // blur and be cut at the widget's edge.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    Shapes::fill(painter, area, 8, Theme::surface().color());
    painter.setPen(QPen(Theme::line.color(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area, 8, 8);
}

// --- A card ---

QList<Note> FolderCard::newestNotes(const FolderNode &folder)
{
    QList<Note> notes = folder.allNotes();
    std::stable_sort(notes.begin(), notes.end(), [](const Note &a, const Note &b) { return a.modified > b.modified; });
    return notes;
}

FolderCard::FolderCard(AppModel *model, const CollectionSummary &item, const QString &detail,
                       const std::optional<ZColor> &dot, QWidget *parent)
    : QWidget(parent), m_model(model), m_item(item)
{
    QList<FolderArt::Paper> papers;
    for (const Note &note : newestNotes(item.folder))
        papers.append({note.id, note.title});
    m_art = new FolderArt(papers, false, this);
    connect(m_art, &FolderArt::opened, this, [this](const FolderArt::Paper &paper) {
        m_model->setRoute(Route::noteWith(paper.id));
    });

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addWidget(m_art, 0, Qt::AlignHCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    // This stretch and the one after the name keep dot and name centred together as a pair.
    nameRow->addStretch(1);
    if (dot) {
        auto *status = new StatusDot(*dot, this);
        status->setObjectName(QStringLiteral("cardDot"));
        nameRow->addWidget(status, 0, Qt::AlignVCenter);
    }
    const QFont nameFont = Theme::font(14, QFont::Medium);
    auto *name = new Label(item.name(), nameFont, Theme::ink, this);
    name->setObjectName(QStringLiteral("cardName"));
    // A collection name containing markup is shown as typed, not rendered.
    name->setTextFormat(Qt::PlainText);
    nameRow->addWidget(name, 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    auto *line = new Label(detail, Theme::font(12), Theme::ink2, this);
    line->setObjectName(QStringLiteral("cardDetail"));
    line->setTextFormat(Qt::PlainText);
    line->setAlignment(Qt::AlignHCenter);
    texts->addWidget(line);
    stack->addLayout(texts);
    stack->addStretch(1);
    // One line each: the width of the cell cuts them.
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A minimum of 1 lets the layout squeeze a long name below its natural width. The cap of 276 -
    // 24 = 252 leaves 24 pixels beside the name in a column of the minimum width.
    name->setMinimumWidth(1);
    name->setMaximumWidth(FolderGrid::minimumColumn - 24);

    setFixedHeight(cardHeight);
    setAttribute(Qt::WA_Hover);
    usePointerCursor(this);
    setAccessibleName(item.name());
    setFocusPolicy(Qt::NoFocus);

    m_animation.setDuration(springMs);
    QEasingCurve curve;
    curve.setCustomType(spring);
    m_animation.setEasingCurve(curve);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_art->setOpenness(value.toReal());
    });
}

bool FolderCard::isOpen() const
{
    return m_hovering && window()->isActiveWindow();
}

void FolderCard::follow()
{
    const bool open = isOpen();
    // Nothing to do when the art already has the wanted state and is at rest. While the spring is
    // running the call goes on, and restarts it from the current openness.
    if (open == m_art->isOpen() && m_animation.state() == QAbstractAnimation::Stopped)
        return;
    m_animation.stop();
    // Must be read before setOpen(), which moves the art to its end state and would lose the
    // starting point.
    const qreal from = m_art->openness();
    m_art->setOpen(open);
    // An opening card is stacked above its sibling cards.
    if (open)
        raise();
    // Under reduced motion the art simply stays at the end state just set.
    if (Motion::reduced())
        return;
    // The art snapped to its end; the spring carries it there from where it was.
    m_art->setOpenness(from);
    // Starting from the current openness keeps a reversal smooth: a card left at 0.6 runs from 0.6
    // to 0, and halfway through is at about 0.1.
    m_animation.setStartValue(from);
    m_animation.setEndValue(open ? 1.0 : 0.0);
    m_animation.start();
}

void FolderCard::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    follow();
}

void FolderCard::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void FolderCard::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void FolderCard::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button while the left one is held clears the flag, so that cancels the
    // click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void FolderCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The exchange stands first so that every release clears the flag, whichever button it was.
    // Dragging off the card before letting go is no click.
    const bool clicked = std::exchange(m_pressed, false) && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    event->accept();
    // The route change comes last, so no member is touched after it if it takes this card's screen
    // down.
    if (clicked)
        m_model->setRoute(Route::folder(m_item.id()));
}

QMenu *FolderCard::menu() const
{
    auto *menu = new QMenu;
    CollectionMenu::fill(*menu, m_model, m_item.folder);
    return menu;
}

void FolderCard::contextMenuEvent(QContextMenuEvent *event)
{
    // exec() blocks until the menu closes, then the pointer deletes it. Nothing of the card is
    // read afterwards.
    std::unique_ptr<QMenu> shown(menu());
    shown->exec(event->globalPos());
}

// The window can gain or lose activation under a resting pointer, with no enter or leave event, so
// the open state is worked out again here.
void FolderCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        follow();
}

bool FolderCard::event(QEvent *event)
{
    // A window's activation reaches its children as ActivationChange; a card also looks again
    // when it comes into a window.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        follow();
    return QWidget::event(event);
}

// --- The grid ---

FolderGrid::FolderGrid(AppModel *model, const QList<CollectionSummary> &items,
                       const std::function<QString(const CollectionSummary &)> &detail,
                       const std::function<std::optional<ZColor>(const CollectionSummary &)> &dot, QWidget *parent)
    : QWidget(parent), m_model(model), m_items(items), m_detail(detail), m_dot(dot), m_cards(items.size())
{
    // The height depends on the width through heightForWidth(), which layouts consult only when
    // the policy says so. The card slots all start null, one for each item.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int FolderGrid::columns() const
{
    // n columns need 276n + 16(n - 1) pixels, hence the extra gap in the division: 568 gives 584 /
    // 292 = 2, while 567 gives 1. Narrower grids still get one column, which also avoids a
    // division by zero.
    return std::max(1, (width() + columnSpacing) / (minimumColumn + columnSpacing));
}

int FolderGrid::heightForWidth(int width) const
{
    // Same formula as columns(), but for a proposed width; the two must change together or cards
    // would overrun the height.
    const int perRow = std::max(1, (width + columnSpacing) / (minimumColumn + columnSpacing));
    // Rounds up: 7 items at 3 per row make 3 rows, 3 * 238 + 2 * 28 = 770 high. No items make 0,
    // not a negative gap.
    const int rows = int((m_items.size() + perRow - 1) / perRow);
    return rows == 0 ? 0 : rows * FolderCard::cardHeight + (rows - 1) * rowSpacing;
}

QSize FolderGrid::sizeHint() const
{
    return {minimumColumn, heightForWidth(std::max(width(), minimumColumn))};
}

QRect FolderGrid::cellRect(int index) const
{
    const int perRow = columns();
    // At width 900 three columns get (900 - 32) / 3 = 289 each, so item 4 sits at x 305, y 266.
    // Pixels left by the division stay free at the right.
    const int cell = (width() - (perRow - 1) * columnSpacing) / perRow;
    const int row = index / perRow;
    const int column = index % perRow;
    return {column * (cell + columnSpacing), row * (FolderCard::cardHeight + rowSpacing), cell, FolderCard::cardHeight};
}

QList<FolderCard *> FolderGrid::cards() const
{
    QList<FolderCard *> made;
    for (const QPointer<FolderCard> &card : m_cards)
        if (card)
            made.append(card);
    return made;
}

FolderCard *FolderGrid::card(const QString &id) const
{
    // Null means either an unknown id or a card not made yet.
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).id() == id)
            return m_cards.at(i);
    return nullptr;
}

void FolderGrid::fill()
{
    QScrollArea *scroll = ScrollPage::around(this);
    // A row beyond either edge, so a scroll shows cards already made.
    const QRect sight = ScrollPage::sight(this, scroll, FolderCard::cardHeight);
    // fill() runs many times, so the flag keeps the scroll bar connected just once.
    if (scroll && !m_watching) {
        m_watching = true;
        connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &FolderGrid::fill);
    }
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const QRect cell = cellRect(int(i));
        // Cards once made are kept when scrolled away; a slot whose card was deleted reads null
        // and is filled again.
        if (m_cards.at(i) || !cell.intersects(sight))
            continue;
        const CollectionSummary &item = m_items.at(i);
        // Both callbacks run now, perhaps long after construction, so they must be set and
        // whatever they capture must still be alive.
        auto *card = new FolderCard(m_model, item, m_detail(item), m_dot(item), this);
        card->setGeometry(cell);
        // Needed because a child added to an already visible parent stays hidden until shown.
        card->show();
        m_cards[i] = card;
    }
}

void FolderGrid::place()
{
    for (qsizetype i = 0; i < m_cards.size(); ++i)
        if (m_cards.at(i))
            m_cards.at(i)->setGeometry(cellRect(int(i)));
}

void FolderGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The rows' height follows the width; the page scrolls over all of it.
    const int height = heightForWidth(width());
    // Setting the height only when it differs avoids needless layout passes from within a resize.
    if (minimumHeight() != height)
        setMinimumHeight(height);
    // Existing cards move to their new cells first, then cells newly in sight get theirs.
    place();
    fill();
}

void FolderGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fill();
}

} // namespace zelk
