// A folder drawn as an illustration: its back with a tab, up to three sheets standing in it and
// the front flap. Closed, the sheets hide behind the flap with their tops showing; open, the
// flap tilts forward about its bottom edge (a perspective turn of −26° about the horizontal
// axis) and the sheets fan out above it, each opening its note when clicked. Clicks the art
// does not take (closed, or beside the sheets) go on to the widget beneath. Main thread only.
#pragma once

#include <QPainterPath>
#include <QTransform>
#include <QWidget>
#include <optional>

namespace zelk {

class FolderArt : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal openness READ openness WRITE setOpenness)

public:
    struct Paper
    {
        QString id;
        QString title;
        friend bool operator==(const Paper &, const Paper &) = default;
    };

    // The folder's own size; the sheets fan out `bleed` beyond it on either side, so the
    // widget is that much wider and the folder stands in its middle.
    static constexpr int artWidth = 176;
    static constexpr int artHeight = 194;
    static constexpr int bleed = 56;

    FolderArt(const QList<Paper> &papers, bool isOpen = false, QWidget *parent = nullptr);

    QList<Paper> papers() const { return m_papers; }
    void setPapers(const QList<Paper> &papers);
    bool isOpen() const { return m_open; }
    // Opens or closes at once; callers that animate drive `openness` from 0 to 1 themselves.
    void setOpen(bool open);
    qreal openness() const { return m_openness; }
    void setOpenness(qreal openness);

    // Where the folder itself lies in the widget.
    static QRectF artRect();
    // The papers drawn: at most three, each with its slot (0 left, 1 right, 2 middle).
    QList<std::pair<Paper, int>> placedPapers() const;

    // Geometry, in widget coordinates, at an openness from 0 (closed) to 1 (open).
    static QRectF backRect();
    static QRectF flapRect();
    // The flap's turn about its bottom edge, seen in perspective.
    static QTransform flapTransform(qreal openness);
    // A sheet's rectangle before its placement, and the placement of a slot.
    static QRectF sheetRect();
    static QTransform sheetTransform(int slot, qreal openness);

    enum class Part { none, back, sheet, flap };
    struct Hit
    {
        Part part = Part::none;
        // The paper, for a sheet.
        std::optional<Paper> paper;
    };
    // What is drawn uppermost at a point, whatever takes clicks.
    Hit hitTest(const QPointF &point) const;

    QSize sizeHint() const override { return {artWidth + 2 * bleed, artHeight}; }

    // The back's outline in a rectangle: a tab over 42 % of the width, the body 20 lower.
    static QPainterPath folderBack(const QRectF &rect);

Q_SIGNALS:
    // A sheet of the open folder was clicked.
    void opened(const zelk::FolderArt::Paper &paper);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The paper whose sheet takes a click at `point`: only when open.
    std::optional<Paper> clickable(const QPointF &point) const;
    void paintSheet(QPainter &painter, const Paper &paper, int slot) const;

    QList<Paper> m_papers;
    bool m_open;
    qreal m_openness;
    std::optional<Paper> m_pressed;
};

} // namespace zelk
