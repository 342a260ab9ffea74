/*
 * Draws a 32 by 20 switch whose knob slides when its state changes. A click goes through setOn,
 * which stores the new state at once and starts the animation; each frame writes m_position and
 * asks for a repaint, and paintEvent takes both the knob's place and the track's colour from it.
 * The switched signal comes from clicks alone, so setOn called from code emits nothing.
 */
#include "design/Toggle.h"

#include "design/Shapes.h"

#include <QPainter>

namespace zelk {

ZelkToggle::ZelkToggle(bool isOn, QWidget *parent) : Button(QString(), parent), m_on(isOn), m_position(isOn ? 1 : 0)
{
    setFixedSize(32, 20);
    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(hoverEasing());
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        setOn(!m_on);
        Q_EMIT switched(m_on);
    });
}

void ZelkToggle::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    const qreal target = on ? 1 : 0;
    // Stopped before the hidden case too, or a running animation would go on overwriting the
    // position set there.
    m_animation.stop();
    if (!isVisible()) {
        m_position = target;
        update();
        return;
    }
    // From where the knob is now, so a second press mid-way turns it back smoothly.
    m_animation.setStartValue(m_position);
    m_animation.setEndValue(target);
    m_animation.start();
}

bool ZelkToggle::hitButton(const QPoint &pos) const
{
    // Presses in the corners outside the round ends do not count.
    return Shapes::capsule(QRectF(rect())).contains(pos);
}

void ZelkToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(drawnOpacity() * (isEnabled() ? 1.0 : 0.5));
    const QRectF track(0, 0, 32, 20);
    QColor off = Theme::shade.color();
    off.setAlphaF(0.10f);
    const QColor on = Theme::accent();
    // The track's colour fades with the knob.
    const qreal t = m_position;
    // Alpha is mixed along with the colour: from 0.10 when off, through 0.55 midway, to 1 when on.
    const QColor fill = QColor::fromRgbF(off.redF() + (on.redF() - off.redF()) * t,
                                         off.greenF() + (on.greenF() - off.greenF()) * t,
                                         off.blueF() + (on.blueF() - off.blueF()) * t,
                                         off.alphaF() + (on.alphaF() - off.alphaF()) * t);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(Shapes::capsule(track));

    // The left edge runs from 2 to 14, which keeps a gap of 2 at either end: 14 + 16 = 30 of 32.
    const QRectF knob(2 + 12 * t, 2, 16, 16);
    // A soft shadow one point below: black at 20 %, about one point of blur.
    for (const auto &[grow, alpha] : {std::pair{1.0, 0.06}, std::pair{0.5, 0.08}, std::pair{0.0, 0.08}}) {
        // The three ellipses overlap, so their alphas build up: 1 − 0.94 × 0.92 × 0.92 is about
        // 0.20 where all lie.
        painter.setBrush(QColor::fromRgbF(0, 0, 0, alpha));
        painter.drawEllipse(knob.translated(0, 1).adjusted(-grow, -grow, grow, grow));
    }
    painter.setBrush(Theme::panel.color());
    painter.drawEllipse(knob);
}

} // namespace zelk
