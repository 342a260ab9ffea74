/*
 * Draws a folder with up to three titled sheets and turns clicks on the sheets into a signal.
 * Fixed rectangles describe the parts at rest, and transforms computed from the openness move
 * them; painting uses these transforms directly, while hit testing maps the pointer back through
 * their inverses, so both follow the same shapes. Two states work side by side: the openness
 * places the parts, the open flag decides whether sheets take clicks. A click is remembered at the
 * press and reported at the release.
 */
#include "design/FolderArt.h"

#include "design/Shapes.h"
#include "design/Theme.h"
#include "design/ToolTip.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>
#include <cmath>

namespace zelk {

namespace {

// Offsets are in widget units, angles in degrees, clockwise when positive. Fully open, the outer
// top corner of the left sheet ends about 3.6 inside the widget's edge, so a larger offset or
// angle also needs a larger bleed, or the sheet is cut off.
struct Slot
{
    qreal x, y, angle, restX;
};

// Left, right, middle: open offset and turn, closed sideways offset.
constexpr Slot slots[3] = {
    {-76, -42, -12, -7},
    {76, -42, 12, 7},
    {0, -60, 0, 0},
};

constexpr qreal flapAngle = -26;
constexpr qreal flapPerspective = 0.5;
constexpr qreal sheetWidth = 84;
constexpr qreal sheetHeight = 112;
// Shared by the three slots when closed: a sheet 112 high raised by 6 reaches 118 above the bottom
// edge, so 14 of it shows over the flap's 104.
constexpr qreal closedLift = -6;

qreal lerp(qreal a, qreal b, qreal t)
{
    return a + (b - a) * t;
}

// Every channel lowered by `amount` (of 1), as a brightness adjustment does.
QColor darkened(const QColor &color, qreal amount)
{
    auto down = [amount](float channel) { return std::max(0.0f, channel - float(amount)); };
    return QColor::fromRgbF(down(color.redF()), down(color.greenF()), down(color.blueF()), color.alphaF());
}

} // namespace

FolderArt::FolderArt(const QList<Paper> &papers, bool isOpen, QWidget *parent)
    : QWidget(parent), m_papers(papers), m_open(isOpen), m_openness(isOpen ? 1 : 0)
{
    // The geometry is built from constants and does not follow the widget's size, so the size is
    // fixed to match.
    setFixedSize(sizeHint());
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

void FolderArt::setPapers(const QList<Paper> &papers)
{
    m_papers = papers;
    update();
}

void FolderArt::setOpen(bool open)
{
    m_open = open;
    m_openness = open ? 1 : 0;
    // A press made before the change must not open a sheet on release, and the hand cursor would
    // otherwise stay until the next mouse move.
    m_pressed.reset();
    unsetCursor();
    update();
}

// Moves the parts without touching the open flag, so an animation that drives this alone does not
// change whether sheets take clicks. Values that overshoot are held to 0 to 1.
void FolderArt::setOpenness(qreal openness)
{
    m_openness = std::clamp(openness, qreal(0), qreal(1));
    update();
}

QRectF FolderArt::artRect()
{
    return {qreal(bleed), 0, qreal(artWidth), qreal(artHeight)};
}

QList<std::pair<FolderArt::Paper, int>> FolderArt::placedPapers() const
{
    // One paper takes the middle, two the right and the middle, three all three; the middle
    // one comes last, on top.
    const int n = int(std::min<qsizetype>(m_papers.size(), 3));
    QList<std::pair<Paper, int>> placed;
    // With one paper the slot is 3 - 1 + 0 = 2; with two they are 1 and 2; with three 0, 1 and 2.
    // Papers after the third are left out.
    for (int i = 0; i < n; ++i)
        placed.append({m_papers[i], 3 - n + i});
    return placed;
}

QRectF FolderArt::backRect()
{
    const QRectF art = artRect();
    return {art.left(), art.bottom() - 124, art.width(), 124};
}

QRectF FolderArt::flapRect()
{
    const QRectF art = artRect();
    return {art.left(), art.bottom() - 104, art.width(), 104};
}

QTransform FolderArt::flapTransform(qreal openness)
{
    // A turn about the horizontal axis through the bottom edge, projected with the eye at
    // max(width, height) / perspective in front: the top edge comes toward the viewer.
    const QRectF flap = flapRect();
    const QPointF anchor(flap.center().x(), flap.bottom());
    const qreal angle = qDegreesToRadians(flapAngle * openness);
    const qreal distance = std::max(flap.width(), flap.height()) / flapPerspective;
    // The third column makes the divisor depend on the height above the anchor. Fully open, the
    // eye is 176 / 0.5 = 352 away and the top edge, 104 up, is divided by about 0.87: it widens
    // from 176 to about 202 and stands about 107 above the bottom edge, which itself does not
    // move.
    const QTransform turn(1, 0, 0,
                          0, std::cos(angle), -std::sin(angle) / distance,
                          0, 0, 1);
    return QTransform::fromTranslate(-anchor.x(), -anchor.y()) * turn
         * QTransform::fromTranslate(anchor.x(), anchor.y());
}

QRectF FolderArt::sheetRect()
{
    const QRectF art = artRect();
    return {art.center().x() - sheetWidth / 2, art.bottom() - sheetHeight, sheetWidth, sheetHeight};
}

QTransform FolderArt::sheetTransform(int slot, qreal openness)
{
    const Slot &s = slots[std::clamp(slot, 0, 2)];
    const QRectF sheet = sheetRect();
    const QPointF pivot(sheet.center().x(), sheet.bottom());
    // QTransform applies the call made last to a point first: the sheet turns about the middle of
    // its bottom edge and is then shifted. Halfway open, the left slot is turned by -6 degrees and
    // shifted by -41.5 and -24. Turning after the shift would swing the sheet about the wrong
    // point.
    QTransform transform;
    transform.translate(lerp(s.restX, s.x, openness), lerp(closedLift, s.y, openness));
    transform.translate(pivot.x(), pivot.y());
    transform.rotate(s.angle * openness);
    transform.translate(-pivot.x(), -pivot.y());
    return transform;
}

QPainterPath FolderArt::folderBack(const QRectF &rect)
{
    const qreal x = rect.left(), y = rect.top();
    const qreal w = rect.width(), maxX = rect.right(), maxY = rect.bottom();
    const qreal tab = 0.42 * w;
    QPainterPath path;
    path.moveTo(x, y + 10);
    // The outline runs clockwise from the left side. Qt counts arc angles counterclockwise, hence
    // the negative sweeps; a box of 20 gives a corner radius of 10.
    path.arcTo(QRectF(x, y, 20, 20), 180, -90);
    path.lineTo(x + tab - 8, y);
    path.quadTo(x + tab + 2, y + 20, x + tab + 8, y + 20);
    path.lineTo(maxX - 10, y + 20);
    path.arcTo(QRectF(maxX - 20, y + 20, 20, 20), 90, -90);
    path.lineTo(maxX, maxY - 10);
    path.arcTo(QRectF(maxX - 20, maxY - 20, 20, 20), 0, -90);
    path.lineTo(x + 10, maxY);
    path.arcTo(QRectF(x, maxY - 20, 20, 20), 270, -90);
    path.closeSubpath();
    return path;
}

FolderArt::Hit FolderArt::hitTest(const QPointF &point) const
{
    // Front to back: the flap, the sheets (the last drawn first), the back.
    bool invertible = false;
    // The point is mapped back into the flap's untilted rectangle, so the test works on the plain
    // rounded shape. The radii here and for the sheets must match those used in painting.
    const QTransform flapInverse = flapTransform(m_openness).inverted(&invertible);
    if (invertible && Shapes::roundedRect(flapRect(), 10).contains(flapInverse.map(point)))
        return {Part::flap, std::nullopt};
    const auto placed = placedPapers();
    for (auto it = placed.crbegin(); it != placed.crend(); ++it) {
        const QTransform inverse = sheetTransform(it->second, m_openness).inverted(&invertible);
        if (invertible && Shapes::roundedRect(sheetRect(), 8).contains(inverse.map(point)))
            return {Part::sheet, it->first};
    }
    if (folderBack(backRect()).contains(point))
        return {Part::back, std::nullopt};
    return {};
}

std::optional<FolderArt::Paper> FolderArt::clickable(const QPointF &point) const
{
    // Closed, the sheets take no clicks; open, the flap takes none, so a sheet answers even
    // where the tilted flap lies over it.
    if (!m_open)
        return std::nullopt;
    // Sheets are tried in reverse drawing order, so where they overlap the upper one answers.
    // Their places follow the current openness, also in the middle of an animation.
    bool invertible = false;
    const auto placed = placedPapers();
    for (auto it = placed.crbegin(); it != placed.crend(); ++it) {
        const QTransform inverse = sheetTransform(it->second, m_openness).inverted(&invertible);
        if (invertible && Shapes::roundedRect(sheetRect(), 8).contains(inverse.map(point)))
            return it->first;
    }
    return std::nullopt;
}

void FolderArt::mousePressEvent(QMouseEvent *event)
{
    // An ignored press goes on to the parent widget, which lets a click beside the sheets act on
    // what contains the folder.
    m_pressed = event->button() == Qt::LeftButton ? clickable(event->position()) : std::nullopt;
    if (m_pressed)
        event->accept();
    else
        event->ignore();
}

void FolderArt::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed) {
        event->ignore();
        return;
    }
    // The press is cleared before the signal goes out, so a slot that calls back in finds no click
    // pending. Press and release must meet the same id, so dragging from one sheet to another
    // opens neither; the signal carries a copy that outlives a change of papers.
    const std::optional<Paper> pressed = std::exchange(m_pressed, std::nullopt);
    const std::optional<Paper> released = clickable(event->position());
    event->accept();
    if (released && released->id == pressed->id)
        Q_EMIT opened(*released);
}

