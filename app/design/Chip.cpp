#include "design/Chip.h"

#include "design/PointerButton.h"
#include "design/Shapes.h"

#include <QPainter>

namespace zelk {

namespace {

constexpr int padding = 8;
constexpr int circle = 6;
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

QSize Chip::sizeHint() const
{
    const int lead = m_circle ? circle + gap : 0;
    return {std::min(padding + lead + Button::textWidth(font(), m_text) + padding, maximumWidth()), chipHeight};
}

QString Chip::shownText() const
{
    const int lead = m_circle ? circle + gap : 0;
    return Button::fitted(font(), m_text, width() - 2 * padding - lead);
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, (height() - chipHeight) / 2.0, width(), chipHeight);
    painter.fillPath(Shapes::capsule(box), Theme::surface().color());
    qreal x = padding;
    if (m_circle) {
        const QRectF ring(x, box.center().y() - circle / 2.0, circle, circle);
        if (m_dot) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_dot->color());
            painter.drawEllipse(ring);
        } else {
            painter.setPen(QPen(Theme::ink3.color(), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(ring.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        x += circle + gap;
    }
    painter.setPen(Theme::ink2.color());
    painter.setFont(font());
    painter.drawText(QRectF(x, box.top(), width() - x - padding, chipHeight), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace zelk
