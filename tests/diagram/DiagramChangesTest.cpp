/*
 * Checks how DiagramChanges::apply edits a Diagram from a JSON change set, and the wording of the
 * errors it raises. A test passes a sample() or empty diagram with JSON text through failure(),
 * compares the message that comes back, then looks at the diagram, which apply changed in place.
 * An empty message means the set applied. Together the cases fix the order of work inside one set:
 * connection removals come before node removals, then updates, then additions, and facing sides
 * are chosen once new nodes have their positions. The tests share no state, since they build their
 * diagrams afresh.
 */
#include "diagram/DiagramChanges.h"
#include "diagram/DiagramGeometry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include "QtPrinting.h"

#include <gtest/gtest.h>

using namespace zelk;

namespace {

// The parse check matters because a typing slip in a test's JSON would otherwise give an empty
// object, and an empty change set applies without any error. The check is an EXPECT since gtest's
// ASSERT macros can't be used in a function that returns a value.
QJsonObject changes(const char *json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.object();
}

// The fixed size of 160 by 80 feeds the placement numbers further down, so changing it moves the
// expected positions of added nodes.
DiagramNode box(const char *id, double x = 0, double y = 0)
{
    return DiagramNode::make(QString::fromLatin1(id), x, y, 160, 80, QStringLiteral("text"), DiagramShape::rectangle);
}

// Both sides are left unset, which lets a later test show that choosing sides for new connections
// doesn't touch older ones.
DiagramEdge edge(const char *id, const char *from, const char *to)
{
    return DiagramEdge::make(QString::fromLatin1(id), QString::fromLatin1(from), std::nullopt,
                             QString::fromLatin1(to), std::nullopt);
}

// A: text node, F: file node, two connections A to F and F to A, one drawing.
Diagram sample()
{
    Diagram diagram;
    diagram.nodes = {box("A"), box("F", 400, 0)};
    // F becomes a file node by hand: another type, no text, and its path kept among the extras.
    // This is what makes a text edit on it fail while a move still works.
    diagram.nodes[1].type = QStringLiteral("file");
    diagram.nodes[1].text.reset();
    diagram.nodes[1].extras.insert(QStringLiteral("file"), QStringLiteral("Notes/F.md"));
    diagram.edges = {edge("AF", "A", "F"), edge("FA", "F", "A")};
    diagram.strokes.push_back(DiagramStroke::make(QStringLiteral("S"), {{0, 0}, {5, 5}}, std::nullopt, 2));
    return diagram;
}

// The message of the failure, or "" when the change set applied.
QString failure(Diagram &diagram, const char *json)
{
    // Only DiagramChangeError is caught, so an exception of another type escapes and fails the
    // test instead of being taken for a message. The diagram is passed by reference so that the
    // caller can inspect it afterwards.
    try {
        DiagramChanges::apply(diagram, changes(json));
    } catch (const DiagramChangeError &error) {
        return error.description();
    }
    return QString();
}

// For cases where just the message counts: the sample is built here and dropped on return.
QString failure(const char *json)
{
    Diagram diagram = sample();
    return failure(diagram, json);
}

} // namespace

