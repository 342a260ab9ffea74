/*
 * Pins down the rules of the diagram's data types that do not depend on geometry: how ids look,
 * what a node shows as its label, when it can be edited, what a new edge or stroke starts with,
 * what counts as equal and how enum names are read. Each test builds its values in memory and
 * shares nothing with the others.
 */
#include "diagram/Diagram.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace zelk;

TEST(DiagramModel, newIDsAreSixteenLowerHexDigitsWithTheVersionDigit)
{
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = Diagram::newID();
        ASSERT_EQ(id.size(), 16);
        for (QChar c : id)
            EXPECT_TRUE((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')))
                << id.toStdString();
        // In a UUID written without dashes the version digit has index 12, after groups of 8 and 4
        // digits, and 4 marks a random one. It is the same in each id, so the other digits must
        // tell the 200 ids apart.
        EXPECT_EQ(id.at(12), QLatin1Char('4'));
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200);
}

TEST(DiagramModel, labelFallsBackThroughLabelFileAndUrl)
{
    DiagramNode node;
    node.text = QString(QStringLiteral(""));
    node.extras.insert(QStringLiteral("label"), QStringLiteral("Group"));
    // A text that is set ends the search, even an empty one, so "Group" is not used until the text
    // is reset.
    EXPECT_EQ(node.label(), QString());

    node.text.reset();
    EXPECT_EQ(node.label(), QStringLiteral("Group"));

    node.extras.insert(QStringLiteral("label"), 12);
    node.extras.insert(QStringLiteral("file"), QStringLiteral("Notes/A.md"));
    // The label is now a number, not a string, so it is passed over and the file comes next.
    EXPECT_EQ(node.label(), QStringLiteral("Notes/A.md"));

    node.extras.remove(QStringLiteral("file"));
    node.extras.insert(QStringLiteral("url"), QStringLiteral("https://example.org/a"));
    EXPECT_EQ(node.label(), QStringLiteral("https://example.org/a"));

    node.extras = {};
    EXPECT_EQ(node.label(), QString());
}

TEST(DiagramModel, onlyTheExactTextTypeIsEditable)
{
    DiagramNode node = DiagramNode::make(QStringLiteral("a"), 0, 0, 1, 1, std::nullopt, DiagramShape::sticky);
    EXPECT_TRUE(node.isEditable());
    EXPECT_EQ(node.type, QStringLiteral("text"));
    EXPECT_FALSE(node.color.has_value());
    node.type = QStringLiteral("Text");
    EXPECT_FALSE(node.isEditable());
    node.type = QStringLiteral("file");
    EXPECT_FALSE(node.isEditable());
}

TEST(DiagramModel, newEdgeHasTheDefaults)
{
    const DiagramEdge edge = DiagramEdge::make(QStringLiteral("e"), QStringLiteral("a"), DiagramSide::top,
                                               QStringLiteral("b"), std::nullopt);
    EXPECT_TRUE(edge.hasEndArrow);
    EXPECT_FALSE(edge.hasStartArrow);
    EXPECT_EQ(edge.line, DiagramLine::curved);
    EXPECT_EQ(edge.fromSide, DiagramSide::top);
    EXPECT_FALSE(edge.toSide.has_value());
    EXPECT_FALSE(edge.label || edge.color);
}

TEST(DiagramModel, strokePointsAreRoundedToOneDecimalHalvesAwayFromZero)
{
    const DiagramStroke stroke = DiagramStroke::make(QStringLiteral("s"), {{1.04, 2.05}, {-3.15, 0}, {0.25, -0.25}},
                                                     QStringLiteral("3"), 2);
    const std::vector<std::vector<double>> expected{{1.0, 2.1}, {-3.2, 0.0}, {0.3, -0.3}};
    // The comparison is exact. Tenths must come out as the nearest double, as 3 / 10 does and 3 *
    // 0.1 does not. Rounding halves to even would turn 0.25 into 0.2 instead of 0.3.
    EXPECT_EQ(stroke.points, expected);
    EXPECT_EQ(stroke.width, 2);
}

TEST(DiagramModel, equalityFollowsOrderOfListsButNotOfExtrasKeys)
{
    const DiagramNode a = DiagramNode::make(QStringLiteral("a"), 0, 0, 1, 1, std::nullopt, DiagramShape::rectangle);
    const DiagramNode b = DiagramNode::make(QStringLiteral("b"), 0, 0, 1, 1, std::nullopt, DiagramShape::rectangle);
    Diagram first;
    first.nodes = {a, b};
    Diagram second;
    second.nodes = {b, a};
    EXPECT_NE(first, second);

    // With equal node lists, the order in which the extras were inserted is the one difference
    // left.
    first.nodes = second.nodes;
    first.extras.insert(QStringLiteral("x"), 1);
    first.extras.insert(QStringLiteral("y"), QStringLiteral("z"));
    second.extras.insert(QStringLiteral("y"), QStringLiteral("z"));
    second.extras.insert(QStringLiteral("x"), 1);
    EXPECT_EQ(first, second);
}

TEST(DiagramModel, caseNamesAreExact)
{
    EXPECT_EQ(diagramShape(u"diamond"), DiagramShape::diamond);
    EXPECT_FALSE(diagramShape(u"Rectangle"));
    EXPECT_FALSE(diagramShape(u"circle"));
    EXPECT_EQ(diagramSide(u"left"), DiagramSide::left);
    EXPECT_FALSE(diagramSide(u"north"));
    EXPECT_EQ(diagramLine(u"elbow"), DiagramLine::elbow);
    // Going from value to name and back catches a name that is written one way and read another.
    for (DiagramShape shape : allDiagramShapes)
        EXPECT_EQ(diagramShape(name(shape)), shape);
    for (DiagramSide side : allDiagramSides)
        EXPECT_EQ(diagramSide(name(side)), side);
    EXPECT_EQ(name(allDiagramSides[0]), QStringLiteral("top"));
}
