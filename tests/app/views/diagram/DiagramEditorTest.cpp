// The diagram editor's model over a real .canvas file (a group and a file node, an elbow
// connection, drawings, keys of other tools): each edit is one undo step or none, the history's
// bounds, typing across undo and redo, reloads, drags, what snapshots share, the pen, hit tests
// and the view transform.
#include "diagram/CanvasFormat.h"
#include "diagram/DiagramGeometry.h"
#include "DiagramFixture.h"
#include "TestSupport.h"
#include "views/diagram/DiagramEditor.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

// QString lives in the global namespace, so this overload has to as well for googletest to find
// it. Failures then show the text in quotes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

using namespace zelk;

namespace {

Diagram fixture()
{
    return test::diagramFixture();
}

// The editor as its screen makes it: empty, then the file's document.
std::unique_ptr<DiagramEditor> editorOn(const Diagram &diagram)
{
    // The reload leaves the revision at 0 and both histories empty, so the tests can count steps
    // and revisions from zero.
    auto editor = std::make_unique<DiagramEditor>();
    editor->reload(diagram);
    return editor;
}

// The pointer leads into the editor's own node list, which an edit may replace, so it is looked up
// again after each change. A missing id gives null, which the tests use to check for removal.
const DiagramNode *nodeOf(const DiagramEditor &editor, const QString &id)
{
    return DiagramGeometry::node(editor.diagram(), id);
}

const DiagramEdge *edgeOf(const DiagramEditor &editor, const QString &id)
{
    for (const DiagramEdge &edge : editor.diagram().edges)
        if (edge.id == id)
            return &edge;
    return nullptr;
}

const DiagramStroke *strokeOf(const DiagramEditor &editor, const QString &id)
{
    for (const DiagramStroke &stroke : editor.diagram().strokes)
        if (stroke.id == id)
            return &stroke;
    return nullptr;
}

QRectF frameOf(const DiagramEditor &editor, const QString &id)
{
    const DiagramNode *node = nodeOf(editor, id);
    // A missing node gives an empty rectangle, so the comparison in the test fails instead of
    // following a null pointer.
    return node ? node->frame() : QRectF();
}

QSet<QString> ids(std::initializer_list<const char *> names)
{
    QSet<QString> set;
    for (const char *name : names)
        set.insert(QString::fromUtf8(name));
    return set;
}

// The document's own signals.
struct DocumentSignals
{
    // A spy counts from the moment it is made. Build this after the setup, or the signals of the
    // setup are counted too.
    explicit DocumentSignals(DiagramEditor &editor)
        : diagram(&editor, &DiagramEditor::diagramChanged), revision(&editor, &DiagramEditor::revisionChanged),
          undo(&editor, &DiagramEditor::undoStackChanged), redo(&editor, &DiagramEditor::redoStackChanged)
    {
    }
    QSignalSpy diagram;
    QSignalSpy revision;
    QSignalSpy undo;
    QSignalSpy redo;
};

// ---- One edit, one step (or none) ----------------------------------------------------------

struct EditCase
{
    const char *name;
    friend void PrintTo(const EditCase &c, std::ostream *os) { *os << c.name; }
    // Runs on a freshly loaded fixture. Several calls in here may still have to add up to a single
    // step.
    std::function<void(DiagramEditor &)> act;
    // True when the act must leave exactly one undo step, false when it must leave no trace in the
    // document or its history.
    bool records;
    // Called right after the act, before the undo and redo, so it sees the selection, the tool and
    // the typing as the act left them.
    std::function<void(const DiagramEditor &, const Diagram &original)> check;
};

class DiagramEditorEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(DiagramEditorEdits, AreOneUndoStepOrNone)
{
    const EditCase &c = GetParam();
    // This copy shares its lists with the editor's document, which is what the sharing checks
    // below compare against. A second call of fixture() would not do for that.
    const Diagram original = fixture();
    auto editor = editorOn(original);
    DocumentSignals changes(*editor);
    c.act(*editor);
    c.check(*editor, original);

    if (!c.records) {
        EXPECT_EQ(editor->diagram(), original);
        EXPECT_EQ(editor->revision(), 0);
        EXPECT_TRUE(editor->undoStack().isEmpty());
        // Counts cannot be negative, so a sum of zero means that none of the four signals was
        // sent.
        EXPECT_EQ(changes.diagram.count() + changes.revision.count() + changes.undo.count() + changes.redo.count(), 0);
        // Not even a copy was made.
        EXPECT_TRUE(editor->diagram().nodes.sharesItemsWith(original.nodes));
        EXPECT_TRUE(editor->diagram().edges.sharesItemsWith(original.edges));
        EXPECT_TRUE(editor->diagram().strokes.sharesItemsWith(original.strokes));
        return;
    }
    // A copy, so that the undo below cannot change what the redo is compared with.
    const Diagram after = editor->diagram();
    EXPECT_NE(after, original);
    EXPECT_EQ(editor->revision(), 1);
    EXPECT_EQ(changes.revision.count(), 1);
    // An assertion that stops the test, since last() on an empty list is not allowed.
    ASSERT_EQ(editor->undoStack().size(), 1);
    EXPECT_EQ(editor->undoStack().last(), original);
    // Written and read back, the edited document is what the editor holds.
    EXPECT_EQ(CanvasFormat::parse(CanvasFormat::serialized(after)), after);

