/*
 * Shows the connection map as a canvas beside a details panel, or a mascot with a line of text
 * when the map has no nodes. Each snapshot change reaches applySnapshot(), which has
 * Background::run build a ConnectionMap; showMap() then stores it in m_map, hands it to the canvas
 * and refreshes the panel. The canvas holds the selection: a click on a connection row sets it
 * there, and the canvas's selectionChanged signal leads back to showPanel(), which rebuilds the
 * panel. The panel keeps no map of its own, only the widgets built from the one present() was
 * given.
 */
#include "views/browse/MapView.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/Mascot.h"
#include "design/PageElements.h"
#include "design/ScrollPage.h"
#include "model/AppModel.h"
#include "model/Background.h"
#include "views/browse/MapCanvas.h"
#include "views/shell/DetailRouting.h"

#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

namespace {

QString subjects(qsizetype count)
{
    return Catalog::tr("%n subjects", nullptr, int(count));
}

QString connections(qsizetype count)
{
    return Catalog::tr("%n connections", nullptr, int(count));
}

QString roleAndNotes(Bucket role, qint64 notes)
{
    // The role's name is looked up as it is, never read as a format.
    const QString name = Catalog::lookup(role.rawValue());
    // tr() gets the count and runs first; the name joins afterwards through fill(), so it is never
    // part of the text that tr() looks up.
    return Catalog::fill(Catalog::tr("%@, %n notes", nullptr, int(notes)), {name});
}

} // namespace

// --- MapPanel ---

MapPanel::MapPanel(AppModel *model, QWidget *parent) : QWidget(parent), m_model(model), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("mapPanel"));
    setFixedWidth(columnWidth);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

void MapPanel::present(const ConnectionMap &map, const std::optional<QString> &selected)
{
    // The panel may be rebuilt from a click on one of its own rows.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        // takeAt() gives up the layout item, and deleting that item does not delete its widget, so
        // the widget has to be disposed of separately.
        if (QWidget *old = item->widget())
            discard(old);
        delete item;
    }
    // Stays null when nothing is selected or when the selected id is not in this map, as after its
    // subject has gone; both cases show the overview.
    const GraphNode *node = nullptr;
    if (selected)
        for (const GraphNode &each : map.nodes)
            if (each.id == *selected) {
                node = &each;
                break;
            }
    if (node)
        subject(map, *node);
    else
        overview(map);
}

void MapPanel::overview(const ConnectionMap &map)
{
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("overview"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    auto *title = new Label(subjects(map.nodes.size()), Theme::font(30, QFont::DemiBold), Theme::ink, body);
    title->setObjectName(QStringLiteral("panelTitle"));
    heading->addWidget(title);
    auto *subtitle = new Label(connections(map.edges.size()), Theme::font(13), Theme::ink2, body);
    subtitle->setObjectName(QStringLiteral("panelSubtitle"));
    heading->addWidget(subtitle);
    layout->addLayout(heading);
    auto *hint = new Label(Catalog::tr("Select a subject to see what it connects to. Drag to move around, and pinch or use the buttons to zoom."),
                           Theme::font(13), Theme::ink2, body);
    hint->setObjectName(QStringLiteral("panelHint"));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addStretch(1);
    m_column->addWidget(body);
}

void MapPanel::subject(const ConnectionMap &map, const GraphNode &node)
{
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("subject"));
    body->setProperty("nodeID", node.id);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    auto *title = new Label(node.name, Theme::font(30, QFont::DemiBold), Theme::ink, body);
    title->setObjectName(QStringLiteral("panelTitle"));
    // Names are data, so plain text is forced: a name that contains markup shows its characters
    // instead of being formatted.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    heading->addWidget(title);
    auto *subtitle = new Label(roleAndNotes(node.bucket, node.noteCount), Theme::font(13), Theme::ink2, body);
    subtitle->setObjectName(QStringLiteral("panelSubtitle"));
    subtitle->setTextFormat(Qt::PlainText);
    heading->addWidget(subtitle);
    layout->addLayout(heading);

    auto *list = new ScrollPage(QMargins(), 0, body);
    list->setObjectName(QStringLiteral("connections"));
    list->column()->addWidget(new SectionLabel(Catalog::tr("Connected to"), list->page()));
    const QList<GraphConnection> linked = map.connections(node.id);
    if (linked.isEmpty()) {
        auto *nothing = new Label(Catalog::tr("Nothing links here yet"), Theme::font(13), Theme::ink2, list->page());
        nothing->setObjectName(QStringLiteral("nothingLinks"));
        list->column()->addWidget(nothing);
    }
    for (const GraphConnection &connection : linked) {
        auto *button = new Button(QString(), list->page());
        button->setObjectName(QStringLiteral("connectionRow"));
        button->setProperty("nodeID", connection.node.id);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *inside = new QVBoxLayout(button);
        inside->setContentsMargins(0, 0, 0, 0);
        auto *row = new Row(40, button);
        inside->addWidget(row);
        auto *name = new Label(connection.node.name, Theme::font(13), Theme::ink, row);
        name->setTextFormat(Qt::PlainText);
        name->setObjectName(QStringLiteral("connectionName"));
        row->content()->addWidget(name, 1);
        auto *weight = new Label(Catalog::fill(Catalog::tr("%lld"), {QString::number(connection.weight)}), Theme::font(12),
                                 Theme::ink2, row);
        weight->setObjectName(QStringLiteral("connectionWeight"));
        row->content()->addWidget(weight);
        // The id is copied into the handler because the connection belongs to a local list that is
        // gone by the time a click arrives. The click leads to present(), which discards this very
        // button while its signal is still being handled.
        connect(button, &Button::clicked, this, [this, id = connection.node.id] { Q_EMIT select(id); });
        list->column()->addWidget(button);
    }
    list->finish();
    layout->addWidget(list, 1);

    auto *open = new SecondaryButton(Catalog::fill(Catalog::tr("Open %@"), {node.name}), false, body);
    open->setObjectName(QStringLiteral("openSubject"));
    open->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Copies the id too, since the node lives in a map that the next layout replaces.
    connect(open, &Button::clicked, this, [this, id = node.id] { m_model->setRoute(Route::folder(id)); });
    layout->addWidget(open);
    m_column->addWidget(body);
}

