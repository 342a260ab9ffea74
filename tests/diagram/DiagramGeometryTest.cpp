/*
 * Checks the geometry functions on small diagrams built by hand, so that each expected number can
 * be worked out from the coordinates. Lookup, removal, bounds, anchors and facing sides come
 * first, then the curve and elbow paths, and after them the route of an edge, which joins these
 * parts: it settles a side for either end, turns it into an anchor point and builds the path for
 * the edge's line style. y grows downwards, so the top side has the smaller y. The tests share no
 * state.
 */
#include "diagram/DiagramGeometry.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

using namespace zelk;

namespace {

DiagramNode box(const char *id, double x, double y, double width, double height)
{
    return DiagramNode::make(QString::fromLatin1(id), x, y, width, height, std::nullopt, DiagramShape::rectangle);
}

// A node of size 20 by 20 centred on the point.
DiagramNode centred(const char *id, double cx, double cy)
{
    return box(id, cx - 10, cy - 10, 20, 20);
}

DiagramEdge edge(const char *id, const char *from, const char *to)
{
    return DiagramEdge::make(QString::fromLatin1(id), QString::fromLatin1(from), std::nullopt,
                             QString::fromLatin1(to), std::nullopt);
}

// A miss becomes a readable string, so a failed lookup shows up as a mismatch instead of a null
// dereference, and tables can expect one.
QString idOf(const DiagramNode *node)
{
    return node ? node->id : QStringLiteral("<none>");
}

using Points = std::vector<QPointF>;

} // namespace

TEST(DiagramGeometry, lookupByIdFindsTheFirst)
{
    Diagram diagram;
    diagram.nodes = {box("a", 0, 0, 1, 1), box("b", 5, 0, 1, 1), box("a", 9, 0, 1, 1)};
    // The assertion ends the test on null, so the next line can dereference the result.
    ASSERT_NE(DiagramGeometry::node(std::as_const(diagram), u"a"), nullptr);
    EXPECT_EQ(DiagramGeometry::node(std::as_const(diagram), u"a")->x, 0);
    EXPECT_EQ(DiagramGeometry::node(std::as_const(diagram), u"zzz"), nullptr);
}

