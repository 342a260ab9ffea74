// What the floating meeting panel draws with: its fixed dark palette, the same in the light and
// the dark appearance, and its plain buttons: the prominent capsule ("End", "End meeting",
// "Yes"), the outlined one ("Not now", "Keep listening"), the chip that is on or off (the tabs,
// "Suggest", "Share screen") and the round send button. Main thread only.
#pragma once

#include "design/PointerButton.h"

class QPlainTextEdit;


namespace zelk {

namespace Dark {
inline constexpr ZColor background{0x1C1C1C, 0x1C1C1C};
inline constexpr ZColor card{0x2C2C2C, 0x2C2C2C};
inline constexpr ZColor text{0xFFFFFF, 0xFFFFFF, 0.92};
inline constexpr ZColor muted{0xFFFFFF, 0xFFFFFF, 0.55};
// A failure note of the assistant, and the model's own failure under the header.
inline constexpr ZColor failure{0xFF9F8A, 0xFF9F8A};
// The fill of the prominent buttons: white in both appearances (the panel is always dark, and
// the design's dark panel colour would leave their dark text unreadable).
inline constexpr ZColor prominent{0xFFFFFF, 0xFFFFFF};
// The fill of a chip that is on.
inline constexpr ZColor selected{0xFFFFFF, 0xFFFFFF, 0.14};
} // namespace Dark

namespace PanelText {
// A text view on the panel: 13-point text in the palette's colours on no background, no frame,
// no margin, no horizontal scroll bar.
void style(QPlainTextEdit *edit);
} // namespace PanelText

class PanelButton : public Button
{
    Q_OBJECT

public:
    enum class Kind : quint8 { prominent, outlined, chip };

    // `points` and `weight` are the label's font, `inset` its room either side, `height` the
    // button's.
    PanelButton(const QString &text, Kind kind, qreal points, QFont::Weight weight, int inset, int height,
                QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    int m_inset;
    int m_height;
};

// "arrow.up" in the background colour on a 28-point white circle.
class SendButton : public Button
{
    Q_OBJECT

public:
    explicit SendButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace zelk
