// The logo of a join link's call service, a square of the given side: the bundle's picture
// drawn to fill it, or the "chat" icon 3 points smaller in the secondary ink when there is none.
#pragma once

#include "model/CallPlatform.h"

#include <QWidget>

class QPainter;

namespace zelk {

class CallPlatformLogo : public QWidget
{
    Q_OBJECT

public:
    CallPlatformLogo(CallPlatform platform, int size, QWidget *parent = nullptr);

    // Whether the service's own picture is drawn (else the chat icon).
    bool hasPicture() const { return m_has; }
    // Draws the logo (or the chat icon) into `rect`, for views that paint it themselves.
    static void paint(QPainter &painter, CallPlatform platform, const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CallPlatform m_platform;
    bool m_has;
};

} // namespace zelk
