/*
 * Arranges two columns by the width at hand, with one threshold deciding both the height reported
 * and the geometry applied. heightForWidth() and setGeometry() have to keep choosing the same
 * arrangement from the same width, or the space reserved won't match what is drawn.
 */
#include "views/today/TodayColumns.h"

namespace zelk {

namespace {

// An absent or empty item, such as a hidden widget's, takes no height. Otherwise the height
// follows the width where the item supports that, else its hint.
int heightAt(QLayoutItem *item, int width)
{
    if (!item || item->isEmpty())
        return 0;
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

QVBoxLayout *column(QWidget *host)
{
    auto *widget = new QWidget(host);
    auto *stack = new QVBoxLayout(widget);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    stack->setAlignment(Qt::AlignTop);
    return stack;
}

} // namespace

TodayColumnsLayout::TodayColumnsLayout(QWidget *parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

// Deletes the layout items only; the column widgets belong to their parent widget.
TodayColumnsLayout::~TodayColumnsLayout() { qDeleteAll(m_items); }

void TodayColumnsLayout::addItem(QLayoutItem *item) { m_items << item; }

int TodayColumnsLayout::count() const { return int(m_items.size()); }

QLayoutItem *TodayColumnsLayout::itemAt(int index) const { return index >= 0 && index < m_items.size() ? m_items[index] : nullptr; }

QLayoutItem *TodayColumnsLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

// With a main minimum of 300 the result is 480 + 16 + 340 = 836; with 600 it is 956.
int TodayColumnsLayout::sideBySideWidth() const
{
    const int main = m_items.isEmpty() ? 0 : m_items[0]->minimumSize().width();
    return std::max(mainMinimum, main) + gap + sideWidth;
}

int TodayColumnsLayout::heightForWidth(int width) const
{
    QLayoutItem *main = itemAt(0);
    QLayoutItem *side = itemAt(1);
    if (width >= sideBySideWidth())
        return std::max(heightAt(main, width - gap - sideWidth), heightAt(side, sideWidth));
    // The gap counts only when the side column has height, so an empty one adds nothing below the
    // main column.
    const int below = heightAt(side, width);
    return heightAt(main, width) + (below > 0 ? gap + below : 0);
}

QSize TodayColumnsLayout::sizeHint() const
{
    const int width = sideBySideWidth();
    return {width, heightForWidth(width)};
}

QSize TodayColumnsLayout::minimumSize() const
{
    // Only the main column's own minimum is reported. Reporting the side by side width would keep
    // the parent from shrinking far enough to stack the columns.
    const int width = m_items.isEmpty() ? 0 : m_items[0]->minimumSize().width();
    return {width, 0};
}

void TodayColumnsLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    QLayoutItem *main = itemAt(0);
    QLayoutItem *side = itemAt(1);
    if (!main)
        return;
    // The flag changes only here, so isSideBySide() tells the arrangement of the last layout pass.
    m_sideBySide = rect.width() >= sideBySideWidth();
    if (m_sideBySide) {
        const int mainWidth = rect.width() - gap - sideWidth;
        // Each column gets its own height rather than the taller one's, so both stay aligned at
        // the top.
        main->setGeometry(QRect(rect.left(), rect.top(), mainWidth, heightAt(main, mainWidth)));
        if (side)
            side->setGeometry(QRect(rect.left() + mainWidth + gap, rect.top(), sideWidth, heightAt(side, sideWidth)));
        return;
    }
    const int mainHeight = heightAt(main, rect.width());
    main->setGeometry(QRect(rect.left(), rect.top(), rect.width(), mainHeight));
    if (side)
        side->setGeometry(QRect(rect.left(), rect.top() + mainHeight + gap, rect.width(), heightAt(side, rect.width())));
}

TodayColumns::TodayColumns(QWidget *parent)
    : QWidget(parent), m_layout(new TodayColumnsLayout(this)), m_main(column(this)), m_side(column(this))
{
    // The order matters: the layout treats its first item as the main column and its second as the
    // side column.
    m_layout->addWidget(m_main->parentWidget());
    m_layout->addWidget(m_side->parentWidget());
}

} // namespace zelk
