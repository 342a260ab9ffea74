/*
 * Works out the sizes and the final rectangle of a layout item that has no widget behind it, from
 * a Shape of hints, policy and bounds. A layout asks for the hint, minimum, maximum and expanding
 * directions, then passes a rectangle to setGeometry, which shrinks and aligns it and stores what
 * geometry() returns. A hidden item answers zero or nothing and keeps its last rectangle, so a
 * painter must not take that rectangle as a sign that the part shows. Text sizes come from one
 * cache shared by the whole process without a lock, so textSize belongs on the main thread.
 */
#include "views/tasks/PaintedItem.h"

#include <QCache>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStyle>

namespace zelk {

// The sizes follow QWidgetItem's rules for a widget of the same hints, policy and bounds.

PaintedItem::PaintedItem(Shape shape, Qt::Alignment alignment) : QLayoutItem(alignment), m_shape(std::move(shape)) {}

// Hint, minimum and maximum are all `size`, so no stretch or spare room changes it. The minimum
// hint stays invalid and loses to the hint wherever the two are compared.
PaintedItem::Shape PaintedItem::fixed(const QSize &size)
{
    return {size, QSize(-1, -1), QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed), size, size};
}

namespace {

struct Measured
{
    // Part of the key because the same text in another size or weight measures differently.
    QFont font;
    QString text;
    bool operator==(const Measured &) const = default;
};

// Must cover the same members as operator==, or equal keys could hash apart and be measured again.
size_t qHash(const Measured &key, size_t seed = 0) { return qHashMulti(seed, key.font, key.text); }

} // namespace

QSize PaintedItem::textSize(const QFont &font, const QString &text)
{
    // Rows, cards and days are made again with every change of their tasks, mostly with the
    // same few texts (days, priorities, counts): each is measured once.
    static QCache<Measured, QSize> sizes(4096);
    if (const QSize *found = sizes.object({font, text}))
        return *found;
    // A label measures its text at any width it could be given.
    const QSize size = QFontMetrics(font).boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, text).size();
    // The cache owns the new object. Each entry costs 1, so the limit of 4096 is a number of
    // texts.
    sizes.insert({font, text}, new QSize(size));
    return size;
}

// The minimum is applied last, so it wins over the maximum. A hint of 30 with a minimum hint of
// 40, a maximum of 35 and no minimum gives 35.
QSize PaintedItem::boundedHint() const
{
    return m_shape.hint.expandedTo(m_shape.minimumHint).boundedTo(m_shape.maximum).expandedTo(m_shape.minimum);
}

QSize PaintedItem::sizeHint() const
{
    if (isEmpty())
        return {0, 0};
    QSize size = boundedHint();
    // An ignored direction asks for no room here, even with an explicit minimum; minimumSize still
    // reports that one.
    if (m_shape.policy.horizontalPolicy() == QSizePolicy::Ignored)
        size.setWidth(0);
    if (m_shape.policy.verticalPolicy() == QSizePolicy::Ignored)
        size.setHeight(0);
    return size;
}

QSize PaintedItem::minimumSize() const
{
    if (isEmpty())
        return {0, 0};
    const QSizePolicy &policy = m_shape.policy;
    QSize size(0, 0);
    // A direction that may shrink goes down to its minimum hint, any other keeps the larger hint.
    // With a hint of 80 and a minimum hint of 20, Preferred gives 20 and Fixed gives 80.
    if (policy.horizontalPolicy() != QSizePolicy::Ignored)
        size.setWidth(policy.horizontalPolicy() & QSizePolicy::ShrinkFlag ? m_shape.minimumHint.width()
                                                                           : std::max(m_shape.hint.width(), m_shape.minimumHint.width()));
    if (policy.verticalPolicy() != QSizePolicy::Ignored)
        size.setHeight(policy.verticalPolicy() & QSizePolicy::ShrinkFlag ? m_shape.minimumHint.height()
                                                                         : std::max(m_shape.hint.height(), m_shape.minimumHint.height()));
    size = size.boundedTo(m_shape.maximum);
    // An explicit minimum replaces the computed width, even a larger one.
    if (m_shape.minimum.width() > 0)
        size.setWidth(m_shape.minimum.width());
    if (m_shape.minimum.height() > 0)
        size.setHeight(m_shape.minimum.height());
    // Turns the -1 of an invalid minimum hint into 0.
    return size.expandedTo(QSize(0, 0));
}

