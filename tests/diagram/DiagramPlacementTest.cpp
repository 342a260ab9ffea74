/*
 * Checks how new nodes get a size from their text, where a group of them is placed, and which
 * sides their connections receive. Placement sorts the listed nodes into layers by the links among
 * them, lines the layers up along the flow, which runs right or down, and puts the group beside
 * whatever the diagram already holds. The expected positions follow from gaps of 100 between
 * layers and to existing content, and 40 between nodes of one layer.
 */
#include "diagram/DiagramGeometry.h"
#include "diagram/DiagramPlacement.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

using namespace zelk;

namespace {

DiagramNode box(const QString &id, double x = 0, double y = 0, double width = 160, double height = 80)
{
    return DiagramNode::make(id, x, y, width, height, QString(), DiagramShape::rectangle);
}

// The id is built from both ends, as in "A>B", and the faceEnds test picks connections by it. The
// ends need not exist as nodes.
void link(Diagram &diagram, const QString &from, const QString &to)
{
    diagram.edges.push_back(
        DiagramEdge::make(from + QLatin1Char('>') + to, from, std::nullopt, to, std::nullopt));
}

// A missing node gives a far-off point, so the comparison fails instead of dereferencing null.
QPointF at(const Diagram &diagram, const QString &id)
{
    const DiagramNode *node = DiagramGeometry::node(diagram, id);
    return node ? QPointF(node->x, node->y) : QPointF(-1e9, -1e9);
}

QString repeated(int count) { return QString(count, QLatin1Char('x')); }

const QString A = QStringLiteral("A");
const QString B = QStringLiteral("B");
const QString C = QStringLiteral("C");

} // namespace

TEST(DiagramPlacement, sizesFromTheText)
{
    struct Case
    {
        QString text;
        DiagramShape shape;
        double width, height;
    };
    const QString threeLines = QStringLiteral("a\nb\nc");
    // The width is 40 + 8.5 per character of the longest line, held between 160 and 320, and the
    // height is 32 + 20 per row, at least 80. A row holds 288 / 8.5 = 33.88 characters, so 100
    // characters need 3 rows and 32 + 60 = 92. A diamond is 1.4 times as large both ways: 320 by
    // 92 becomes 448 by 128.8. Empty lines still take a row each.
    const Case cases[] = {
        {QString(), DiagramShape::rectangle, 160, 80},
        {repeated(14), DiagramShape::rectangle, 160, 80},
        {QString(), DiagramShape::diamond, 224, 112},
        {repeated(30), DiagramShape::ellipse, 295, 80},
        {repeated(30), DiagramShape::sticky, 295, 80},
        {repeated(100), DiagramShape::rectangle, 320, 92},
        {repeated(200), DiagramShape::rectangle, 320, 152},
        {threeLines, DiagramShape::rectangle, 160, 92},
        {threeLines + QStringLiteral("\nd"), DiagramShape::rectangle, 160, 112},
        {repeated(100), DiagramShape::diamond, 448, 128.8},
        {repeated(33), DiagramShape::rectangle, 320, 80},
        {repeated(34), DiagramShape::rectangle, 320, 80},
        {QStringLiteral("\n\n\n"), DiagramShape::rectangle, 160, 112},
    };
    for (const Case &c : cases) {
        const QSizeF size = DiagramPlacement::size(c.text, c.shape);
        EXPECT_DOUBLE_EQ(size.width(), c.width) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(size.height(), c.height) << c.text.toStdString();
    }
}

