// Windows that pop up over the main window: every menu in the design system's look (the panel
// with its hairline, rounded where a compositing manager lets corners show what lies beneath,
// rows with room around them, the accent under the active one, theme colours in both
// appearances), and the rule the application's own popups follow for their corners: translucent
// and rounded while composited, opaque and square where nothing composites (an X11 desktop
// without a compositing manager paints a translucent window's corners black). Main thread only.
#pragma once

#include <QtGlobal>
#include <optional>

class QWidget;

namespace zelk::Popups {

// The corner radius of menus, and the room around their rows.
inline constexpr qreal menuRadius = 8;
inline constexpr int menuPadding = 5;
inline constexpr int menuRowHeight = 24;

// Whether translucent windows are composited: always on Wayland, on X11 while a compositing
// manager holds a screen's "_NET_WM_CM_S" selection, never on other platforms. A test may pin
// the answer (none goes back to asking the display).
bool composited();
void pinComposited(std::optional<bool> composited);

// Before a popup is first shown: translucent where composited, so its painted corners show
// what lies beneath, else opaque.
void prepare(QWidget *popup);
// The corner radius a popup paints its ground with: `radius` when translucent, else 0.
qreal radius(const QWidget *popup, qreal radius);

// Puts the menus' look over the application's style, once; every QMenu made after or before
// takes it.
void install();

} // namespace zelk::Popups
