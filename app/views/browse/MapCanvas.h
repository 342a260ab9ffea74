// The connection map's canvas: one painted widget with its own camera, drawing the dot lattice,
// the edges and the nodes in one pass, finding nodes through an id index. Over it, as child
// widgets, the legend (top left) and the zoom controls (bottom right). A press on a node drags
// it, on the empty canvas pans; the wheel, Ctrl+wheel and pinches are taken from the top-level
// window before any child sees them, and only when they land inside the canvas. The picture is
// kept in a device-pixel layer: a pan moves it and draws only the strips laid bare, a zoom shows
// it scaled until the camera rests, while the exact one is drawn behind it over a few frames;
// the first picture too is drawn so, the background showing until it is done.
// A dragged node and its edges are drawn over a kept picture of all else. The widget is main
// thread only; the pixel work runs on the raster's threads and one of a picture's own.
#pragma once

#include "views/browse/MapGeometry.h"
#include "views/browse/MapRaster.h"

#include "design/Theme.h"

#include <QImage>
#include <QPointer>
#include <QStaticText>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>
#include <QWidget>
#include <array>
#include <atomic>
#include <future>
#include <memory>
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
    // How long the camera rests before a scaled picture is drawn again exactly.
    static constexpr int settleMs = 120;
    // The layer reaches this far past each side, so a zoom out shows no bare border.
    static constexpr int layerMargin = 128;
    // An exact picture drawn behind the shown one takes at most about this long of a frame
    // here, drawing so many node pictures between looks at the clock.
    static constexpr int pieceBudgetMs = 4;
    static constexpr int spritePiece = 8;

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
    // Whether the picture shown is drawn exactly for the camera (not a scaled earlier one, nor
    // the background while the first is drawn).
    bool isExact() const { return m_exact; }

