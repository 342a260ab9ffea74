/*
 * Draws what mail dialogs share and keeps one gate on closing: done() does nothing while the sheet
 * is busy, and otherwise records the closing before QDialog ends the dialog. fitHeight() fixes the
 * height for the present contents and width, so it has to run again when either changes.
 */
#include "views/mail/MailSheet.h"

#include "design/Shapes.h"
#include "design/Theme.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>

namespace zelk {

void paintFieldShape(QPainter &painter, const QRectF &rect, qreal radius)
{
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect, radius, Theme::surface().color());
    Shapes::strokeInside(painter, rect, radius, Theme::line.color());
}

MailSheet::MailSheet(QWidget *parent) : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
}

void MailSheet::done(int result)
{
    if (m_busy)
        return;
    // Set before QDialog::done(), which emits finished(), so slots run by that signal already see
    // isClosed() as true.
    m_closed = true;
    QDialog::done(result);
}

void MailSheet::fitHeight()
{
    QLayout *contents = layout();
    if (!contents)
        return;
    // Faces and lines shown or hidden just now: every cached size below goes first.
    const QList<QWidget *> parts = findChildren<QWidget *>();
    for (QWidget *part : parts) {
        if (QLayout *inner = part->layout())
            inner->invalidate();
        part->updateGeometry();
    }
    contents->invalidate();
    // Never below what the fixed-height parts need together.
    const int needed = contents->totalMinimumSize().height();
    // The larger height wins: with 300 needed, wrapped text asking for 340 gives 340, while 280
    // still gives 300.
    setFixedHeight(std::max(needed, contents->hasHeightForWidth() ? contents->totalHeightForWidth(width()) : needed));
}

void MailSheet::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Theme::panel.color());
}

void MailSheet::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void MailSheet::keyPressEvent(QKeyEvent *event)
{
    // Return in a field does nothing; Escape is Cancel.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zelk
