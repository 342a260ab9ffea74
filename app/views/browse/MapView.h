// The connection map screen: the canvas, a divider and the 280-point side panel, or, while the
// vault has no projects, areas or resources folders, the thinking mascot and one line. The map
// is built on a pool thread once per applied snapshot, at most one build running and one more
// waiting (the build is deterministic, so a rebuild moves nothing);
// the selection, zoom, pan and dragged nodes live as long as the screen. Main thread only.
#pragma once

#include "services/ConnectionMap.h"

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace zelk {

class AppModel;
class MapCanvas;
struct MapLegendEntry;

// The panel: the map's overview while nothing is selected, else the subject, its connections
// (a click selects one) and the button that opens its folder.
class MapPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int columnWidth = 280;

    MapPanel(AppModel *model, QWidget *parent = nullptr);
    void present(const ConnectionMap &map, const std::optional<QString> &selected);

Q_SIGNALS:
    void select(const QString &id);

private:
    void overview(const ConnectionMap &map);
    void subject(const ConnectionMap &map, const GraphNode &node);

    AppModel *m_model;
    QVBoxLayout *m_column;
};

class MapView : public QWidget
{
    Q_OBJECT

public:
    explicit MapView(AppModel *model, QWidget *parent = nullptr);
    static void registerRoute();

    // The legend's entries for the vault's organisation: projects, areas, resources, each only
    // where a place plays the role.
    static QList<MapLegendEntry> legendEntries(const AppModel &model);

    MapCanvas *canvas() const { return m_canvas; }
    MapPanel *panel() const { return m_panel; }
    QWidget *emptyState() const { return m_empty; }

    // How many layouts were shown, superseded ones not counted.
    int mapsShown() const { return m_mapsShown; }

private:
    // Lays the map out on a pool thread; the result is shown on the main thread.
    void applySnapshot();
    void showMap(ConnectionMap &&map);
    void showPanel();

    AppModel *m_model;
    ConnectionMap m_map;
    QWidget *m_empty;
    QWidget *m_content;
    MapCanvas *m_canvas;
    MapPanel *m_panel;
    bool m_laying = false;
    bool m_layOutAgain = false;
    int m_mapsShown = 0;
};

} // namespace zelk