// The messages are compared in full, so rewording one in the code has to be matched here. Entries
// with two mistakes also fix which one is reported first.
TEST(DiagramChanges, everyErrorTextExactly)
{
    struct Case
    {
        const char *changes;
        const char *message;
    };
    // A bad shape is reported before a bad colour, for updates and additions alike. For a new
    // connection the pair is checked first: A to F with side "up" and line "zigzag" reports the
    // existing connection, while A to the new N with the same values reports the side, ahead of
    // the line. Names are matched with their case, so "Rectangle", "Top" and "Down" fail. An added
    // node with the id "" is refused with the duplicate message although the sample holds no such
    // node.
    const Case cases[] = {
        {R"({"remove_edges":["nope"]})", "No connection has the id nope."},
        {R"({"remove_strokes":["nope"]})", "No drawing has the id nope."},
        {R"({"remove_nodes":["A","ghost"]})", "No node has the id ghost."},
        {R"({"update_nodes":[{"id":"ghost"}]})", "No node has the id ghost."},
        {R"({"update_nodes":[{"text":"x"}]})", "No node has the id ."},
        {R"({"update_nodes":[{"id":5}]})", "No node has the id ."},
        {R"({"update_nodes":[{"id":"F","text":"new"}]})", "Only text nodes can be edited."},
        {R"({"update_edges":[{"id":"ghost"}]})", "No connection has the id ghost."},
        {R"({"update_edges":[{}]})", "No connection has the id ."},
        {R"({"add_nodes":[{"id":"A"}]})", "There's already a node with the id A."},
        {R"({"add_nodes":[{"id":""}]})", "There's already a node with the id ."},
        {R"({"add_nodes":[{"id":"N"},{"id":"N"}]})", "There's already a node with the id N."},
        {R"({"add_edges":[{"from":"A"}]})", "A connection needs a from and a to that are nodes in this diagram."},
        {R"({"add_edges":[{"from":"A","to":"ghost"}]})", "A connection needs a from and a to that are nodes in this diagram."},
        {R"({"add_edges":[{"from":"A","to":5}]})", "A connection needs a from and a to that are nodes in this diagram."},
        {R"({"add_edges":[{"from":"A","to":"A"}]})", "A node can't connect to itself."},
        {R"({"add_edges":[{"from":"A","to":"F"}]})", "Those two nodes are already connected."},
        {R"({"add_strokes":[{"points":[[0,0],[1]]}]})", "A drawing needs at least two [x, y] points."},
        {R"({"add_strokes":[{"points":[[0,0],["a",1]]}]})", "A drawing needs at least two [x, y] points."},
        {R"({"add_strokes":[{}]})", "A drawing needs at least two [x, y] points."},
        {R"({"add_nodes":[{"shape":"circle"}]})", "Shape must be one of: rectangle, ellipse, diamond, sticky, text."},
        {R"({"update_nodes":[{"id":"A","shape":"Rectangle"}]})", "Shape must be one of: rectangle, ellipse, diamond, sticky, text."},
        {R"({"update_nodes":[{"id":"A","shape":"blob","color":"red"}]})", "Shape must be one of: rectangle, ellipse, diamond, sticky, text."},
        {R"({"add_nodes":[{"shape":"blob","color":"red"}]})", "Shape must be one of: rectangle, ellipse, diamond, sticky, text."},
        {R"({"update_nodes":[{"id":"A","color":"red"}]})", "Color must be a preset from 1 to 6, or #RRGGBB."},
        {R"({"update_edges":[{"id":"AF","color":"#GG0000"}]})", "Color must be a preset from 1 to 6, or #RRGGBB."},
        {R"({"add_strokes":[{"points":[[0,0],[1,1]],"color":"7"}]})", "Color must be a preset from 1 to 6, or #RRGGBB."},
        {R"({"update_edges":[{"id":"AF","from_side":"north"}]})", "A side must be top, right, bottom or left."},
        {R"({"add_nodes":[{"id":"N"}],"add_edges":[{"from":"N","to":"A","to_side":"Top"}]})", "A side must be top, right, bottom or left."},
        {R"({"add_edges":[{"from":"A","to":"F","from_side":"up","line":"zigzag"}]})", "Those two nodes are already connected."},
        {R"({"add_nodes":[{"id":"N"}],"add_edges":[{"from":"A","to":"N","from_side":"up","line":"zigzag"}]})", "A side must be top, right, bottom or left."},
        {R"({"update_edges":[{"id":"AF","line":"straight"}]})", "Line must be curved or elbow."},
        {R"({"direction":"left"})", "Direction must be right or down."},
        {R"({"direction":"Down"})", "Direction must be right or down."},
    };
    // Every case gets its own sample, so a set that fails halfway can't affect the next one.
    for (const Case &c : cases)
        EXPECT_EQ(failure(c.changes), QString::fromUtf8(c.message)) << c.changes;
}

// Another tool may write a node or connection whose id is the empty string: an update without a
// string "id" must not reach it, while one naming "" does.
TEST(DiagramChanges, anUpdateWithoutAnIdNeverMatchesAnEmptyId)
{
    // The base really holds a node and a connection with the empty id, so reading a missing id as
    // "" would find a match and change it.
    Diagram base = sample();
    base.nodes.push_back(box(""));
    base.edges.push_back(edge("", "A", ""));
    struct Case
    {
        const char *changes;
        const char *message;
    };
    // A missing id, a null and a number all count as no id. The message then prints nothing where
    // the id would stand.
    const Case cases[] = {
        {R"({"update_nodes":[{"x":5}]})", "No node has the id ."},
        {R"({"update_nodes":[{"id":null,"x":5}]})", "No node has the id ."},
        {R"({"update_edges":[{"label":"x"}]})", "No connection has the id ."},
        {R"({"update_edges":[{"id":7,"label":"x"}]})", "No connection has the id ."},
    };
    for (const Case &c : cases) {
        Diagram diagram = base;
        EXPECT_EQ(failure(diagram, c.changes), QString::fromUtf8(c.message)) << c.changes;
        // The message alone wouldn't show that nothing was touched, so the whole diagram is
        // compared with the base too.
        EXPECT_EQ(diagram, base) << c.changes;
    }

    // The other half of the rule: an id given as the string "" is a real id, and both updates
    // reach their targets, which were appended last.
    Diagram named = base;
    ASSERT_EQ(failure(named, R"({"update_nodes":[{"id":"","x":5}],"update_edges":[{"id":"","label":"x"}]})"), QString());
    EXPECT_EQ(named.nodes.back().x, 5);
    EXPECT_EQ(named.edges.back().label, QStringLiteral("x"));
}

TEST(DiagramChanges, colourValues)
{
    // Near misses of the two accepted forms: presets just outside 1 to 6, hex with three or seven
    // digits, a trailing newline, a leading space, and a full-width digit one, which counts as a
    // digit in Unicode but isn't the ASCII character.
    const char *bad[] = {"red", "#FFF", "#GG0000", "0", "7", "#ABCDEF1", "#abcdef\n", " 1", "１"};
    for (const char *color : bad) {
        Diagram diagram = sample();
        // The colour goes in through QJsonObject and not through JSON text, because a raw newline
        // inside a JSON string would already fail to parse. The insert below replaces the entry
        // made here.
        QJsonObject set = changes(R"({"update_nodes":[{"id":"A"}]})");
        QJsonObject entry{{QStringLiteral("id"), QStringLiteral("A")}, {QStringLiteral("color"), QString::fromUtf8(color)}};
        set.insert(QStringLiteral("update_nodes"), QJsonArray{entry});
        EXPECT_THROW(DiagramChanges::apply(diagram, set), DiagramChangeError) << color;
    }

    Diagram diagram = sample();
    ASSERT_EQ(failure(diagram, R"({"update_nodes":[{"id":"A","color":"#abcdef"}],
                                   "update_edges":[{"id":"AF","color":"3"}]})"), QString());
    EXPECT_EQ(diagram.nodes[0].color, QStringLiteral("#abcdef"));
    EXPECT_EQ(diagram.edges[0].color, QStringLiteral("3"));
    // Null and "" differ: null leaves the colour as it was, while "" removes it, as the next step
    // shows for a node and a connection.
    ASSERT_EQ(failure(diagram, R"({"update_nodes":[{"id":"A","color":null}]})"), QString());
    EXPECT_EQ(diagram.nodes[0].color, QStringLiteral("#abcdef"));
    ASSERT_EQ(failure(diagram, R"({"update_nodes":[{"id":"A","color":""}],"update_edges":[{"id":"AF","color":""}]})"), QString());
    EXPECT_FALSE(diagram.nodes[0].color);
    EXPECT_FALSE(diagram.edges[0].color);
}

TEST(DiagramChanges, emptyAndIgnoredChangeSetsLeaveTheDiagramEqual)
{
    // A value of the wrong type is skipped without an error, at whatever level it stands. One
    // wrong item disables its whole list: ["A",5] removes nothing, so A stays. The same goes for a
    // list given as a string or an object, and for single fields such as "x":"5". Unknown keys
    // like "title" are passed over.
    const char *sets[] = {
        "{}",
        R"({"direction":3,"path":"x.canvas","title":"T"})",
        R"({"remove_nodes":["A",5]})",
        R"({"remove_edges":"AF"})",
        R"({"update_nodes":[{"id":"A"},"x"]})",
        R"({"add_nodes":{"id":"N"}})",
        R"({"update_nodes":[{"id":"A","x":"5","text":7,"shape":1,"color":false}]})",
        R"({"update_edges":[{"id":"AF","start_arrow":1,"label":null,"from_side":2}]})",
    };
    for (const char *set : sets) {
        Diagram diagram = sample();
        EXPECT_EQ(failure(diagram, set), QString()) << set;
        // Equality with a fresh sample covers all the fields compared by Diagram, so a stray
        // default written by an ignored entry would show up.
        EXPECT_EQ(diagram, sample()) << set;
    }
}

TEST(DiagramChanges, removals)
{
    // Removing a node takes the connections on both its ends; a later update of one fails.
    Diagram diagram = sample();
    EXPECT_EQ(failure(diagram, R"({"remove_nodes":["F"]})"), QString());
    EXPECT_EQ(diagram.nodes.size(), 1u);
    EXPECT_TRUE(diagram.edges.empty());
    // Drawings aren't tied to nodes, so removing F leaves S in place.
    EXPECT_EQ(diagram.strokes.size(), 1u);
    EXPECT_EQ(failure(R"({"remove_nodes":["F"],"update_edges":[{"id":"FA","label":"x"}]})"),
              QStringLiteral("No connection has the id FA."));

    // All node ids are checked before any goes.
    Diagram checked = sample();
    // The message is covered elsewhere; what counts here is that A, listed before the unknown id,
    // is still there afterwards.
    failure(checked, R"({"remove_nodes":["A","ghost"]})");
    EXPECT_TRUE(DiagramGeometry::node(std::as_const(checked), u"A"));

    // Twice in a connection or drawing list fails on the second mention; twice in nodes is fine.
    EXPECT_EQ(failure(R"({"remove_edges":["AF","AF"]})"), QStringLiteral("No connection has the id AF."));
    EXPECT_EQ(failure(R"({"remove_strokes":["S","S"]})"), QStringLiteral("No drawing has the id S."));
    Diagram twice = sample();
    // FA is attached to A, so it would vanish with A if nodes were removed first, and removing it
    // by id would then fail. That this set applies shows connections are removed before nodes.
    EXPECT_EQ(failure(twice, R"({"remove_nodes":["A","A"],"remove_strokes":["S"],"remove_edges":["FA"]})"), QString());
    EXPECT_EQ(twice.nodes.size(), 1u);
    EXPECT_TRUE(twice.edges.empty());
    EXPECT_TRUE(twice.strokes.empty());

    // A removed id may be reused by an addition.
    Diagram reused = sample();
    // Works because removals run before additions; the other way round, A would still be taken.
    EXPECT_EQ(failure(reused, R"({"remove_nodes":["A"],"add_nodes":[{"id":"A","x":1,"y":2}]})"), QString());
    EXPECT_EQ(reused.nodes.back().id, QStringLiteral("A"));
    EXPECT_EQ(reused.nodes.back().x, 1);
}

TEST(DiagramChanges, updates)
{
    Diagram diagram = sample();
    // Sizes given in an update are taken as they are, down to a height of 1, and the text doesn't
    // make the node grow.
    ASSERT_EQ(failure(diagram, R"({"update_nodes":[{"id":"A","text":"New","shape":"ellipse","x":10.25,"y":-3,"width":999,"height":1},
                                                   {"id":"F","x":70}],
                                   "update_edges":[{"id":"AF","from_side":"bottom","to_side":"top","label":"why",
                                                    "line":"elbow","start_arrow":true,"end_arrow":false}]})"),
              QString());
    const DiagramNode &a = diagram.nodes[0];
    EXPECT_EQ(a.text, QStringLiteral("New"));
    EXPECT_EQ(a.shape, DiagramShape::ellipse);
    EXPECT_EQ(a.x, 10.25);
    EXPECT_EQ(a.y, -3);
    EXPECT_EQ(a.width, 999);
    EXPECT_EQ(a.height, 1);
    EXPECT_EQ(diagram.nodes[1].x, 70); // a file node can still move
    const DiagramEdge &e = diagram.edges[0];
    EXPECT_EQ(e.fromSide, DiagramSide::bottom);
    EXPECT_EQ(e.toSide, DiagramSide::top);
    EXPECT_EQ(e.label, QStringLiteral("why"));
    EXPECT_EQ(e.line, DiagramLine::elbow);
    EXPECT_TRUE(e.hasStartArrow);
    EXPECT_FALSE(e.hasEndArrow);

    // An empty label clears the field, and keys that aren't mentioned keep their values: the side
    // set by the previous update is still bottom.
    ASSERT_EQ(failure(diagram, R"({"update_edges":[{"id":"AF","label":"","line":"curved"}]})"), QString());
    EXPECT_FALSE(diagram.edges[0].label);
    EXPECT_EQ(diagram.edges[0].line, DiagramLine::curved);
    EXPECT_EQ(diagram.edges[0].fromSide, DiagramSide::bottom);

    // An update cannot reach what the same change set adds.
    EXPECT_EQ(failure(R"({"add_nodes":[{"id":"N"}],"update_nodes":[{"id":"N","x":1}]})"), QStringLiteral("No node has the id N."));
}

