/*
 * Checks the map that is built from a vault snapshot: which folders become nodes, how links and
 * shared tags add up to weighted edges, and where the layout places the nodes. A test writes notes
 * into a fixture vault, scans it, passes the snapshot to ConnectionMap::build and compares the
 * result as short strings, exact coordinates or JSON bytes. The layout is tested for range and
 * repeatability on 12 nodes, then against a second implementation written out in full on 60. Node
 * and edge order count as part of the result, since the start positions and the order of summing
 * depend on them.
 */
#include "ServicesFixture.h"
#include "services/ConnectionMap.h"
#include "support/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace zelk;
using namespace zelk::test;

namespace {

const QDateTime when(QDate(2024, 6, 1), QTime(9, 0), QTimeZone::utc());

// Keeps the order of the map, so a comparison with this list checks the sorting of the nodes as
// well as their presence.
QStringList nodeIDs(const ConnectionMap &map)
{
    QStringList out;
    for (const GraphNode &node : map.nodes)
        out << node.id;
    return out;
}

QStringList edgeTexts(const ConnectionMap &map)
{
    // An edge reads as "source→target weight", for example "Areas/B→Projects/A 4", so one string
    // comparison covers both ends, the direction and the weight.
    QStringList out;
    for (const GraphEdge &edge : map.edges)
        out << edge.id() + QStringLiteral(" ") + QString::number(edge.weight);
    return out;
}

// The map as the server would hand it out: every coordinate in shortest round-trip form.
QByteArray serialised(const ConnectionMap &map)
{
    // Arrays keep the order of the map, so two results give equal bytes only if the order, the
    // names, the counts, the weights and the coordinates all agree.
    QJsonArray nodes, edges;
    for (const GraphNode &node : map.nodes)
        nodes.append(QJsonObject{{QStringLiteral("id"), node.id}, {QStringLiteral("name"), node.name},
                                 {QStringLiteral("bucket"), node.bucket.rawValue()},
                                 {QStringLiteral("noteCount"), node.noteCount},
                                 {QStringLiteral("x"), node.x}, {QStringLiteral("y"), node.y}});
    for (const GraphEdge &edge : map.edges)
        edges.append(QJsonObject{{QStringLiteral("source"), edge.source}, {QStringLiteral("target"), edge.target},
                                 {QStringLiteral("weight"), edge.weight}});
    return Json::write(QJsonObject{{QStringLiteral("nodes"), nodes}, {QStringLiteral("edges"), edges}});
}

} // namespace

TEST(ConnectionMap, EmptyVaultGivesAnEmptyMap)
{
    const ConnectionMap map = ConnectionMap::build(VaultSnapshot::empty());
    EXPECT_TRUE(map.nodes.isEmpty());
    EXPECT_TRUE(map.edges.isEmpty());
}

TEST(ConnectionMap, OneCollectionSitsInTheMiddle)
{
    FixtureVault vault;
    vault.note(QStringLiteral("Projects/Solo/a.md"), QStringLiteral("a\n"), when);
    const ConnectionMap map = ConnectionMap::build(vault.scan());
    ASSERT_EQ(map.nodes.size(), 1);
    // With a single node neither axis has a span to scale by, so both coordinates fall back to 0.5
    // instead of dividing by zero.
    EXPECT_EQ(map.nodes[0], (GraphNode{QStringLiteral("Projects/Solo"), QStringLiteral("Solo"), Bucket::projects, 1, 0.5, 0.5}));
}

TEST(ConnectionMap, TwoUnconnectedProjectsLieOppositeEachOther)
{
    FixtureVault vault;
    vault.note(QStringLiteral("Projects/A/a.md"), QStringLiteral("a\n"), when);
    vault.note(QStringLiteral("Projects/B/b.md"), QStringLiteral("b\n"), when);
    const ConnectionMap map = ConnectionMap::build(vault.scan());
    ASSERT_EQ(nodeIDs(map), (QStringList{QStringLiteral("Projects/A"), QStringLiteral("Projects/B")}));
    EXPECT_TRUE(map.edges.isEmpty());
    // Two nodes start at angles 0 and pi, at x = 1 and x = -1, and stay on their own sides;
    // scaling to the unit square turns that into exactly 1 and 0. Their y values hang on rounding,
    // because the sine of pi as a double is tiny but not zero.
    EXPECT_EQ(map.nodes[0].x, 1.0);
    EXPECT_EQ(map.nodes[1].x, 0.0);
}

