/*
 * Draws a call service's logo from the "Logos" pictures, or the chat icon when none is found. The
 * constructor looks the picture up just to record whether it exists; paintEvent passes the
 * widget's own rectangle to the static paint, which looks it up again and so also works without a
 * widget.
 */
#include "views/meetings/CallPlatformLogo.h"

#include "design/Controls.h"
#include "design/DesignResources.h"
#include "design/Theme.h"

#include <QPainter>

namespace zelk {

CallPlatformLogo::CallPlatformLogo(CallPlatform platform, int size, QWidget *parent)
    : QWidget(parent), m_platform(platform),
      m_has(!platform.logoName().isEmpty()
            && DesignResources::image(platform.logoName(), QStringLiteral("Logos")).has_value())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(size, size);
}

void CallPlatformLogo::paint(QPainter &painter, CallPlatform platform, const QRectF &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const std::optional<QImage> picture = platform.logoName().isEmpty()
                                              ? std::nullopt
                                              : DesignResources::image(platform.logoName(), QStringLiteral("Logos"));
    if (picture) {
        painter.drawImage(rect, *picture);
    } else {
        // Centred and never negative: a rect 20 wide gives an icon of 17, starting 1.5 in from the
        // left.
        const qreal side = std::max<qreal>(0, rect.width() - 3);
        Icon::paint(painter, QStringLiteral("chat"),
                    QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side), Theme::ink2.color());
    }
    painter.restore();
}

void CallPlatformLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, m_platform, QRectF(rect()));
}

} // namespace zelk
