/*
 * Builds and paints the editor's floating controls. A click calls the editor, and what the
 * controls show comes back through the editor's signals: the tool buttons repaint, undo and redo
 * dim or light up, and the zoom level takes a new text. Each panel lays out its buttons in its
 * constructor, reads the editor once for the first look and paints the shared background in its
 * paintEvent. The shadow is a separate function with its own image cache, because it reaches
 * beyond the panel's rectangle.
 */
#include "views/diagram/DiagramControls.h"

#include "design/Appearance.h"
#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/Shapes.h"
#include "design/Theme.h"

#include <QHash>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace zelk {

// The hairline follows the fill, which would otherwise cover it. Antialiasing stays switched on in
// the caller's painter afterwards.
void paintDiagramPanel(QPainter &painter, const QRectF &rect, qreal radius)
{
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect, radius, Theme::panel);
    Shapes::strokeInside(painter, rect, radius, Theme::line);
}

// `rect` is the panel's own rectangle. The shadow reaches past it, so the painter must not be
// clipped to the panel.
void paintDiagramPanelShadow(QPainter &painter, const QRectF &rect, qreal radius)
{
    // A blur of radius 8 as rings fading outwards, the whole at 6 % black; drawn once per size
    // and radius, as every frame of the canvas paints it.
    constexpr int blur = 8;
    constexpr int rings = 8;
    static QHash<QString, QImage> cache;
    // The position is not part of the key, so a panel that only moves reuses its image.
    const QString key = QStringLiteral("%1x%2r%3").arg(rect.width()).arg(rect.height()).arg(radius);
    auto found = cache.constFind(key);
    if (found == cache.cend()) {
        // A panel resized step by step adds an entry per size. Past 32 the cache is emptied and
        // fills again as panels are painted.
        if (cache.size() > 32)
            cache.clear();
        // The margin equals the growth of the largest ring, so that ring ends at the image's edge:
        // a 40 × 300 panel gets a 56 × 316 image. Fractional sizes round up.
        QImage image(QSize(int(std::ceil(rect.width())) + 2 * blur, int(std::ceil(rect.height())) + 2 * blur), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels until it is filled.
        image.fill(Qt::transparent);
        QPainter shadow(&image);
        shadow.setRenderHint(QPainter::Antialiasing);
        shadow.setPen(Qt::NoPen);
        const QRectF inner(blur, blur, rect.width(), rect.height());
        for (int i = rings; i >= 1; --i) {
            const qreal grow = i;
            // 255 × 0.06 / 8 × 1.6 is 3.06, so each ring is painted with alpha 3. The fade comes
            // from the overlap: a point under the panel lies in eight rings, a point 7.5 outside a
            // straight side only in the largest.
            shadow.setBrush(QColor(0, 0, 0, int(std::lround(255 * 0.06 / rings * 1.6))));
            shadow.drawPath(Shapes::roundedRect(inner.adjusted(-grow, -grow, grow, grow), radius + grow));
        }
        // The painter has to let go of the image before the cache shares it.
        shadow.end();
        // The iterator from the lookup points at the end, so it is replaced by the one for the new
        // entry.
        found = cache.insert(key, image);
    }
    // The panel's corner lies at (8, 8) in the image, so the image starts 8 to the left and, with
    // the drop of 3, 5 above.
    painter.drawImage(rect.topLeft() + QPointF(-blur, 3 - blur), *found);
}

// --- DiagramIconButton ---

DiagramIconButton::DiagramIconButton(const QString &label, const QString &icon, QWidget *parent)
    : Button(QString(), parent), m_icon(icon)
{
    setFocusPolicy(Qt::NoFocus);
    setToolTip(Catalog::lookup(label));
    setAccessibleName(Catalog::lookup(label));
    setFixedSize(side, side);
}

void DiagramIconButton::setUsable(bool usable)
{
    // Disabling stops the clicks and the opacity shows it. paintEvent reads just the opacity, so
    // the two are set together.
    setEnabled(usable);
    setDrawnOpacity(usable ? 1.0 : dimmed);
}

void DiagramIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(drawnOpacity());
    // (32 − 18) / 2 leaves 7 on each side of the icon.
    const QRectF box((side - iconSize) / 2.0, (side - iconSize) / 2.0, iconSize, iconSize);
    Icon::paint(painter, m_icon, box, Theme::ink2);
}