TEST(ConnectionMap, LinksAndSharedTagsWeighEdges)
{
    FixtureVault vault;
    // Project A links to two notes of area B (one by title in other case), and both share two tags.
    vault.note(QStringLiteral("Projects/A/Plan.md"),
               QStringLiteral("[[BUDGET SHEET]] and [[calendar]] and [[Plan]] and [[Loose]] #money #time\n"), when);
    // Repeats #money within Project A. A shared tag counts once for a pair of collections, however
    // many notes carry it, so this note must not raise the weight.
    vault.note(QStringLiteral("Projects/A/More.md"), QStringLiteral("#money again\n"), when);
    vault.note(QStringLiteral("Areas/B/Sheet.md"), QStringLiteral("# Budget sheet\n\n#money\n"), when);
    vault.note(QStringLiteral("Areas/B/Calendar.md"), QStringLiteral("#time\n"), when);
    // A deeper folder counts toward its collection.
    vault.note(QStringLiteral("Resources/C/Deep/Ref.md"), QStringLiteral("[[Plan]] #Money\n"), when);
    // A note outside the collections neither links nor is linked.
    vault.note(QStringLiteral("Inbox/Loose.md"), QStringLiteral("[[Plan]] #money\n"), when);
    vault.folder(QStringLiteral("Areas/Empty"));

    const ConnectionMap map = ConnectionMap::build(vault.scan());
    // Projects come first, then areas, then resources. The folder without notes still gets a node,
    // while Inbox gets none.
    EXPECT_EQ(nodeIDs(map), (QStringList{QStringLiteral("Projects/A"), QStringLiteral("Areas/B"),
                                         QStringLiteral("Areas/Empty"), QStringLiteral("Resources/C")}));
    EXPECT_EQ(map.nodes[3].noteCount, 1);
    EXPECT_EQ(map.nodes[3].bucket, Bucket::resources);
    // Sorted by source then target in code-point order ("Areas/…" before "Projects/…"); C's tag
    // "Money" differs in case and shares nothing.
    EXPECT_EQ(edgeTexts(map), (QStringList{QStringLiteral("Areas/B\u2192Projects/A 4"),
                                           QStringLiteral("Projects/A\u2192Resources/C 1")}));
    EXPECT_EQ(map.edges[0].source, QStringLiteral("Areas/B"));
    EXPECT_EQ(map.edges[0].target, QStringLiteral("Projects/A"));
}

TEST(ConnectionMap, TagsWithCanonicallyEquivalentSpellingsAreShared)
{
    FixtureVault vault;
    vault.note(QStringLiteral("Projects/A/a.md"), QStringLiteral("---\ntags: [caf\u00e9]\n---\nA\n"), when);
    vault.note(QStringLiteral("Areas/B/b.md"), QStringLiteral("---\ntags: [cafe\u0301]\n---\nB\n"), when);
    vault.note(QStringLiteral("Resources/C/c.md"), QStringLiteral("---\ntags: [CAF\u00c9]\n---\nC\n"), when);
    // The composed and the decomposed é are the same tag, which gives A and B one shared tag. The
    // upper-case spelling in C stays a different tag, so C has no edge: tags ignore the normal
    // form but not the case.
    EXPECT_EQ(edgeTexts(ConnectionMap::build(vault.scan())), (QStringList{QStringLiteral("Areas/B\u2192Projects/A 1")}));
}

TEST(ConnectionMap, LastCollectionWithATitleWins)
{
    FixtureVault vault;
    vault.note(QStringLiteral("Projects/A/Shared.md"), QStringLiteral("a\n"), when);
    vault.note(QStringLiteral("Areas/B/Shared.md"), QStringLiteral("b\n"), when);
    vault.note(QStringLiteral("Resources/C/Link.md"), QStringLiteral("[[shared]]\n"), when);
    // Both collections hold a note titled Shared. Areas come after projects in node order, so B
    // replaces A as the target of the title and the single link goes to B alone.
    EXPECT_EQ(edgeTexts(ConnectionMap::build(vault.scan())), (QStringList{QStringLiteral("Areas/B\u2192Resources/C 1")}));
}