TEST(DiagramPlacement, sizeCountsUserPerceivedCharactersAndOnlyBareLineFeeds)
{
    // 20 flags (each two code points, four UTF-16 units) are 20 characters: 40 + 170 = 210.
    QString flags;
    for (int i = 0; i < 20; ++i)
        flags += QString::fromUtf8("\U0001F1E9\U0001F1EA");
    EXPECT_DOUBLE_EQ(DiagramPlacement::size(flags, DiagramShape::rectangle).width(), 210);
    // CR LF is one character inside one line: "word" CR LF "word" is 9 characters on one line.
    const QString crlf = QStringLiteral("word\r\nword") + repeated(11);
    const QSizeF size = DiagramPlacement::size(crlf, DiagramShape::rectangle);
    // The width is what proves the single line: split in two, the longest would have 15
    // characters, while the height would be 80 either way.
    EXPECT_DOUBLE_EQ(size.width(), 40 + 8.5 * 20);
    EXPECT_DOUBLE_EQ(size.height(), 80);
    // Rows are not rounded to whole characters: 33.88 fit a row, so 101 take three rows, 102 four.
    EXPECT_DOUBLE_EQ(DiagramPlacement::size(repeated(101), DiagramShape::rectangle).height(), 92);
    EXPECT_DOUBLE_EQ(DiagramPlacement::size(repeated(102), DiagramShape::rectangle).height(), 112);
}

TEST(DiagramPlacement, singleNodeGoesToTheOriginOrBesideExistingContent)
{
    for (bool down : {false, true}) {
        Diagram empty;
        empty.nodes.push_back(box(A, 55, 66));
        DiagramPlacement::place(empty, {A}, down);
        EXPECT_EQ(at(empty, A), QPointF(0, 0));
    }
    Diagram right;
    right.nodes = {box(QStringLiteral("old")), box(A)};
    // A is listed as new, so its old position does not count as existing content. Flowing right,
    // the group goes below the old node, at 80 + 100 = 180; flowing down, it goes to the right, at
    // 160 + 100 = 260.
    DiagramPlacement::place(right, {A}, false);
    EXPECT_EQ(at(right, A), QPointF(0, 180));

    Diagram down;
    down.nodes = {box(QStringLiteral("old")), box(A)};
    DiagramPlacement::place(down, {A}, true);
    EXPECT_EQ(at(down, A), QPointF(260, 0));
}

TEST(DiagramPlacement, layersFollowTheLinksAmongNewNodes)
{
    for (bool down : {false, true}) {
        Diagram diagram;
        diagram.nodes = {box(A), box(B), box(C)};
        link(diagram, A, B);
        link(diagram, A, C);
        DiagramPlacement::place(diagram, {A, B, C}, down);
        if (!down) {
            // B and C together are 80 + 40 + 80 = 200 high, so A is centred at (200 - 80) / 2 =
            // 60. Flowing down, the widths give (360 - 160) / 2 = 100.
            EXPECT_EQ(at(diagram, A), QPointF(0, 60));
            EXPECT_EQ(at(diagram, B), QPointF(260, 0));
            EXPECT_EQ(at(diagram, C), QPointF(260, 120));
        } else {
            EXPECT_EQ(at(diagram, A), QPointF(100, 0));
            EXPECT_EQ(at(diagram, B), QPointF(0, 180));
            EXPECT_EQ(at(diagram, C), QPointF(200, 180));
        }
    }

    Diagram chain;
    chain.nodes = {box(A), box(B), box(C)};
    // The links are listed against the flow on purpose: one pass in this order would put C in
    // layer 1 beside B, not in layer 2 at x 520.
    link(chain, B, C);
    link(chain, A, B);
    DiagramPlacement::place(chain, {A, B, C}, false);
    EXPECT_EQ(at(chain, A), QPointF(0, 0));
    EXPECT_EQ(at(chain, B), QPointF(260, 0));
    EXPECT_EQ(at(chain, C), QPointF(520, 0));
}