TEST(DiagramChanges, additionsOfNodes)
{
    Diagram diagram;
    // Four ways to place a node: no position, both coordinates, x alone, and both with a size.
    // Only the pairs count as explicit, so "fixed" and "sized" stay put and the other two are laid
    // out around them.
    ASSERT_EQ(failure(diagram, R"({"add_nodes":[{"text":"Hello"},{"id":"fixed","x":500,"y":-20,"shape":"diamond","color":"2"},
                                                {"id":"half","x":900},{"id":"sized","text":"","width":50,"height":30,"x":1,"y":1}]})"),
              QString());
    ASSERT_EQ(diagram.nodes.size(), 4u);
    const DiagramNode &hello = diagram.nodes[0];
    // A node added without an id gets a generated one of 16 characters.
    EXPECT_EQ(hello.id.size(), 16);
    EXPECT_EQ(hello.type, QStringLiteral("text"));
    EXPECT_EQ(hello.text, QStringLiteral("Hello"));
    EXPECT_EQ(hello.shape, DiagramShape::rectangle);
    EXPECT_EQ(QSizeF(hello.width, hello.height), QSizeF(160, 80));
    EXPECT_TRUE(hello.extras.isEmpty());

    const DiagramNode &fixed = diagram.nodes[1];
    EXPECT_EQ(QPointF(fixed.x, fixed.y), QPointF(500, -20));
    // With no size given, the diamond comes out at 1.4 times the 160 by 80 of the rectangle: 224
    // by 112.
    EXPECT_EQ(QSizeF(fixed.width, fixed.height), QSizeF(224, 112));
    EXPECT_EQ(fixed.color, QStringLiteral("2"));
    // A node added without text holds an empty string, not an absent value, unlike the file node
    // in sample().
    EXPECT_EQ(fixed.text, QString());
    EXPECT_TRUE(fixed.text.has_value());

    // Placed below the explicitly positioned nodes (existing content: (1, -20) to (724, 92)).
    EXPECT_EQ(QPointF(hello.x, hello.y), QPointF(1, 192));
    const DiagramNode &half = diagram.nodes[2];
    EXPECT_EQ(QPointF(half.x, half.y), QPointF(1, 312)); // its lone x was replaced
    EXPECT_EQ(QSizeF(diagram.nodes[3].width, diagram.nodes[3].height), QSizeF(50, 30));
}