// --- MapView ---

void MapView::registerRoute()
{
    // The view is made without a parent, so whoever calls this factory has to take it over.
    DetailRegistry::shared().add(Route::map, {[](AppModel *model, const Route &) { return new MapView(model); }, {}, {}});
}

QList<MapLegendEntry> MapView::legendEntries(const AppModel &model)
{
    QList<MapLegendEntry> entries;
    const Organization &organization = model.snapshot().organization;
    // The blank colours are never used: projects take the palette's accent and areas take
    // accentSoft(), both read when the entries are made, so only the white of resources comes from
    // this list. The list also fixes the order of the legend.
    for (const auto &[role, fill] : {std::pair{Bucket(Bucket::projects), ZColor{}}, std::pair{Bucket(Bucket::areas), ZColor{}},
                                     std::pair{Bucket(Bucket::resources), ZColor{0xFFFFFF, 0xFFFFFF}}}) {
        const std::optional<Organization::Place> place = organization.place(role);
        // A role without a folder gets no entry, so the legend holds from none to three.
        if (!place)
            continue;
        const quint32 accent = Theme::palette().accent;
        const ZColor colour = role == Bucket::projects ? ZColor{accent, accent}
                              : role == Bucket::areas  ? Theme::accentSoft()
                                                       : fill;
        // A folder name is a key looked up exactly: "%1" stays "%1".
        entries.append(MapLegendEntry{Catalog::lookup(model.title(*place)), colour});
    }
    return entries;
}

// m_canvas and m_panel are given m_content as their parent, so the class must declare m_content
// before them: members are initialised in the order of declaration, not in the order written here.
MapView::MapView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_empty(new QWidget(this)), m_content(new QWidget(this)),
      m_canvas(new MapCanvas(m_content)), m_panel(new MapPanel(model, m_content))
{
    setObjectName(QStringLiteral("MapView"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_empty->setObjectName(QStringLiteral("mapEmpty"));
    auto *empty = new QVBoxLayout(m_empty);
    empty->setSpacing(8);
    empty->addStretch(1);
    empty->addWidget(new Mascot(Mascot::Pose::think, 120, m_empty), 0, Qt::AlignHCenter);
    auto *line = new Label(Catalog::tr("Your map grows as projects, areas and topics link up"), Theme::font(14), Theme::ink2, m_empty);
    line->setObjectName(QStringLiteral("emptyText"));
    empty->addWidget(line, 0, Qt::AlignHCenter);
    empty->addStretch(1);
    layout->addWidget(m_empty, 1);

    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_canvas, 1);
    row->addWidget(new DividerLine(Qt::Vertical, m_content));
    row->addWidget(m_panel);
    // Both pages have the same stretch, but showMap() leaves just one of them visible, and a
    // hidden widget takes no room in the layout.
    layout->addWidget(m_content, 1);

    connect(m_canvas, &MapCanvas::selectionChanged, this, &MapView::showPanel);
    connect(m_panel, &MapPanel::select, this, [this](const QString &id) { m_canvas->setSelected(id); });
    connect(model, &AppModel::snapshotChanged, this, &MapView::applySnapshot);
    // Neither the map nor its empty state until the first layout arrives.
    m_empty->hide();
    m_content->hide();
    // The signal reports later changes only, so the snapshot the model already holds is laid out
    // from here.
    applySnapshot();
}

void MapView::applySnapshot()
{
    // One layout at a time: a snapshot applied meanwhile starts one more once it ends, and the
    // one it supersedes is dropped.
    if (m_laying) {
        // A flag rather than a count: three snapshots that arrive during one layout lead to a
        // single further run, which reads the latest.
        m_layOutAgain = true;
        return;
    }
    m_laying = true;
    // The snapshot is captured by value as the run is started, so the build works on its own copy
    // and not on the model.
    Background::run(this, nullptr, [snapshot = m_model->snapshot()] { return ConnectionMap::build(snapshot); },
                    [this](ConnectionMap map) {
                        // Must be cleared before the call below, or applySnapshot() would take the
                        // layout for unfinished, set the flag again and return without starting
                        // one. The exchange likewise clears m_layOutAgain first, so that one
                        // request causes one rerun.
                        m_laying = false;
                        if (std::exchange(m_layOutAgain, false)) {
                            applySnapshot();
                            return;
                        }
                        showMap(std::move(map));
                    });
}

void MapView::showMap(ConnectionMap &&map)
{
    ++m_mapsShown;
    // Replaced before the canvas is told, so that a showPanel() set off by selectionChanged reads
    // the new nodes and not the old ones.
    m_map = std::move(map);
    const bool isEmpty = m_map.nodes.isEmpty();
    m_empty->setVisible(isEmpty);
    m_content->setVisible(!isEmpty);
    m_canvas->setMap(m_map);
    m_canvas->legend()->setEntries(legendEntries(*m_model));
    // Called directly because names, counts and links may differ in the new map even when the
    // selection stays the same and no signal comes.
    showPanel();
}

void MapView::showPanel()
{
    m_panel->present(m_map, m_canvas->selected());
}

} // namespace zelk