    editor->undo();
    EXPECT_EQ(editor->diagram(), original);
    // The revision goes up on undo as well: 1 after the edit, 2 after the undo, 3 after the redo.
    // It counts changes and is no position in the history, so returning to an earlier document
    // still shows up as a change.
    EXPECT_EQ(editor->revision(), 2);
    editor->redo();
    EXPECT_EQ(editor->diagram(), after);
    EXPECT_EQ(editor->revision(), 3);
}

// The state a placement must end in: the new node is the whole selection, the tool is Select
// again, and typing is open on the node with an empty draft.
void placedAlone(const DiagramEditor &editor, const QString &id)
{
    EXPECT_EQ(editor.selection(), QSet<QString>{id});
    EXPECT_EQ(editor.tool(), DiagramTool::select());
    EXPECT_EQ(editor.editing(), id);
    EXPECT_EQ(editor.draft(), QString());
}

// New nodes are appended, so the last one is the one just made. The list must not be empty.
const DiagramNode &lastNode(const DiagramEditor &editor)
{
    return editor.diagram().nodes.back();
}

// Each case runs on its own editor through the test above. The names become test names, so they
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DiagramEditorEdits, ::testing::Values(
    EditCase{"placeRectangleAtTheOrigin", [](DiagramEditor &e) { e.place(DiagramShape::rectangle, {0, 0}); }, true,
             [](const DiagramEditor &e, const Diagram &) {
                 const DiagramNode &node = lastNode(e);
                 // A node is centred on the point and its corner then snaps to the grid of 20.
                 // Here (-80, -40) already lies on it. For a rectangle at (30, 40) the corner
                 // would be (-50, 0), and -50 is two and a half grid steps, which rounds outwards
                 // to -60.
                 EXPECT_EQ(node.frame(), QRectF(-80, -40, 160, 80));
                 EXPECT_EQ(node.type, QStringLiteral("text"));
                 EXPECT_EQ(node.text, QString()); // empty, not absent
                 EXPECT_EQ(node.shape, DiagramShape::rectangle);
                 EXPECT_FALSE(node.color);
                 placedAlone(e, node.id);
             }},
    EditCase{"placeStickyAtTheOrigin", [](DiagramEditor &e) { e.place(DiagramShape::sticky, {0, 0}); }, true,
             [](const DiagramEditor &e, const Diagram &) { EXPECT_EQ(lastNode(e).frame(), QRectF(-80, -80, 160, 160)); }},
    EditCase{"placeEllipseSnapsToTheNearestGridLine", [](DiagramEditor &e) { e.place(DiagramShape::ellipse, {95, 31}); }, true,
             [](const DiagramEditor &e, const Diagram &) { EXPECT_EQ(lastNode(e).frame().topLeft(), QPointF(20, 0)); }},
    EditCase{"placeRoundsHalvesAwayFromZero", [](DiagramEditor &e) { e.place(DiagramShape::rectangle, {30, 40}); }, true,
             [](const DiagramEditor &e, const Diagram &) { EXPECT_EQ(lastNode(e).frame().topLeft(), QPointF(-60, 0)); }},
    EditCase{"placeFarAwaySnapsWithoutOverflow", [](DiagramEditor &e) { e.place(DiagramShape::rectangle, {1e12 + 80, -3e11}); }, true,
             [](const DiagramEditor &e, const Diagram &) { EXPECT_EQ(lastNode(e).frame().topLeft(), QPointF(1e12, -3e11 - 40)); }},
    EditCase{"placeWithThePenEndsInSelect",
             [](DiagramEditor &e) {
                 // The pen, a selected connection and a selected drawing are all set up first,
                 // because placing a node has to end all three.
                 e.setTool(DiagramTool::pen());
                 e.setSelectedEdge(QStringLiteral("ab"));
                 e.setSelectedStroke(QStringLiteral("s1"));
                 e.place(DiagramShape::diamond, {500, 500});
             }, true,
             [](const DiagramEditor &e, const Diagram &) {
                 placedAlone(e, lastNode(e).id);
                 EXPECT_FALSE(e.selectedEdge());
                 EXPECT_FALSE(e.selectedStroke());
             }},
    EditCase{"anEmptyDraftLeavesAnEmptyText",
             [](DiagramEditor &e) {
                 // beginEditing loads the node's text as the draft. Emptying it is a real change,
                 // so finishing records a step.
                 e.beginEditing(QStringLiteral("a"));
                 e.setDraft(QString());
                 e.finishEditing();
             }, true,
             [](const DiagramEditor &e, const Diagram &) {
                 // A node keeps an empty text, while an emptied connection label in the next case
                 // is removed altogether.
                 EXPECT_EQ(nodeOf(e, QStringLiteral("a"))->text, QString());
                 EXPECT_FALSE(e.editing());
             }},
    EditCase{"anEmptyDraftRemovesALabel",
             [](DiagramEditor &e) {
                 // Connections are edited through the same three calls as nodes. The draft opens
                 // with the stored label.
                 e.beginEditing(QStringLiteral("fa"));
                 EXPECT_EQ(e.draft(), QStringLiteral("source"));
                 e.setDraft(QString());
                 e.finishEditing();
             }, true,
             [](const DiagramEditor &e, const Diagram &) { EXPECT_FALSE(edgeOf(e, QStringLiteral("fa"))->label); }},
    EditCase{"aLabelIsTypedIntoAConnection",
             [](DiagramEditor &e) {
                 e.beginEditing(QStringLiteral("ab"));
                 e.setDraft(QStringLiteral("next"));
                 e.finishEditing();
             }, true,
             [](const DiagramEditor &e, const Diagram &) { EXPECT_EQ(edgeOf(e, QStringLiteral("ab"))->label, QStringLiteral("next")); }},
    EditCase{"anUnchangedTextRecordsNothing",
             [](DiagramEditor &e) {
                 // No draft is set, so the text that finishEditing writes back equals the stored
                 // one and no step may come of it.
                 e.beginEditing(QStringLiteral("a"));
                 e.finishEditing();
             }, false,
             [](const DiagramEditor &e, const Diagram &) { EXPECT_FALSE(e.editing()); }},
    EditCase{"aFileNodeTakesNoTyping", [](DiagramEditor &e) { e.beginEditing(QStringLiteral("file")); }, false,
             [](const DiagramEditor &e, const Diagram &) { EXPECT_FALSE(e.editing()); }},
    EditCase{"connectingTwiceMakesOneConnection",
             [](DiagramEditor &e) {
                 // The second call names a side, the first does not. The sides play no part in
                 // deciding whether a connection exists: the same two ends in the same direction
                 // are enough to make the second call do nothing.
                 e.connectNodes(QStringLiteral("c"), std::nullopt, QStringLiteral("empty"));
                 e.connectNodes(QStringLiteral("c"), DiagramSide::top, QStringLiteral("empty"));
             }, true,
             [](const DiagramEditor &e, const Diagram &original) {
                 ASSERT_EQ(e.diagram().edges.size(), original.edges.size() + 1);
                 const DiagramEdge &edge = e.diagram().edges.back();
                 EXPECT_EQ(edge.fromNode, QStringLiteral("c"));
                 EXPECT_EQ(edge.toNode, QStringLiteral("empty"));
                 EXPECT_EQ(edge.fromSide, DiagramSide::right); // facing, from the first call
                 EXPECT_EQ(edge.toSide, DiagramSide::left);
                 EXPECT_TRUE(edge.hasEndArrow);
                 EXPECT_FALSE(edge.hasStartArrow);
                 EXPECT_EQ(edge.line, DiagramLine::curved);
             }},
    EditCase{"theOtherDirectionIsASecondConnection",
             [](DiagramEditor &e) { e.connectNodes(QStringLiteral("b"), DiagramSide::bottom, QStringLiteral("a")); }, true,
             [](const DiagramEditor &e, const Diagram &) {
                 // The fixture already connects a to b. Direction counts, so b to a is a new
                 // connection and is appended at the end.
                 const DiagramEdge &edge = e.diagram().edges.back();
                 EXPECT_EQ(edge.fromNode, QStringLiteral("b"));
                 EXPECT_EQ(edge.fromSide, DiagramSide::bottom);
                 // No side is given for the far end, so it is chosen to face the other node: b
                 // lies to the right of a.
                 EXPECT_EQ(edge.toSide, DiagramSide::right);
             }},
    EditCase{"anExistingConnectionIsNotMadeAgain",
             [](DiagramEditor &e) { e.connectNodes(QStringLiteral("a"), std::nullopt, QStringLiteral("b")); }, false,
             [](const DiagramEditor &, const Diagram &) {}},
    EditCase{"aNodeNeverConnectsToItself",
             [](DiagramEditor &e) { e.connectNodes(QStringLiteral("a"), std::nullopt, QStringLiteral("a")); }, false,
             [](const DiagramEditor &, const Diagram &) {}},
    EditCase{"noConnectionToAMissingNode",
             [](DiagramEditor &e) { e.connectNodes(QStringLiteral("a"), std::nullopt, QStringLiteral("ghost")); }, false,
             [](const DiagramEditor &, const Diagram &) {}},
    EditCase{"connectToNewMakesASnappedTwin",
             [](DiagramEditor &e) { e.connectToNew(QStringLiteral("c"), DiagramSide::bottom, {500, 700}); }, true,
             [](const DiagramEditor &e, const Diagram &original) {
                 ASSERT_EQ(e.diagram().nodes.size(), original.nodes.size() + 1);
                 const DiagramNode &twin = lastNode(e);
                 // The twin takes the size of c, 200 by 100. Centred on (500, 700) its corner is
                 // (400, 650), and 650 is 32.5 grid steps, which rounds up to 660.
                 EXPECT_EQ(twin.frame(), QRectF(400, 660, 200, 100));
                 EXPECT_EQ(twin.shape, DiagramShape::diamond);
                 EXPECT_EQ(twin.color, QStringLiteral("3"));
                 // Shape, colour and size are taken over from c, but the text and the foreign keys
                 // are not.
                 EXPECT_EQ(twin.text, QString());
                 EXPECT_EQ(twin.type, QStringLiteral("text"));
                 EXPECT_TRUE(twin.extras.isEmpty());
                 const DiagramEdge &edge = e.diagram().edges.back();
                 EXPECT_EQ(edge.fromNode, QStringLiteral("c"));
                 EXPECT_EQ(edge.toNode, twin.id);
                 EXPECT_EQ(edge.fromSide, DiagramSide::bottom);
                 // The twin's centre is 400 to the right of that of c and 360 below it, and the
                 // connection arrives at its left side.
                 EXPECT_EQ(edge.toSide, DiagramSide::left);
                 EXPECT_EQ(e.selection(), QSet<QString>{twin.id});
                 EXPECT_EQ(e.editing(), twin.id);
             }},
    EditCase{"connectToNewFromAMissingNode",
             [](DiagramEditor &e) {
                 // Typing is open with an uncommitted draft. Had the failed call ended the typing
                 // first, the draft would have been written and a step recorded, which this case
                 // forbids.
                 e.beginEditing(QStringLiteral("a"));
                 e.setDraft(QStringLiteral("kept typing"));
                 e.connectToNew(QStringLiteral("ghost"), DiagramSide::bottom, {0, 0});
             }, false,
             [](const DiagramEditor &e, const Diagram &) { EXPECT_EQ(e.editing(), QStringLiteral("a")); }},
    EditCase{"aPenClickIsADot",
             [](DiagramEditor &e) {
                 // A node is selected beforehand so that the check can see the stroke clear the
                 // selection.
                 e.setSelection(ids({"a"}));
                 e.setPenColor(QStringLiteral("#123456"));
                 e.beginStroke({10.04, 20.06});
                 e.endStroke();
             }, true,
             [](const DiagramEditor &e, const Diagram &) {
                 const DiagramStroke &dot = e.diagram().strokes.back();
                 // A stroke with a single point is stored with that point twice, so it has a line
                 // to draw. Coordinates are rounded to tenths: 10.04 becomes 10 and 20.06 becomes
                 // 20.1.
                 EXPECT_EQ(dot.points, (std::vector<std::vector<double>>{{10, 20.1}, {10, 20.1}}));
                 EXPECT_EQ(dot.color, QStringLiteral("#123456"));
                 EXPECT_EQ(dot.width, 2.5);
                 EXPECT_TRUE(e.liveStroke().isEmpty());
                 EXPECT_TRUE(e.selection().isEmpty());
                 EXPECT_FALSE(e.selectedStroke()); // a new drawing is not selected
             }},
    EditCase{"resizeStopsAtTheSmallestSize",
             [](DiagramEditor &e) {
                 e.beginDrag();
                 // The change is larger than the node can give, so the size stops at 60 by 40 and
                 // does not shrink to nothing or turn negative.
                 e.resize(QStringLiteral("a"), {-150, -70});
                 e.endDrag();
             }, true,
             [](const DiagramEditor &e, const Diagram &) { EXPECT_EQ(frameOf(e, QStringLiteral("a")), QRectF(0, 0, 60, 40)); }},
    EditCase{"resizeSnapsFromTheDragStart",
             [](DiagramEditor &e) {
                 e.beginDrag();
                 // Each call gives the whole distance since beginDrag, not the distance since the
                 // last call. From 200 by 100, (13, 29) gives 213 by 129, which snaps to 220 by
                 // 120. Added to the first call it would have given 260 by 160.
                 e.resize(QStringLiteral("c"), {40, 40});
                 e.resize(QStringLiteral("c"), {13, 29});
                 e.endDrag();
             }, true,
             [](const DiagramEditor &e, const Diagram &) { EXPECT_EQ(frameOf(e, QStringLiteral("c")), QRectF(0, 300, 220, 120)); }},
    EditCase{"aDragMovesTheSelectionOnTheGrid",
             [](DiagramEditor &e) {
                 e.setSelection(ids({"a", "b", "c"}));
                 e.beginDrag();
                 e.dragSelection({10, 5});
                 e.dragSelection({33, -9});
                 e.endDrag();
             }, true,
             [](const DiagramEditor &e, const Diagram &) {
                 // The snapped thing is the node's new corner: 0 + 33 goes to 40, and 0 - 9 goes
                 // back to 0.
                 EXPECT_EQ(frameOf(e, QStringLiteral("a")).topLeft(), QPointF(40, 0));
                 EXPECT_EQ(frameOf(e, QStringLiteral("b")).topLeft(), QPointF(440, 0));
                 EXPECT_EQ(frameOf(e, QStringLiteral("c")).topLeft(), QPointF(40, 300));
                 // The file node is not selected, so it stays where it was.
                 EXPECT_EQ(frameOf(e, QStringLiteral("file")).topLeft(), QPointF(400, 300));
             }},
    EditCase{"aDragWithoutBeginMovesNothing",
             [](DiagramEditor &e) {
                 // Both dragSelection and resize measure from the frames kept by beginDrag.
                 // Without that call they have no start to work from and must do nothing.
                 e.setSelection(ids({"a"}));
                 e.dragSelection({100, 100});
                 e.resize(QStringLiteral("a"), {100, 100});
                 e.endDrag();
             }, false,
             [](const DiagramEditor &, const Diagram &) {}},
    EditCase{"deletingANodeTakesItsConnections",
             [](DiagramEditor &e) {
                 e.setSelection(ids({"a"}));
                 e.deleteSelection();
             }, true,
             [](const DiagramEditor &e, const Diagram &) {
                 EXPECT_FALSE(nodeOf(e, QStringLiteral("a")));
                 EXPECT_FALSE(edgeOf(e, QStringLiteral("ab")));
                 EXPECT_FALSE(edgeOf(e, QStringLiteral("fa")));
                 // A connection between two other nodes survives, and so do both drawings.
                 EXPECT_TRUE(edgeOf(e, QStringLiteral("bc")));
                 EXPECT_EQ(e.diagram().strokes.size(), 2u);
                 EXPECT_TRUE(e.selection().isEmpty());
             }},
    EditCase{"deletingTheSelectedConnectionAndDrawing",
             [](DiagramEditor &e) {
                 // A connection and a drawing are removed by one call, and a single undo has to
                 // bring both back.
                 e.setSelectedEdge(QStringLiteral("bc"));
                 e.setSelectedStroke(QStringLiteral("s2"));
                 e.deleteSelection();
             }, true,
             [](const DiagramEditor &e, const Diagram &original) {
                 EXPECT_FALSE(edgeOf(e, QStringLiteral("bc")));
                 EXPECT_FALSE(strokeOf(e, QStringLiteral("s2")));
                 EXPECT_EQ(e.diagram().nodes, original.nodes);
                 EXPECT_FALSE(e.selectedEdge());
                 EXPECT_FALSE(e.selectedStroke());
             }},
    EditCase{"deletingNothing", [](DiagramEditor &e) { e.deleteSelection(); }, false,
             [](const DiagramEditor &, const Diagram &) {}},
    EditCase{"duplicatesAreUnconnectedCopiesInNodeOrder",
             [](DiagramEditor &e) {
                 // The ids are given as b, a, and a set has no order anyway. The copies follow the
                 // order of the node list, which puts a first.
                 e.setSelection(ids({"b", "a"}));
                 e.duplicateSelection();
             }, true,
             [](const DiagramEditor &e, const Diagram &original) {
                 ASSERT_EQ(e.diagram().nodes.size(), original.nodes.size() + 2);
                 const DiagramNode &a = e.diagram().nodes[original.nodes.size()];
                 const DiagramNode &b = e.diagram().nodes[original.nodes.size() + 1];
                 // The expected copy is built from the original and differs in its id and in a
                 // shift of 40 each way. Comparing whole nodes also covers the foreign keys.
                 DiagramNode expectedA = *DiagramGeometry::node(original, u"a");
                 expectedA.id = a.id;
                 expectedA.x += 40;
                 expectedA.y += 40;
                 EXPECT_EQ(a, expectedA); // extras and all
                 EXPECT_EQ(b.frame(), QRectF(440, 40, 160, 80));
                 EXPECT_EQ(b.color, QStringLiteral("#7e57c2"));
                 EXPECT_EQ(e.diagram().edges, original.edges);
                 // The copies replace the originals as the selection, so a drag that follows moves
                 // the copies.
                 EXPECT_EQ(e.selection(), (QSet<QString>{a.id, b.id}));
             }},
    EditCase{"duplicatingNothing",
             [](DiagramEditor &e) {
                 // A selection may hold an id that no node has. With nothing to copy, the
                 // selection is left as it is and not emptied.
                 e.setSelection(ids({"ghost"}));
                 e.duplicateSelection();
             }, false,
             [](const DiagramEditor &e, const Diagram &) { EXPECT_EQ(e.selection(), ids({"ghost"})); }},
    EditCase{"aShapeGoesOnlyToTextNodes",
             [](DiagramEditor &e) {
                 // A mixed selection: the text node takes the shape, the file node is passed over,
                 // and the change is still one step.
                 e.setSelection(ids({"a", "file"}));
                 e.setShape(DiagramShape::diamond);
             }, true,
             [](const DiagramEditor &e, const Diagram &) {
                 EXPECT_EQ(nodeOf(e, QStringLiteral("a"))->shape, DiagramShape::diamond);
                 EXPECT_EQ(nodeOf(e, QStringLiteral("file"))->shape, DiagramShape::rectangle);
             }},
    EditCase{"aShapeOnAFileNodeRecordsNothing",
             [](DiagramEditor &e) {
                 e.setSelection(ids({"file"}));
                 e.setShape(DiagramShape::ellipse);
             }, false,
             [](const DiagramEditor &, const Diagram &) {}},
    EditCase{"aColourGoesToTheWholeSelection",
             [](DiagramEditor &e) {
                 // Nodes, a connection and a drawing are selected together, and one call colours
                 // them all in a single step.
                 e.setSelection(ids({"a", "group"}));
                 e.setSelectedEdge(QStringLiteral("ab"));
                 e.setSelectedStroke(QStringLiteral("s1"));
                 e.setColor(QStringLiteral("#2f855a"));
             }, true,
             [](const DiagramEditor &e, const Diagram &) {
                 const std::optional<QString> green = QStringLiteral("#2f855a");
                 EXPECT_EQ(nodeOf(e, QStringLiteral("a"))->color, green);
                 EXPECT_EQ(nodeOf(e, QStringLiteral("group"))->color, green);
                 EXPECT_EQ(nodeOf(e, QStringLiteral("b"))->color, QStringLiteral("#7e57c2"));
                 EXPECT_EQ(edgeOf(e, QStringLiteral("ab"))->color, green);
                 EXPECT_EQ(strokeOf(e, QStringLiteral("s1"))->color, green);
                 // The colour went to the selection, so the pen must not take it as well.
                 EXPECT_FALSE(e.penColor());
             }},
    EditCase{"noColourRemovesOne",
             [](DiagramEditor &e) {
                 e.setSelection(ids({"c"}));
                 e.setColor(std::nullopt);
             }, true,
             [](const DiagramEditor &e, const Diagram &) { EXPECT_FALSE(nodeOf(e, QStringLiteral("c"))->color); }},
    EditCase{"aColourWithThePenAndNothingSelected",
             [](DiagramEditor &e) {
                 // With nothing selected the colour goes to the pen. The pen's colour is no part
                 // of the document, so no step is recorded.
                 e.setTool(DiagramTool::pen());
                 e.setColor(QStringLiteral("4"));
             }, false,
             [](const DiagramEditor &e, const Diagram &) { EXPECT_EQ(e.penColor(), QStringLiteral("4")); }},
    EditCase{"toggleLineWithNothingSelected", [](DiagramEditor &e) { e.toggleLine(); }, false,
             [](const DiagramEditor &, const Diagram &) {}},
    EditCase{"toggleLineSwitchesTheSelectedConnection",
             [](DiagramEditor &e) {
                 e.setSelectedEdge(QStringLiteral("ab"));
                 e.toggleLine();
             }, true,
             [](const DiagramEditor &e, const Diagram &) {
                 EXPECT_EQ(edgeOf(e, QStringLiteral("ab"))->line, DiagramLine::curved);
                 // Switching the line must change the connection in place: a foreign key it
                 // carried from the file is still there.
                 EXPECT_EQ(edgeOf(e, QStringLiteral("ab"))->extras.value(QStringLiteral("weight")).toInt(), 2);
             }},
    EditCase{"toggleArrowSwitchesOnlyTheEndArrow",
             [](DiagramEditor &e) {
                 // This connection starts with an arrow at its start and none at its end, so a
                 // toggle that touched both would be noticed.
                 e.setSelectedEdge(QStringLiteral("fa"));
                 e.toggleArrow();
             }, true,
             [](const DiagramEditor &e, const Diagram &) {
                 EXPECT_TRUE(edgeOf(e, QStringLiteral("fa"))->hasEndArrow);
                 EXPECT_TRUE(edgeOf(e, QStringLiteral("fa"))->hasStartArrow);
             }}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- History ------------------------------------------------------------------------------

void recolour(DiagramEditor &editor, int step)
{
    // Writes the step as six hexadecimal digits, so step 1 is #000001. Different steps give
    // different colours, which makes each call a real change and lets a test read from the colour
    // which step it is at.
    editor.setColor(QStringLiteral("#%1").arg(step, 6, 16, QLatin1Char('0')));
}

TEST(DiagramEditorHistory, KeepsTheLast100Steps)
{
    const Diagram original = fixture();
    auto editor = editorOn(original);
    editor->setSelection(ids({"a"}));
    // From 0 to 100 inclusive, which is 101 changes: one more than the history holds. The oldest
    // snapshot, the untouched fixture, has to drop out.
    for (int step = 0; step <= 100; ++step)
        recolour(*editor, step);
    // The revision counts all the changes, including the one whose snapshot was dropped.
    EXPECT_EQ(editor->revision(), 101);
    ASSERT_EQ(editor->undoStack().size(), 100);

    // A hundred undos use up the history and move each step over to redo. They end at the document
    // after step 0, since the snapshot before it is gone.
    for (int i = 0; i < 100; ++i)
        editor->undo();
    EXPECT_TRUE(editor->undoStack().isEmpty());
    EXPECT_EQ(editor->redoStack().size(), 100);
    // The first change is as far back as it goes.
    EXPECT_EQ(nodeOf(*editor, QStringLiteral("a"))->color, QStringLiteral("#000000"));
    // 101 changes and 100 undos.
    EXPECT_EQ(editor->revision(), 201);
    DocumentSignals quiet(*editor);
    // With nothing left to undo, the call must not raise the revision or send a signal.
    editor->undo();
    EXPECT_EQ(editor->revision(), 201);
    EXPECT_EQ(quiet.diagram.count() + quiet.revision.count(), 0);

    // A redo is a plain move back: it neither trims nor empties anything.
    editor->redo();
    EXPECT_EQ(editor->undoStack().size(), 1);
    EXPECT_EQ(editor->redoStack().size(), 99);
    EXPECT_EQ(nodeOf(*editor, QStringLiteral("a"))->color, QStringLiteral("#000001"));

    // A new change after an undo empties redo for good.
    recolour(*editor, 0xabcdef);
    EXPECT_TRUE(editor->redoStack().isEmpty());
    const Diagram changed = editor->diagram();
    // With redo emptied by the new change, this call has nothing to bring back and must leave the
    // document alone.
    editor->redo();
    EXPECT_EQ(editor->diagram(), changed);
}

TEST(DiagramEditorHistory, UndoWhileTypingUndoesTheTypedText)
{
    auto editor = editorOn(fixture());
    editor->beginEditing(QStringLiteral("empty"));
    editor->setDraft(QStringLiteral("abc"));
    // The undo first writes the open draft as a step of its own and then takes that step back. So
    // the text is empty again, the typing is closed and the typed text waits in redo.
    editor->undo();
    EXPECT_EQ(nodeOf(*editor, QStringLiteral("empty"))->text, QString());
    EXPECT_FALSE(editor->editing());
    EXPECT_TRUE(editor->undoStack().isEmpty());
    // One for writing the draft and one for undoing it.
    EXPECT_EQ(editor->revision(), 2);
    editor->redo();
    EXPECT_EQ(nodeOf(*editor, QStringLiteral("empty"))->text, QStringLiteral("abc"));
}

TEST(DiagramEditorHistory, RedoKeepsTypingOpen)
{
    auto editor = editorOn(fixture());
    editor->setSelection(ids({"a"}));
    editor->setColor(QStringLiteral("1"));
    // Leaves a colour change in redo, which the typing below must not disturb until it is
    // finished.
    editor->undo();
    editor->beginEditing(QStringLiteral("b"));
    editor->setDraft(QStringLiteral("Bee"));
    // The draft must not be written first, unlike for an undo: that would be a new change, and it
    // would empty redo before anything could be redone.
    editor->redo();
    EXPECT_EQ(editor->editing(), QStringLiteral("b"));
    editor->finishEditing();
    EXPECT_EQ(nodeOf(*editor, QStringLiteral("b"))->text, QStringLiteral("Bee"));
    EXPECT_EQ(nodeOf(*editor, QStringLiteral("a"))->color, QStringLiteral("1"));
    // The redone colour and the typed text, each a step of its own.
    EXPECT_EQ(editor->undoStack().size(), 2);
}

TEST(DiagramEditorHistory, ARestoreKeepsOnlyNodesThatExist)
{
    auto editor = editorOn(fixture());
    const QString placed = editor->place(DiagramShape::text, {1000, 1000});
    // One id that the undo will take away and one that stays, so that the check can tell trimming
    // from clearing.
    editor->setSelection({placed, QStringLiteral("a")});
    editor->setSelectedEdge(QStringLiteral("ab"));
    editor->setSelectedStroke(QStringLiteral("s1"));
    editor->undo();
    EXPECT_FALSE(nodeOf(*editor, placed));
    EXPECT_EQ(editor->selection(), ids({"a"}));
    // The selected connection and drawing are dropped outright, although both still exist in the
    // restored document. Just the node selection is trimmed.
    EXPECT_FALSE(editor->selectedEdge());
    EXPECT_FALSE(editor->selectedStroke());
}

TEST(DiagramEditorHistory, AReloadStartsAFreshHistoryAndKeepsTheView)
{
    auto editor = editorOn(fixture());
    editor->setSelection(ids({"a", "b"}));
    editor->setColor(QStringLiteral("2"));
    editor->setColor(QStringLiteral("5"));
    // Leaves one step to undo and one to redo, and the revision at 3: two colours and one undo.
    editor->undo();
    editor->setSelectedEdge(QStringLiteral("ab"));
    editor->setTool(DiagramTool::pen());
    editor->setPenColor(QStringLiteral("6"));
    editor->zoom(2, {100, 100});
    editor->pan({-30, 15});
    const double scale = editor->scale();
    const QPointF offset = editor->offset();

    Diagram outside = fixture();
    // The outside change removes a node that is selected here, together with the connections that
    // end at it.
    DiagramGeometry::remove(outside, {QStringLiteral("b")});
    QSignalSpy revision(editor.get(), &DiagramEditor::revisionChanged);
    editor->reload(outside);
    EXPECT_EQ(editor->diagram(), outside);
    EXPECT_EQ(editor->selection(), ids({"a"}));
    EXPECT_FALSE(editor->selectedEdge());
    EXPECT_TRUE(editor->undoStack().isEmpty());
    EXPECT_TRUE(editor->redoStack().isEmpty());
    // A reload is no edit: the revision stays at 3 and its signal is not sent, so a listener does
    // not take the file's own content for a change to write back.
    EXPECT_EQ(editor->revision(), 3);
    EXPECT_EQ(revision.count(), 0);
    // The tool, the pen's colour, the scale and the offset belong to the editor and not to the
    // file, so they outlive the reload.
    EXPECT_EQ(editor->tool(), DiagramTool::pen());
    EXPECT_EQ(editor->penColor(), QStringLiteral("6"));
    EXPECT_EQ(editor->scale(), scale);
    EXPECT_EQ(editor->offset(), offset);
}

TEST(DiagramEditorHistory, ADragIsOneStepAndSavesNothingWhileItMoves)
{
    const Diagram original = fixture();
    auto editor = editorOn(original);
    editor->setSelection(ids({"group"}));
    editor->setColor(QStringLiteral("1"));
    editor->undo(); // something to redo, which the drag's step must end
    editor->setSelection(ids({"a", "b", "c"}));
    // The colour and its undo have already counted, so the drag is measured from here.
    const qint64 before = editor->revision();

    DocumentSignals changes(*editor);
    editor->beginDrag();
    EXPECT_TRUE(editor->isDragging());
    // (7, 3) is less than half a grid step each way, so the corners snap back to where they are
    // and nothing is announced.
    editor->dragSelection({7, 3}); // still on the same grid points
    EXPECT_EQ(changes.diagram.count(), 0);
    editor->dragSelection({33, -9});
    // The same distance again gives the same frames, so no second signal may follow.
    editor->dragSelection({33, -9});
    EXPECT_EQ(changes.diagram.count(), 1); // the canvas follows, once per real move
    // The revision waits for endDrag. Until then the document moves on screen but does not count
    // as edited.
    EXPECT_EQ(changes.revision.count(), 0);
    EXPECT_EQ(frameOf(*editor, QStringLiteral("b")).topLeft(), QPointF(440, 0));
    editor->endDrag();
    EXPECT_FALSE(editor->isDragging());
    EXPECT_EQ(editor->revision(), before + 1);
    EXPECT_EQ(editor->undoStack().size(), 1);
    EXPECT_TRUE(editor->redoStack().isEmpty());
    // The step holds the document as the drag found it, sharing what the drag did not touch.
    EXPECT_EQ(editor->undoStack().last(), original);
    // The connections and drawings are still the same lists in memory, while the node list is a
    // copy made by the move.
    EXPECT_TRUE(editor->undoStack().last().edges.sharesItemsWith(editor->diagram().edges));
    EXPECT_TRUE(editor->undoStack().last().strokes.sharesItemsWith(editor->diagram().strokes));
    EXPECT_FALSE(editor->undoStack().last().nodes.sharesItemsWith(editor->diagram().nodes));
}

TEST(DiagramEditorHistory, ADragBackToItsStartRecordsNothing)
{
    const Diagram original = fixture();
    auto editor = editorOn(original);
    editor->setSelection(ids({"a", "b", "c"}));
    editor->beginDrag();
    // Real moves and a real resize come first, so the list has been changed by the time the frames
    // come back.
    editor->dragSelection({120, 60});
    editor->resize(QStringLiteral("c"), {100, 0});
    // (2, -3) rounds to no movement. As the distances count from the start of the drag, this puts
    // the nodes back where they began.
    editor->dragSelection({2, -3});
    editor->resize(QStringLiteral("c"), {0, 0});
    EXPECT_EQ(editor->diagram(), original);
    // endDrag has to notice that the document equals the one the drag started with, and record no
    // step.
    editor->endDrag();
    EXPECT_EQ(editor->revision(), 0);
    EXPECT_TRUE(editor->undoStack().isEmpty());
    // And the nodes are held once again, not as an equal second list.
    EXPECT_TRUE(editor->diagram().nodes.sharesItemsWith(original.nodes));
}

TEST(DiagramEditorHistory, SnapshotsShareEveryListAChangeDidNotTouch)
{
    auto editor = editorOn(fixture());
    // Two edits on different lists: the stroke touches the drawings, the colour below touches the
    // nodes.
    editor->beginStroke({0, 0});
    editor->extendStroke({10, 10});
    editor->endStroke();
    editor->setSelection(ids({"a"}));
    editor->setColor(QStringLiteral("2"));
    ASSERT_EQ(editor->undoStack().size(), 2);
    // Index 0 is the oldest snapshot, taken before the stroke. Index 1 was taken after the stroke
    // and before the colour.
    const Diagram &beforeStroke = editor->undoStack().at(0);
    const Diagram &beforeColour = editor->undoStack().at(1);
    const Diagram &now = editor->diagram();
    EXPECT_TRUE(beforeStroke.nodes.sharesItemsWith(beforeColour.nodes));
    // Neither edit touched the connections, so the oldest snapshot and the current document still
    // hold the same list.
    EXPECT_TRUE(beforeStroke.edges.sharesItemsWith(now.edges));
    EXPECT_FALSE(beforeStroke.strokes.sharesItemsWith(beforeColour.strokes));
    EXPECT_TRUE(beforeColour.strokes.sharesItemsWith(now.strokes));
    // The drawing list was copied for the new stroke, but no drawing's points were.
    for (std::size_t i = 0; i < beforeStroke.strokes.size(); ++i)
        EXPECT_TRUE(beforeStroke.strokes[i].points.sharesItemsWith(now.strokes[i].points));
    // Only the recoloured node's list is new, and its other nodes' texts are still shared.
    EXPECT_FALSE(beforeColour.nodes.sharesItemsWith(now.nodes));
    // The new list holds copies of the nodes, but copying a QString shares its characters until
    // one side is changed.
    EXPECT_TRUE(beforeColour.nodes[2].text->isSharedWith(*now.nodes[2].text));
}

TEST(DiagramEditorHistory, EditsSurviveWritingAndReadingWithForeignKeys)
{
    auto editor = editorOn(fixture());
    editor->beginEditing(QStringLiteral("a"));
    editor->setDraft(QStringLiteral("Alpha, renamed\nover two lines"));
    const QString placed = editor->place(DiagramShape::sticky, {1200, 300});
    // This draft is never finished by hand. connectToNew moves the typing to another node and has
    // to write it first, which the last check of this test confirms.
    editor->setDraft(QStringLiteral("note"));
    editor->connectToNew(placed, DiagramSide::right, {1600, 300});
    editor->beginStroke({5.55, 5.55});
    editor->extendStroke({20.25, 40});
    editor->endStroke();
    editor->setSelection(ids({"a", "file"}));
    editor->duplicateSelection();
    // duplicateSelection leaves the copies selected, so this drag moves them and not the
    // originals.
    editor->beginDrag();
    editor->dragSelection({-100, 55});
    editor->endDrag();
    editor->setSelectedEdge(QStringLiteral("bc"));
    editor->toggleLine();
    editor->setColor(QStringLiteral("#0a0b0c"));

    const Diagram edited = editor->diagram();
    // Serialising and parsing must lose nothing, whatever the mix of edits. The checks below then
    // look at single foreign keys, since a key lost before writing would be missing on both sides
    // of this comparison.
    const Diagram read = CanvasFormat::parse(CanvasFormat::serialized(edited));
    EXPECT_EQ(read, edited);
    EXPECT_EQ(read.extras.value(QStringLiteral("zelk-view")).toObject().value(QStringLiteral("zoom")).toDouble(), 1.5);
    EXPECT_EQ(DiagramGeometry::node(read, u"group")->extras.value(QStringLiteral("background")).toString(),
              QStringLiteral("Attachments/paper.png"));
    EXPECT_EQ(DiagramGeometry::node(read, u"file")->extras.value(QStringLiteral("subpath")).toString(), QStringLiteral("#Goals"));
    // The file node's copy keeps the file it shows.
    EXPECT_EQ(read.nodes.back().extras.value(QStringLiteral("file")).toString(), QStringLiteral("Projects/Plan.md"));
    // A point read from the file may carry a third number, and it has to be written back with the
    // other two.
    EXPECT_EQ(read.strokes[1].points[1], (std::vector<double>{950, 610, 1}));
    EXPECT_EQ(DiagramGeometry::node(read, placed)->text, QStringLiteral("note"));
}

// ---- Selecting -----------------------------------------------------------------------------

TEST(DiagramEditorSelection, APressKeepsAGroupAndAddingToggles)
{
    auto editor = editorOn(fixture());
    editor->setSelection(ids({"a", "b"}));
    editor->setSelectedEdge(QStringLiteral("ab"));
    editor->setSelectedStroke(QStringLiteral("s1"));
    QSignalSpy selection(editor.get(), &DiagramEditor::selectionChanged);
    editor->select(QStringLiteral("b"), false); // one of the group: the group stays for a move
    EXPECT_EQ(editor->selection(), ids({"a", "b"}));
    EXPECT_EQ(selection.count(), 0);
    // The press leaves the node selection alone but still ends the selection of a connection or
    // drawing.
    EXPECT_FALSE(editor->selectedEdge());
    EXPECT_FALSE(editor->selectedStroke());
    // This node is not in the selection, so it replaces the group and does not join it.
    editor->select(QStringLiteral("c"), false);
    EXPECT_EQ(editor->selection(), ids({"c"}));
    // With true the node is added, or taken out when it is already selected: from c to a and c,
    // and then to a alone.
    editor->select(QStringLiteral("a"), true);
    editor->select(QStringLiteral("c"), true);
    EXPECT_EQ(editor->selection(), ids({"a"}));

    editor->beginEditing(QStringLiteral("a"));
    editor->setDraft(QStringLiteral("Committed"));
    editor->setSelectedEdge(QStringLiteral("bc"));
    editor->clearSelection();
    // By the time the selection is cleared, the open draft has been written to its node and is not
    // thrown away.
    EXPECT_EQ(nodeOf(*editor, QStringLiteral("a"))->text, QStringLiteral("Committed"));
    EXPECT_TRUE(editor->selection().isEmpty());
    EXPECT_FALSE(editor->selectedEdge());
}

// ---- Pen and hit tests --------------------------------------------------------------------

class DiagramEditorAtScale : public ::testing::TestWithParam<double>
{
protected:
    // The transform at the parameter's scale.
    void zoomed(DiagramEditor &editor) const { editor.zoom(GetParam(), {0, 0}); }
    // Turns a distance on screen into one in the diagram. At scale 2, 8 points on screen are 4
    // units, so the same test holds at each scale.
    double viewPoints(double points) const { return points / GetParam(); }
};

TEST_P(DiagramEditorAtScale, PenPointsCloserThanTheSpacingAreDropped)
{
    DiagramEditor editor;
    zoomed(editor);
    // Without beginStroke there is no stroke to extend, and the call must not start one.
    editor.extendStroke({5, 5}); // no stroke yet
    EXPECT_TRUE(editor.liveStroke().isEmpty());
    editor.beginStroke({0, 0});
    editor.extendStroke({viewPoints(1.49), 0});
    editor.extendStroke({viewPoints(1.5), 0});
    // The spacing counts from the last point that was kept. This one is 1.4 away and is dropped.
    // The next is 1.5 from the kept point, though just 0.1 from the dropped one, and is taken.
    editor.extendStroke({viewPoints(1.5), viewPoints(1.4)});
    editor.extendStroke({viewPoints(1.5), viewPoints(1.5)});
    EXPECT_EQ(editor.liveStroke(),
              (QList<QPointF>{{0, 0}, {viewPoints(1.5), 0}, {viewPoints(1.5), viewPoints(1.5)}}));
}

TEST_P(DiagramEditorAtScale, HitsReachEightViewPoints)
{
    Diagram diagram;
    diagram.strokes.push_back(DiagramStroke::make(QStringLiteral("line"), {{0, 0}, {100, 0}}, std::nullopt, 2.5));
    diagram.strokes.push_back(DiagramStroke::make(QStringLiteral("dot"), {{300, 0}}, std::nullopt, 2.5));
    // Both nodes run from y = 100 to 140, so their side centres lie at y = 120 and the connection
    // between them is level.
    diagram.nodes.push_back(DiagramNode::make(QStringLiteral("l"), 0, 100, 40, 40, QString(), DiagramShape::rectangle));
    diagram.nodes.push_back(DiagramNode::make(QStringLiteral("r"), 300, 100, 40, 40, QString(), DiagramShape::rectangle));
    DiagramEdge across = DiagramEdge::make(QStringLiteral("across"), QStringLiteral("l"), DiagramSide::right,
                                           QStringLiteral("r"), DiagramSide::left);
    across.line = DiagramLine::elbow; // a straight run along y = 120
    diagram.edges.push_back(across);
    // One end of this connection has no node, so it has no course. edgeAt has to pass over it
    // without failing.
    diagram.edges.push_back(DiagramEdge::make(QStringLiteral("ghost"), QStringLiteral("l"), std::nullopt,
                                              QStringLiteral("nowhere"), std::nullopt));
    DiagramEditor editor(diagram);
    zoomed(editor);

    // The reach includes its limit: exactly 8 points away is a hit, and 8.01 is not.
    EXPECT_EQ(editor.strokeAt({50, viewPoints(8)}), QStringLiteral("line"));
    EXPECT_FALSE(editor.strokeAt({50, -viewPoints(8.01)}));
    EXPECT_EQ(editor.strokeAt({100 + viewPoints(8), 0}), QStringLiteral("line")); // past the end
    EXPECT_FALSE(editor.strokeAt({100 + viewPoints(8.01), 0}));
    EXPECT_FALSE(editor.strokeAt({300, 0})); // one point is no line
    EXPECT_EQ(editor.edgeAt({200, 120 + viewPoints(8)}), QStringLiteral("across"));
    EXPECT_FALSE(editor.edgeAt({200, 120 - viewPoints(8.01)}));
    EXPECT_FALSE(editor.edgeAt({0, 0}));
}

TEST_P(DiagramEditorAtScale, LinkTargetsReach28ViewPoints)
{
    Diagram diagram;
    diagram.nodes.push_back(DiagramNode::make(QStringLiteral("source"), 0, 0, 100, 100, QString(), DiagramShape::rectangle));
    diagram.nodes.push_back(DiagramNode::make(QStringLiteral("below"), 200, 0, 100, 100, QString(), DiagramShape::rectangle));
    diagram.nodes.push_back(DiagramNode::make(QStringLiteral("above"), 250, 50, 100, 100, QString(), DiagramShape::rectangle));
    DiagramEditor editor(diagram);
    zoomed(editor);
    // The point lies inside both overlapping nodes. The one later in the list, which is drawn on
    // top, is the target.
    EXPECT_EQ(editor.linkTarget({260, 60}, QStringLiteral("source")), QStringLiteral("above"));
    // Outside the nodes the nearest one within 28 points on screen is still a target: x = 172 at
    // scale 1 and x = 186 at scale 2.
    EXPECT_EQ(editor.linkTarget({200 - viewPoints(28), 10}, QStringLiteral("source")), QStringLiteral("below"));
    // The id given here matches no node, so none is excluded and the miss comes from the distance
    // alone.
    EXPECT_FALSE(editor.linkTarget({200 - viewPoints(28.01), 10}, QStringLiteral("x")));
    // The point is inside the source, but a node is no target for a link from itself, and the
    // others are too far away.
    EXPECT_FALSE(editor.linkTarget({50, 50}, QStringLiteral("source")));
}

INSTANTIATE_TEST_SUITE_P(Scales, DiagramEditorAtScale, ::testing::Values(1.0, 2.0),
                         [](const auto &info) { return info.param == 1.0 ? "actualSize" : "doubled"; });

TEST(DiagramEditorHits, TheEarlierOfEquallyNearConnectionsWins)
{
    Diagram diagram;
    for (auto [id, x, y] : std::initializer_list<std::tuple<const char *, double, double>>{
             {"l", 0, 100}, {"r", 300, 100}, {"t", 150, -200}, {"b", 150, 400}})
        diagram.nodes.push_back(DiagramNode::make(QString::fromUtf8(id), x, y, 40, 40, QString(), DiagramShape::rectangle));
    DiagramEdge across = DiagramEdge::make(QStringLiteral("across"), QStringLiteral("l"), DiagramSide::right,
                                           QStringLiteral("r"), DiagramSide::left);
    DiagramEdge down = DiagramEdge::make(QStringLiteral("down"), QStringLiteral("t"), DiagramSide::bottom,
                                         QStringLiteral("b"), DiagramSide::top);
    across.line = down.line = DiagramLine::elbow; // y = 120 and x = 170, crossing at (170, 120)
    diagram.edges = {across, down};
    // Three units from each line, so the distances tie and the order in the list decides.
    const QPointF between(173, 123);
    EXPECT_EQ(DiagramEditor(diagram).edgeAt(between), QStringLiteral("across"));
    diagram.edges = {down, across};
    EXPECT_EQ(DiagramEditor(diagram).edgeAt(between), QStringLiteral("down"));
    // Now 1 unit from the level line and 3 from the upright one. The nearer wins although it comes
    // second in the list.
    EXPECT_EQ(DiagramEditor(diagram).edgeAt({173, 121}), QStringLiteral("across")); // nearer wins
}

TEST(DiagramEditorHits, ACurvedConnectionIsHitWhereItIsDrawn)
{
    const Diagram diagram = fixture();
    DiagramEditor editor(diagram);
    const DiagramEdge &bc = diagram.edges[1];
    // The route is the list of points along the curve. The optional may be read directly because
    // both ends of this connection exist in the fixture.
    const std::vector<QPointF> route = *DiagramGeometry::route(diagram, bc);
    // A point on the curve, moved by (3, 3), which is about 4.2 units and well within the reach of
    // 8 at scale 1.
    EXPECT_EQ(editor.edgeAt(route[16] + QPointF(3, 3)), QStringLiteral("bc"));
    // The straight line between its ends is not where it runs.
    EXPECT_FALSE(editor.edgeAt(route.front() + (route.back() - route.front()) * 0.25));
}

// ---- View transform -----------------------------------------------------------------------

Diagram oneNode()
{
    Diagram diagram;
    diagram.nodes.push_back(DiagramNode::make(QStringLiteral("n"), 0, 0, 160, 80, QString(), DiagramShape::rectangle));
    return diagram;
}

QPointF shown(const DiagramEditor &editor, QPointF point)
{
    // The way from the diagram to the screen: scale first, then offset. The editor's world() goes
    // the other way.
    return point * editor.scale() + editor.offset();
}

TEST(DiagramEditorView, WorldUndoesTheTransform)
{
    DiagramEditor editor;
    editor.zoom(2, {0, 0});
    editor.pan({10, 20});
    // (110 - 10) / 2 = 50 and (60 - 20) / 2 = 20.
    EXPECT_EQ(editor.world({110, 60}), QPointF(50, 20));
}

TEST(DiagramEditorView, ZoomKeepsThePointUnderTheAnchorWithinItsRange)
{
    DiagramEditor editor;
    // An offset other than zero, so that a zoom which forgot the old offset would be noticed.
    editor.pan({37, -12});
    const QPointF anchor(500, 400);
    const QPointF under = editor.world(anchor);
    editor.zoom(2, anchor);
    EXPECT_EQ(editor.scale(), 2);
    EXPECT_EQ(editor.world(anchor), under);
    // Ten times 2 would be 20, and the scale stops at 3. The offset has to follow the scale really
    // reached, or the point under the anchor would slip.
    editor.zoom(10, anchor);
    EXPECT_EQ(editor.scale(), 3);
    EXPECT_EQ(editor.world(anchor), under);

    QSignalSpy scale(&editor, &DiagramEditor::scaleChanged);
    QSignalSpy offset(&editor, &DiagramEditor::offsetChanged);
    const QPointF before = editor.offset();
    // A different anchor on purpose: if the offset were worked out from the requested factor, it
    // would move here although the scale cannot.
    editor.zoom(2, {10, 10}); // already at the top
    EXPECT_EQ(editor.scale(), 3);
    EXPECT_EQ(editor.offset(), before);
    EXPECT_EQ(scale.count() + offset.count(), 0);

    // 3 times 0.01 is 0.03, so the scale stops at its lower limit of 0.25.
    editor.zoom(0.01, anchor);
    EXPECT_EQ(editor.scale(), 0.25);
    EXPECT_NEAR(editor.world(anchor).x(), under.x(), 1e-9);
    EXPECT_NEAR(editor.world(anchor).y(), under.y(), 1e-9);
}

struct FitCase
{
    const char *name;
    friend void PrintTo(const FitCase &c, std::ostream *os) { *os << c.name; }
    Diagram diagram;
    QSizeF view;
    // The expected scale after the fit, between the lower limit of 0.25 and full size.
    double scale;
    // Where the middle of the diagram's bounds (or its origin, when empty) is shown.
    QPointF centre;
};

class DiagramEditorFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(DiagramEditorFit, CentresTheDiagramAtMostAtFullSize)
{
    const FitCase &c = GetParam();
    DiagramEditor editor(c.diagram);
    // A fit has to replace whatever scale and offset came before, so it does not start from the
    // default view.
    editor.zoom(1.7, {3, 3});
    editor.fit(c.view);
    EXPECT_DOUBLE_EQ(editor.scale(), c.scale);
    // An empty diagram has no bounds. Its origin is then the point expected in the middle.
    const std::optional<QRectF> bounds = DiagramGeometry::bounds(c.diagram);
    EXPECT_EQ(shown(editor, bounds ? bounds->center() : QPointF()), c.centre);
}

Diagram horizontalDrawing()
{
    Diagram diagram;
    // Its bounds have no height, so the width alone can set the scale: (1000 - 160) / 1680 = 0.5.
    diagram.strokes.push_back(DiagramStroke::make(QStringLiteral("h"), {{0, 50}, {1680, 50}}, std::nullopt, 2.5));
    return diagram;
}

// The fit leaves 80 free on each side. One node of 160 by 80 would allow 840 / 160 = 5.25 and is
// held at 1. A view 100 wide leaves -60, which ends at the lower limit. For the fixture the width
// gives 840 / 1040, about 0.81, and the height 640 / 660.5, about 0.97, so the width decides.
INSTANTIATE_TEST_SUITE_P(Cases, DiagramEditorFit, ::testing::Values(
    FitCase{"oneNodeIsNotEnlarged", oneNode(), {1000, 800}, 1, {500, 400}},
    FitCase{"aNarrowViewShrinksToTheSmallestScale", oneNode(), {100, 800}, 0.25, {50, 400}},
    FitCase{"anEmptyDiagramPutsItsOriginInTheMiddle", Diagram(), {1000, 800}, 1, {500, 400}},
    FitCase{"aFlatDrawingFitsByItsWidth", horizontalDrawing(), {1000, 800}, 0.5, {500, 400}},
    // Bounds from the group's corner (-40, -40) to the drawings' far end (1000, 620.5).
    FitCase{"theFixtureFitsItsWidth", fixture(), {1000, 800}, (1000.0 - 160) / 1040, {500, 400}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DiagramEditorView, AFitBeforeLayoutWaitsForTheRefit)
{
    DiagramEditor editor(oneNode());
    // A view without a size cannot be fitted, so scale and offset stay as they are. The wish is
    // remembered, and the refit carries it out once the size is known.
    editor.fit({0, 0});
    EXPECT_EQ(editor.scale(), 1);
    EXPECT_EQ(editor.offset(), QPointF(0, 0));
    editor.refit({1000, 800});
    EXPECT_EQ(shown(editor, {80, 40}), QPointF(500, 400));
}

TEST(DiagramEditorView, AResizeRefitsOnlyUntilThePanOrZoom)
{
    DiagramEditor editor(oneNode());
    // refit repeats an earlier fit and does not start one, so before the first fit it changes
    // nothing.
    editor.refit({1000, 800}); // never fitted: nothing
    EXPECT_EQ(editor.offset(), QPointF(0, 0));

    editor.fit({1000, 800});
    editor.refit({600, 300});
    EXPECT_EQ(shown(editor, {80, 40}), QPointF(300, 150));
    // Moving the view by hand ends the following, so the next refit leaves the node's centre at
    // (305, 150).
    editor.pan({5, 0});
    editor.refit({1000, 800});
    EXPECT_EQ(shown(editor, {80, 40}), QPointF(305, 150));

    // A new fit takes up the following again, so the zoom can be tested from the same state as the
    // pan.
    editor.fit({1000, 800});
    editor.zoom(0.5, {0, 0});
    const QPointF offset = editor.offset();
    editor.refit({600, 300});
    EXPECT_EQ(editor.scale(), 0.5);
    EXPECT_EQ(editor.offset(), offset);
}

} // namespace
