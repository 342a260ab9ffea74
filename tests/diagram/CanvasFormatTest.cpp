/*
 * Checks reading and writing of canvas files mostly through round trips: a text is parsed into a
 * Diagram, written again, and then compared as bytes, as JSON or as a Diagram. Byte comparisons
 * fix the layout, while JSON lookups check single values without depending on it. For whole files
 * from other tools an independent Python reader also judges the result, so python3 must be on the
 * search path. The remaining tests cover defaults, rounding, unknown keys and the input or numbers
 * that must be refused.
 */
#include "TestSupport.h"

#include "diagram/CanvasFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zelk;

namespace {

QString text(const QByteArray &bytes) { return QString::fromUtf8(bytes); }

// Text that is no JSON object becomes an empty object, so a lookup in it finds nothing and the
// expectation that follows fails without a crash.
QJsonObject parsedJson(const QString &written)
{
    return QJsonDocument::fromJson(written.toUtf8()).object();
}

QJsonObject firstNode(const QString &written)
{
    // at(0) of an empty list gives an undefined value and so an empty object, which makes a
    // missing node look like one without keys.
    return parsedJson(written).value(QStringLiteral("nodes")).toArray().at(0).toObject();
}

QJsonObject firstEdge(const QString &written)
{
    return parsedJson(written).value(QStringLiteral("edges")).toArray().at(0).toObject();
}

// Runs the independent Python reader; returns its exit code and output.
std::pair<int, QString> runPython(const QStringList &arguments)
{
    QProcess process;
    // Puts Python's error messages into the same output, so that a failed check can show its
    // traceback.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("python3"), arguments);
    // Also false when python3 cannot be started. The code -1 differs from the 0 the tests ask for,
    // so both cases fail with this message.
    if (!process.waitForFinished(30000))
        return {-1, QStringLiteral("python3 did not finish")};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

} // namespace

// Canvases in the layouts other JSON Canvas tools write: one object per line with tabs,
// minified, and four-space indentation with CR LF line ends.
class CanvasRoundTrip : public ::testing::TestWithParam<const char *>
{
};

// Four checks that build on each other: writing is stable, the bytes are the recorded ones,
// another JSON reader accepts them, and a script compares the written file with the original.
TEST_P(CanvasRoundTrip, keepsEveryUnknownKeyAndWritesTheSameBytesTwice)
{
    const QString name = QString::fromLatin1(GetParam());
    const QString original = text(test::fixture(name + QStringLiteral(".canvas")));

    // The first pass may change the layout and the form of numbers, so it is not compared with the
    // original text. From then on the writer must reproduce its own output exactly.
    const QString once = CanvasFormat::serialized(CanvasFormat::parse(original));
    const QString twice = CanvasFormat::serialized(CanvasFormat::parse(once));
    EXPECT_EQ(once, twice);
    EXPECT_EQ(once.toUtf8(), test::fixture(name + QStringLiteral(".expected.canvas")));

    // The folder has to live until both Python runs are over, because they read the file in it.
    test::TempFolder folder;
    const QString written = folder.write(QStringLiteral("written.canvas"), once.toUtf8());
    const auto [toolCode, toolOutput] = runPython({QStringLiteral("-m"), QStringLiteral("json.tool"), written});
    EXPECT_EQ(toolCode, 0) << toolOutput.toStdString();
    const auto [checkCode, checkOutput] =
        runPython({test::fixturePath(QStringLiteral("check_roundtrip.py")),
                   test::fixturePath(name + QStringLiteral(".canvas")), written});
    EXPECT_EQ(checkCode, 0) << checkOutput.toStdString();
}

INSTANTIATE_TEST_SUITE_P(OtherTools, CanvasRoundTrip,
                         ::testing::Values("obsidian-style", "minified-extras", "crlf-indented"));

// An empty diagram still has its "edges" and "nodes" lists but no "strokes". The three inputs are
// no text at all, blanks with mixed line ends, and an object without keys; all must give the same
// diagram and the same bytes.
TEST(CanvasFormat, blankTextAndEmptyObjectAreTheEmptyDiagram)
{
    const QString emptyText = QStringLiteral("{\n  \"edges\" : [],\n  \"nodes\" : []\n}\n");
    for (const QString &input : {QString(), QStringLiteral("  \n\r\n\t "), QStringLiteral("{}")}) {
        const Diagram diagram = CanvasFormat::parse(input);
        EXPECT_EQ(diagram, Diagram());
        EXPECT_EQ(CanvasFormat::serialized(diagram), emptyText);
    }
}

// Fixes the exact layout with one object of each kind: two spaces per level, a space on both sides
// of the colon, keys in sorted order and each number of a point on its own line.
TEST(CanvasFormat, layoutIsPrettySortedWithUnescapedSlashesAndOneFinalLineFeed)
{
    Diagram diagram;
    DiagramNode node = DiagramNode::make(QStringLiteral("n1"), 1, 2, 160, 80,
                                         QStringLiteral("a/b \"q\"\nline"), DiagramShape::ellipse);
    node.color = QStringLiteral("#00ff00");
    // Inserted out of order and nested, to show that kept keys are sorted among the known ones, at
    // every depth: "zeta" comes after "y", and "a" before "b".
    node.extras.insert(QStringLiteral("zeta"), QJsonObject{{QStringLiteral("b"), 1}, {QStringLiteral("a"), 0.5}});
    diagram.nodes.push_back(node);
    // The side left open at the far end writes no "toSide". The arrow there is the default, yet
    // "toEnd" is written all the same.
    DiagramEdge edge = DiagramEdge::make(QStringLiteral("e1"), QStringLiteral("n1"), DiagramSide::bottom,
                                         QStringLiteral("n2"), std::nullopt);
    edge.hasStartArrow = true;
    edge.line = DiagramLine::elbow;
    edge.label = QStringLiteral("yes");
    diagram.edges.push_back(edge);
    diagram.strokes.push_back(DiagramStroke::make(QStringLiteral("s1"), {{0.5, 1}, {2, 3}}, std::nullopt, 2.5));
    diagram.extras.insert(QStringLiteral("version"), QStringLiteral("1.0"));

    // In a raw literal \" and \n stay as they stand, which is the escaped form the file must
    // contain. The line break before the closing bracket is the single final line feed.
    const QString expected = QStringLiteral(R"({
  "edges" : [
    {
      "fromEnd" : "arrow",
      "fromNode" : "n1",
      "fromSide" : "bottom",
      "id" : "e1",
      "label" : "yes",
      "line" : "elbow",
      "toEnd" : "arrow",
      "toNode" : "n2"
    }
  ],
  "nodes" : [
    {
      "color" : "#00ff00",
      "height" : 80,
      "id" : "n1",
      "shape" : "ellipse",
      "text" : "a/b \"q\"\nline",
      "type" : "text",
      "width" : 160,
      "x" : 1,
      "y" : 2,
      "zeta" : {
        "a" : 0.5,
        "b" : 1
      }
    }
  ],
  "strokes" : [
    {
      "id" : "s1",
      "points" : [
        [
          0.5,
          1
        ],
        [
          2,
          3
        ]
      ],
      "width" : 2.5
    }
  ],
  "version" : "1.0"
}
)");
    EXPECT_EQ(CanvasFormat::serialized(diagram), expected);
}

