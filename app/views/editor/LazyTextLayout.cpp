/*
 * Keeps one height for each block, first an estimate and then, once the block is laid out, the
 * real one. Painting, hit testing and questions about a block's rectangle find their block through
 * blockAt() and pass it to ensure(), which breaks it into lines, records the height and moves it
 * to its top. documentChanged() keeps m_height, m_laidAt and m_tree in step with the document's
 * blocks, and the other methods index them by block number. Since a new height shifts the blocks
 * below it, positions are worked out again on each request. The const methods do this work too, so
 * the state is mutable.
 */
#include "views/editor/LazyTextLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zelk {

namespace {

// How far above a block asked for the blocks are laid out too.
constexpr qreal settledAbove = 1200;

// What one line adds below itself: the block's line distance.
qreal lineSpacing(const QTextBlockFormat &format)
{
    return format.lineHeightType() == QTextBlockFormat::LineDistanceHeight ? format.lineHeight() : 0;
}

} // namespace

LazyTextLayout::LazyTextLayout(QTextDocument *document) : QAbstractTextDocumentLayout(document) {}

qreal LazyTextLayout::margin() const { return document()->documentMargin(); }

qreal LazyTextLayout::available() const
{
    const qreal page = document()->pageSize().width();
    // No page width: nothing wraps.
    if (page <= 0)
        return qreal(std::numeric_limits<int>::max() / 256);
    // At least 1, so a page narrower than its two margins still gives lines a positive width.
    return std::max<qreal>(1, page - 2 * margin());
}

LazyTextLayout::Measure LazyTextLayout::measure() const
{
    const QFontMetricsF metrics(document()->defaultFont());
    // Until the page has a width, lines are taken at a usual text width.
    const qreal width = document()->pageSize().width() > 0 ? available() : 600;
    // The spacing of the first block stands for every block's: a note's blocks share it.
    const QTextBlockFormat format = document()->begin().blockFormat();
    // Both divisions are held at 1 or more, since estimate() divides by the first value. A width
    // of 600 with characters 8 wide on average gives 75 a line.
    return {std::max<qreal>(1, width / std::max<qreal>(1, metrics.averageCharWidth())), std::ceil(metrics.height()),
            lineSpacing(format), format.topMargin(), format.bottomMargin()};
}

// A block's length counts its closing separator, hence the 1 taken off, and an empty block still
// has one line. With 75 characters a line, 200 characters make 3 lines; at 17 a line, 7 of spacing
// and a bottom margin of 4 that is 3 * 24 + 4 = 76.
qreal LazyTextLayout::estimate(const QTextBlock &block, const Measure &measure) const
{
    const qreal lines = std::max<qreal>(1, std::ceil(qreal(block.length() - 1) / measure.perLine));
    return measure.above + lines * (measure.lineHeight + measure.spacing) + measure.below;
}

// The tree counts from 1: node i sums as many blocks as its lowest set bit, i & (~i + 1), ending
// with block i - 1. Node 12 has low bit 4 and covers blocks 8 to 11: the height of block 11, node
// 11 (block 10) and node 10 (blocks 8 and 9). Nodes up to `from` cover only blocks before it, so
// they can stay, as far as the old tree reached.
void LazyTextLayout::rebuild(std::size_t from) const
{
    const std::size_t n = m_height.size();
    from = std::min(from, m_tree.empty() ? 0 : m_tree.size() - 1);
    m_tree.resize(n + 1);
    // A node covers its own block and the nodes just below it; those before `from` stand.
    for (std::size_t i = from + 1; i <= n; ++i) {
        double sum = m_height[i - 1];
        const std::size_t low = i & (~i + 1);
        for (std::size_t below = 1; below < low; below *= 2)
            sum += m_tree[i - below];
        m_tree[i] = sum;
    }
    double total = 0;
    for (std::size_t i = n; i > 0; i -= i & (~i + 1))
        total += m_tree[i];
    m_total = total;
}