TEST(DiagramChanges, additionsOfConnectionsGetFacingSidesAfterPlacement)
{
    Diagram diagram = sample();
    ASSERT_EQ(failure(diagram, R"({"add_nodes":[{"id":"N","text":"n"},{"id":"M","text":"m"}],
                                   "add_edges":[{"from":"A","to":"N","id":"ignored","label":"go","line":"elbow","color":"#00FF00",
                                                 "start_arrow":true,"end_arrow":false},
                                                {"from":"N","to":"M","from_side":"top"}],
                                   "direction":"down"})"),
              QString());
    // Existing content spans (0, 0) to (560, 80): flowing down, the group starts at x 660.
    EXPECT_EQ(QPointF(DiagramGeometry::node(std::as_const(diagram), u"N")->x, DiagramGeometry::node(std::as_const(diagram), u"N")->y),
              QPointF(660, 0));
    // N is 80 high and the connected M follows 100 below it: 0 + 80 + 100 = 180. The start at x
    // 660 is the content's right edge 560 plus the same 100.
    EXPECT_EQ(DiagramGeometry::node(std::as_const(diagram), u"M")->y, 180);

    ASSERT_EQ(diagram.edges.size(), 4u);
    EXPECT_FALSE(diagram.edges[0].fromSide || diagram.edges[0].toSide); // an older connection stays unset
    const DiagramEdge &toN = diagram.edges[2];
    // An id given for a new connection is dropped and a generated one takes its place.
    EXPECT_EQ(toN.id.size(), 16);
    EXPECT_NE(toN.id, QStringLiteral("ignored"));
    EXPECT_EQ(toN.fromNode, QStringLiteral("A"));
    // N lies to the right of A after placement, so the line leaves A on the right and enters N on
    // the left. Choosing sides before placement couldn't give this reliably.
    EXPECT_EQ(toN.fromSide, DiagramSide::right);
    EXPECT_EQ(toN.toSide, DiagramSide::left);
    EXPECT_EQ(toN.label, QStringLiteral("go"));
    EXPECT_EQ(toN.line, DiagramLine::elbow);
    EXPECT_EQ(toN.color, QStringLiteral("#00FF00"));
    EXPECT_TRUE(toN.hasStartArrow);
    EXPECT_FALSE(toN.hasEndArrow);
    const DiagramEdge &toM = diagram.edges[3];
    // The given side wins over the facing one, which would be bottom since M is below N. The
    // missing end is still filled in. Arrows default to one at the end and none at the start.
    EXPECT_EQ(toM.fromSide, DiagramSide::top);
    EXPECT_EQ(toM.toSide, DiagramSide::top);
    EXPECT_TRUE(toM.hasEndArrow);
    EXPECT_FALSE(toM.hasStartArrow);

    // Explicitly placed nodes still get facing sides; the reverse of an existing connection is allowed.
    Diagram fixed;
    ASSERT_EQ(failure(fixed, R"({"add_nodes":[{"id":"P","x":0,"y":0},{"id":"Q","x":0,"y":500}],
                                 "add_edges":[{"from":"P","to":"Q"},{"from":"Q","to":"P"}]})"),
              QString());
    EXPECT_EQ(fixed.edges[0].fromSide, DiagramSide::bottom);
    EXPECT_EQ(fixed.edges[0].toSide, DiagramSide::top);
    EXPECT_EQ(fixed.edges[1].fromSide, DiagramSide::top);
    // The duplicate check also sees connections added earlier in the same set.
    EXPECT_EQ(failure(R"({"add_nodes":[{"id":"P"},{"id":"Q"}],"add_edges":[{"from":"P","to":"Q"},{"from":"P","to":"Q"}]})"),
              QStringLiteral("Those two nodes are already connected."));
}

