/*
 * Draws a capsule with an optional circle and one line of text. The static naturalSize() and
 * paint() hold the measuring and the drawing, and the widget passes them its own fields, so a chip
 * drawn without a widget looks the same. Both of them and shownText() count on padding, circle,
 * gap, text and padding in that order; a change to one has to reach the others.
 */
#include "design/Chip.h"

#include "design/PointerButton.h"
#include "design/Shapes.h"

#include <QPainter>

namespace zelk {

namespace {

constexpr int padding = 8;
constexpr int circleSize = 6;
constexpr int gap = 5;

QFont chipFont() { return Theme::font(11, QFont::Medium); }

} // namespace

Chip::Chip(const QString &text, const std::optional<ZColor> &dot, QWidget *parent)
    : QWidget(parent), m_text(text), m_dot(dot)
{
    setFont(chipFont());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

Chip *Chip::plain(const QString &text, int maximumWidth, QWidget *parent)
{
    auto *chip = new Chip(text, std::nullopt, parent);
    chip->m_circle = false;
    chip->setMaximumWidth(maximumWidth);
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

QSize Chip::naturalSize(const QString &text, bool circle)
{
    const int lead = circle ? circleSize + gap : 0;
    // With a text 40 wide: 8 + 11 + 40 + 8 = 67, or 56 without the circle.
    return {padding + lead + Button::textWidth(chipFont(), text) + padding, chipHeight};
}

QSize Chip::sizeHint() const
{
    const QSize natural = naturalSize(m_text, m_circle);
    return {std::min(natural.width(), maximumWidth()), chipHeight};
}

QString Chip::shownText() const
{
    const int lead = m_circle ? circleSize + gap : 0;
    return Button::fitted(font(), m_text, width() - 2 * padding - lead);
}

void Chip::paint(QPainter &painter, const QRectF &box, const QString &text, const std::optional<ZColor> &dot, bool circle)
{
    // The painter may be a caller's, so its pen, brush, font and hints are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::capsule(box), Theme::surface().color());
    qreal x = box.left() + padding;
    if (circle) {
        const QRectF ring(x, box.center().y() - circleSize / 2.0, circleSize, circleSize);
        if (dot) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(dot->color());
            painter.drawEllipse(ring);
        } else {
            painter.setPen(QPen(Theme::ink3.color(), 1));
            painter.setBrush(Qt::NoBrush);
            // The 1-wide pen straddles its path; half a unit inwards keeps the ring within the
            // same 6 by 6 as the filled circle.
            painter.drawEllipse(ring.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        x += circleSize + gap;
    }
    const QFont font = chipFont();
    // In a 67-wide box with a circle the text starts at 19, which leaves 67 - 19 - 8 = 40.
    const QRectF textBox(x, box.top(), box.right() - x - padding, box.height());
    painter.setPen(Theme::ink2.color());
    painter.setFont(font);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, Button::fitted(font, text, textBox.width()));
    painter.restore();
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(0, (height() - chipHeight) / 2.0, width(), chipHeight), m_text, m_dot, m_circle);
}

} // namespace zelk