void LazyTextLayout::setHeight(int number, qreal height) const
{
    const double change = height - m_height[std::size_t(number)];
    if (change == 0)
        return;
    m_height[std::size_t(number)] = height;
    m_total += change;
    // Goes through just the nodes that cover this block: for block 4 in a tree of 16 these are 5,
    // 6, 8 and 16.
    for (std::size_t i = std::size_t(number) + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += change;
}

qreal LazyTextLayout::top(int number) const
{
    double sum = 0;
    // Adds up the heights of the blocks before this one: for block 6, node 6 (blocks 4 and 5) and
    // node 4 (blocks 0 to 3).
    for (std::size_t i = std::size_t(std::clamp<int>(number, 0, int(m_height.size()))); i > 0; i -= i & (~i + 1))
        sum += m_tree[i];
    return margin() + sum;
}

// Walks down the tree in halving steps, passing over as many whole blocks as fit above y. With
// three blocks 20 high, no margin and y at 45, node 2 (40) fits and leaves 5, node 3 (20) does
// not, so the answer is block 2. A y on a boundary belongs to the lower block.
int LazyTextLayout::blockAt(qreal y) const
{
    const std::size_t n = m_height.size();
    if (n == 0)
        return 0;
    double rest = y - margin();
    std::size_t at = 0;
    std::size_t step = 1;
    while (step * 2 <= n)
        step *= 2;
    for (; step > 0; step /= 2)
        if (at + step <= n && m_tree[at + step] <= rest) {
            at += step;
            rest -= m_tree[at];
        }
    return int(std::min(at, n - 1));
}

void LazyTextLayout::reset() const
{
    QTextDocument *doc = document();
    m_height.clear();
    m_height.reserve(std::size_t(doc->blockCount()));
    const Measure sizes = measure();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        m_height.push_back(estimate(block, sizes));
    // Generations start at 1, so 0 marks every block as not laid out.
    m_laidAt.assign(m_height.size(), 0);
    rebuild(0);
}

void LazyTextLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    const int count = doc->blockCount();
    const int before = int(m_height.size());
    const int change = count - before;
    const QTextBlock firstBlock = doc->findBlock(from);
    const int first = firstBlock.isValid() ? firstBlock.blockNumber() : 0;
    const QTextBlock lastBlock = doc->findBlock(from + charsAdded);
    const int lastNew = lastBlock.isValid() ? lastBlock.blockNumber() : count - 1;
    // The number the last touched block had before the change. Splitting block 3 of 10 gives 11
    // blocks, first 3 and lastNew 4, so lastOld is 3: one old entry makes way for two. Where the
    // numbers do not fit together, everything is estimated anew.
    const int lastOld = lastNew - change;
    if (before == 0 || lastOld < first || lastOld >= before || lastNew < first) {
        reset();
    } else if (change == 0) {
        // The same blocks: laid out again when asked, their heights meanwhile as they were.
        if (first == 0 && lastNew == count - 1)
            ++m_generation;
        else
            std::fill(m_laidAt.begin() + first, m_laidAt.begin() + lastNew + 1, 0);
    } else {
        std::vector<double> made;
        made.reserve(std::size_t(lastNew - first + 1));
        const Measure sizes = measure();
        for (QTextBlock block = firstBlock; block.isValid() && made.size() < std::size_t(lastNew - first + 1); block = block.next())
            made.push_back(estimate(block, sizes));
        m_height.erase(m_height.begin() + first, m_height.begin() + lastOld + 1);
        m_height.insert(m_height.begin() + first, made.begin(), made.end());
        m_laidAt.erase(m_laidAt.begin() + first, m_laidAt.begin() + lastOld + 1);
        m_laidAt.insert(m_laidAt.begin() + first, made.size(), 0);
        // Text added at the end (a long note going in) builds only the nodes after it.
        rebuild(std::size_t(first));
    }
    Q_UNUSED(charsRemoved);
    // Heights from the first changed block on may differ, so all below its top is repainted; the
    // huge size merely means everything.
    Q_EMIT update(QRectF(0, top(first), 1e9, 1e9));
    sizeChanged();
}