TEST(DiagramPlacement, cyclesEndInOneLayerAtTheCap)
{
    Diagram two;
    two.nodes = {box(A), box(B)};
    link(two, A, B);
    link(two, B, A);
    // Each link of a cycle asks for a later layer without end, so the layer number needs a cap.
    // Both nodes end up in the same layer, which still starts at 0.
    DiagramPlacement::place(two, {A, B}, false);
    EXPECT_EQ(at(two, A), QPointF(0, 0));
    EXPECT_EQ(at(two, B), QPointF(0, 120));

    Diagram three;
    three.nodes = {box(A), box(B), box(C)};
    link(three, A, B);
    link(three, B, C);
    link(three, C, A);
    DiagramPlacement::place(three, {A, B, C}, false);
    EXPECT_EQ(at(three, A), QPointF(0, 0));
    EXPECT_EQ(at(three, B), QPointF(0, 120));
    EXPECT_EQ(at(three, C), QPointF(0, 240));
}

TEST(DiagramPlacement, existingContentAndItsLinksDoNotShiftLayers)
{
    // A link from an existing node does not move the new node to a later layer.
    Diagram diagram;
    diagram.nodes = {box(QStringLiteral("old"), 0, 0), box(A), box(B)};
    link(diagram, QStringLiteral("old"), B);
    DiagramPlacement::place(diagram, {A, B}, false);
    EXPECT_EQ(at(diagram, A), QPointF(0, 180));
    EXPECT_EQ(at(diagram, B), QPointF(0, 300));

    // A drawing alone is existing content: flowing down, the group starts 100 past its right edge.
    Diagram drawing;
    drawing.strokes.push_back(DiagramStroke{QStringLiteral("s"), {{-50, 20}, {30, 90}, {1, 2, 3}}, std::nullopt, 1});
    drawing.nodes = {box(A)};
    DiagramPlacement::place(drawing, {A}, true);
    // The right edge of the drawing is 30, which gives x 130. Its top is 20 because the entry with
    // three numbers is skipped; counted as (1, 2), it would give 2.
    EXPECT_EQ(at(drawing, A), QPointF(130, 20));
}

TEST(DiagramPlacement, layersOfDifferentSizesAreCentredOnTheWidest)
{
    Diagram diagram;
    diagram.nodes = {box(A, 0, 0, 200, 100), box(B, 0, 0, 160, 80), box(C, 0, 0, 160, 200)};
    link(diagram, A, B);
    link(diagram, A, C);
    DiagramPlacement::place(diagram, {A, B, C}, false);
    // Layer 1 extent: 80 + 40 + 200 = 320; layer 0: 100, centred by (320 - 100) / 2 = 110.
    EXPECT_EQ(at(diagram, A), QPointF(0, 110));
    // Layer 1 starts after the width of A and the gap, 200 + 100 = 300.
    EXPECT_EQ(at(diagram, B), QPointF(300, 0));
    EXPECT_EQ(at(diagram, C), QPointF(300, 120));
}

TEST(DiagramPlacement, facingEndsFillOnlyUnsetSidesOfListedConnections)
{
    Diagram diagram;
    diagram.nodes = {box(A, 0, 0), box(B, 400, 0), box(C, 0, 400)};
    link(diagram, A, B);
    link(diagram, A, C);
    link(diagram, B, C);
    link(diagram, A, QStringLiteral("gone"));
    diagram.edges[1].fromSide = DiagramSide::right;
    // C lies below A, so the facing side would be bottom, but the right side already set on A>C is
    // kept and just its other end is filled. B>C is not listed and A>gone has no second node, so
    // both stay unset.
    DiagramPlacement::faceEnds(diagram, {QStringLiteral("A>B"), QStringLiteral("A>C"), QStringLiteral("A>gone")});
    EXPECT_EQ(diagram.edges[0].fromSide, DiagramSide::right);
    EXPECT_EQ(diagram.edges[0].toSide, DiagramSide::left);
    EXPECT_EQ(diagram.edges[1].fromSide, DiagramSide::right);
    EXPECT_EQ(diagram.edges[1].toSide, DiagramSide::top);
    EXPECT_FALSE(diagram.edges[2].fromSide || diagram.edges[2].toSide);
    EXPECT_FALSE(diagram.edges[3].fromSide || diagram.edges[3].toSide);
}
