// Whether the accent ring a filled button lights under the pointer shows whole: the ring lies
// beside its button, 3 outside it, so a holder without that room cuts it off.
#pragma once

#include "design/PointerButton.h"

#include <QWidget>

namespace zelk::test {

// Empty when no widget between the ring and its window clips any of it; else which holder cuts
// it, and where the ring lies in that holder's own coordinates.
inline QString ringCut(const FilledButton *button)
{
    const HoverBorder *ring = button->hoverBorder();
    if (!ring || ring->parentWidget() == button)
        return QStringLiteral("no ring beside the button");
    QRect area = ring->geometry();
    for (const QWidget *host = ring->parentWidget(); host; host = host->parentWidget()) {
        if (!host->rect().contains(area))
            return QStringLiteral("%1 %2x%3 cuts %4,%5 %6x%7")
                .arg(QString::fromLatin1(host->metaObject()->className()))
                .arg(host->width()).arg(host->height())
                .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
        if (host->isWindow())
            break;
        area.translate(host->pos());
    }
    return {};
}

} // namespace zelk::test