// What is missing or unknown becomes a default: no type means "text", and the shape "hexagon"
// means a rectangle, which is then not written since it is the default. The key "file" has no
// field of its own and is kept among the extras.
TEST(CanvasFormat, nodeFieldsAreReadAndNormalised)
{
    const Diagram diagram = CanvasFormat::parse(QStringLiteral(
        R"({"nodes":[{"id":"a","x":10.5,"y":-10.5,"width":120.49,"height":-0.4,"shape":"hexagon"},
                     {"id":"b","type":"file","file":"Notes/A.md","x":0,"y":0,"width":1,"height":1,"shape":"diamond"}]})"));
    ASSERT_EQ(diagram.nodes.size(), 2u);
    const DiagramNode &a = diagram.nodes[0];
    EXPECT_EQ(a.type, QStringLiteral("text"));
    EXPECT_EQ(a.shape, DiagramShape::rectangle);
    EXPECT_EQ(a.x, 10.5); // held as read, rounded only when written
    EXPECT_EQ(diagram.nodes[1].shape, DiagramShape::diamond);
    EXPECT_EQ(diagram.nodes[1].extras.value(QStringLiteral("file")).toString(), QStringLiteral("Notes/A.md"));

    const QJsonObject written = firstNode(CanvasFormat::serialized(diagram));
    EXPECT_EQ(written.value(QStringLiteral("type")).toString(), QStringLiteral("text"));
    EXPECT_FALSE(written.contains(QStringLiteral("shape")));
    // The text itself is searched, as the form of a number, such as 11 or 11.0, is lost once JSON
    // is read.
    const QString raw = CanvasFormat::serialized(diagram);
    // Halves are rounded away from zero: 10.5 becomes 11 and -10.5 becomes -11, while 120.49 goes
    // down to 120.
    EXPECT_TRUE(raw.contains(QStringLiteral("\"x\" : 11,")));
    EXPECT_TRUE(raw.contains(QStringLiteral("\"y\" : -11")));
    EXPECT_TRUE(raw.contains(QStringLiteral("\"width\" : 120,")));
    EXPECT_TRUE(raw.contains(QStringLiteral("\"height\" : 0,")));
    // Rounding -0.4 gives a negative zero in floating point, which has to be written as plain 0.
    EXPECT_FALSE(raw.contains(QStringLiteral("-0")));
}

