// The card of completion rows that hangs below the trigger at the caret (or above its line
// when there is no room below): a child frame of the text area that takes no focus, so the
// keys stay with the text view, which hands them to the controller. Shows the controller's
// rows, highlights the selected one and scrolls it into view; a click commits a row. Drawn
// by hand, colours resolved as painted. Main thread only.
#pragma once

#include <QFrame>
#include <QPointer>

namespace zelk {

class EditorController;

class CompletionPopup : public QFrame
{
    Q_OBJECT

public:
    CompletionPopup(EditorController *controller, QWidget *area);

    // Follows the controller: shown while a completion with rows is open, at its anchor.
    void place();

    static constexpr int cardWidth = 280;
    static constexpr int rowHeight = 30;
    static constexpr int listLimit = 300;
    // The card's rectangle inside the popup (the rest is its shadow).
    QRect card() const;
    // The first row shown at the top of the list.
    int firstShown() const { return m_scroll / rowHeight; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void keepSelectedInView();
    int rowAt(const QPoint &point) const;

    QPointer<EditorController> m_controller;
    int m_rows = 0;
    // The list's scroll offset in pixels.
    int m_scroll = 0;
};

} // namespace zelk
