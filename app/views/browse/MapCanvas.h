// The connection map's canvas: one painted widget with its own camera, drawing the dot lattice,
// the edges and the nodes in one pass, finding nodes through an id index. Over it, as child
// widgets, the legend (top left) and the zoom controls (bottom right). A press on a node drags
// it, on the empty canvas pans; the wheel, Ctrl+wheel and pinches are taken from the top-level
// window before any child sees them, and only when they land inside the canvas. Main thread only.
#pragma once

#include "views/browse/MapGeometry.h"

#include "design/Theme.h"

#include <QPointer>
#include <QStaticText>
#include <QVariantAnimation>
#include <QWindow>
#include <QWidget>
#include <optional>



namespace zelk {

class Button;
class MapInputMonitor;

// One legend entry: the title shown and the circle's fill.
struct MapLegendEntry
{
    QString title;
    ZColor fill;
};

// The row of node colours and what each stands for, on the panel colour at 0.9.
class MapLegend : public QWidget
{
    Q_OBJECT

public:
    explicit MapLegend(QWidget *parent = nullptr);
    void setEntries(const QList<MapLegendEntry> &entries);
    const QList<MapLegendEntry> &entries() const { return m_entries; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<MapLegendEntry> m_entries;
};

// Zoom out, the zoom level (a click fits the map) and zoom in, side by side on the panel colour.
class MapZoomControls : public QWidget
{
    Q_OBJECT

public:
    explicit MapZoomControls(QWidget *parent = nullptr);

    Button *zoomOut() const { return m_out; }
    Button *level() const { return m_level; }
    Button *zoomIn() const { return m_in; }
    void setScale(double scale);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Button *m_out;
    Button *m_level;
    Button *m_in;
};

class MapCanvas : public QWidget
{
    Q_OBJECT

public:
    static constexpr int buttonZoomMs = 150;
    static constexpr int refitMs = 200;

    explicit MapCanvas(QWidget *parent = nullptr);
    ~MapCanvas() override;

    // A new map keeps the view: the camera, the dragged nodes and the selection, all by id.
    void setMap(const ConnectionMap &map);
    const ConnectionMap &map() const { return m_map; }

    // The camera as it will stand once any animation ends, and as it is drawn now.
    const MapCamera &camera() const { return m_camera; }
    MapCamera shownCamera() const;
    QVariantAnimation *animation() { return &m_animation; }
    bool didFit() const { return m_didFit; }
    const MapGeometry::Displacements &moved() const { return m_moved; }

    const std::optional<QString> &selected() const { return m_selected; }
    void setSelected(const std::optional<QString> &id);

    // Zooms about a view point at once (the wheel, a pinch).
    void zoom(double factor, QPointF anchor);
    // Zooms about the canvas's centre, animated (the buttons).
    void zoomFromCenter(double factor);
    // Centres the nodes; instant the first time, animated after.
    void fit();
    void pan(QPointF delta);

    // The node drawn at a view point (the topmost), its circle or its name; empty when none.
    QString nodeAt(QPointF point) const;
    // Where a node's centre is drawn now.
    std::optional<QPointF> viewPoint(const QString &id) const;

    MapLegend *legend() const { return m_legend; }
    MapZoomControls *zoomControls() const { return m_controls; }
    // The window whose input is watched, while the canvas is shown.
    QWindow *monitoredWindow() const;

Q_SIGNALS:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Label
    {
        QStaticText text;
        QSizeF size;
    };

    void setCamera(const MapCamera &camera, int animateMs);
    void cameraChanged();
    void rebuildLabels();
    // Circle and name of node `index` around its view point under `camera`.
    QRectF circleRect(qsizetype index, QPointF centre, double nodeScale) const;
    QRectF labelRect(qsizetype index, QPointF centre, double nodeScale) const;

    ConnectionMap m_map;
    QHash<QString, qsizetype> m_index;
    QList<Label> m_labels;

    std::optional<QString> m_selected;
    MapCamera m_camera;
    MapCamera m_from;
    double m_progress = 1;
    QVariantAnimation m_animation;
    MapGeometry::Displacements m_moved;
    bool m_didFit = false;

    // The press under way: on a node (its id) or on the canvas.
    struct Press
    {
        QPointF at;
        QString node;
        QPointF start; // the node's displacement or the camera's offset when it began
        bool dragging = false;
    };
    std::optional<Press> m_press;

    MapInputMonitor *m_monitor = nullptr;
    MapLegend *m_legend;
    MapZoomControls *m_controls;
};

} // namespace zelk
