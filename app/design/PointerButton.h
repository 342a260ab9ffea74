// The feel shared by everything clickable: the pointing-hand cursor, the two hover effects (an
// accent ring, a faint fill) lit only while the pointer is over the control in the active
// window and animated in and out, and the buttons every screen uses: the plain `Button`, the
// accent-filled `PrimaryButton` and the list-row `SurfaceButton`. Main thread only.
#pragma once

#include "design/Theme.h"

#include <QAbstractButton>
#include <QPointF>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace zelk {

// The pointing hand while the pointer is over `widget`; Qt puts the arrow back when the
// pointer leaves or the widget goes away.
void usePointerCursor(QWidget *widget);

// Whether the pointer is over a widget, and whether that counts: only in the active window.
// Follows enter and leave events and the window's activation.
class HoverTracker : public QObject
{
    Q_OBJECT

public:
    explicit HoverTracker(QWidget *target);

    QWidget *target() const { return m_target; }
    bool isHovering() const { return m_hovering; }
    // Hovering in the active window.
    bool isLit() const { return m_lit; }
    // For a widget made anew where the pointer may rest (a list rebuilt under it, a popup that
    // closed over it): being entered without the pointer moving does not light it; the first
    // move of the pointer does, when it is over the widget.
    void waitForPointerToMove();

Q_SIGNALS:
    void litChanged(bool lit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    void stopWaiting();

    QWidget *m_target;
    bool m_hovering = false;
    bool m_lit = false;
    // Set by waitForPointerToMove until the widget is first left: an Enter waits for a move.
    bool m_fresh = false;
    bool m_waiting = false;
    QPointF m_waitingAt;
};

// The ease-out curve every hover animation uses.
QEasingCurve hoverEasing();

// A value animated between 0 and 1 whenever a tracker's lit state changes.
class HoverProgress : public QObject
{
    Q_OBJECT

public:
    HoverProgress(HoverTracker *tracker, int durationMs, QObject *parent);

    qreal value() const { return m_value; }
    QVariantAnimation *animation() { return &m_animation; }

Q_SIGNALS:
    void changed();

private:
    void animateTo(qreal target);

    QVariantAnimation m_animation;
    qreal m_value = 0;
};

// What the two hover effects share: an overlay that takes no clicks, lit by a tracker of its
// target, with its progress animated.
class HoverOverlay : public QWidget
{
    Q_OBJECT

public:
    HoverTracker *tracker() const { return m_tracker; }
    HoverProgress *progress() const { return m_progress; }

protected:
    HoverOverlay(QWidget *target, QWidget *host, int durationMs);

    QPointer<QWidget> m_target;
    HoverTracker *m_tracker;
    HoverProgress *m_progress;
};

// The accent ring: a rounded rectangle of radius cornerRadius + outset, stroked 1.5 wide
// inside its edge, `outset` outside the target. It fades in while growing from 98.5 % to full
// size in 0.18 s. It lives beside the target (a sibling above it), so it may stand outside the
// target's own rectangle.
class HoverBorder : public HoverOverlay
{
    Q_OBJECT

public:
    static constexpr int durationMs = 180;

    HoverBorder(QWidget *target, qreal cornerRadius, qreal outset);

    qreal cornerRadius() const { return m_cornerRadius + m_outset; }
    qreal outset() const { return m_outset; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    qreal m_cornerRadius;
    qreal m_outset;
};

// The faint fill: `Theme.shade` at 0.04 over the target while lit, fading in 0.15 s.
class HoverSurface : public HoverOverlay
{
    Q_OBJECT

public:
    static constexpr int durationMs = 150;

    HoverSurface(QWidget *target, qreal cornerRadius);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_cornerRadius;
};

// The application's button: a painted button with the pointing-hand cursor. Drawn plain (its
// text in `textColor`, no background); the styles below derive from it. Child widgets laid
// into it form its label and pass their clicks to it.
class Button : public QAbstractButton
{
    Q_OBJECT

public:
    explicit Button(const QString &text = {}, QWidget *parent = nullptr);

    void setTextColor(const ZColor &color);
    ZColor textColor() const { return m_textColor; }
    // The whole button drawn at this opacity (a disabled confirm button is drawn at 0.5).
    void setDrawnOpacity(qreal opacity);
    qreal drawnOpacity() const { return m_drawnOpacity; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The whole points a text needs in a font (its advance rounded up).
    static int textWidth(const QFont &font, const QString &text);
    // The text as it fits into `width`: unchanged when it fits, else cut with an ellipsis.
    static QString fitted(const QFont &font, const QString &text, qreal width);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Paints the text centred in `rect`, elided to fit.
    void paintText(QPainter &painter, const QRectF &rect, const QColor &color) const;

private:
    ZColor m_textColor = Theme::ink;
    qreal m_drawnOpacity = 1.0;
};

// Text on a filled rounded rectangle with the accent ring: what the primary and the secondary
// button styles share, each with its sizes and colours.
class FilledButton : public Button
{
    Q_OBJECT

public:
    struct Style
    {
        qreal fontSize;
        int padding;
        int height;
        qreal radius;
        qreal pressedOpacity;
        qreal ringOutset;
        bool hairline;
        QColor (*fill)();
        QColor (*text)();
    };

    qreal cornerRadius() const { return m_style.radius; }
    HoverBorder *hoverBorder() const { return m_border; }
    QSize sizeHint() const override;

protected:
    FilledButton(const QString &text, const Style &style, QWidget *parent);
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    HoverBorder *m_border;
};

// The accent-filled button: white medium text 13 (14 large), height 30 (36), horizontal
// padding 14 (18), radius 7 (8), 0.8 opaque while pressed, with the accent ring 3 outside.
class PrimaryButton : public FilledButton
{
    Q_OBJECT

public:
    explicit PrimaryButton(const QString &text, bool large = false, QWidget *parent = nullptr);
    // The same button filled in red, for an action that cannot be taken back.
    static PrimaryButton *destructive(const QString &text, QWidget *parent = nullptr);

    bool isLarge() const { return m_large; }
    bool isDestructive() const { return m_destructive; }

private:
    PrimaryButton(const QString &text, bool large, bool destructive, QWidget *parent);

    bool m_large;
    bool m_destructive;
};

// A list-row surface: `Theme.shade` at 0.08 when selected, else 0.08 while pressed, 0.05 when
// lit, else nothing, the change animated in 0.15 s; an accent ring inside while it has a
// focus the keyboard moved to it. Its label brings its own padding and colours (child widgets in a layout).
class SurfaceButton : public Button
{
    Q_OBJECT

public:
    explicit SurfaceButton(bool isSelected = false, qreal cornerRadius = 8, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The opacity the fill is heading for.
    qreal targetFillOpacity() const;
    // The opacity drawn now.
    qreal fillOpacity() const { return m_fill; }
    HoverTracker *tracker() const { return m_tracker; }
    QVariantAnimation *animation() { return &m_animation; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retarget();

    bool m_selected;
    qreal m_cornerRadius;
    HoverTracker *m_tracker;
    QVariantAnimation m_animation;
    qreal m_fill = 0;
};

} // namespace zelk