TEST(DiagramChanges, additionsOfDrawings)
{
    Diagram diagram;
    ASSERT_EQ(failure(diagram, R"({"add_strokes":[{"points":[[0,0],[1,2,3],[1.04,2.05]]},
                                                  {"points":[[-0.25,0],[3,4]],"width":7,"color":"#0a0B0c"},
                                                  {"points":[[0,0],[1,1]],"color":""}]})"),
              QString());
    ASSERT_EQ(diagram.strokes.size(), 3u);
    // A third number in a point is dropped and coordinates are rounded to one decimal, so the
    // input becomes (0, 0), (1, 2), (1, 2.1). The middle point, just 0.1 from the last, is thinned
    // out, while the end point is kept.
    EXPECT_EQ(diagram.strokes[0].points, (std::vector<std::vector<double>>{{0, 0}, {1, 2.1}}));
    EXPECT_EQ(diagram.strokes[0].width, 2.5);
    EXPECT_FALSE(diagram.strokes[0].color);
    EXPECT_EQ(diagram.strokes[0].id.size(), 16);
    // Halves round away from zero: -0.25 gives -0.3, as 2.05 gave 2.1 above.
    EXPECT_EQ(diagram.strokes[1].points[0][0], -0.3);
    EXPECT_EQ(diagram.strokes[1].width, 7);
    EXPECT_EQ(diagram.strokes[1].color, QStringLiteral("#0a0B0c"));
    EXPECT_FALSE(diagram.strokes[2].color);
}

