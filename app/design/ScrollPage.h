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
    // The slim indicator every scrolling page shows: a rounded thumb of the shade at 25 % on
    // no track, no arrows, 10 wide.
    static void styleIndicator(QScrollBar *bar);

private:
    QWidget *m_page;
    QVBoxLayout *m_column;
};

} // namespace zelk