TEST(ConnectionMap, ConnectionsStrongestFirstInEdgeOrder)
{
    FixtureVault vault;
    // Repeated links count each time: one link to One and three each to Two and Three. The equal
    // weights make the tie that the expected order below settles.
    vault.note(QStringLiteral("Projects/Hub/Hub.md"), QStringLiteral("[[one]] [[two]] [[two]] [[two]] [[three]] [[three]] [[three]]\n"), when);
    vault.note(QStringLiteral("Areas/Three/three.md"), QStringLiteral("x\n"), when);
    vault.note(QStringLiteral("Areas/Two/two.md"), QStringLiteral("x\n"), when);
    vault.note(QStringLiteral("Resources/One/one.md"), QStringLiteral("x\n"), when);
    vault.folder(QStringLiteral("Resources/Alone"));
    const ConnectionMap map = ConnectionMap::build(vault.scan());

    QStringList got;
    for (const GraphConnection &connection : map.connections(QStringLiteral("Projects/Hub")))
        got << connection.node.id + QStringLiteral(" ") + QString::number(connection.weight);
    // Three and Two tie at 3 and keep their edge order, "Areas/Three" before "Areas/Two". Hub is
    // the target of those two edges and the source of the one to Resources/One, so connections
    // must look at both ends.
    EXPECT_EQ(got, (QStringList{QStringLiteral("Areas/Three 3"), QStringLiteral("Areas/Two 3"),
                                QStringLiteral("Resources/One 1")}));
    EXPECT_EQ(map.connections(QStringLiteral("Areas/Two")).size(), 1);
    EXPECT_TRUE(map.connections(QStringLiteral("Resources/Alone")).isEmpty());
    // An unknown id gives an empty list, just as a node without edges does.
    EXPECT_TRUE(map.connections(QStringLiteral("Nowhere")).isEmpty());
}

TEST(ConnectionMap, LayoutFillsTheUnitSquareAndRepeatsExactly)
{
    FixtureVault vault;
    for (int i = 0; i < 12; ++i) {
        // Deals the notes out to the three buckets in turn, one collection per note. For i = 4
        // this gives Areas/C4/n4.md with the text "[[n5]] [[n8]] #t0".
        const QString place = i % 3 == 0 ? QStringLiteral("Projects") : i % 3 == 1 ? QStringLiteral("Areas") : QStringLiteral("Resources");
        vault.note(QStringLiteral("%1/C%2/n%2.md").arg(place).arg(i),
                   QStringLiteral("[[n%1]] [[n%2]] #t%3\n").arg((i + 1) % 12).arg((i * 5) % 12).arg(i % 4), when);
    }
    const VaultSnapshot snapshot = vault.scan();
    const ConnectionMap map = ConnectionMap::build(snapshot);
    ASSERT_EQ(map.nodes.size(), 12);
    ASSERT_FALSE(map.edges.isEmpty());
    // Start values are the opposite ends of the allowed range, so the first node already replaces
    // them where needed.
    double minX = 1, maxX = 0, minY = 1, maxY = 0;
    for (const GraphNode &node : map.nodes) {
        EXPECT_GE(node.x, 0.0);
        EXPECT_LE(node.x, 1.0);
        EXPECT_GE(node.y, 0.0);
        EXPECT_LE(node.y, 1.0);
        minX = std::min(minX, node.x), maxX = std::max(maxX, node.x);
        minY = std::min(minY, node.y), maxY = std::max(maxY, node.y);
    }
    // Exact comparison holds here: the smallest value scales to 0 divided by the span and the
    // largest to the span divided by itself.
    EXPECT_EQ(minX, 0.0);
    EXPECT_EQ(maxX, 1.0);
    EXPECT_EQ(minY, 0.0);
    EXPECT_EQ(maxY, 1.0);
    // Byte-identical output from the same snapshot and from a fresh scan of the same vault.
    const QByteArray first = serialised(map);
    EXPECT_EQ(serialised(ConnectionMap::build(snapshot)), first);
    // Scanning again also covers the step before the layout: if the scan returned notes in another
    // order, the start circle and the sums could change.
    EXPECT_EQ(serialised(ConnectionMap::build(vault.scan())), first);
}