Q_SIGNALS:
    void selectionChanged();
    // A picture drawn behind the one shown came along, or more of it is to be drawn: the next
    // paint takes it further or shows it. Queued from the thread that drew it.
    void pictureReady();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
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

    // The colours the layer was drawn in: a change of theme draws it again.
    using LayerStyle = std::array<QRgb, 6>;
    static LayerStyle currentStyle();
    // Something drawn changed: the next picture is drawn afresh. A drag moving its node keeps
    // the picture of all else.
    void invalidate(bool dragOnly = false);
    // Brings the layer to `camera`; false when the old layer is to be shown scaled instead.
    bool updateLayer(const MapCamera &camera);
    // The layer is exact for the camera: no redrawing is pending. Returns true.
    bool rested();
    // The layer stands in for `camera` until the camera rests. Returns false.
    bool postpone(const MapCamera &camera);
    // What a drawing holds: everything; a drag's kept picture (all but the dragged node's
    // edges and every node); or, over that picture, the dragged node's edges and every node.
    enum class Part { all, base, dragged };
    // Draws `part` over `area` of `into`, an image the layer's size (device pixels), for `camera`.
    void renderLayer(QImage &into, const QRect &area, const MapCamera &camera, Part part = Part::all);
    // What `renderLayer` draws, the nodes' pictures it needs drawn first.
    MapRaster::Scene sceneOf(QSize size, const QRect &area, const MapCamera &camera, Part part);
    // Draws the layer exactly for `camera` behind the one shown: the nodes' pictures here a
    // share of each frame, then the rest on a thread of its own; shows it once done. Returns
    // whether it is.
    bool drawBehind(const MapCamera &camera);
    // The layer during a node's drag, from the kept picture of all else.
    bool drawDragged(const MapCamera &camera);
    // Begins drawing `part` for `camera` into `image` (or a new one) on a thread of its own.
    struct Backdrop;
    std::unique_ptr<Backdrop> drawApart(const MapCamera &camera, Part part, QImage image);
    // Asks for a paint once more of a picture drawn behind the shown one is ready.
    void lookAgain();
    // Begins the picture of all else for the node pressed.
    void prepareDrag();

    // A node's circle and its name, each drawn once into a picture of its own and then copied
    // into the layer by the raster's threads. A picture is kept while what it shows stays: where
    // the node's centre falls within its device pixel (to 1/256), the node size, the screen scale,
    // the selection and the colours. A pan by whole pixels or another node's drag keeps them all.
    struct SpriteKey
    {
        double nodeScale = 0;
        qreal ratio = 0;
        int fx = 0, fy = 0; // the centre's place within its pixel, in 1/256
        bool chosen = false;
        LayerStyle style{};
        friend bool operator==(const SpriteKey &, const SpriteKey &) = default;
    };
    struct NodeSprite
    {
        SpriteKey key;
        bool drawn = false;
        QImage body, name;       // null when there is nothing to show
        QRect bodyArea, nameArea; // device pixels from the centre's pixel
    };
    // The nodes' centres in the layer's device pixels under `camera`.
    QList<QPointF> devicePoints(const MapCamera &camera) const;
    // Keys the nodes' pictures for `camera` and lists the nodes reaching `area` (with the pixel
    // their centre falls in), and of those the ones whose picture is to be drawn anew.
    void placeNodes(const QList<QPointF> &points, const MapCamera &camera, const QRect &area,
                    QList<std::pair<qsizetype, QPoint>> &shown, QList<qsizetype> &stale);
    // Where node `index`'s pictures go for `key`, from the pixel its centre falls in.
    void placeSprite(qsizetype index, const SpriteKey &key, NodeSprite &sprite) const;
    // Draws the pictures of the nodes `stale` for their keys: circles on the raster's helpers,
    // names here (text is drawn on this thread only, where its fonts live).
    void drawSprites(const QList<qsizetype> &stale);
    // Whether the layer, moved from its camera to `camera`, still covers the whole view.
    bool layerCovers(const MapCamera &camera) const;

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

    QImage m_layer; // device pixels: the view and a margin on each side
    MapCamera m_layerCamera;
    qreal m_layerRatio = 0;
    int m_layerPad = 0; // the margin in device pixels
    quint64 m_version = 0;      // anything drawn changed
    quint64 m_sceneVersion = 0; // anything but the dragged node's place changed
    quint64 m_layerVersion = 0;
    quint64 m_mapVersion = 0;      // a map was set
    quint64 m_layerMapVersion = 0; // the map the layer shows
    LayerStyle m_layerStyle{};
    MapRaster::DotStamp m_dot;
    QList<NodeSprite> m_sprites; // by node index
    bool m_layerApprox = false;  // drawn for a drag: its edges out of order
    bool m_layerBlank = false;   // nothing drawn yet: the background shows through
    // The exact picture under way while the layer stands in for it: the nodes whose pictures
    // are still to be drawn for it, then the picture drawn apart.
    MapCamera m_backCamera;
    quint64 m_backVersion = 0;
    QList<qsizetype> m_backStale;
    struct Backdrop
    {
        MapRaster::Scene scene;
        MapRaster::DotStamp dots;
        QList<QImage> pictures; // what the scene's sprites point at
        QImage image;
        MapCamera camera;
        quint64 version = 0;
        quint64 mapVersion = 0;
        QString node; // a drag's: the node dragged
        // Set once the image is drawn, before the canvas is asked to look again: the future is
        // ready only once the thread has returned, which may be after that look.
        std::atomic<bool> drawn = false;
        std::future<void> done;
    };
    std::unique_ptr<Backdrop> m_backdrop;
    std::unique_ptr<Backdrop> m_dragJob; // a drag's picture of all else, begun at the press
    QImage m_back; // a spare image the layer's size, for the next one
    // A drag's picture of all but the dragged node's edges and the nodes, and what it is of.
    QImage m_dragBase;
    QString m_dragBaseNode;
    MapCamera m_dragBaseCamera;
    quint64 m_dragBaseVersion = 0;
    QTimer m_settle;
    MapCamera m_scaledCamera; // the camera last shown by scaling the layer
    bool m_settleDue = false; // the camera has rested: draw exactly
    bool m_exact = false;

    MapInputMonitor *m_monitor = nullptr;
    MapLegend *m_legend;
    MapZoomControls *m_controls;
};

} // namespace zelk
