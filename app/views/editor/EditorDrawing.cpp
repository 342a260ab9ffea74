/*
 * Paints pictures, badges and list marks at the places where a document's text is laid out. A
 * style result gives them as character positions; place turns a position into a line with its
 * geometry, and the drawing follows from that in document coordinates. paintBehind shifts the
 * painter by the scroll offset and calls paint, which finds the blocks meeting the exposed
 * rectangle and draws only the entries that reach them. The search relies on each list in the
 * result being in document order.
 */
#include "views/editor/EditorDrawing.h"

#include "design/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>

namespace zelk::EditorDrawing {

namespace {

// The text's left edge and width inside the document.
qreal left(const QTextDocument &document) { return document.documentMargin(); }

// The document margin is taken off on both sides; an unset text width, which Qt gives as -1, ends
// up as 0 instead of a negative number.
qreal available(const QTextDocument &document)
{
    return std::max<qreal>(0, document.textWidth() - 2 * document.documentMargin());
}

// The line is a light handle into the block's layout, so a Place is for immediate use and must not
// be kept across an edit or a new layout.
struct Place
{
    QTextBlock block;
    QTextLine line;
    QPointF origin; // the layout's position in the document
};

// Finds the line that holds a document position; nothing comes back if the position has no block
// or no line. Lines count from their block's start, so position 112 in a block at 100 is looked up
// as 12.
std::optional<Place> place(const QTextDocument &document, qsizetype index)
{
    const QTextBlock block = document.findBlock(int(index));
    if (!block.isValid() || !block.layout())
        return std::nullopt;
    // Asked of the layout first: it lays the block out and stands it at its top.
    if (QAbstractTextDocumentLayout *documentLayout = document.documentLayout())
        documentLayout->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout->lineForTextPosition(int(index - block.position()));
    if (!line.isValid())
        return std::nullopt;
    return Place{block, line, layout->position()};
}

// Binary search for the first entry whose key is not below `from`: with the keys 5, 12 and 20 and
// `from` 12 it is the second. The entries must be sorted by the key that `start` returns.
template<typename T, typename Start>
auto firstFrom(const std::vector<T> &entries, qsizetype from, const Start &start)
{
    return std::lower_bound(entries.begin(), entries.end(), from,
                            [&](const T &entry, qsizetype at) { return start(entry) < at; });
}

// Draws a range as one rounded box per line it covers. A range from 10 to 30 on a line ending at
// 18 gives a box for 10 to 18 and continues at 18 on the next line.
void drawBadge(QPainter &painter, const QTextDocument &document, const TextRange &range, const QColor &fill)
{
    for (qsizetype at = range.start; at < range.end();) {
        const std::optional<Place> p = place(document, at);
        if (!p)
            return;
        const qsizetype lineStart = p->block.position() + p->line.textStart();
        const qsizetype lineEnd = lineStart + p->line.textLength();
        const qsizetype to = std::min(range.end(), lineEnd);
        const qreal x1 = p->line.cursorToX(int(at - p->block.position()));
        const qreal x2 = p->line.cursorToX(int(to - p->block.position()));
        if (x2 > x1) {
            // A little short of the line, so that badges on two lines stay apart; on a tall
            // line (a heading) the badge sits down on the text's baseline.
            const qreal height = std::min<qreal>(21, p->line.height() - 2);
            const qreal top = p->origin.y() + p->line.y() + std::max<qreal>(1, p->line.height() - height - 1);
            QPainterPath path;
            path.addRoundedRect(QRectF(p->origin.x() + x1 - 3, top, x2 - x1 + 6, height), 6, 6);
            painter.fillPath(path, fill);
        }
        // No progress means that the line's text is used up, as at the end of a block; without
        // this return the loop would ask for the same line forever.
        if (to <= at)
            return;
        at = to;
    }
}

} // namespace

qreal textWidth(const QTextEdit &edit)
{
    const qreal width = available(*edit.document());
    // Falls back to 560 while the document has no usable width, so that callers do not size their
    // content to almost nothing.
    return width <= 100 ? 560 : width;
}

// Gives the picture's rectangle in document coordinates, and only for the very first position of
// its source, so one picture answers to one index.
std::optional<QRectF> imageRect(const QTextDocument &document, const StyleResult &result, qsizetype index)
{
    const StyleImage *image = result.imageAt(index);
    if (!image || image->range.start != index || image->range.length <= 0)
        return std::nullopt;
    // The room is the source's last line: the picture ends 8 above its bottom, so the spacing
    // of the hidden lines above it never opens a gap.
    const std::optional<Place> last = place(document, image->range.end() - 1);
    if (!last)
        return std::nullopt;
    const qreal width = available(document);
    const QSizeF size = image->image.size;
    // Pictures shrink to the available width but never grow: 1200 by 400 in a width of 600 is
    // scaled by 0.5 to 600 by 200. The lower bound of 1 avoids dividing by zero.
    const qreal scale = width > 0 ? std::min<qreal>(1, width / std::max<qreal>(size.width(), 1)) : 1;
    const qreal bottom = last->origin.y() + last->line.y() + last->line.height() - 8;
    return QRectF(left(document), bottom - size.height() * scale, size.width() * scale, size.height() * scale);
}

// Draws one mark from the top left corner `at` of its place in the line. Only the rule uses
// `width`; the other marks have fixed sizes.
void drawMark(QPainter &painter, StyleMark::Kind kind, QPointF at, qreal width)
{
    const qreal x = at.x(), y = at.y();
    const QColor accent = Theme::accent();
    // Pen, brush and render hint change below, and the saved state keeps them from reaching
    // whatever the caller draws next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case StyleMark::Kind::quote: {
        QColor bar = accent;
        bar.setAlphaF(0.45f);
        QPainterPath path;
        path.addRoundedRect(QRectF(x + 1, y + 1, 3, 22), 1.5, 1.5);
        painter.fillPath(path, bar);
        break;
    }
    case StyleMark::Kind::rule: painter.fillRect(QRectF(x, y + 11, width, 1), Theme::lineColor.color()); break;
    case StyleMark::Kind::bullet:
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawEllipse(QRectF(x + 3, y + 8, 5, 5));
        break;
    case StyleMark::Kind::done: {
        const QRectF box(x + 0.75, y + 3.75, 14.5, 14.5);
        QPainterPath path;
        path.addRoundedRect(box, 4, 4);
        painter.fillPath(path, accent);
        QPen pen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        const QPointF tick[] = {{box.left() + 3.5, box.center().y() + 0.5},
                                {box.left() + 6.2, box.center().y() + 3},
                                {box.right() - 3.2, box.top() + 4}};
        painter.drawPolyline(tick, 3);
        break;
    }
    case StyleMark::Kind::open: {
        QPainterPath path;
        // The stroke of 1.5 lies half outside the path, so the outline fills a square of 16
        // starting at x and y + 3.
        path.addRoundedRect(QRectF(x + 0.75, y + 3.75, 14.5, 14.5), 4, 4);
        painter.strokePath(path, QPen(Theme::ink3.color(), 1.5));
        break;
    }
    }
    painter.restore();
}

