// The floating controls over the diagram canvas: the tool palette (top left), the zoom controls
// (bottom right) and their buttons, which the inspector shares. Each group is its own frame on
// the canvas, so the space between them reaches the canvas. They keep no state: every redraw
// reads the editor, every click calls it. No button takes the keyboard focus. Main thread only.
#pragma once

#include "views/diagram/DiagramEditor.h"

#include "design/PointerButton.h"

#include <QFrame>
#include <functional>

namespace zelk {

// A panel's background: the panel colour in a rounded rectangle with a hairline inside it.
void paintDiagramPanel(QPainter &painter, const QRectF &rect, qreal radius);
// The soft shadow under a floating panel: black at 6 %, blurred 8, 3 below.
void paintDiagramPanelShadow(QPainter &painter, const QRectF &rect, qreal radius);

// An 18-point icon in ink2 centred in 32 × 32; drawn at 0.35 and inert when not enabled.
class DiagramIconButton : public Button
{
    Q_OBJECT

public:
    static constexpr int side = 32;
    static constexpr int iconSize = 18;
    static constexpr qreal dimmed = 0.35;

    DiagramIconButton(const QString &label, const QString &icon, QWidget *parent = nullptr);
    const QString &icon() const { return m_icon; }
    void setUsable(bool usable);
    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
};

// A tool of the palette: its icon, on the soft accent while the tool is the editor's.
class DiagramToolButton : public Button
{
    Q_OBJECT

public:
    DiagramToolButton(DiagramEditor *editor, const QString &label, const QString &icon, DiagramTool tool,
                      QWidget *parent = nullptr);
    DiagramTool tool() const { return m_tool; }
    bool isActive() const { return m_editor->tool() == m_tool; }
    QSize sizeHint() const override { return QSize(DiagramIconButton::side, DiagramIconButton::side); }
    // The active colours: icon and background, light or dark.
    static QColor activeIcon(bool dark);
    static QColor activeBackground(bool dark);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DiagramEditor *m_editor;
    QString m_icon;
    DiagramTool m_tool;
};

class DiagramPalettePanel : public QFrame
{
    Q_OBJECT

public:
    static constexpr qreal radius = 10;

    DiagramPalettePanel(DiagramEditor *editor, QWidget *parent = nullptr);
    QList<DiagramToolButton *> tools() const { return m_tools; }
    DiagramIconButton *undoButton() const { return m_undo; }
    DiagramIconButton *redoButton() const { return m_redo; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    DiagramEditor *m_editor;
    QList<DiagramToolButton *> m_tools;
    DiagramIconButton *m_undo;
    DiagramIconButton *m_redo;
};

class DiagramZoomPanel : public QFrame
{
    Q_OBJECT

public:
    static constexpr qreal radius = 8;
    static constexpr double outFactor = 0.8;
    static constexpr double inFactor = 1.25;

    // `viewSize` is read at each click.
    DiagramZoomPanel(DiagramEditor *editor, std::function<QSizeF()> viewSize, QWidget *parent = nullptr);
    DiagramIconButton *zoomOut() const { return m_out; }
    Button *level() const { return m_level; }
    DiagramIconButton *zoomIn() const { return m_in; }
    // "51%": the scale × 100, rounded halves away from zero.
    static QString percentage(double scale);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DiagramEditor *m_editor;
    DiagramIconButton *m_out;
    Button *m_level;
    DiagramIconButton *m_in;
};

} // namespace zelk
