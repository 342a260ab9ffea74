// The connection map: one node per project, area and resource folder, an edge wherever notes of
// two collections link to each other or share tags, placed by a deterministic force layout in
// the unit square. Built from a snapshot on demand; it reads nothing from the disk.
#pragma once

#include "vault/VaultSnapshot.h"

#include <QList>
#include <QString>

namespace zelk {

struct GraphNode
{
    QString id;
    QString name;
    Bucket bucket = Bucket::projects;
    qint64 noteCount = 0; // notes in the folder and all its subfolders
    double x = 0;
    double y = 0;

    bool operator==(const GraphNode &) const = default;
};

struct GraphEdge
{
    QString source; // the smaller id in code-point order
    QString target;
    int weight = 0;

    QString id() const { return source + QChar(0x2192) + target; }
    bool operator==(const GraphEdge &) const = default;
};

size_t qHash(const GraphNode &node, size_t seed = 0);
size_t qHash(const GraphEdge &edge, size_t seed = 0);

struct GraphConnection
{
    GraphNode node;
    int weight = 0;
};

struct ConnectionMap
{
    QList<GraphNode> nodes;
    QList<GraphEdge> edges; // by source, then target, in code-point order

    static ConnectionMap build(const VaultSnapshot &snapshot);

    // The nodes joined to `nodeID`, strongest first; equal weights keep the edge order.
    QList<GraphConnection> connections(const QString &nodeID) const;
};

} // namespace zelk
