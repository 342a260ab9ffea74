/*
 * Feeds wheel, pinch and key events to a canvas's callbacks through event filters on the canvas
 * itself, its native window and, for keys, the application. Show and Hide events on the canvas
 * attach and detach the other two through follow(). eventFilter() then sorts what arrives: keys
 * bound for other widgets go to handleKey(), while wheel and pinch positions go through
 * viewPoint(), which turns away those that miss the canvas. Returning true swallows an event, and
 * false lets it carry on.
 */
#include "views/browse/MapInputMonitor.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNativeGestureEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWidget>

namespace zelk {

MapInputMonitor::MapInputMonitor(QWidget *view) : QObject(view), m_view(view)
{
    view->installEventFilter(this);
}

MapInputMonitor::~MapInputMonitor()
{
    follow(nullptr);
}

QPointF MapInputMonitor::wheelPoints(const QWheelEvent *event)
{
    if (!event->pixelDelta().isNull())
        return QPointF(event->pixelDelta());
    // angleDelta counts eighths of a degree, so this gives a point per degree: a notch of 120
    // becomes 15 points, or a zoom factor of 1.15 with Ctrl held.
    return QPointF(event->angleDelta()) / 8.0;
}

bool MapInputMonitor::isTyping(const QWidget *window)
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || (window && focus->window() != window))
        return false;
    if (const auto *line = qobject_cast<const QLineEdit *>(focus))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(focus))
        return !text->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(focus))
        return !text->isReadOnly();
    return qobject_cast<const QAbstractSpinBox *>(focus) != nullptr;
}

// Whether the application filter goes in depends on onKey at this moment, and a second call with
// the same window returns early, so onKey has to be set before the canvas is shown.
void MapInputMonitor::follow(QWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
    // Keys reach the focused widget, not the window: only a canvas that takes keys watches them.
    if (m_window && onKey)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

std::optional<QPointF> MapInputMonitor::viewPoint(QPointF windowPoint) const
{
    QWidget *top = m_view->window();
    QWidget *under = top->childAt(windowPoint.toPoint());
    if (!under || (under != m_view && !m_view->isAncestorOf(under)))
        return std::nullopt;
    // The mapping runs on the rounded point, and the fraction is added back after it: 100.4 is
    // mapped as 100 and then regains its 0.4.
    return QPointF(m_view->mapFrom(top, windowPoint.toPoint())) + (windowPoint - windowPoint.toPoint());
}

bool MapInputMonitor::handleKey(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != m_view->window())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (event->type() == QEvent::KeyPress && m_taken) {
        // The press that follows a taken override: used already.
        const bool same = *m_taken == key->key();
        // Cleared whether or not the key matches, so a remembered key is dropped once another is
        // pressed and cannot eat a later press of its own.
        m_taken.reset();
        if (same)
            return true;
    }
    if (isTyping(m_view->window()))
        return false;
    if (!onKey(*key))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as a plain press instead of firing a
        // shortcut; m_taken then stops that press from running onKey twice.
        event->accept();
        m_taken = key->key();
    }
    return true;
}

bool MapInputMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::Show)
            follow(m_view->window()->windowHandle());
        else if (event->type() == QEvent::Hide)
            follow(nullptr);
        return false;
    }
    if (!m_view->isVisible())
        return false;
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && onKey)
        return handleKey(watched, event);
    if (watched != m_window)
        return false;
    if (type == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const std::optional<QPointF> at = viewPoint(wheel->position());
        if (!at)
            return false;
        const QPointF points = wheelPoints(wheel);
        // Ctrl stands in for Command: a point of vertical scroll is 1 % of zoom.
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (onMagnify)
                onMagnify(1 + points.y() * 0.01, *at);
        } else if (onScroll) {
            onScroll(points);
        }
        return true;
    }
    if (type == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() != Qt::ZoomNativeGesture)
            return false;
        const std::optional<QPointF> at = viewPoint(gesture->position());
        if (!at)
            return false;
        if (onMagnify)
            onMagnify(1 + gesture->value(), *at);
        return true;
    }
    return false;
}

} // namespace zelk
