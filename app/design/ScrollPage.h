// A screen's scrolling page: a vertical scroll area (no frame, no horizontal scrolling, the
// detail card showing through, a slim indicator) holding one page whose column of blocks is inset and spaced as
// the screen asks. `clear` empties the column, so a screen that draws again from its model
// keeps where the page was scrolled to. Main thread only.
#pragma once

#include <QMargins>
#include <QScrollArea>

class QScrollBar;
class QVBoxLayout;

namespace zelk {

class ScrollPage : public QScrollArea
{
    Q_OBJECT

public:
    ScrollPage(const QMargins &insets, int spacing, QWidget *parent = nullptr);

    // What the blocks are parented to.
    QWidget *page() const { return m_page; }
    QVBoxLayout *column() const { return m_column; }
    // Removes and deletes every block (blocks are widgets).
    void clear();
    // Ends the column: the blocks keep their natural heights at the top.
    void finish();
    // The slim indicator every scrolling area shows: a rounded thumb of the shade at 25 % on
    // no track, no arrows, 10 across (wide for a vertical bar, high for a horizontal one).
    static void styleIndicator(QScrollBar *bar);

    // For views that make their parts as they come into sight: the nearest scroll area around
    // `widget` (none when nothing holds it), and the part of `widget` it shows, in the widget's
    // coordinates, grown by `margin` above and below (the whole widget without a scroll area).
    static QScrollArea *around(const QWidget *widget);
    static QRect sight(const QWidget *widget, const QScrollArea *scroll, int margin);

private:
    QWidget *m_page;
    QVBoxLayout *m_column;
};

} // namespace zelk
