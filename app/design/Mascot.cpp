/*
 * Loads a pose's picture once, when the widget is made, and tints it afresh at each paint, so the
 * ink colour is the one current at that moment. Without a picture nothing is painted.
 */
#include "design/Mascot.h"

#include "design/DesignResources.h"
#include "design/Theme.h"

#include <QPainter>

namespace zelk {

Mascot::Mascot(Pose pose, int size, QWidget *parent)
    : QWidget(parent), m_pose(pose), m_size(size),
      m_picture(DesignResources::image(QStringLiteral("zelk-") + pose.rawValue(), QStringLiteral("Mascot")))
{
    if (m_picture)
        setFixedSize(size, size);
    else
        setFixedSize(0, 0);
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize Mascot::sizeHint() const
{
    return m_picture ? QSize(m_size, m_size) : QSize(0, 0);
}

void Mascot::paintEvent(QPaintEvent *)
{
    if (!m_picture)
        return;
    const qreal ratio = devicePixelRatioF();
    // Asks for device pixels: a size of 100 at a ratio of 2 gives 200 × 200.
    const QSize pixels = QSize(m_size, m_size) * ratio;
    // The picture's shape tinted with the ink colour: its alpha kept, its colours replaced.
    QImage tinted = DesignResources::tinted(*m_picture, pixels, Theme::ink.color());
    tinted.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF shown = QSizeF(tinted.size()) / ratio;
    // Centres the picture: one 80 points high in a square of 100 starts at 10.
    painter.drawImage(QPointF((m_size - shown.width()) / 2, (m_size - shown.height()) / 2), tinted);
}

} // namespace zelk
