/*
 * Lays out, paints and hit-tests a list of completion rows that the controller owns. A change of
 * completion or candidate lists runs place, which stores the row count and moves the widget; a
 * change of highlight only scrolls and repaints. The size, the hit test and the scroll limits all
 * derive from that stored count, so it must be current before any of them is asked. Painting and
 * clicks fetch the rows afresh, and a click hands its row to commit, whose change of completion
 * comes back through the signal and hides the popup.
 */
#include "views/editor/CompletionPopup.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/Theme.h"
#include "views/editor/EditorController.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace zelk {

namespace {

// Room around the card for its shadow.
constexpr int shadowSide = 14;
constexpr int shadowTop = 8;
constexpr int shadowBottom = 20;
constexpr int margin = 5;
constexpr int titleHeight = 26;

// Chooses the heading above the rows. The switch covers each enumerator, so the empty string after
// it serves only a value outside the enum.
QString sectionTitle(EditorController::Kind kind)
{
    switch (kind) {
    case EditorController::Kind::note: return Catalog::tr("Link a note");
    case EditorController::Kind::tag: return Catalog::tr("Add a tag");
    case EditorController::Kind::command: return Catalog::tr("Formats");
    case EditorController::Kind::diagram: return Catalog::tr("Embed a diagram");
    }
    return {};
}

} // namespace

CompletionPopup::CompletionPopup(EditorController *controller, QWidget *area) : QFrame(area), m_controller(controller)
{
    setObjectName(QStringLiteral("CompletionPopup"));
    setFocusPolicy(Qt::NoFocus);
    // Presses and wheel turns on the popup end here instead of travelling on to the text area
    // underneath, where they would move the caret or scroll the text.
    setAttribute(Qt::WA_NoMousePropagation);
    // A child widget would otherwise appear together with its parent, before there is a row to
    // show.
    hide();
    connect(controller, &EditorController::completionChanged, this, &CompletionPopup::place);
    connect(controller, &EditorController::listsChanged, this, &CompletionPopup::place);
    // A new highlight changes neither the rows nor the anchor, so the geometry stays and only the
    // scroll offset and the pixels are refreshed.
    connect(controller, &EditorController::selectedChanged, this, [this] {
        keepSelectedInView();
        update();
    });
}

QRect CompletionPopup::card() const
{
    // Height comes from m_rows, capped at listLimit: 4 rows give 10 + 26 + 120 = 156, while 10
    // rows or more give 10 + 26 + 300 = 336.
    return QRect(shadowSide, shadowTop, cardWidth, 2 * margin + titleHeight + std::min(rowHeight * m_rows, listLimit));
}

void CompletionPopup::place()
{
    // A destroyed controller reads as null through the QPointer and counts as no rows, which hides
    // the popup just as a closed completion does.
    const int rows = m_controller && m_controller->completion() ? int(m_controller->items().size()) : 0;
    if (rows == 0) {
        hide();
        m_rows = 0;
        return;
    }
    // An offset from a longer list could lie past the end of a shorter one: scrolled by 60, a list
    // cut to 2 rows would show nothing.
    if (rows != m_rows)
        m_scroll = 0;
    // Must precede card(), whose height depends on it.
    m_rows = rows;
    const QWidget *area = parentWidget();
    const QPoint anchor = m_controller->completion()->anchor;
    const int height = card().height();
    // Below the anchor if the card fits there, else above, clearing the line by 30. With an area
    // 400 high, an anchor at 300 and a card of 156, 400 is not more than 462, so y becomes 300 -
    // 156 - 30 = 114.
    int y = area->height() > anchor.y() + height + 6 ? anchor.y() + 6 : anchor.y() - height - 30;
    y = std::max(0, y);
    // Shifts the card left when it would cross the right edge; an area narrower than the card pins
    // it to 0.
    const int x = std::min(anchor.x(), std::max(0, area->width() - cardWidth));
    // x and y place the card itself, so the widget starts earlier by the shadow's room and is
    // larger by it on each side.
    setGeometry(x - shadowSide, y - shadowTop, cardWidth + 2 * shadowSide, height + shadowTop + shadowBottom);
    keepSelectedInView();
    show();
    raise();
    update();
}

// Moves the scroll offset by the least that makes the selected row wholly visible, and leaves it
// alone if it already is. It relies on m_rows, so place calls it after setting the count.
void CompletionPopup::keepSelectedInView()
{
    if (!m_controller)
        return;
    const int selected = m_controller->selected();
    const int visible = std::min(rowHeight * m_rows, listLimit);
    // The controller stores the selection without checking it against the rows, so an index
    // outside the list is ignored here.
    if (selected < 0 || selected >= m_rows)
        return;
    if (selected * rowHeight < m_scroll)
        m_scroll = selected * rowHeight;
    else if ((selected + 1) * rowHeight > m_scroll + visible)
        m_scroll = (selected + 1) * rowHeight - visible;
}

// Turns a point in widget coordinates into a row index, or -1 for the shadow, the margins and the
// title. The offset is added before dividing: 50 below the list's top with a scroll of 45 gives 95
// / 30, row 3.
int CompletionPopup::rowAt(const QPoint &point) const
{
    const QRect box = card();
    const int top = box.top() + margin + titleHeight;
    const int visible = std::min(rowHeight * m_rows, listLimit);
    if (point.x() < box.left() + margin || point.x() >= box.right() - margin || point.y() < top || point.y() >= top + visible)
        return -1;
    const int row = (point.y() - top + m_scroll) / rowHeight;
    return row < m_rows ? row : -1;
}

