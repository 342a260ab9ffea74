/*
 * Gives the design tests their pixel and timing checks: widgets become ARGB32 images, colours are
 * compared by their largest channel gap, and waits run the event loop up to a time limit.
 */
#include "DesignTestSupport.h"

#include "design/Appearance.h"

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <algorithm>
#include <cmath>

namespace zelk::test {

QImage grabbed(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

int colourDistance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

QColor composited(const QColor &top, qreal opacity, const QColor &over)
{
    // Rounds to the nearest integer: 0 over 255 at 0.14 gives 219.3, so 219.
    auto mix = [opacity](int t, int o) { return int(std::lround(o + (t - o) * opacity)); };
    return QColor(mix(top.red(), over.red()), mix(top.green(), over.green()), mix(top.blue(), over.blue()));
}

bool waitUntil(const std::function<bool()> &done, int limitMs)
{
    return QTest::qWaitFor(done, limitMs);
}

void finish(QAbstractAnimation *animation)
{
    // A stopped animation emits no `finished`, so waiting on it would use up the full five
    // seconds.
    if (animation->state() == QAbstractAnimation::Running) {
        QSignalSpy ended(animation, &QAbstractAnimation::finished);
        ended.wait(5000);
    }
}

} // namespace zelk::test
