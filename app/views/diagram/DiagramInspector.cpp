/*
 * Keeps a row of buttons in step with the state of the diagram editor. Four editor signals lead to
 * follow(), which condenses that state into a small Layout value and calls rebuild() only when it
 * differs from the last one built. rebuild() empties the row, fills it for the new value and emits
 * rebuilt() on both of its ways out. A click goes to the editor, whose signals may lead back to
 * follow() while the click is still being handled.
 */
#include "views/diagram/DiagramInspector.h"

#include "views/diagram/DiagramControls.h"

#include "design/DiagramPrimitives.h"
#include "design/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace zelk {

DiagramSwatch::DiagramSwatch(quint32 fill, quint32 stroke, QWidget *parent)
    : Button(QString(), parent), m_fill(QColor::fromRgb(fill)), m_stroke(QColor::fromRgb(stroke))
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(side, side);
}

void DiagramSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawEllipse(circle);
    constexpr qreal ring = 1.5;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_stroke, ring));
    // A pen is centred on its outline, so the circle is drawn 0.75 inside the edge: 16.5 across,
    // its ring reaching from 15 to 18 and not cut off by the widget.
    painter.drawEllipse(circle.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
}

bool DiagramSwatch::hitButton(const QPoint &pos) const
{
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, side, side));
    // Half a pixel is added to test the pixel's centre. Pixel (2, 2) gives (2.5, 2.5), about 9.2
    // from the middle and outside the radius of 9, so a click there misses; (3, 3) is about 7.8
    // away and hits.
    return circle.contains(QPointF(pos) + QPointF(0.5, 0.5));
}

DiagramInspector::DiagramInspector(DiagramEditor *editor, QWidget *parent) : QFrame(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("diagramInspector"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(10, 2, 10, 2);
    m_row->setSpacing(6);
    for (auto signal : {&DiagramEditor::selectionChanged, &DiagramEditor::selectedEdgeChanged,
                        &DiagramEditor::selectedStrokeChanged, &DiagramEditor::toolChanged})
        connect(editor, signal, this, &DiagramInspector::follow);
    follow();
}

bool DiagramInspector::isWanted(const DiagramEditor &editor)
{
    return !editor.selection().isEmpty() || editor.selectedEdge() || editor.selectedStroke()
        || editor.tool().kind() == DiagramTool::Kind::pen;
}

DiagramInspector::Layout DiagramInspector::layoutNow() const
{
    Layout layout;
    layout.wanted = isWanted(*m_editor);
    if (!layout.wanted)
        return layout;
    // With the pen as the tool, the separator and Delete come only with a selected stroke.
    const bool penOnly = m_editor->tool().kind() == DiagramTool::Kind::pen && !m_editor->selectedStroke();
    layout.separatorAndDelete = !penOnly;
    // A selected connection goes before selected nodes. A stroke alone gives no group: its bar is
    // swatches, separator and Delete.
    layout.group = m_editor->selectedEdge() ? Group::connection
        : !m_editor->selection().isEmpty()  ? Group::nodes
                                            : Group::none;
    return layout;
}

void DiagramInspector::follow()
{
    const Layout layout = layoutNow();
    // An empty m_layout equals no Layout, so the constructor's call builds in any case. Going from
    // one selected node to three gives an equal Layout and keeps the buttons, which is enough
    // because they ask the editor at the click.
    if (m_layout == layout)
        return;
    // Stored before the rebuild, so that a follow() reached from a slot of rebuilt() compares with
    // the layout being built.
    m_layout = layout;
    rebuild(layout);
}

void DiagramInspector::rebuild(const Layout &layout)
{
    while (QLayoutItem *item = m_row->takeAt(0)) {
        // A button may be rebuilding the bar from its own click: it goes once that is over.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // Taken out of the bar at once: the search for direct children below would otherwise
            // show the old buttons again.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt() hands over the layout item, which does not own its widget.
        delete item;
    }
    m_swatches.clear();
    setVisible(layout.wanted);
    if (!layout.wanted) {
        Q_EMIT rebuilt();
        return;
    }
    // The clicks below keep this plain pointer, so the editor has to outlive the bar's buttons.
    DiagramEditor *editor = m_editor;
    for (const DiagramPreset &preset : DiagramPalette::presets) {
        auto *swatch = new DiagramSwatch(preset.fill, preset.stroke, this);
        const std::optional<QString> value = preset.value();
        connect(swatch, &QAbstractButton::clicked, editor, [editor, value] { editor->setColor(value); });
        m_swatches.append(swatch);
        m_row->addWidget(swatch);
    }
    // Each call appends to the row, so the order of the calls is the order on screen.
    const auto button = [this](const char *label, const char *icon, std::function<void()> action) {
        auto *made = new DiagramIconButton(QString::fromUtf8(label), QString::fromUtf8(icon), this);
        connect(made, &QAbstractButton::clicked, this, std::move(action));
        m_row->addWidget(made);
    };
    if (layout.separatorAndDelete) {
        auto *separator = new QWidget(this);
        separator->setObjectName(QStringLiteral("diagramInspectorSeparator"));
        separator->setFixedSize(1, 18);
        m_row->addWidget(separator);
    }
    if (layout.group == Group::connection) {
        button("Label", "shape-text", [editor] {
            // Copied before finishEditing() runs, so the typing starts on the connection that was
            // selected at the click even if the selection changes in between.
            const std::optional<QString> edge = editor->selectedEdge();
            if (!edge)
                return;
            // Whatever is being typed is stored before the label's typing starts.
            editor->finishEditing();
            editor->beginEditing(*edge);
        });
        button("Curved or straight", "line-style", [editor] { editor->toggleLine(); });
        button("Arrow", "arrow", [editor] { editor->toggleArrow(); });
    } else if (layout.group == Group::nodes) {
        button("Rectangle (R)", "shape-rectangle", [editor] { editor->setShape(DiagramShape::rectangle); });
        button("Ellipse (O)", "shape-ellipse", [editor] { editor->setShape(DiagramShape::ellipse); });
        button("Diamond (D)", "shape-diamond", [editor] { editor->setShape(DiagramShape::diamond); });
        button("Duplicate", "duplicate", [editor] { editor->duplicateSelection(); });
    }
    if (layout.separatorAndDelete)
        button("Delete", "delete", [editor] { editor->deleteSelection(); });
    // Made while the bar may already be shown: shown now, so that the bar's size counts them.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->show();
    // The row is laid out again before adjustSize() takes its size, and both come before the
    // signal, so listeners find the final size.
    m_row->activate();
    adjustSize();
    Q_EMIT rebuilt();
}

void DiagramInspector::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintDiagramPanel(painter, rect(), radius);
    // The separator is a plain widget that only reserves its place; its line is painted here,
    // found by the object name that rebuild() gives it.
    for (const QWidget *child : findChildren<QWidget *>(QStringLiteral("diagramInspectorSeparator"), Qt::FindDirectChildrenOnly))
        painter.fillRect(child->geometry(), Theme::line.color());
}

} // namespace zelk
