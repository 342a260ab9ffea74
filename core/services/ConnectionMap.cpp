#include "services/ConnectionMap.h"

#include "services/Sources.h"
#include "support/Text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

namespace zelk {

namespace {

// Unordered pairs of collections counted by their rank in code-point order of ids, so that
// the edges come out sorted by source, then target, without comparing texts again.
class PairCounter
{
public:
    void count(quint32 a, quint32 b)
    {
        if (a == b)
            return;
        ++m_counts[a < b ? (quint64(a) << 32 | b) : (quint64(b) << 32 | a)];
    }
    // (smaller rank, larger rank, count), ascending.
    std::vector<std::tuple<quint32, quint32, int>> sorted() const
    {
        std::vector<std::tuple<quint32, quint32, int>> out;
        out.reserve(m_counts.size());
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            out.emplace_back(quint32(it.key() >> 32), quint32(it.key()), it.value());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    QHash<quint64, int> m_counts;
};

// Force-directed placement: repulsion between every pair, attraction along edges, a pull to the
// centre, a cooling step size; no randomness, so the same graph always lands the same way.
void layout(QList<GraphNode> &nodes, const QList<GraphEdge> &edges)
{
    const qsizetype n = nodes.size();
    if (n == 0)
        return;
    if (n == 1) {
        nodes[0].x = nodes[0].y = 0.5;
        return;
    }

    QHash<QString, qsizetype> indexOf;
    indexOf.reserve(n);
    for (qsizetype i = n - 1; i >= 0; --i) // walking backwards, a repeated id keeps its first node
        indexOf[nodes[i].id] = i;

    std::vector<std::pair<qsizetype, qsizetype>> springs;
    springs.reserve(edges.size());
    for (const GraphEdge &edge : edges) {
        const auto s = indexOf.constFind(edge.source);
        const auto t = indexOf.constFind(edge.target);
        if (s != indexOf.cend() && t != indexOf.cend())
            springs.emplace_back(*s, *t);
    }

    std::vector<double> x(n), y(n), dx(n), dy(n);
    for (qsizetype i = 0; i < n; ++i) {
        const double angle = 2 * std::numbers::pi * double(i) / double(n);
        x[i] = std::cos(angle);
        y[i] = std::sin(angle);
    }

    const double k = 1.6 / std::sqrt(double(n));
    const double kSquared = k * k;
    double temperature = 0.2;
    for (int iteration = 0; iteration < 240; ++iteration) {
        std::fill(dx.begin(), dx.end(), 0.0);
        std::fill(dy.begin(), dy.end(), 0.0);

        // The forces are computed in exactly this order of operations: the layout is chaotic, so
        // an algebraically equal shortcut (k² / |d|² without the root) ends in visibly other places
        // for larger maps. The running sums start from what earlier pairs gave node i, as if added
        // in place.
        for (qsizetype i = 0; i < n; ++i) {
            const double xi = x[i], yi = y[i];
            double pushX = dx[i], pushY = dy[i];
            for (qsizetype j = i + 1; j < n; ++j) {
                const double ddx = xi - x[j], ddy = yi - y[j];
                const double dist = std::max(std::sqrt(ddx * ddx + ddy * ddy), 0.01);
                const double force = kSquared / dist;
                const double fx = ddx / dist * force, fy = ddy / dist * force;
                pushX += fx;
                pushY += fy;
                dx[j] -= fx;
                dy[j] -= fy;
            }
            dx[i] = pushX;
            dy[i] = pushY;
        }

        for (const auto &[s, t] : springs) {
            const double ddx = x[s] - x[t], ddy = y[s] - y[t];
            const double dist = std::max(std::sqrt(ddx * ddx + ddy * ddy), 0.01);
            const double force = dist * dist / k;
            const double fx = ddx / dist * force, fy = ddy / dist * force;
            dx[s] -= fx;
            dy[s] -= fy;
            dx[t] += fx;
            dy[t] += fy;
        }

        for (qsizetype i = 0; i < n; ++i) {
            dx[i] += -0.4 * x[i];
            dy[i] += -0.4 * y[i];
            const double length = std::max(std::sqrt(dx[i] * dx[i] + dy[i] * dy[i]), 0.0001);
            const double step = std::min(temperature, length);
            x[i] += dx[i] / length * step;
            y[i] += dy[i] / length * step;
        }
        temperature *= 0.985;
    }

    // Each axis fills the unit square on its own; the aspect ratio is not kept.
    const auto normalise = [n](std::vector<double> &axis) {
        const auto [low, high] = std::minmax_element(axis.begin(), axis.end());
        const double smallest = *low, largest = *high;
        for (qsizetype i = 0; i < n; ++i)
            axis[i] = smallest < largest ? (axis[i] - smallest) / (largest - smallest) : 0.5;
    };
    normalise(x);
    normalise(y);
    for (qsizetype i = 0; i < n; ++i) {
        nodes[i].x = x[i];
        nodes[i].y = y[i];
    }
}

} // namespace

size_t qHash(const GraphNode &node, size_t seed)
{
    return qHashMulti(seed, node.id, node.name, int(node.bucket.value), node.noteCount, node.x, node.y);
}

size_t qHash(const GraphEdge &edge, size_t seed)
{
    return qHashMulti(seed, edge.source, edge.target, edge.weight);
}

ConnectionMap ConnectionMap::build(const VaultSnapshot &snapshot)
{
    ConnectionMap map;
    QList<FolderNode> homes; // copies: the snapshot hands out its role folders by value
    for (Bucket place : {Bucket::projects, Bucket::areas, Bucket::resources}) {
        const std::optional<FolderNode> folder = snapshot.bucket(place);
        if (!folder)
            continue;
        for (const FolderNode &collection : folder->folders) {
            map.nodes.append(GraphNode{collection.id, collection.name, place, collection.noteCount(), 0, 0});
            homes.append(collection);
        }
    }

    // Each collection is counted under its rank among the distinct ids in code-point order.
    QStringList rankedIDs;
    for (const GraphNode &node : std::as_const(map.nodes))
        rankedIDs.append(node.id);
    std::sort(rankedIDs.begin(), rankedIDs.end(), Text::codePointLess);
    rankedIDs.erase(std::unique(rankedIDs.begin(), rankedIDs.end()), rankedIDs.end());
    QHash<QString, quint32> rankOf;
    rankOf.reserve(rankedIDs.size());
    for (qsizetype i = 0; i < rankedIDs.size(); ++i)
        rankOf.insert(rankedIDs[i], quint32(i));

    // Where each note lives, and which collection a link text names (the last one met wins).
    QHash<QString, quint32> homeOfNote;
    QHash<QString, quint32> homeOfName;
    for (const FolderNode &folder : std::as_const(homes)) {
        const quint32 rank = rankOf.value(folder.id);
        for (const Note &note : folder.allNotes()) {
            homeOfNote.insert(note.id, rank);
            homeOfName.insert(BacklinkIndex::key(note.title), rank);
            homeOfName.insert(BacklinkIndex::key(note.fileName()), rank);
        }
    }

    PairCounter pairs;
    QHash<QString, QSet<quint32>> homesOfTag;
    for (const Note &note : snapshot.notes) {
        const auto home = homeOfNote.constFind(note.id);
        if (home == homeOfNote.cend())
            continue;
        for (const QString &link : note.links) {
            const auto other = homeOfName.constFind(BacklinkIndex::key(link));
            if (other != homeOfName.cend())
                pairs.count(*home, *other);
        }
        // Exactly equal tags: case counts, while a decomposed accent meets its composed form.
        for (const QString &tag : note.tags)
            homesOfTag[Text::normalizedNFC(tag)].insert(*home);
    }
    // A tag adds one per pair of collections that use it, however many notes carry it.
    for (const QSet<quint32> &tagHomes : std::as_const(homesOfTag)) {
        const std::vector<quint32> sorted(tagHomes.begin(), tagHomes.end());
        for (size_t i = 0; i < sorted.size(); ++i)
            for (size_t j = i + 1; j < sorted.size(); ++j)
                pairs.count(sorted[i], sorted[j]);
    }

    const auto counted = pairs.sorted();
    map.edges.reserve(qsizetype(counted.size()));
    for (const auto &[source, target, weight] : counted)
        map.edges.append(GraphEdge{rankedIDs[source], rankedIDs[target], weight});

    layout(map.nodes, map.edges);
    return map;
}

QList<GraphConnection> ConnectionMap::connections(const QString &nodeID) const
{
    QHash<QString, qsizetype> firstNode;
    for (qsizetype i = nodes.size() - 1; i >= 0; --i)
        firstNode[nodes[i].id] = i;

    QList<GraphConnection> result;
    for (const GraphEdge &edge : edges) {
        const QString *other = nullptr;
        if (edge.source == nodeID)
            other = &edge.target;
        else if (edge.target == nodeID)
            other = &edge.source;
        else
            continue;
        const auto found = firstNode.constFind(*other);
        if (found != firstNode.cend())
            result.append(GraphConnection{nodes[*found], edge.weight});
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const GraphConnection &a, const GraphConnection &b) { return a.weight > b.weight; });
    return result;
}

} // namespace zelk
