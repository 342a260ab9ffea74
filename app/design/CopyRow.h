// One labelled value with a Copy button, 44 high: the title (13 medium, ink, 90 wide), the value
// (12, ink2, monospaced unless a preview stands in for it) cut in the middle when it is too
// long, and the button, which reads "Copied" for 1.5 s after it put the value on the clipboard.
// The clipboard always gets the value, never the preview. Main thread only.
#pragma once

#include <QWidget>
#include <optional>

namespace zelk {

class Label;
class SecondaryButton;

class CopyRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int copiedMs = 1500;

    CopyRow(const QString &title, const QString &value, const std::optional<QString> &preview = std::nullopt,
            QWidget *parent = nullptr);

    const QString &value() const { return m_value; }
    // What the row shows in place of the value: the preview, else the value, as cut to fit.
    QString shownText() const;
    bool didCopy() const { return m_copies > 0; }
    SecondaryButton *button() const { return m_button; }

    // Puts the value on the clipboard as plain text.
    void copy();

private:
    void showState();

    QString m_value;
    QWidget *m_shown;
    SecondaryButton *m_button;
    // Copies whose 1.5 s have not ended; the first to end clears the state.
    int m_copies = 0;
};

} // namespace zelk