namespace {

// The force layout exactly as its rules read, step by step, with no shortcuts: the layout is
// chaotic, so any other order of operations ends in other places once the map is large.
void referenceLayout(QList<GraphNode> &nodes, const QList<GraphEdge> &edges)
{
    // Needs at least one node, and edges whose two ends are both in the list. Only ids and order
    // are read from the nodes; the coordinates they bring are overwritten by the start circle.
    const qsizetype n = nodes.size();
    for (qsizetype i = 0; i < n; ++i) {
        nodes[i].x = std::cos(2 * std::numbers::pi * double(i) / double(n));
        nodes[i].y = std::sin(2 * std::numbers::pi * double(i) / double(n));
    }
    // Repulsion k²/dist and attraction dist²/k are equal at dist = k, so k is the distance at
    // which a linked pair balances when nothing else pulls. For 60 nodes it is about 0.207. The
    // edge weight plays no part.
    const double k = 1.6 / std::sqrt(double(n));
    double t = 0.2;
    const auto indexOf = [&](const QString &id) {
        for (qsizetype i = 0; i < n; ++i)
            if (nodes[i].id == id)
                return i;
        // The cast keeps both return statements at the same type, which the deduced return type of
        // the lambda requires.
        return qsizetype(-1);
    };
    for (int iteration = 0; iteration < 240; ++iteration) {
        std::vector<double> dx(size_t(n), 0.0), dy(size_t(n), 0.0);
        for (qsizetype i = 0; i < n; ++i) {
            for (qsizetype j = i + 1; j < n; ++j) {
                const double ddx = nodes[i].x - nodes[j].x, ddy = nodes[i].y - nodes[j].y;
                // The lower limit keeps the divisions below finite. Two nodes on the same spot
                // have differences of zero and so still do not push each other apart.
                const double dist = std::max(std::sqrt(ddx * ddx + ddy * ddy), 0.01);
                const double f = k * k / dist;
                dx[i] += ddx / dist * f;
                dy[i] += ddy / dist * f;
                dx[j] -= ddx / dist * f;
                dy[j] -= ddy / dist * f;
            }
        }
        for (const GraphEdge &edge : edges) {
            const qsizetype s = indexOf(edge.source), e = indexOf(edge.target);
            const double ddx = nodes[s].x - nodes[e].x, ddy = nodes[s].y - nodes[e].y;
            const double dist = std::max(std::sqrt(ddx * ddx + ddy * ddy), 0.01);
            const double f = dist * dist / k;
            dx[s] -= ddx / dist * f;
            dy[s] -= ddy / dist * f;
            dx[e] += ddx / dist * f;
            dy[e] += ddy / dist * f;
        }
        // Nodes move only after the repulsion and attraction sums are complete. Moving them inside
        // the loops above would let later pairs see new positions and change the result.
        for (qsizetype i = 0; i < n; ++i) {
            dx[i] += -0.4 * nodes[i].x;
            dy[i] += -0.4 * nodes[i].y;
            const double len = std::max(std::sqrt(dx[i] * dx[i] + dy[i] * dy[i]), 0.0001);
            // The force sets the direction, and the step is its length capped at t. The cap
            // shrinks by 1.5 percent per round, from 0.2 to about 0.005 in the last one, which
            // lets the layout settle.
            const double step = std::min(t, len);
            nodes[i].x += dx[i] / len * step;
            nodes[i].y += dy[i] / len * step;
        }
        t *= 0.985;
    }
    double minX = nodes[0].x, maxX = nodes[0].x, minY = nodes[0].y, maxY = nodes[0].y;
    for (const GraphNode &node : std::as_const(nodes)) {
        minX = std::min(minX, node.x), maxX = std::max(maxX, node.x);
        minY = std::min(minY, node.y), maxY = std::max(maxY, node.y);
    }
    for (GraphNode &node : nodes) {
        // Each axis is stretched on its own to run from 0 to 1, so the proportions between width
        // and height are not kept.
        node.x = minX < maxX ? (node.x - minX) / (maxX - minX) : 0.5;
        node.y = minY < maxY ? (node.y - minY) / (maxY - minY) : 0.5;
    }
}

} // namespace

TEST(ConnectionMap, LayoutFollowsTheForceRulesExactly)
{
    FixtureVault vault;
    const int count = 60;
    for (int i = 0; i < count; ++i) {
        const QString place = i % 3 == 0 ? QStringLiteral("Projects") : i % 3 == 1 ? QStringLiteral("Areas") : QStringLiteral("Resources");
        // For i = 4 the text is "[[n31]] [[n16]] #t4". Some notes link to themselves, such as n0,
        // and those links must not become edges.
        vault.note(QStringLiteral("%1/C%2/n%2.md").arg(place).arg(i),
                   QStringLiteral("[[n%1]] [[n%2]] #t%3\n").arg((i * 7 + 3) % count).arg((i * i) % count).arg(i % 9), when);
    }
    const ConnectionMap map = ConnectionMap::build(vault.scan());
    ASSERT_EQ(map.nodes.size(), count);
    // The copy carries over ids and order, which fix the start angle of each node and the order in
    // which forces are summed.
    QList<GraphNode> expected = map.nodes;
    referenceLayout(expected, map.edges);
    for (qsizetype i = 0; i < count; ++i) {
        // Equality is exact on purpose of the rule above: a sum taken in another order may differ
        // in its last bit, and 240 rounds can enlarge that.
        EXPECT_EQ(map.nodes[i].x, expected[i].x) << map.nodes[i].id.toStdString();
        EXPECT_EQ(map.nodes[i].y, expected[i].y) << map.nodes[i].id.toStdString();
    }
}