TEST(DiagramGeometry, hitTestPrefersTheTopmostAndExcludesRightAndBottomEdges)
{
    Diagram diagram;
    // The boxes overlap from 50 to 100 on both axes, and the later node lies on top. Left and top
    // edges count as inside, right and bottom ones do not: (50, 50) hits "over", while (100, 10)
    // on the right edge of "under" hits nothing.
    diagram.nodes = {box("under", 0, 0, 100, 100), box("over", 50, 50, 100, 100)};
    struct Case
    {
        QPointF point;
        const char *expected;
    };
    const Case cases[] = {
        {{60, 60}, "over"},   {{10, 10}, "under"}, {{0, 0}, "under"},   {{50, 50}, "over"},
        {{100, 10}, "<none>"}, {{149.9, 149.9}, "over"}, {{150, 100}, "<none>"}, {{-1, 0}, "<none>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(idOf(DiagramGeometry::node(diagram, c.point)), QString::fromLatin1(c.expected))
            << c.point.x() << "," << c.point.y();

    Diagram lone;
    lone.nodes = {box("a", 0, 0, 100, 50)};
    EXPECT_EQ(DiagramGeometry::node(lone, QPointF(100, 25)), nullptr);
    // A negative size is the same rectangle with a positive one.
    lone.nodes[0] = box("neg", 100, 50, -100, -50);
    // Normalised, the box runs from 0 to 100 and from 0 to 50; with its stored corner and size it
    // would hold no point.
    EXPECT_EQ(idOf(DiagramGeometry::node(lone, QPointF(10, 10))), QStringLiteral("neg"));
}

TEST(DiagramGeometry, nodeNearAPoint)
{
    Diagram diagram;
    // The point (0, 0) lies 10 left of A and 10 below B.
    diagram.nodes = {box("A", 10, -50, 100, 100), box("B", -100, -110, 100, 100)};
    const QPointF point(0, 0);
    // Both nodes are exactly 10 away, and the tie goes to the earlier one, unlike the exact hit
    // test, where the later one wins. The limit is inclusive: 10 still finds a node, 9 does not.
    EXPECT_EQ(idOf(DiagramGeometry::node(diagram, point, 12)), QStringLiteral("A"));
    EXPECT_EQ(idOf(DiagramGeometry::node(diagram, point, 10)), QStringLiteral("A")); // equal counts
    EXPECT_EQ(DiagramGeometry::node(diagram, point, 9), nullptr);
    EXPECT_EQ(idOf(DiagramGeometry::node(diagram, point, 12, QStringLiteral("A"))), QStringLiteral("B"));

    Diagram swapped;
    swapped.nodes = {diagram.nodes[1], diagram.nodes[0]};
    EXPECT_EQ(idOf(DiagramGeometry::node(swapped, point, 12)), QStringLiteral("B"));

    // Inside the excluded node, 5 away from another.
    Diagram inside;
    inside.nodes = {box("dragged", 0, 0, 100, 100), box("target", 55, 0, 100, 100)};
    const QPointF p(50, 50);
    // The point is at distance 0 from "dragged", which would win if it were not excluded. The left
    // edge of "target" at x 55 is 5 away, so a limit of 5 just reaches it.
    EXPECT_EQ(idOf(DiagramGeometry::node(inside, p, 5, QStringLiteral("dragged"))), QStringLiteral("target"));
    EXPECT_EQ(DiagramGeometry::node(inside, p, 4.9, QStringLiteral("dragged")), nullptr);
    // The nearest wins over an earlier one further away.
    Diagram two;
    two.nodes = {box("far", 0, 0, 10, 10), box("close", 20, 0, 10, 10)};
    EXPECT_EQ(idOf(DiagramGeometry::node(two, QPointF(17, 5), 10)), QStringLiteral("close"));
}

TEST(DiagramGeometry, removingNodesTakesTheirEdgesAndKeepsTheRestInOrder)
{
    Diagram diagram;
    diagram.nodes = {box("a", 0, 0, 1, 1), box("b", 0, 0, 1, 1), box("c", 0, 0, 1, 1), box("d", 0, 0, 1, 1)};
    diagram.edges = {edge("1", "a", "b"), edge("2", "c", "d"), edge("3", "b", "c"), edge("4", "d", "b"),
                     edge("5", "a", "d")};
    diagram.strokes.push_back(DiagramStroke{QStringLiteral("s"), {{0, 0}}, std::nullopt, 1});
    // Edges 1, 3 and 4 have b at one end and go with it. The id that matches no node is ignored.
    DiagramGeometry::remove(diagram, {QStringLiteral("b"), QStringLiteral("nothing")});
    ASSERT_EQ(diagram.nodes.size(), 3u);
    EXPECT_EQ(diagram.nodes[1].id, QStringLiteral("c"));
    ASSERT_EQ(diagram.edges.size(), 2u);
    EXPECT_EQ(diagram.edges[0].id, QStringLiteral("2"));
    EXPECT_EQ(diagram.edges[1].id, QStringLiteral("5"));
    EXPECT_EQ(diagram.strokes.size(), 1u);
}

TEST(DiagramGeometry, boundsHoldNodesAndUsableStrokePoints)
{
    Diagram diagram;
    EXPECT_FALSE(DiagramGeometry::bounds(diagram));
    // A usable point has exactly two numbers, so this stroke adds nothing and the result stays
    // empty.
    diagram.strokes.push_back(DiagramStroke{QStringLiteral("s"), {{1, 2, 3}, {4}}, std::nullopt, 1});
    EXPECT_FALSE(DiagramGeometry::bounds(diagram));

    diagram.nodes = {box("a", 0, 0, 100, 50)};
    diagram.strokes[0].points = {{-20, 10}, {30, 80}};
    EXPECT_EQ(DiagramGeometry::bounds(diagram), QRectF(-20, 0, 120, 80));

    // One point is a box of zero size that still counts.
    DiagramStroke dot{QStringLiteral("d"), {{500, 500}}, std::nullopt, 1};
    EXPECT_EQ(DiagramGeometry::bounds(dot), QRectF(500, 500, 0, 0));
    diagram.strokes.push_back(dot);
    // QRectF::united skips a rectangle whose width and height are both zero, so a plain union
    // would lose the dot. Counting it moves the right edge to 500, a width of 500 + 20 = 520.
    EXPECT_EQ(DiagramGeometry::bounds(diagram), QRectF(-20, 0, 520, 500));
}

TEST(DiagramGeometry, anchorsAreSideMiddles)
{
    const DiagramNode node = box("a", 10, 20, 100, 50);
    EXPECT_EQ(DiagramGeometry::anchor(node, DiagramSide::top), QPointF(60, 20));
    EXPECT_EQ(DiagramGeometry::anchor(node, DiagramSide::right), QPointF(110, 45));
    EXPECT_EQ(DiagramGeometry::anchor(node, DiagramSide::bottom), QPointF(60, 70));
    EXPECT_EQ(DiagramGeometry::anchor(node, DiagramSide::left), QPointF(10, 45));
}

TEST(DiagramGeometry, facingSides)
{
    struct Case
    {
        QPointF b;
        DiagramSide first, second;
    };
    // The axis with the larger offset between the centres picks the sides, and a tie goes to the
    // horizontal one: (10, -10) gives right and left, (9, -10) top and bottom. Coinciding centres
    // tie at 0 and also give right and left.
    const Case cases[] = {
        {{10, -10}, DiagramSide::right, DiagramSide::left},
        {{9, -10}, DiagramSide::top, DiagramSide::bottom},
        {{0, 0}, DiagramSide::right, DiagramSide::left},
        {{-10, 10}, DiagramSide::left, DiagramSide::right},
        {{-9, 10}, DiagramSide::bottom, DiagramSide::top},
        {{0, 5}, DiagramSide::bottom, DiagramSide::top},
    };
    for (const Case &c : cases) {
        const auto sides = DiagramGeometry::facingSides(centred("a", 0, 0), centred("b", c.b.x(), c.b.y()));
        EXPECT_EQ(sides.first, c.first) << c.b.x() << "," << c.b.y();
        EXPECT_EQ(sides.second, c.second) << c.b.x() << "," << c.b.y();
    }
}

TEST(DiagramGeometry, curveControlDistanceAndEnds)
{
    struct Case
    {
        double length;
        double d;
    };
    // With right to left ends on one line, the midpoint lies at p + (d + (q - p) - d) / 2 = half way,
    // and the point at t = 1/32 shows d: 3(1-t)^2 t d + ... ; compare with the formula directly.
    const Case cases[] = {{10, 36}, {80, 36}, {100, 45}, {200, 90}, {1000, 160}};
    for (const Case &c : cases) {
        const QPointF p(0, 0);
        const QPointF q(c.length, 0);
        const Points points = DiagramGeometry::curve(p, DiagramSide::right, q, DiagramSide::right);
        ASSERT_EQ(points.size(), 33u);
        EXPECT_EQ(points.front(), p);
        EXPECT_EQ(points.back(), q);
        // Both controls point right: c1 = (d, 0), c2 = (length + d, 0). At t = 1/2 x = (p + 3c1 + 3c2 + q) / 8.
        const double expectedMid = (0 + 3 * c.d + 3 * (c.length + c.d) + c.length) / 8;
        EXPECT_NEAR(points[16].x(), expectedMid, 1e-9) << c.length;
    }

    // Leaving upwards and arriving from below bends through the control points.
    const Points bent = DiagramGeometry::curve(QPointF(0, 0), DiagramSide::top, QPointF(200, 0), DiagramSide::bottom);
    // The controls lie 90 above and 90 below the line, so they cancel in the middle. A straight
    // line would pass that check too, hence the two checks beside the ends.
    EXPECT_NEAR(bent[16].y(), (3 * -90 + 3 * 90) / 8.0, 1e-9);
    EXPECT_LT(bent[1].y(), 0);
    EXPECT_GT(bent[31].y(), 0);
}

TEST(DiagramGeometry, elbowRoutes)
{
    struct Case
    {
        QPointF p;
        DiagramSide s1;
        QPointF q;
        DiagramSide s2;
        Points expected;
    };
    using S = DiagramSide;
    // Unless the path is straight, each end gets a stub of 24 along its side. Parallel stubs are
    // joined halfway, as at x (124 + 276) / 2 = 200; a vertical and a horizontal one meet in a
    // single corner, as at (50, 300). In the right to right case both corners fall on (224, 50),
    // and the repeated point stays in the path.
    const Case cases[] = {
        {{100, 50}, S::right, {300, 50}, S::left, {{100, 50}, {300, 50}}},
        {{100, 50}, S::right, {300, 150}, S::left,
         {{100, 50}, {124, 50}, {200, 50}, {200, 150}, {276, 150}, {300, 150}}},
        {{50, 100}, S::bottom, {200, 300}, S::left, {{50, 100}, {50, 124}, {50, 300}, {176, 300}, {200, 300}}},
        {{100, 50}, S::right, {100, 200}, S::left, {{100, 50}, {100, 200}}},
        {{100, 50}, S::right, {300, 50}, S::right,
         {{100, 50}, {124, 50}, {224, 50}, {224, 50}, {324, 50}, {300, 50}}},
        {{0, 0}, S::bottom, {100, 200}, S::top, {{0, 0}, {0, 24}, {0, 100}, {100, 100}, {100, 176}, {100, 200}}},
        {{0, 0}, S::right, {100, 200}, S::top, {{0, 0}, {24, 0}, {100, 0}, {100, 176}, {100, 200}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DiagramGeometry::elbow(c.p, c.s1, c.q, c.s2), c.expected) << c.p.x() << "," << c.p.y();
}

TEST(DiagramGeometry, routeOfAnEdgeUsesItsSidesOrTheFacingOnes)
{
    Diagram diagram;
    diagram.nodes = {box("a", 0, 0, 100, 50), box("b", 300, 200, 100, 50)};
    DiagramEdge e = edge("e", "a", "b");
    e.line = DiagramLine::elbow;
    e.fromSide = DiagramSide::top;
    // Centres (50, 25) and (350, 225): b faces a with its left side.
    const auto route = DiagramGeometry::route(diagram, e);
    ASSERT_TRUE(route);
    EXPECT_EQ(route->front(), QPointF(50, 0));
    EXPECT_EQ(route->back(), QPointF(300, 225));
    EXPECT_EQ(*route, DiagramGeometry::elbow(QPointF(50, 0), DiagramSide::top, QPointF(300, 225), DiagramSide::left));

    e.line = DiagramLine::curved;
    e.fromSide.reset();
    const auto curved = DiagramGeometry::route(diagram, e);
    ASSERT_TRUE(curved);
    EXPECT_EQ(curved->size(), 33u);
    EXPECT_EQ(curved->front(), QPointF(100, 25));

    // Without b the edge names a node that the diagram lacks, which gives no route at all.
    diagram.nodes.pop_back();
    EXPECT_FALSE(DiagramGeometry::route(diagram, e));
}

TEST(DiagramGeometry, strokePointsSkipOtherLengths)
{
    const DiagramStroke stroke{QStringLiteral("s"), {{1, 2}, {3}, {4, 5, 6}, {7, 8}}, std::nullopt, 1};
    EXPECT_EQ(DiagramGeometry::points(stroke), (Points{{1, 2}, {7, 8}}));
}
