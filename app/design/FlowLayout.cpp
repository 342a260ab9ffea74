/*
 * Places child items in wrapped lines and reports how tall they become at a given width. One
 * static function computes the placement from plain sizes; the height query, the size hint and the
 * final placement all feed it from the same size list, so their answers agree. Margins stay
 * outside it: the callers take them off the width or the rectangle and add them to a reported
 * size.
 */
#include "design/FlowLayout.h"

#include <QWidget>
#include <algorithm>
#include <limits>

namespace zelk {

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items, and takeAt hands that ownership over, so the loop runs until it
    // returns null.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

FlowLayout::Arrangement FlowLayout::arrange(int width, const QList<QSize> &sizes, int spacing)
{
    Arrangement arrangement;
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    int used = 0;
    for (const QSize &size : sizes) {
        // At width 100 and spacing 6, three items of 40 by 10 start at x 0, at x 46 and, since 92
        // + 40 passes 100, on a new line at y 16; the size is 86 by 26. The 64-bit sum cannot
        // overflow when sizeHint passes the largest int.
        if (x > 0 && qint64(x) + size.width() > width) {
            y += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        arrangement.origins.append(QPoint(x, y));
        x += size.width() + spacing;
        used = std::max(used, x - spacing);
        lineHeight = std::max(lineHeight, size.height());
    }
    arrangement.size = sizes.isEmpty() ? QSize(0, 0) : QSize(used, y + lineHeight);
    return arrangement;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

// A hidden item keeps an entry of zero size, because setGeometry pairs sizes and origins with the
// items by index.
QList<QSize> FlowLayout::sizes() const
{
    // Hidden widgets take no room.
    QList<QSize> sizes;
    for (QLayoutItem *item : m_items)
        sizes.append(item->isEmpty() ? QSize(0, 0) : item->sizeHint());
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return arrange(width - margins.left() - margins.right(), sizes(), m_spacing).size.height() + margins.top() + margins.bottom();
}

QSize FlowLayout::sizeHint() const
{
    // With the width left open everything sits on one line.
    const QMargins margins = contentsMargins();
    return arrange(std::numeric_limits<int>::max(), sizes(), m_spacing).size.grownBy(margins);
}

QSize FlowLayout::minimumSize() const
{
    QSize widest(0, 0);
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            widest = widest.expandedTo(item->minimumSize());
    return widest.grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QList<QSize> all = sizes();
    const Arrangement arrangement = arrange(area.width(), all, m_spacing);
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setGeometry(QRect(area.topLeft() + arrangement.origins.at(i), all.at(i)));
}

} // namespace zelk