QSize PaintedItem::maximumSize() const
{
    if (isEmpty())
        return {0, 0};
    const Qt::Alignment align = alignment();
    // Aligned both ways, the item accepts a cell of any size, and setGeometry places the part
    // inside it.
    if ((align & Qt::AlignHorizontal_Mask) && (align & Qt::AlignVertical_Mask))
        return {QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX};
    QSize size = m_shape.maximum;
    const QSize hint = m_shape.hint.expandedTo(m_shape.minimumHint).expandedTo(m_shape.minimum);
    // Without the grow flag the hint is the limit, but only while no explicit maximum is set.
    if (size.width() == QWIDGETSIZE_MAX && !(align & Qt::AlignHorizontal_Mask)
        && !(m_shape.policy.horizontalPolicy() & QSizePolicy::GrowFlag))
        size.setWidth(hint.width());
    if (size.height() == QWIDGETSIZE_MAX && !(align & Qt::AlignVertical_Mask)
        && !(m_shape.policy.verticalPolicy() & QSizePolicy::GrowFlag))
        size.setHeight(hint.height());
    if (align & Qt::AlignHorizontal_Mask)
        size.setWidth(QLAYOUTSIZE_MAX);
    if (align & Qt::AlignVertical_Mask)
        size.setHeight(QLAYOUTSIZE_MAX);
    return size;
}

Qt::Orientations PaintedItem::expandingDirections() const
{
    if (isEmpty())
        return {};
    Qt::Orientations directions = m_shape.policy.expandingDirections();
    if (alignment() & Qt::AlignHorizontal_Mask)
        directions &= ~Qt::Horizontal;
    if (alignment() & Qt::AlignVertical_Mask)
        directions &= ~Qt::Vertical;
    return directions;
}

bool PaintedItem::hasHeightForWidth() const { return !isEmpty() && bool(m_shape.heightForWidth); }

int PaintedItem::heightForWidth(int width) const
{
    if (!hasHeightForWidth())
        return -1;
    // std::clamp needs a Shape whose minimum height is not above its maximum.
    return std::max(std::clamp(m_shape.heightForWidth(width), m_shape.minimum.height(), m_shape.maximum.height()), 0);
}

void PaintedItem::setGeometry(const QRect &rect)
{
    if (isEmpty())
        return;
    const Qt::Alignment align = alignment();
    QSize size = rect.size().boundedTo(maximumSize());
    if (align & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)) {
        QSize preferred = sizeHint();
        const QSize own = m_shape.hint.expandedTo(m_shape.minimum);
        // sizeHint gives 0 for an ignored direction, which would make an aligned part vanish, so
        // its own hint is used.
        if (m_shape.policy.horizontalPolicy() == QSizePolicy::Ignored)
            preferred.setWidth(own.width());
        if (m_shape.policy.verticalPolicy() == QSizePolicy::Ignored)
            preferred.setHeight(own.height());
        // The width is settled first because the height may follow from it.
        if (align & Qt::AlignHorizontal_Mask)
            size.setWidth(std::min(size.width(), preferred.width()));
        if (align & Qt::AlignVertical_Mask)
            size.setHeight(std::min(size.height(), hasHeightForWidth() ? heightForWidth(size.width()) : preferred.height()));
    }
    int x = rect.x();
    int y = rect.y();
    // Swaps left and right in a right-to-left layout. Without a horizontal flag the leading edge
    // counts, so only a centring flag reaches the last branch.
    const Qt::Alignment horizontal = QStyle::visualAlignment(QGuiApplication::layoutDirection(), align);
    if (horizontal & Qt::AlignRight)
        x += rect.width() - size.width();
    else if (!(horizontal & Qt::AlignLeft))
        x += (rect.width() - size.width()) / 2;
    if (align & Qt::AlignBottom)
        y += rect.height() - size.height();
    else if (!(align & Qt::AlignTop))
        y += (rect.height() - size.height()) / 2;
    // As a widget keeps its own bounds whatever it is given.
    size = size.expandedTo(m_shape.minimum).boundedTo(m_shape.maximum);
    // The position was found before the bounds were applied, so a part whose minimum exceeds its
    // cell grows to the right and downwards.
    m_geometry = QRect(QPoint(x, y), size);
}

} // namespace zelk