// Works in document coordinates throughout, so the painter must already be shifted for scrolling.
// Badges come first, then pictures, then marks, and later ones cover earlier ones where they meet.
void paint(QPainter &painter, const QTextDocument &document, const StyleResult &result, const QRectF &exposed)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    if (!layout || document.isEmpty())
        return;
    // The characters of the blocks that meet the exposed rectangle.
    const int hit = layout->hitTest(QPointF(exposed.left(), std::max<qreal>(0, exposed.top())), Qt::FuzzyHit);
    // hitTest can answer -1 for no position, which is taken as the document's start.
    QTextBlock first = document.findBlock(std::max(0, hit));
    // A block laid out across the top edge starts above it: step back until its top is above.
    while (first.isValid() && first.previous().isValid() && layout->blockBoundingRect(first).top() > exposed.top())
        first = first.previous();
    // Walks down until a block starts below the rectangle, so only blocks near the visible part
    // are laid out, however long the document is.
    QTextBlock last = first;
    for (QTextBlock next = first.next(); next.isValid() && layout->blockBoundingRect(next).top() <= exposed.bottom();
         next = next.next())
        last = next;
    if (!first.isValid())
        return;
    const qsizetype from = first.position();
    // Exclusive, and past the last block's separator, so entries at the very end of that block
    // still count.
    const qsizetype to = last.position() + last.length();

    const QColor badgeFill = Theme::accentSoft().color();
    // Searched by end but stopped by start: a badge that begins before the first block and reaches
    // into it is still found, and the first one starting at or after `to` ends the loop.
    for (auto badge = firstFrom(result.badges, from, [](const StyleBadge &b) { return b.range.end(); });
         badge != result.badges.end() && badge->range.start < to; ++badge)
        drawBadge(painter, document, badge->range, badgeFill);

    // A picture stands over its source, ending on its last line: one whose source ends above
    // the first block cannot meet the rectangle, and its blocks are not laid out for it.
    for (auto image = firstFrom(result.images, from, [](const StyleImage &i) { return i.range.end(); });
         image != result.images.end() && image->range.start < to; ++image) {
        const std::optional<QRectF> rect = imageRect(document, result, image->range.start);
        // Having its source in range does not mean that the picture meets the rectangle, as it can
        // be higher or lower than its source. An empty paint function is skipped, since calling it
        // would throw.
        if (rect && rect->intersects(exposed) && image->image.paint)
            image->image.paint(painter, *rect);
    }

    const qreal width = available(document);
    for (auto mark = firstFrom(result.marks, from, [](const StyleMark &m) { return m.index; });
         mark != result.marks.end() && mark->index < to; ++mark) {
        // A position without a line skips just this mark, and the ones after it are still drawn.
        const std::optional<Place> p = place(document, mark->index);
        if (!p)
            continue;
        const qreal x = p->line.cursorToX(int(mark->index - p->block.position()));
        drawMark(painter, mark->kind, QPointF(p->origin.x() + x, p->origin.y() + p->line.y()), width);
    }
}

// Has to run inside the viewport's paint event, as Qt lets a widget be painted only there.
void paintBehind(QTextEdit &edit, const StyleResult &result, const QRect &exposed)
{
    const QPoint offset(edit.horizontalScrollBar()->value(), edit.verticalScrollBar()->value());
    QPainter painter(edit.viewport());
    painter.translate(-offset);
    // The exposed rectangle moves the opposite way to the painter: scrolled down by 200, the
    // viewport's row 50 is row 250 of the document, and what is drawn at 250 lands at 50.
    paint(painter, *edit.document(), result, QRectF(exposed.translated(offset)));
}

} // namespace zelk::EditorDrawing
