// Helpers of the design-system tests: choosing the appearance colours resolve with, reading
// pixels back from grabbed widgets, and waiting on an animation or a condition without
// sleeping for a fixed time.
#pragma once

#include "../views/screenshots/ScreenshotSupport.h"

#include <QAbstractAnimation>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QSignalSpy>
#include <QWidget>
#include <functional>

namespace zelk::test {

// Colours resolve dark (or light) from here on: the stored appearance setting, read again.
using screenshots::useAppearance;

// The widget drawn as it is on screen, at one pixel per point.
QImage grabbed(QWidget *widget);

// The largest channel difference between two colours (alpha ignored).
int colourDistance(const QColor &a, const QColor &b);

// `over` with `top` composited on it at `opacity`.
QColor composited(const QColor &top, qreal opacity, const QColor &over);

// Lets the event loop run until `done` holds or a generous limit passes.
bool waitUntil(const std::function<bool()> &done, int limitMs = 5000);

// Lets a running animation end.
void finish(QAbstractAnimation *animation);

} // namespace zelk::test