// Each case adds one key to an otherwise bare edge and looks at that key after a round trip.
// Values are matched with their exact case, so "Arrow" and "Left" count as unknown.
TEST(CanvasFormat, edgeEndsSidesAndLines)
{
    struct Case
    {
        const char *edge;
        const char *key;
        std::optional<const char *> written; // nothing = key left out
    };
    // The two ends differ. A start without an arrow is the default and is left out, whereas
    // "toEnd" is written every time, so the unknown "triangle" comes back as "arrow". Sides, lines
    // and labels disappear when they are unknown, null or the default.
    const Case cases[] = {
        {R"("fromEnd":"none")", "fromEnd", std::nullopt},
        {R"("fromEnd":"arrow")", "fromEnd", "arrow"},
        {R"("fromEnd":"Arrow")", "fromEnd", std::nullopt},
        {"", "toEnd", "arrow"},
        {R"("toEnd":"triangle")", "toEnd", "arrow"},
        {R"("toEnd":"none")", "toEnd", "none"},
        {R"("fromSide":"north")", "fromSide", std::nullopt},
        {R"("fromSide":"top")", "fromSide", "top"},
        {R"("toSide":"Left")", "toSide", std::nullopt},
        {R"("line":"curved")", "line", std::nullopt},
        {R"("line":"elbow")", "line", "elbow"},
        {R"("line":"straight")", "line", std::nullopt},
        {R"("label":null)", "label", std::nullopt},
    };
    for (const Case &c : cases) {
        // The object is left open so that the case's key can follow; the last piece closes the
        // edge, the list and the file.
        QString file = QStringLiteral(R"({"edges":[{"id":"e","fromNode":"ghost","toNode":"other")");
        // The case without a key must add no comma, because a trailing one is not valid JSON.
        if (*c.edge)
            file += QLatin1Char(',') + QString::fromUtf8(c.edge);
        file += QStringLiteral("}]}");
        const QJsonObject edge = firstEdge(CanvasFormat::serialized(CanvasFormat::parse(file)));
        const QString key = QString::fromLatin1(c.key);
        if (c.written)
            EXPECT_EQ(edge.value(key).toString(), QString::fromUtf8(*c.written)) << c.edge;
        else
            EXPECT_FALSE(edge.contains(key)) << c.edge;
        // An edge to nodes that do not exist is kept as it is.
        EXPECT_EQ(edge.value(QStringLiteral("fromNode")).toString(), QStringLiteral("ghost"));
    }
}

// Kept values may change their spelling but not their value: 3.0 is written as 3 and 2.50 as 2.5,
// and 1e16 is written out in full.
TEST(CanvasFormat, numbersOfKeptValuesKeepTheirValueInTheWritersForm)
{
    const Diagram diagram = CanvasFormat::parse(QStringLiteral(
        R"({"a":3.0,"b":0.1,"c":null,"d":true,"e":1e16,"f":-2.5e-7,"g":1e300,"h":12345678901234567890,"i":[1.0,{"j":2.50}]})"));
    const QString written = CanvasFormat::serialized(diagram);
    EXPECT_TRUE(written.contains(QStringLiteral("\"a\" : 3,")));
    EXPECT_TRUE(written.contains(QStringLiteral("\"b\" : 0.1,")));
    EXPECT_TRUE(written.contains(QStringLiteral("\"c\" : null,")));
    EXPECT_TRUE(written.contains(QStringLiteral("\"d\" : true,")));
    EXPECT_TRUE(written.contains(QStringLiteral("\"e\" : 10000000000000000,")));
    EXPECT_TRUE(written.contains(QStringLiteral("\"j\" : 2.5")));
    const QJsonObject back = parsedJson(written);
    // Very small and very large numbers are compared by value, so the test does not fix how the
    // exponent is spelled.
    EXPECT_EQ(back.value(QStringLiteral("f")).toDouble(), -2.5e-7);
    EXPECT_EQ(back.value(QStringLiteral("g")).toDouble(), 1e300);
    // Beyond the 64-bit range a whole number stays a floating value of the same magnitude.
    EXPECT_EQ(back.value(QStringLiteral("h")).toDouble(), 12345678901234567890.0);
    EXPECT_TRUE(back.value(QStringLiteral("d")).isBool());
    // Reading the output back must give an equal diagram, which covers the values not looked at
    // one by one.
    EXPECT_EQ(CanvasFormat::parse(written), diagram);
}

