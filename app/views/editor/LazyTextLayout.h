// The note editor's document layout: it lays out only the blocks that are asked for (painted,
// hit, holding the caret) and takes every other block's height from its length, so that what
// a note costs follows what is on the screen, not how long the note is. Block tops come from a
// Fenwick tree over the heights: finding the block at a height, or the top of a block, is a
// walk of log(blocks) steps; a change of the number of blocks builds it again from the first block changed.
// Lines are spaced as the editor's block formats ask (the line distance below each line, the
// margins above and below a block). A block's QTextLayout stands at its top whenever the layout
// is asked about it. Main thread only.
#pragma once

#include <QAbstractTextDocumentLayout>
#include <vector>

class QTextBlock;

namespace zelk {

class LazyTextLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT

public:
    explicit LazyTextLayout(QTextDocument *document);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // How many blocks are laid out at the current width now.
    qsizetype laidOutBlocks() const;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // The block laid out at the current width (its height recorded) and standing at its top.
    void ensure(const QTextBlock &block) const;
    // The same, and when it was not laid out yet, the blocks a screen above it too.
    void settle(const QTextBlock &block) const;
    // What a block's height is estimated by: characters a line, a line's height and spacing,
    // the margins above and below a block.
    struct Measure
    {
        qreal perLine;
        qreal lineHeight;
        qreal spacing;
        qreal above;
        qreal below;
    };
    Measure measure() const;
    qreal estimate(const QTextBlock &block, const Measure &measure) const;
    // Room for text inside the page.
    qreal available() const;
    qreal margin() const;
    // The top of block `number` in the document, its margin above included.
    qreal top(int number) const;
    // The number of the block whose room holds `y`, clamped to the blocks there are.
    int blockAt(qreal y) const;
    void setHeight(int number, qreal height) const;
    // The tree again from block `from` on, the nodes before it as they were.
    void rebuild(std::size_t from) const;
    void reset() const;
    void sizeChanged() const;

    mutable std::vector<double> m_height;
    mutable std::vector<double> m_tree;
    // The generation each block was laid out in; 0 for never.
    mutable std::vector<quint32> m_laidAt;
    mutable double m_total = 0;
    mutable quint32 m_generation = 1;
    mutable qreal m_sizeTold = -1;
    mutable bool m_drawing = false;
    mutable bool m_sizeQueued = false;
};

} // namespace zelk
