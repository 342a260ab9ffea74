/*
 * Feeds diagrams to DiagramSummary::summary and compares the JSON it returns. A Diagram comes from
 * one of three sources: default construction, canvas JSON read by CanvasFormat::parse, or an empty
 * diagram that DiagramChanges::apply has drawn on. Most checks compare whole QJsonObject values,
 * so a key too many fails as surely as a missing or wrong one. Each test builds its own diagram,
 * and no state passes between them.
 */
#include "diagram/CanvasFormat.h"
#include "diagram/DiagramChanges.h"
#include "diagram/DiagramSummary.h"

#include <QJsonArray>
#include "QtPrinting.h"

#include <gtest/gtest.h>

using namespace zelk;

TEST(DiagramSummary, emptyDiagramHasThreeEmptyLists)
{
    // With nothing to list, the three keys are still there and hold empty arrays, so a reader of
    // the summary can loop over them without asking whether they exist.
    const QJsonObject summary = DiagramSummary::summary(Diagram());
    EXPECT_EQ(summary, (QJsonObject{{QStringLiteral("nodes"), QJsonArray()},
                                    {QStringLiteral("edges"), QJsonArray()},
                                    {QStringLiteral("strokes"), QJsonArray()}}));
}

TEST(DiagramSummary, listsWhatTheChangeLanguageActsOn)
{
    // The input mixes items that leave optional fields out with items that set them, so defaults
    // and given values are both seen. Edge sides, the edge's "custom" and the top-level "extra"
    // are there to be left out of the summary.
    const Diagram diagram = CanvasFormat::parse(QStringLiteral(R"({
        "nodes":[{"id":"f","type":"file","file":"Notes/A.md","x":1.5,"y":2,"width":3,"height":4},
                 {"id":"t","type":"text","text":"","label":"hidden","x":0,"y":0,"width":1,"height":1,"color":"5","shape":"sticky"},
                 {"id":"r","text":"Box","x":0,"y":0,"width":1,"height":1}],
        "edges":[{"id":"e","fromNode":"f","toNode":"t","fromSide":"top","toSide":"left","custom":1},
                 {"id":"g","fromNode":"t","toNode":"r","fromEnd":"arrow","toEnd":"none","line":"elbow","label":"L","color":"#112233"}],
        "strokes":[{"id":"s","points":[[1.5,2],[3,4]],"width":2.5,"color":"1"}],
        "extra":true})"));
    const QJsonObject summary = DiagramSummary::summary(diagram);
    const QJsonArray nodes = summary.value(QStringLiteral("nodes")).toArray();
    ASSERT_EQ(nodes.size(), 3);
    // A file node shows its path under "text". The input gives no shape, so "rectangle" is the
    // default, and no color key appears.
    EXPECT_EQ(nodes[0].toObject(), (QJsonObject{{QStringLiteral("id"), QStringLiteral("f")},
                                               {QStringLiteral("type"), QStringLiteral("file")},
                                               {QStringLiteral("text"), QStringLiteral("Notes/A.md")},
                                               {QStringLiteral("shape"), QStringLiteral("rectangle")},
                                               {QStringLiteral("x"), 1.5},
                                               {QStringLiteral("y"), 2},
                                               {QStringLiteral("width"), 3},
                                               {QStringLiteral("height"), 4}}));
    // An empty text stays empty: the node's label "hidden" must not take its place.
    EXPECT_EQ(nodes[1].toObject().value(QStringLiteral("text")).toString(), QString());
    EXPECT_EQ(nodes[1].toObject().value(QStringLiteral("color")).toString(), QStringLiteral("5"));
    EXPECT_EQ(nodes[1].toObject().value(QStringLiteral("shape")).toString(), QStringLiteral("sticky"));
    // A node without a color has no such key at all, rather than an empty string.
    EXPECT_FALSE(nodes[2].toObject().contains(QStringLiteral("color")));

    const QJsonArray edges = summary.value(QStringLiteral("edges")).toArray();
    // Without ends or a line style in the input, an edge is curved and has an arrow at its end
    // only.
    EXPECT_EQ(edges[0].toObject(), (QJsonObject{{QStringLiteral("id"), QStringLiteral("e")},
                                               {QStringLiteral("from"), QStringLiteral("f")},
                                               {QStringLiteral("to"), QStringLiteral("t")},
                                               {QStringLiteral("line"), QStringLiteral("curved")},
                                               {QStringLiteral("start_arrow"), false},
                                               {QStringLiteral("end_arrow"), true}}));
    // The reverse of the defaults: fromEnd "arrow" turns start_arrow on, toEnd "none" turns
    // end_arrow off. Label and color appear because they were given.
    EXPECT_EQ(edges[1].toObject(), (QJsonObject{{QStringLiteral("id"), QStringLiteral("g")},
                                               {QStringLiteral("from"), QStringLiteral("t")},
                                               {QStringLiteral("to"), QStringLiteral("r")},
                                               {QStringLiteral("line"), QStringLiteral("elbow")},
                                               {QStringLiteral("start_arrow"), true},
                                               {QStringLiteral("end_arrow"), false},
                                               {QStringLiteral("label"), QStringLiteral("L")},
                                               {QStringLiteral("color"), QStringLiteral("#112233")}}));

    const QJsonArray strokes = summary.value(QStringLiteral("strokes")).toArray();
    EXPECT_EQ(strokes[0].toObject(), (QJsonObject{{QStringLiteral("id"), QStringLiteral("s")},
                                                 {QStringLiteral("points"), QJsonArray{QJsonArray{1.5, 2}, QJsonArray{3, 4}}},
                                                 {QStringLiteral("width"), 2.5},
                                                 {QStringLiteral("color"), QStringLiteral("1")}}));
    // Just the three lists: "extra" is not carried over from the canvas.
    EXPECT_EQ(summary.size(), 3);
}

TEST(DiagramSummary, drawingsMadeByTheChangeLanguageShowOneDecimal)
{
    Diagram diagram;
    // The stroke is given points alone, with more decimals than the parsed strokes above have.
    DiagramChanges::apply(diagram, QJsonObject{{QStringLiteral("add_strokes"),
                                                QJsonArray{QJsonObject{{QStringLiteral("points"),
                                                                        QJsonArray{QJsonArray{0.04, 1.26}, QJsonArray{2, 3}}}}}}});
    const QJsonArray points = DiagramSummary::summary(diagram)
                                  .value(QStringLiteral("strokes")).toArray()[0].toObject()
                                  .value(QStringLiteral("points")).toArray();
    // Rounded to the nearest tenth, not cut off: 0.04 becomes 0 and 1.26 becomes 1.3.
    EXPECT_EQ(points[0].toArray(), (QJsonArray{0.0, 1.3}));
}