// A stroke drops a key it does not know, such as "opacity", unlike nodes and the file's top level,
// which keep theirs. Its points keep extra numbers, so [1,2,3] comes back with all three. An empty
// stroke list is left out on writing.
TEST(CanvasFormat, strokesKeepOnlyTheirOwnKeysAndEmptyListsAreNotWritten)
{
    const Diagram diagram = CanvasFormat::parse(QStringLiteral(
        R"({"strokes":[{"id":"s","points":[[1,2,3],[0.1,0.2]],"width":2,"opacity":0.5}],"nodes":[]})"));
    ASSERT_EQ(diagram.strokes.size(), 1u);
    EXPECT_EQ(diagram.strokes[0].points, (std::vector<std::vector<double>>{{1, 2, 3}, {0.1, 0.2}}));
    const QJsonObject stroke =
        parsedJson(CanvasFormat::serialized(diagram)).value(QStringLiteral("strokes")).toArray().at(0).toObject();
    EXPECT_FALSE(stroke.contains(QStringLiteral("opacity")));
    EXPECT_EQ(stroke.value(QStringLiteral("points")).toArray().at(0).toArray().size(), 3);

    const QString noStrokes = CanvasFormat::serialized(CanvasFormat::parse(QStringLiteral(R"({"strokes":[]})")));
    EXPECT_FALSE(noStrokes.contains(QStringLiteral("strokes")));
}

// One bad entry fails the whole file, so a user's drawing is not opened with parts missing. A
// wrong kind of value is an error even for an optional key: "fromSide":1 is refused, while the
// unknown side "north" in the edge cases is merely dropped.
TEST(CanvasFormat, malformedFilesFailTheWholeParse)
{
    // In the last entry \t is a real tab character inside the JSON string, which JSON allows only
    // in escaped form. The entry with \q is a raw literal, so its backslash reaches the reader.
    const char *files[] = {
        "not json",
        "[1, 2]",
        R"({"nodes":{}})",
        R"({"nodes":[1]})",
        R"({"nodes":[{"id":"a","x":0,"y":0,"width":10}]})",
        R"({"nodes":[{"id":"a","x":"0","y":0,"width":10,"height":10}]})",
        R"({"nodes":[{"id":"a","x":0,"y":0,"width":10,"height":10,"text":5}]})",
        R"({"nodes":[{"id":"a","x":0,"y":0,"width":10,"height":null}]})",
        R"({"edges":[{"id":"e","fromNode":"a"}]})",
        R"({"edges":[{"id":"e","fromNode":"a","toNode":"b","fromSide":1}]})",
        R"({"strokes":[{"id":"s","points":[["a",1]],"width":1}]})",
        R"({"strokes":[{"id":"s","points":[[0,1]]}]})",
        // Not JSON, though Qt's reader takes them (and would drop the backslash of "\q").
        R"({"version":1.})",
        R"({"version":.5})",
        R"({"nodes":[{"id":"a","x":0,"y":0,"width":10,"height":10,"text":"\q"}]})",
        "{\"version\":\"tab\there\"}",
    };
    for (const char *file : files)
        EXPECT_THROW(CanvasFormat::parse(QString::fromUtf8(file)), CanvasFormatError) << file;
    // A byte order mark before the object is no fault.
    EXPECT_EQ(CanvasFormat::parse(QStringLiteral("\uFEFF{\"version\":\"1.0\"}")).extras.value(QStringLiteral("version")),
              QJsonValue(QStringLiteral("1.0")));
}

// 1e300 does not fit a 64-bit integer, so rounding for the file must not pass through one; the
// value has to come back unchanged.
TEST(CanvasFormat, unwritableNumbersAreRefusedAndHugeOnesStayValidJson)
{
    Diagram diagram;
    diagram.nodes.push_back(DiagramNode::make(QStringLiteral("a"), 1e300, -1e300, 10, 10, std::nullopt,
                                              DiagramShape::rectangle));
    const QString written = CanvasFormat::serialized(diagram);
    EXPECT_EQ(firstNode(written).value(QStringLiteral("x")).toDouble(), 1e300);
    EXPECT_EQ(firstNode(written).value(QStringLiteral("y")).toDouble(), -1e300);

    // JSON has no form for NaN or infinity, so the writer throws instead of producing a file that
    // could not be read again.
    diagram.nodes[0].x = std::nan("");
    EXPECT_THROW(CanvasFormat::serialized(diagram), CanvasFormatError);
    // Makes the node writable again, so that the next error can come only from the stroke's
    // infinite point.
    diagram.nodes[0].x = 0;
    diagram.strokes.push_back(DiagramStroke{QStringLiteral("s"), {{INFINITY, 0}}, std::nullopt, 1});
    EXPECT_THROW(CanvasFormat::serialized(diagram), CanvasFormatError);
}
