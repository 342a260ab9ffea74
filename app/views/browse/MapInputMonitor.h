// What a canvas takes from its window before any child sees it: the wheel (pan, or zoom with
// Ctrl, standing in for Command) and pinches, only when they land on the canvas or one of its
// children; and, when the canvas asks for keys, every key pressed in that window while no text
// field has the focus. A key the handler uses also takes its ShortcutOverride, so no window
// shortcut fires for it. Follows the canvas's window while the canvas is shown. Main thread only.
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace zelk {

class MapInputMonitor : public QObject
{
    Q_OBJECT

public:
    explicit MapInputMonitor(QWidget *view);
    ~MapInputMonitor() override;

    // Horizontal and vertical points of scroll.
    std::function<void(QPointF)> onScroll;
    // A zoom factor and the point in the view's coordinates.
    std::function<void(double, QPointF)> onMagnify;
    // True when the key was used; empty lets every key pass.
    std::function<bool(const QKeyEvent &)> onKey;

    QWindow *window() const { return m_window; }
    // Wheel movement in points: the trackpad's pixels, else a point per eighth of a degree.
    static QPointF wheelPoints(const class QWheelEvent *event);
    // True while the window's focus is a text field being typed into.
    static bool isTyping(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QWindow *window);
    std::optional<QPointF> viewPoint(QPointF windowPoint) const;
    bool handleKey(QObject *watched, QEvent *event);

    QWidget *m_view;
    QPointer<QWindow> m_window;
    // A key whose ShortcutOverride the handler took: its press is eaten once.
    std::optional<int> m_taken;
};

} // namespace zelk
