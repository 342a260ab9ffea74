/*
 * Turns a table's Markdown into a picture in two stages. The first parses the text, measures the
 * cells and fixes column widths and row heights in a card; the second paints that card into
 * whatever rectangle it is given. The finished picture holds the card and is kept in a cache
 * shared by all callers, so a repeated request skips parsing and measuring. Fonts and sizes are
 * settled when the card is made, colours only when it is painted.
 */
#include "views/editor/TableRenderer.h"

#include "design/Theme.h"
#include "vault/MarkdownTable.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>
#include <memory>

namespace zelk {

namespace {

// The floor for narrowing, not for layout: a column whose text is short keeps its smaller natural
// width, which can be as little as 25.
constexpr qreal minimumColumn = 64;
constexpr qreal cellPaddingX = 12;
constexpr qreal cellPaddingY = 8;
constexpr qreal lineSpacing = 3;

struct Cell
{
    QString text;
    QFont font;
    Qt::Alignment alignment;
};

// A measured table, in its own coordinates from (0, 0). Row 0 of `grid` is the header, and
// `heights` has one entry for each row of `grid`.
struct Card
{
    std::vector<std::vector<Cell>> grid;
    std::vector<qreal> widths;
    std::vector<qreal> heights;
    QSizeF size;
};

QHash<QString, DrawnImage> &cache()
{
    static QHash<QString, DrawnImage> images;
    return images;
}

Cell cell(const QString &markdown, bool header, MarkdownTable::Alignment alignment)
{
    const MarkdownTable::Plain plain = MarkdownTable::plain(markdown);
    // Columns with no stated alignment fall to the left, like those marked left.
    const Qt::Alignment align = alignment == MarkdownTable::Alignment::center  ? Qt::AlignHCenter
                                : alignment == MarkdownTable::Alignment::right ? Qt::AlignRight
                                                                               : Qt::AlignLeft;
    return {plain.text, Theme::font(14, header || plain.isBold ? QFont::DemiBold : QFont::Normal), align};
}

// The cell's text laid out in `width`; returns its height.
qreal layOut(QTextLayout &layout, const Cell &cell, qreal width)
{
    layout.setText(cell.text);
    layout.setFont(cell.font);
    QTextOption option(cell.alignment);
    // Breaks inside a word when it is wider than the column, so a long address cannot run into the
    // next cell.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // At least 1, as the padding can use up the whole width of a narrow column.
        line.setLineWidth(std::max<qreal>(width, 1));
        // Spacing goes between lines only: three lines of 17 make 17 * 3 + 2 * 3 = 57.
        if (count++ > 0)
            y += lineSpacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

qreal naturalWidth(const Cell &cell) { return QFontMetricsF(cell.font).horizontalAdvance(cell.text); }

void paint(const Card &card, QPainter &painter, const QRectF &target)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    // Maps card units to the target, so the same card can be drawn at another size. An empty card
    // skips this, as it would divide by zero.
    if (card.size.width() > 0 && card.size.height() > 0)
        painter.scale(target.width() / card.size.width(), target.height() / card.size.height());
    const QRectF bounds(QPointF(0, 0), card.size);
    // Taken after the translation and scaling, so the clip comes back in card units and can be
    // compared with row positions.
    const QRectF visible = painter.hasClipping() ? painter.clipBoundingRect() : bounds;
    QPainterPath frame;
    // Inset by half a unit so that the outline, 1 wide and centred on the path, stays inside the
    // card.
    frame.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(frame, Theme::panel.color());
    painter.save();
    // Keeps the header shade and the hair lines out of the rounded corners. The inner restore
    // lifts this clip before the outline is drawn, which would otherwise lose its outer half.
    painter.setClipPath(frame, Qt::IntersectClip);
    const QColor line = Theme::lineColor.color();
    painter.fillRect(QRectF(0, 0, card.size.width(), card.heights.empty() ? 0 : card.heights[0]),
                     Theme::surface().color());
    painter.setPen(Theme::ink.color());
    qreal top = 0;
    QTextLayout layout;
    for (size_t r = 0; r < card.grid.size(); ++r) {
        const qreal height = card.heights[r];
        if (visible.top() <= top + height && visible.bottom() >= top) {
            qreal left = 0;
            for (size_t c = 0; c < card.grid[r].size(); ++c) {
                const qreal width = card.widths[c];
                // The same width as when the row was measured, so the lines break alike and fit
                // the stored height.
                layOut(layout, card.grid[r][c], width - 2 * cellPaddingX);
                layout.draw(&painter, QPointF(left + cellPaddingX, top + cellPaddingY));
                left += width;
            }
            if (r + 1 < card.grid.size())
                painter.fillRect(QRectF(0, top + height - 0.5, card.size.width(), 1), line);
        }
        // Rows that were skipped count too, or the ones below would move up.
        top += height;
    }
    qreal x = 0;
    for (size_t c = 0; c + 1 < card.widths.size(); ++c) {
        x += card.widths[c];
        painter.fillRect(QRectF(x - 0.5, 0, 1, card.size.height()), line);
    }
    painter.restore();
    painter.setPen(QPen(line, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(frame);
    painter.restore();
}

DrawnImage draw(const MarkdownTable &table, qreal maxWidth, const QString &identity)
{
    auto card = std::make_shared<Card>();
    // At least one column even for an empty header, so the card still has a width.
    const size_t columns = std::max<size_t>(1, size_t(table.header.size()));
    const auto alignment = [&](size_t c) {
        return c < table.alignments.size() ? table.alignments[c] : MarkdownTable::Alignment::left;
    };
    std::vector<Cell> header;
    for (qsizetype c = 0; c < table.header.size(); ++c)
        header.push_back(cell(table.header[c], true, alignment(size_t(c))));
    card->grid.push_back(std::move(header));
    for (const QStringList &row : table.rows) {
        std::vector<Cell> cells;
        for (qsizetype c = 0; c < row.size(); ++c)
            cells.push_back(cell(row[c], false, alignment(size_t(c))));
        card->grid.push_back(std::move(cells));
    }
    std::vector<qreal> natural(columns, 0);
    for (const auto &row : card->grid)
        for (size_t c = 0; c < row.size() && c < columns; ++c)
            natural[c] = std::max(natural[c], naturalWidth(row[c]));
    // The extra 1 is slack against rounding: text 50.3 wide gives 51 + 24 + 1 = 76, which leaves
    // 52 for the text and no needless wrap.
    for (qreal &width : natural)
        width = std::ceil(width) + 2 * cellPaddingX + 1;
    card->widths = TableRenderer::narrowed(std::move(natural), maxWidth);
    QTextLayout layout;
    for (const auto &row : card->grid) {
        // A row without cells still gets a line's height, 18 + 16 = 34 with its padding.
        qreal height = row.empty() ? 18 : 0;
        for (size_t c = 0; c < row.size() && c < columns; ++c)
            height = std::max(height, std::ceil(layOut(layout, row[c], card->widths[c] - 2 * cellPaddingX)));
        card->heights.push_back(height + 2 * cellPaddingY);
    }
    qreal width = 0, height = 0;
    for (const qreal w : card->widths)
        width += w;
    for (const qreal h : card->heights)
        height += h;
    card->size = QSizeF(width, height);
    // The paint function shares ownership of the card, which therefore outlives this call and
    // lasts as long as a copy of the function does.
    return {card->size, [card](QPainter &painter, const QRectF &target) { paint(*card, painter, target); },
            QStringLiteral("table:") + identity};
}

} // namespace

std::vector<qreal> TableRenderer::narrowed(std::vector<qreal> widths, qreal maxWidth)
{
    // Starts below zero, so after the sum it is the amount by which the columns are too wide.
    // Widths 200 and 100 with a limit of 250 give 50; the first column may give up to 100, gives
    // 50, and the result is 150 and 100.
    qreal excess = -maxWidth;
    for (const qreal w : widths)
        excess += w;
    while (excess > 0.5) {
        std::optional<size_t> widest;
        for (size_t i = 0; i < widths.size(); ++i)
            if (widths[i] > minimumColumn && (!widest || widths[i] > widths[*widest]))
                widest = i;
        // Every column is at 64 or less, so the total may stay above `maxWidth`.
        if (!widest)
            break;
        qreal next = 0;
        bool found = false;
        for (size_t i = 0; i < widths.size(); ++i)
            if (widths[i] > minimumColumn && widths[i] < widths[*widest] && (!found || widths[i] > next)) {
                next = widths[i];
                found = true;
            }
        // No narrower column above the floor is left to aim for, so the floor itself is the
        // target.
        if (!found)
            next = minimumColumn;
        const qreal gap = widths[*widest] - next;
        // A gap of 1 or less would make for tiny steps, so the column gives a full 1, or what is
        // left of the excess, and the loop keeps moving.
        const qreal take = gap > 1 ? std::min(gap, excess) : excess > 1 ? 1 : excess;
        widths[*widest] = std::max(minimumColumn, widths[*widest] - take);
        excess -= take;
    }
    return widths;
}

std::optional<DrawnImage> TableRenderer::image(const QString &source, qreal maxWidth)
{
    // The fraction is cut off, so widths 400.2 and 400.9 share the picture made for whichever was
    // asked for first.
    const QString key = QString::number(qint64(maxWidth)) + u'|' + source;
    QHash<QString, DrawnImage> &images = cache();
    if (const auto found = images.constFind(key); found != images.cend())
        return *found;
    const std::optional<MarkdownTable> table = MarkdownTable::parse(source);
    if (!table)
        return std::nullopt;
    DrawnImage picture = draw(*table, maxWidth, key);
    // The whole cache is dropped rather than its oldest entries, and the new picture then starts
    // it afresh.
    if (images.size() > 200)
        images.clear();
    images.insert(key, picture);
    return picture;
}

qsizetype TableRenderer::cachedCount() { return cache().size(); }

void TableRenderer::clearCache() { cache().clear(); }

} // namespace zelk