// --- DiagramToolButton ---

DiagramToolButton::DiagramToolButton(DiagramEditor *editor, const QString &label, const QString &icon, DiagramTool tool,
                                     QWidget *parent)
    : Button(QString(), parent), m_editor(editor), m_icon(icon), m_tool(tool)
{
    setFocusPolicy(Qt::NoFocus);
    setToolTip(Catalog::lookup(label));
    setAccessibleName(Catalog::lookup(label));
    setFixedSize(DiagramIconButton::side, DiagramIconButton::side);
    // The button does not mark itself active; it waits for toolChanged, which also comes when a
    // key or the editor itself changes the tool.
    connect(this, &QAbstractButton::clicked, this, [this] { m_editor->setTool(m_tool); });
    // Each tool button listens, so the one that was active loses its background when another takes
    // over.
    connect(editor, &DiagramEditor::toolChanged, this, qOverload<>(&QWidget::update));
}

QColor DiagramToolButton::activeIcon(bool dark)
{
    const ThemePalette &palette = Theme::palette();
    // The light colour is resolved for light explicitly, so the result follows the argument and
    // not the current appearance.
    return dark ? QColor::fromRgb(Theme::blend(palette.accent, 0xFFFFFF, 0.5)) : Theme::accentText().resolved(false);
}

QColor DiagramToolButton::activeBackground(bool dark)
{
    const ThemePalette &palette = Theme::palette();
    return dark ? QColor::fromRgb(Theme::blend(palette.accent, 0x19191C, 0.72)) : Theme::accentSoft().resolved(false);
}

void DiagramToolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool active = isActive();
    const bool dark = Appearance::isDark();
    if (active)
        Shapes::fill(painter, rect(), 7, activeBackground(dark));
    constexpr qreal size = DiagramIconButton::iconSize;
    const QRectF box((width() - size) / 2, (height() - size) / 2, size, size);
    Icon::paint(painter, m_icon, box, active ? activeIcon(dark) : Theme::ink2.resolved(dark));
}

// --- DiagramPalettePanel ---

