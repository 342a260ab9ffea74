/*
 * Builds a vertical scroll area around one page widget, then fills, empties and measures it. A
 * screen adds blocks to the column and ends with finish; to draw again it calls clear, adds the
 * blocks anew and calls finish once more, since clear takes out the closing stretch too. The
 * static helpers need no page of this class.
 */
#include "design/ScrollPage.h"

#include "design/Theme.h"

#include <QLayoutItem>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zelk {

ScrollPage::ScrollPage(const QMargins &insets, int spacing, QWidget *parent)
    : QScrollArea(parent), m_page(new QWidget), m_column(new QVBoxLayout(m_page))
{
    setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, so blocks wrap or shrink to fit; with the horizontal
    // bar off, what cannot shrink is cut off.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    styleIndicator(verticalScrollBar());
    viewport()->setAutoFillBackground(false);
    m_column->setContentsMargins(insets);
    m_column->setSpacing(spacing);
    setWidget(m_page);
    // setWidget fills the page; the card shows through instead.
    m_page->setAutoFillBackground(false);
}

void ScrollPage::clear()
{
    // takeAt hands over the item and returns null once the column is empty, which ends the loop.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        // A block may be what asked for the new drawing: it goes once that call has returned.
        if (QWidget *widget = item->widget()) {
            // Hidden at once, because deletion waits for the event loop and the old block would
            // otherwise still show among the new ones.
            widget->hide();
            widget->deleteLater();
        }
        // Deletes only the layout's wrapper or stretch; a widget is not owned by its item.
        delete item;
    }
}

void ScrollPage::styleIndicator(QScrollBar *bar)
{
    // Made with the appearance in force: a change of appearance builds the screens anew.
    const QColor thumb = Theme::shade.color();
    const QString colour = QStringLiteral("rgba(%1, %2, %3, 0.25)").arg(thumb.red()).arg(thumb.green()).arg(thumb.blue());
    const bool across = bar->orientation() == Qt::Horizontal;
    // Of the 10 across, margins of 2 on both sides leave a thumb of 6, so a radius of 3 rounds its
    // ends fully.
    const QString sheet = across
        ? QStringLiteral("QScrollBar:horizontal { height: 10px; background: transparent; margin: 0; border: none; }"
                         "QScrollBar::handle:horizontal { background: %1; border-radius: 3px; min-width: 32px;"
                         " margin: 2px 4px 2px 4px; }"
                         "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; border: none;"
                         " background: none; }"
                         "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }")
        : QStringLiteral("QScrollBar:vertical { width: 10px; background: transparent; margin: 0; border: none; }"
                         "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px;"
                         " margin: 4px 2px 4px 2px; }"
                         "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none;"
                         " background: none; }"
                         "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }");
    bar->setStyleSheet(sheet.arg(colour));
}

QScrollArea *ScrollPage::around(const QWidget *widget)
{
    // Starts at the parent, so a scroll area passed in is never its own answer.
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(up))
            return scroll;
    return nullptr;
}

QRect ScrollPage::sight(const QWidget *widget, const QScrollArea *scroll, int margin)
{
    if (!scroll)
        return widget->rect();
    const QRect viewport = scroll->viewport()->rect();
    // The widget must lie inside the viewport, as mapFrom requires. Scrolled up by 300 in a
    // viewport 400 high, a margin of 100 gives top 200 and height 600; the result is not clipped
    // to the widget.
    return QRect(widget->mapFrom(scroll->viewport(), viewport.topLeft()), viewport.size()).adjusted(0, -margin, 0, margin);
}

void ScrollPage::finish()
{
    m_column->addStretch(1);
}

} // namespace zelk
