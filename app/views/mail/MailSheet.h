// What the mail sheets share: a window-modal dialog on the panel colour that knows whether it
// was closed (results arriving later leave a closed sheet alone) and that refuses to close
// while it is busy (the composer's save under way). Main thread only.
#pragma once

#include <QDialog>

class QPainter;

namespace zelk {

// The field colour pair in a rounded rectangle of `radius` with a hairline inside its edge: the
// mail sheets' fields, tiles and body editor.
void paintFieldShape(QPainter &painter, const QRectF &rect, qreal radius);

class MailSheet : public QDialog
{
    Q_OBJECT

public:
    explicit MailSheet(QWidget *parent = nullptr);

    bool isClosed() const { return m_closed; }
    // While busy, Cancel, Escape and the window's close button do nothing.
    bool isBusy() const { return m_busy; }

    void done(int result) override;
    // The height its contents need at its width (wrapping texts included).
    void fitHeight();

protected:
    void setBusy(bool busy) { m_busy = busy; }
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_closed = false;
    bool m_busy = false;
};

} // namespace zelk
