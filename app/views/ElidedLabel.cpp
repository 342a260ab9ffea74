/*
 * Draws one line of text, cut to the widget's width at the moment of painting, so a resize needs
 * no stored result. The size hint still reports the width of the full text.
 */
#include "views/ElidedLabel.h"

#include "design/PointerButton.h"

#include <QPainter>

namespace zelk {

ElidedLabel::ElidedLabel(const QString &text, const QFont &font, const ZColor &color, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color)
{
    setFont(font);
    // The layout disregards the hinted width and gives what room it has, while the height stays
    // fixed at the hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The hint depends on the text, so the layout has to ask again.
    updateGeometry();
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    update();
}

QString ElidedLabel::shownText() const
{
    if (m_mode == Qt::ElideRight)
        return Button::fitted(font(), m_text, width());
    return QFontMetrics(font()).elidedText(m_text, m_mode, width());
}

QSize ElidedLabel::sizeHint() const
{
    return {Button::textWidth(font(), m_text), QFontMetrics(font()).height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QFontMetrics(font()).height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_color.color());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace zelk