DiagramPalettePanel::DiagramPalettePanel(DiagramEditor *editor, QWidget *parent) : QFrame(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("diagramPalette"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    struct Entry
    {
        const char *label;
        const char *icon;
        DiagramTool tool;
    };
    // QT_TRANSLATE_NOOP only marks the labels for extraction; the button's constructor looks them
    // up. The letters in brackets are the keys DiagramEditor::handleKey answers to, so the two
    // tables must change together.
    const Entry entries[] = {
        {QT_TRANSLATE_NOOP("Catalog", "Select (V)"), "cursor", DiagramTool::select()},
        {QT_TRANSLATE_NOOP("Catalog", "Rectangle (R)"), "shape-rectangle", DiagramTool::shape(DiagramShape::rectangle)},
        {QT_TRANSLATE_NOOP("Catalog", "Ellipse (O)"), "shape-ellipse", DiagramTool::shape(DiagramShape::ellipse)},
        {QT_TRANSLATE_NOOP("Catalog", "Diamond (D)"), "shape-diamond", DiagramTool::shape(DiagramShape::diamond)},
        {QT_TRANSLATE_NOOP("Catalog", "Sticky note (S)"), "shape-sticky", DiagramTool::shape(DiagramShape::sticky)},
        {QT_TRANSLATE_NOOP("Catalog", "Text (T)"), "shape-text", DiagramTool::shape(DiagramShape::text)},
        {QT_TRANSLATE_NOOP("Catalog", "Pen (P)"), "pen", DiagramTool::pen()},
    };
    for (const Entry &entry : entries) {
        auto *button = new DiagramToolButton(editor, QString::fromUtf8(entry.label), QString::fromUtf8(entry.icon), entry.tool, this);
        m_tools.append(button);
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    // This widget only reserves room, 9 being the line and 4 on either side. The panel's
    // paintEvent finds it by its object name and draws the line, so the name must match there.
    auto *separator = new QWidget(this);
    separator->setFixedSize(20, 9);
    separator->setObjectName(QStringLiteral("diagramPaletteSeparator"));
    column->addWidget(separator, 0, Qt::AlignHCenter);
    m_undo = new DiagramIconButton(QStringLiteral("Undo"), QStringLiteral("undo"), this);
    m_redo = new DiagramIconButton(QStringLiteral("Redo"), QStringLiteral("redo"), this);
    column->addWidget(m_undo, 0, Qt::AlignHCenter);
    column->addWidget(m_redo, 0, Qt::AlignHCenter);
    connect(m_undo, &QAbstractButton::clicked, editor, &DiagramEditor::undo);
    connect(m_redo, &QAbstractButton::clicked, editor, &DiagramEditor::redo);
    connect(editor, &DiagramEditor::undoStackChanged, this, &DiagramPalettePanel::follow);
    connect(editor, &DiagramEditor::redoStackChanged, this, &DiagramPalettePanel::follow);
    // The signals report later changes only, so the first state is read here.
    follow();
    // The size is taken from the finished layout, so this comes after the last button.
    adjustSize();
}

void DiagramPalettePanel::follow()
{
    m_undo->setUsable(!m_editor->undoStack().isEmpty());
    m_redo->setUsable(!m_editor->redoStack().isEmpty());
}

void DiagramPalettePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintDiagramPanel(painter, rect(), radius);
    // The separator: 20 × 1 in the line colour, 4 above and below.
    for (const QWidget *child : findChildren<QWidget *>(QStringLiteral("diagramPaletteSeparator"), Qt::FindDirectChildrenOnly))
        painter.fillRect(QRectF(child->x(), child->y() + 4, 20, 1), Theme::line.color());
}

// --- DiagramZoomPanel ---

DiagramZoomPanel::DiagramZoomPanel(DiagramEditor *editor, std::function<QSizeF()> viewSize, QWidget *parent)
    : QFrame(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("diagramZoom"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_out = new DiagramIconButton(QStringLiteral("Zoom out"), QStringLiteral("minus"), this);
    m_level = new Button(percentage(editor->scale()), this);
    m_level->setFocusPolicy(Qt::NoFocus);
    m_level->setFont(Theme::font(12, QFont::Medium));
    m_level->setTextColor(Theme::ink);
    // The fixed width keeps the buttons on either side in place when the text goes from 80% to
    // 100%.
    m_level->setFixedSize(48, 32);
    m_level->setToolTip(Catalog::tr("Fit to screen"));
    m_in = new DiagramIconButton(QStringLiteral("Zoom in"), QStringLiteral("plus"), this);
    row->addWidget(m_out);
    row->addWidget(m_level);
    row->addWidget(m_in);
    // `viewSize` is captured by value, so it outlives the constructor, and it is called at the
    // click, when the canvas may have another size than now.
    const auto centre = [viewSize] {
        const QSizeF size = viewSize();
        return QPointF(size.width() * 0.5, size.height() * 0.5);
    };
    // The middle of the view stays where it is. The two factors are reciprocal: 100% goes to 80%
    // and back to 100%, as long as the editor's limits do not cut a step.
    connect(m_out, &QAbstractButton::clicked, this, [this, centre] { m_editor->zoom(outFactor, centre()); });
    connect(m_in, &QAbstractButton::clicked, this, [this, centre] { m_editor->zoom(inFactor, centre()); });
    connect(m_level, &QAbstractButton::clicked, this, [this, viewSize] { m_editor->fit(viewSize()); });
    connect(editor, &DiagramEditor::scaleChanged, this, [this] { m_level->setText(percentage(m_editor->scale())); });
    adjustSize();
}

QString DiagramZoomPanel::percentage(double scale)
{
    // A scale of 0.125 gives 12.5 and shows as 13%.
    return Catalog::fill(Catalog::tr("%lld%"), {QString::number(qint64(std::round(scale * 100)))});
}

void DiagramZoomPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintDiagramPanel(painter, rect(), radius);
}

} // namespace zelk