TEST(DiagramChanges, directionDefaultsToRight)
{
    // A direction that isn't a string counts as absent, while an unknown string is an error.
    for (const char *set : {R"({"add_nodes":[{"id":"N"}]})", R"({"add_nodes":[{"id":"N"}],"direction":3})",
                            R"({"add_nodes":[{"id":"N"}],"direction":"right"})"}) {
        Diagram diagram = sample();
        ASSERT_EQ(failure(diagram, set), QString()) << set;
        // Flowing right, the group goes below the content at 80 + 100 = 180, whereas "down" would
        // put it beside the content at x 660.
        EXPECT_EQ(QPointF(diagram.nodes.back().x, diagram.nodes.back().y), QPointF(0, 180)) << set;
    }
}

TEST(DiagramChanges, unboundedNumbersFromAnAssistantAreRefused)
{
    const QString message =
        QStringLiteral("Positions, sizes and points must be numbers from -1000000000 to 1000000000.");
    // The limit covers updates, additions, sizes, points and stroke widths. It applies to a lone
    // "y" too, even though a single coordinate is replaced by placement, and 1000000000.5 shows
    // there's no rounding before the check.
    const char *sets[] = {
        R"({"update_nodes":[{"id":"A","x":1e300}]})",
        R"({"update_nodes":[{"id":"A","height":-1e300}]})",
        R"({"update_nodes":[{"id":"A","width":1000000000.5}]})",
        R"({"add_nodes":[{"x":1e300,"y":0}]})",
        R"({"add_nodes":[{"y":-1e19}]})",
        R"({"add_nodes":[{"width":1e300}]})",
        R"({"add_strokes":[{"points":[[0,0],[1e300,1]]}]})",
        R"({"add_strokes":[{"points":[[0,0],[1,1]],"width":1e300}]})",
    };
    for (const char *set : sets) {
        Diagram diagram = sample();
        EXPECT_EQ(failure(diagram, set), message) << set;
    }
    // Both limits themselves are allowed.
    Diagram edge = sample();
    EXPECT_EQ(failure(edge, R"({"update_nodes":[{"id":"A","x":-1000000000,"y":1000000000}]})"), QString());
    EXPECT_EQ(edge.nodes[0].x, -1e9);
}
