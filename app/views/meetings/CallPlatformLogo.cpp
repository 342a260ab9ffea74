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

void CallPlatformLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_has) {
        painter.drawImage(QRectF(rect()), *DesignResources::image(m_platform.logoName(), QStringLiteral("Logos")));
        return;
    }
    const qreal side = std::max(0, width() - 3);
    const QRectF icon((width() - side) / 2, (height() - side) / 2, side, side);
    Icon::paint(painter, QStringLiteral("chat"), icon, Theme::ink2.color());
}

} // namespace zelk