void FolderArt::mouseMoveEvent(QMouseEvent *event)
{
    if (clickable(event->position()))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    event->ignore();
}

bool FolderArt::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (const auto paper = clickable(help->pos()))
            QToolTip::showText(help->globalPos(), ToolTip::plain(paper->title), this);
        else
            QToolTip::hideText();
        // Reported as handled even beside the sheets, so the base class does not answer with a
        // tooltip of its own.
        return true;
    }
    return QWidget::event(event);
}

void FolderArt::paintSheet(QPainter &painter, const Paper &paper, int slot) const
{
    const QRectF sheet = sheetRect();
    painter.save();
    painter.setTransform(sheetTransform(slot, m_openness), true);
    Shapes::fill(painter, sheet, 8, Theme::panel.color());
    Shapes::strokeInside(painter, sheet, 8, Theme::line.color());

    // The title: at most three lines from the top-leading corner, the last one cut short.
    const QFont font = Theme::font(11, QFont::Medium);
    const QFontMetricsF metrics(font);
    const QRectF text = sheet.adjusted(8, 8, -8, -8);
    QTextLayout layout(paper.title, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<std::pair<int, int>> lines;
    qreal y = 0;
    while (lines.size() < 3) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(text.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
        lines.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    painter.setFont(font);
    painter.setPen(Theme::ink.color());
    qreal top = text.top();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i == lines.size() - 1;
        // The last line takes the whole rest of the title, not just its wrapped part, so that
        // eliding has something to cut: a title wrapping to five lines shows two in full and the
        // third ending in an ellipsis. Trimming drops the space left at a break.
        QString shown = paper.title.mid(lines[i].first, last ? -1 : lines[i].second).trimmed();
        if (last)
            shown = metrics.elidedText(shown, Qt::ElideRight, text.width());
        painter.drawText(QPointF(text.left(), top + metrics.ascent()), shown);
        top += metrics.height();
    }
    painter.restore();
}

void FolderArt::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor accent = Theme::accent();

    painter.setPen(Qt::NoPen);
    painter.setBrush(darkened(accent, 0.1));
    painter.drawPath(folderBack(backRect()));

    // Drawn back to front, with the middle sheet above its neighbours and the flap over them;
    // hitTest walks the reverse order and must change along with this one.
    for (const auto &[paper, slot] : placedPapers())
        paintSheet(painter, paper, slot);

    painter.save();
    painter.setTransform(flapTransform(m_openness), true);
    Shapes::fill(painter, flapRect(), 10, accent);
    painter.restore();
}

} // namespace zelk
