// The application's on/off switch: a 32 by 20 capsule track with a 16-point knob. The caller
// owns the value: a press asks for the other value through `toggled`, and `setOn` from
// anywhere moves the knob (eased out over 0.15 s), so the switch always shows the caller's value.
// Main thread only.
#pragma once

#include "design/PointerButton.h"

#include <QVariantAnimation>

namespace zelk {

class ZelkToggle : public Button
{
    Q_OBJECT

public:
    static constexpr int durationMs = 150;

    explicit ZelkToggle(bool isOn = false, QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    // Shows the value; animated when the switch is visible.
    void setOn(bool on);
    // 0 off, 1 on; in between while it moves.
    qreal position() const { return m_position; }
    QVariantAnimation *animation() { return &m_animation; }

    QSize sizeHint() const override { return {32, 20}; }
    bool hitButton(const QPoint &pos) const override;

Q_SIGNALS:
    // Pressed: the value now shown, already flipped.
    void switched(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_on;
    qreal m_position;
    QVariantAnimation m_animation;
};

} // namespace zelk
