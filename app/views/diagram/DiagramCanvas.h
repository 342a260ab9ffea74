// The diagram editor's canvas: one painted widget drawing the dot grid, the connections with
// their arrowheads and the dashed preview, the connection labels, the nodes with their texts,
// the handles of the one selected node, and the drawings; under the floating controls (palette,
// inspector, zoom), which are its children. Presses are hit-tested in drawing order from the
// top: the pen (which takes everything), the handles, the nodes from the last, the background.
// Typing goes into one text field laid over the node or label being typed. Wheel, pinch and keys
// come through the window's input monitor. Double clicks are timed on the canvas's clock.
// Main thread only.
#pragma once

#include "views/diagram/DiagramEditor.h"

#include "support/Clock.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace zelk {

class DiagramInspector;
class DiagramPalettePanel;
class DiagramZoomPanel;
class MapInputMonitor;

// The in-place text field: Return submits; losing the focus to another widget ends typing,
// losing it with the window or to a popup does not.
class DiagramField : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit DiagramField(QWidget *parent = nullptr);

Q_SIGNALS:
    void submitted();
    void left();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

class DiagramCanvas : public QWidget
{
    Q_OBJECT

public:
    static constexpr double gridSpacing = 20;
    static constexpr double smallestGridSpacing = 12;
    static constexpr double doubleClickSeconds = 0.3;
    static constexpr double panDistance = 3;
    static constexpr double nodeDragDistance = 3;
    static constexpr double linkDistance = 2;
    static constexpr double handleOut = 16;
    static constexpr double handleRadius = 5.5;
    static constexpr double handleHitRadius = 11.5;
    static constexpr double resizeSide = 10;
    static constexpr double resizeHitSide = 20;
    static constexpr double fieldPoints = 13;
    static constexpr double labelFieldWidth = 130;
    static constexpr int controlsMargin = 16;

    explicit DiagramCanvas(DiagramEditor *editor, QWidget *parent = nullptr);
    ~DiagramCanvas() override;

    DiagramEditor *editor() const { return m_editor; }
    DiagramPalettePanel *toolPalette() const { return m_palette; }
    DiagramInspector *inspector() const { return m_inspector; }
    DiagramZoomPanel *zoomControls() const { return m_zoom; }
    DiagramField *field() const { return m_field; }
    MapInputMonitor *monitor() const { return m_monitor; }
    bool isTyping() const { return m_isTyping; }
    QSizeF viewSize() const { return m_viewSize; }

    // The connection being dragged out of a handle.
    struct Link
    {
        QString from;
        DiagramSide side;
        QPointF point;
    };
    const std::optional<Link> &link() const { return m_link; }
    // The node a connection dropped now would end on.
    std::optional<QString> linkTarget() const;

    // Where the handles of the selected node are, in view points.
    static QPointF handleCentre(const DiagramNode &node, DiagramSide side);
    static QPointF resizeCentre(const DiagramNode &node);
    QPointF view(QPointF world) const;

    // The clock that times double clicks and the editor screen's waits; the system's unless a
    // test sets one.
    static const Clock &clock();
    static void setClock(const Clock *clock);

    // Everything but the controls, as a frame shows it.
    void paintScene(QPainter &painter) const;
    // The grid spacing at a scale: 20 × scale, doubled until it is at least 12.
    static double gridStep(double scale);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Target { background, node, link, resize, pen };
    struct Press
    {
        Target target;
        QPointF at;
        QString node;
        DiagramSide side = DiagramSide::top;
        bool started = false;
    };

    void paintGrid(QPainter &painter) const;
    void paintEdges(QPainter &painter) const;
    void paintWorld(QPainter &painter) const;
    void paintStrokes(QPainter &painter) const;
    void paintNode(QPainter &painter, const DiagramNode &node, const std::optional<QString> &target, const QColor &accent) const;
    // The first node with the id, through an index made again after each change of the diagram.
    const DiagramNode *indexed(const QString &id) const;
    // The selected node whose handles show.
    const DiagramNode *handled() const;

    void clickBackground(QPointF at);
    void clickNode(const QString &id, Qt::KeyboardModifiers modifiers);
    bool isDoubleClick(const QString &id);
    void setTyping(bool typing);
    void followEditing();
    void placeField();
    void placeControls();
    bool key(const QKeyEvent &event);

    DiagramEditor *m_editor;
    std::optional<Press> m_press;
    std::optional<QPointF> m_panStart;
    struct LastClick
    {
        QString id;
        QDateTime at;
    };
    std::optional<LastClick> m_lastClick;
    std::optional<Link> m_link;
    QSizeF m_viewSize;
    bool m_fitted = false;
    bool m_isTyping = false;
    // The node or connection the field is bound to.
    std::optional<QString> m_fieldFor;

    mutable QHash<QString, qsizetype> m_index;
    mutable bool m_indexStale = true;

    DiagramField *m_field;
    DiagramPalettePanel *m_palette;
    DiagramInspector *m_inspector;
    DiagramZoomPanel *m_zoom;
    MapInputMonitor *m_monitor;
};

} // namespace zelk