// Lays the block out only if its generation is stale or it has no lines. The position is set on
// every call, even without new lines, because blocks above may have changed height since the last
// one.
void LazyTextLayout::ensure(const QTextBlock &block) const
{
    const int number = block.blockNumber();
    if (number < 0 || std::size_t(number) >= m_height.size())
        return;
    QTextLayout *layout = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    if (m_laidAt[std::size_t(number)] != m_generation || layout->lineCount() == 0) {
        QTextOption option = document()->defaultTextOption();
        option.setTextDirection(block.textDirection());
        layout->setTextOption(option);
        const qreal spacing = lineSpacing(format);
        const qreal width = available();
        qreal y = 0;
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            // The spacing follows the last line too, as in estimate(): two lines of 17 with 7 of
            // spacing make 48.
            y += std::ceil(line.ascent() + line.descent()) + spacing;
        }
        layout->endLayout();
        m_laidAt[std::size_t(number)] = m_generation;
        setHeight(number, format.topMargin() + y + format.bottomMargin());
        sizeChanged();
    }
    layout->setPosition(QPointF(margin() + format.leftMargin(), top(number) + format.topMargin()));
}

void LazyTextLayout::settle(const QTextBlock &block) const
{
    // Read before ensure(), which marks the block as laid out. Callers must have checked that the
    // block's number is in range. During a paint the blocks above are left alone, as new heights
    // there would move what is being drawn.
    const bool fresh = m_laidAt[std::size_t(block.blockNumber())] != m_generation;
    ensure(block);
    if (!fresh || m_drawing)
        return;
    // The blocks a screen above it laid out too: a caret brought into view, or a line found
    // there, stays where it is once they are painted.
    qreal above = 0;
    for (QTextBlock before = block.previous(); before.isValid() && above < settledAbove; before = before.previous()) {
        ensure(before);
        above += m_height[std::size_t(before.blockNumber())];
    }
    // The real heights above may have shifted this block, so it is moved to its new top.
    ensure(block);
}

qsizetype LazyTextLayout::laidOutBlocks() const
{
    return std::count(m_laidAt.begin(), m_laidAt.end(), m_generation);
}

void LazyTextLayout::sizeChanged() const
{
    if (m_total == m_sizeTold)
        return;
    if (m_drawing) {
        // Not from inside a paint: the scroll bars would change under it.
        if (!m_sizeQueued) {
            m_sizeQueued = true;
            // One queued call serves however many heights a paint changes; it compares the totals
            // again when it runs.
            QMetaObject::invokeMethod(const_cast<LazyTextLayout *>(this), [this] {
                m_sizeQueued = false;
                sizeChanged();
            }, Qt::QueuedConnection);
        }
        return;
    }
    // Noted before the signal, so a slot that asks the layout for something does not set off the
    // same signal again.
    m_sizeTold = m_total;
    Q_EMIT const_cast<LazyTextLayout *>(this)->documentSizeChanged(documentSize());
}

QSizeF LazyTextLayout::documentSize() const
{
    const qreal page = document()->pageSize().width();
    return QSizeF(page > 0 ? page : 0, m_total + 2 * margin());
}

QRectF LazyTextLayout::frameBoundingRect(QTextFrame *) const
{
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF LazyTextLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid() || block.document() != document())
        return {};
    const int number = block.blockNumber();
    if (number < 0 || std::size_t(number) >= m_laidAt.size())
        return {};
    settle(block);
    const QTextBlockFormat format = block.blockFormat();
    // The margins are taken off because the layout's position already lies below the top one: a
    // block of 52 with a bottom margin of 4 returns 48.
    const qreal height = m_height[std::size_t(block.blockNumber())] - format.topMargin() - format.bottomMargin();
    return QRectF(block.layout()->position(), QSizeF(available(), std::max<qreal>(0, height)));
}

int LazyTextLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    QTextDocument *doc = document();
    if (m_height.empty())
        return -1;
    if (accuracy == Qt::ExactHit && (point.y() < margin() || point.y() > m_total + margin()))
        return -1;
    QTextBlock block = doc->findBlockByNumber(blockAt(point.y()));
    if (!block.isValid())
        return -1;
    settle(block);
    // Laid out, the blocks above may have moved it: the block at the point now.
    block = doc->findBlockByNumber(blockAt(point.y()));
    ensure(block);
    const QTextLayout *layout = block.layout();
    const QPointF local = point - layout->position();
    if (layout->lineCount() == 0)
        return accuracy == Qt::ExactHit ? -1 : block.position();
    QTextLine line = layout->lineAt(layout->lineCount() - 1);
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine each = layout->lineAt(i);
        // The gap below a line counts as that line. With lines at 0 and 24, each 17 high, a point
        // at 20 picks the first; an exact hit then rejects it, as 20 lies past 17. A point below
        // all lines keeps the last.
        if (local.y() < each.y() + each.height() || (i + 1 < layout->lineCount() && local.y() < layout->lineAt(i + 1).y())) {
            line = each;
            break;
        }
    }
    if (accuracy == Qt::ExactHit) {
        if (local.y() < line.y() || local.y() > line.y() + line.height())
            return -1;
        if (local.x() < line.x() || local.x() > line.x() + line.naturalTextWidth())
            return -1;
    }
    return block.position() + line.xToCursor(local.x());
}

void LazyTextLayout::draw(QPainter *painter, const PaintContext &context)
{
    QTextDocument *doc = document();
    if (m_height.empty())
        return;
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());
    m_drawing = true;
    painter->setPen(context.palette.color(QPalette::Text));
    bool ok = false;
    // Qt's text control leaves the caret's width as a property on the layout; without a usable
    // value it is 1.
    int cursorWidth = property("cursorWidth").toInt(&ok);
    if (!ok || cursorWidth <= 0)
        cursorWidth = 1;
    // Goes down from the block at the top of the clip. Laying a block out moves only those after
    // it, so what is already painted stays right.
    for (QTextBlock block = doc->findBlockByNumber(blockAt(clip.top())); block.isValid(); block = block.next()) {
        ensure(block);
        QTextLayout *layout = block.layout();
        const QRectF bounds = blockBoundingRect(block);
        if (bounds.top() > clip.bottom())
            break;
        const int start = block.position();
        const int length = block.length();
        QList<QTextLayout::FormatRange> selections;
        for (const Selection &selection : context.selections) {
            // Cut to this block and counted from its start: a selection from 95 to 130 over a
            // block at 100 of length 20 becomes 0 with length 20.
            const int from = std::max(selection.cursor.selectionStart(), start);
            const int to = std::min(selection.cursor.selectionEnd(), start + length);
            if (to > from)
                selections.append({from - start, to - from, selection.format});
        }
        layout->draw(painter, QPointF(0, 0), selections, clip);
        const bool holdsCursor = (context.cursorPosition >= start && context.cursorPosition < start + length) ||
                                 (context.cursorPosition < -1 && !layout->preeditAreaText().isEmpty());
        if (holdsCursor) {
            // Below -1 the position stands for a place in the text being composed: -2 is its start
            // and -5 three characters in. Exactly -1 means no caret.
            const int at = context.cursorPosition < -1 ? layout->preeditAreaPosition() - (context.cursorPosition + 2)
                                                       : context.cursorPosition - start;
            layout->drawCursor(painter, QPointF(0, 0), at, cursorWidth);
        }
    }
    m_drawing = false;
}

} // namespace zelk