void CompletionPopup::paintEvent(QPaintEvent *)
{
    if (!m_controller || !m_controller->completion())
        return;
    const std::vector<EditorController::Item> rows = m_controller->items();
    if (rows.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the one-pixel outline drawn along this shape falls on whole
    // pixels rather than blurring over two.
    const QRectF box = QRectF(card()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A soft shadow, 6 down: rings of falling opacity.
    for (int ring = 14; ring > 0; ring -= 2) {
        QPainterPath shadow;
        shadow.addRoundedRect(box.translated(0, 6).adjusted(-ring / 2.0, -ring / 2.0, ring / 2.0, ring / 2.0), 10 + ring / 2.0,
                              10 + ring / 2.0);
        // The outermost ring gets an alpha of 1 and the innermost 7 out of 255; as the rings
        // overlap, the shadow adds up to its darkest next to the card.
        painter.fillPath(shadow, QColor(0, 0, 0, int(0.12 * 255 * (14 - ring + 2) / 14 / 4)));
    }
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    painter.fillPath(shape, Theme::panel.color());
    painter.setPen(QPen(Theme::line.color(), 1));
    painter.drawPath(shape);

    const EditorController::Kind kind = m_controller->completion()->kind;
    painter.setFont(Theme::font(11, QFont::Medium));
    painter.setPen(Theme::ink3.color());
    const QRectF title(box.left() + margin + 8, box.top() + margin + 4, box.width() - 2 * margin - 16, titleHeight - 8);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, sectionTitle(kind));

    const int top = card().top() + margin + titleHeight;
    const int visible = std::min(rowHeight * m_rows, listLimit);
    // Rows cut by the scroll offset are still painted in full, so without the clip they would run
    // over the title or the lower margin.
    painter.setClipRect(QRect(card().left(), top, cardWidth, visible));
    const QColor accentText = Theme::accentText().color();
    const int selected = m_controller->selected();
    // Starts at the row that crosses the top edge: a scroll of 45 begins with row 1, drawn 15
    // above the list.
    for (int i = m_scroll / rowHeight; i < int(rows.size()); ++i) {
        const int y = top + i * rowHeight - m_scroll;
        if (y >= top + visible)
            break;
        const EditorController::Item &item = rows[std::size_t(i)];
        const bool on = i == selected;
        const QRectF row(card().left() + margin, y, cardWidth - 2 * margin, rowHeight);
        if (on) {
            QPainterPath back;
            back.addRoundedRect(row, 6, 6);
            painter.fillPath(back, Theme::accentSoft().color());
        }
        qreal x = row.left() + 8;
        if (item.command) {
            const QRectF mark(x, row.top() + 4, 24, 22);
            QPainterPath back;
            back.addRoundedRect(mark, 5, 5);
            painter.fillPath(back, on ? Theme::panel.color() : Theme::surface().color());
            painter.setFont(Theme::font(11, QFont::DemiBold));
            painter.setPen(on ? accentText : Theme::ink2.color());
            painter.drawText(mark, Qt::AlignCenter, SlashCommands::glyph(*item.command));
            x += 24 + 8;
        } else {
            // Centred on the row's height, unlike the taller command box above, which has a fixed
            // inset of 4.
            const QRectF mark(x, row.center().y() - 7, 14, 14);
            const QColor color = on ? accentText : Theme::ink3.color();
            if (item.isNew) {
                Icon::paint(painter, QStringLiteral("plus"), mark, color);
            } else if (kind == EditorController::Kind::tag) {
                painter.setFont(Theme::font(13, QFont::DemiBold));
                painter.setPen(color);
                painter.drawText(mark, Qt::AlignCenter, QStringLiteral("#"));
            } else {
                Icon::paint(painter, QStringLiteral("file"), mark, color);
            }
            x += 14 + 8;
        }
        const QString label = !item.isNew ? item.name
                              : kind == EditorController::Kind::tag
                                  ? Catalog::fill(Catalog::tr("Create tag “%@”"), {item.name})
                                  : Catalog::fill(Catalog::tr("Create page “%@”"), {item.name});
        painter.setFont(Theme::font(13));
        painter.setPen(on ? accentText : Theme::ink.color());
        // The width is what remains between the mark and the right padding, and the label is
        // elided to it.
        const QRectF text(x, row.top(), row.right() - 8 - x, rowHeight);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(label, Qt::ElideRight, int(text.width())));
    }
}

void CompletionPopup::mousePressEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    if (row < 0 || !m_controller) {
        // A press beside the rows is swallowed and leaves the completion open.
        event->accept();
        return;
    }
    // A copy of the rows, which keeps the committed item alive while commit closes the completion
    // it came from.
    const std::vector<EditorController::Item> rows = m_controller->items();
    if (row < int(rows.size()))
        m_controller->commit(rows[std::size_t(row)]);
    event->accept();
}

void CompletionPopup::wheelEvent(QWheelEvent *event)
{
    // How far the list can scroll: 15 rows take 450, so at most 150; a list that fits gives 0 and
    // stays put.
    const int most = std::max(0, rowHeight * m_rows - listLimit);
    // Qt reports 120 for one notch of a common wheel, so a notch moves the list by 30, one row.
    // The highlight does not follow.
    m_scroll = std::clamp(m_scroll - event->angleDelta().y() / 4, 0, most);
    update();
    event->accept();
}

} // namespace zelk
