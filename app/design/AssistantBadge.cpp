#include "design/AssistantBadge.h"

#include "design/Catalog.h"
#include "design/PointerButton.h"
#include "design/Shapes.h"
#include "design/Theme.h"

#include <QPainter>

namespace zelk {

AssistantBadge::AssistantBadge(AssistantStatus status, QWidget *parent) : QWidget(parent), m_status(status)
{
    setFont(Theme::font(11, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setVisible(!text().isEmpty());
}

void AssistantBadge::setStatus(AssistantStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    // Hidden, it takes no place in a layout.
    setVisible(!text().isEmpty());
    updateGeometry();
    update();
}

QString AssistantBadge::text(AssistantStatus status)
{
    switch (status) {
    case AssistantStatus::notInstalled: return Catalog::tr("Not installed");
    case AssistantStatus::notSignedIn: return Catalog::tr("Not signed in");
    case AssistantStatus::turnedOff: return Catalog::tr("Turned off");
    case AssistantStatus::unknown:
    case AssistantStatus::ready: break;
    }
    return {};
}

QString AssistantBadge::text() const { return text(m_status); }

QSize AssistantBadge::sizeHint() const
{
    const QString shown = text();
    return shown.isEmpty() ? QSize(0, 0) : QSize(6 + Button::textWidth(font(), shown) + 6, 18);
}

void AssistantBadge::paintEvent(QPaintEvent *)
{
    const QString shown = text();
    if (shown.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect());
    painter.fillPath(Shapes::capsule(shape), Theme::surface().color());
    painter.setPen(QPen(Theme::line.color(), 1));
    painter.drawPath(Shapes::capsule(shape.adjusted(0.5, 0.5, -0.5, -0.5)));
    painter.setFont(font());
    painter.setPen(Theme::ink2.color());
    painter.drawText(shape, Qt::AlignCenter, shown);
}

} // namespace zelk
