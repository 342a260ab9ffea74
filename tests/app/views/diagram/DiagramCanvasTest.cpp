// The diagram canvas as it draws (pixels of grab()) and as it answers presses, drags, clicks on
// its clock, the wheel and keys sent as real events.
#include "DiagramScreens.h"

#include "design/DiagramPrimitives.h"
#include "views/browse/MapInputMonitor.h"

#include <QAction>
#include <QWheelEvent>

namespace zelk::test {
namespace {

// --- Drawing ---

bool hasDot(const QImage &image, double x, double y)
{
    // A dot is 2 wide from its corner: its middle pixel is (x + 1, y + 1) when on the canvas.
    return colourGap(image.pixelColor(int(x + 1), int(y + 1)), QColor(Qt::white)) > 4;
}

// The step on screen is a multiple of 20 units times the scale, and the multiple grows when zoomed
// out: 40 × 0.55 = 22 and 80 × 0.25 = 20, but 20 × 3 = 60.
TEST_F(CanvasTest, DiagramCanvasGridIs22ApartAtScale055)
{
    setView(*editor, 0.55, QPointF());
    EXPECT_DOUBLE_EQ(DiagramCanvas::gridStep(0.55), 22);
    EXPECT_DOUBLE_EQ(DiagramCanvas::gridStep(0.25), 20);
    EXPECT_DOUBLE_EQ(DiagramCanvas::gridStep(3), 60);
    QImage image = picture();
    // The panel controls cover the corners; the middle row is free.
    EXPECT_TRUE(hasDot(image, 440, 330));
    // The dots lie on multiples of 22: 440 is 20 × 22, 462 is 21 × 22 and 330 is 15 × 22. The two
    // points checked below lie half a step off, where a grid of 11 would have dots.
    EXPECT_TRUE(hasDot(image, 462, 330));
    EXPECT_FALSE(hasDot(image, 451, 330));
    EXPECT_FALSE(hasDot(image, 440, 341));
}

TEST_F(CanvasTest, DiagramCanvasGridFollowsTheOffset)
{
    // At scale 1 the step is 20, so an offset of (30, -10) puts the dots 10 past the multiples of
    // 20 both ways. A grid that ignored the offset would fail the checks below.
    setView(*editor, 1, QPointF(30, -10));
    settle();
    const QImage image = picture();
    // Dots at x = -10 + 20k and y = -30 + 20k: (410, 330) is one, (400, 330) and (410, 320) are not.
    EXPECT_TRUE(hasDot(image, 410, 330));
    EXPECT_TRUE(hasDot(image, 430, 350));
    EXPECT_FALSE(hasDot(image, 400, 330));
    EXPECT_FALSE(hasDot(image, 410, 340));
}

// The node's left edge is at 300.5, the middle of pixel 300, and its right edge at 500.5. Four
// further out gives 296.5 and 504.5, so the outline is looked for in pixels 296 and 504.
TEST_F(CanvasTest, DiagramCanvasSelectionRunsFourOutsideTheBorder)
{
    Diagram diagram;
    diagram.nodes.push_back(node("a", 0, 0, 200, 100, DiagramShape::rectangle, QStringLiteral("1")));
    // Edges of the node on pixel middles.
    show(diagram, QPointF(300.5, 300.5));
    // The picture before selecting shows that pixel 296 is white, so the accent found there later
    // comes from the selection.
    QImage before = picture();
    EXPECT_COLOUR(before, 300, 350, 0xC8483C);
    EXPECT_COLOUR(before, 296, 350, Qt::white);
    editor->setSelection({QStringLiteral("a")});
    settle();
    const QImage image = picture();
    // The border keeps its own colour; the selection is drawn around it, not over it.
    EXPECT_COLOUR(image, 300, 350, 0xC8483C);
    EXPECT_COLOUR(image, 296, 350, Theme::accent());
    EXPECT_COLOUR(image, 504, 350, Theme::accent());
}

// Two nodes 200 apart at the same height, joined from the middle of a's right side (100, 50) to
// the middle of b's left side (300, 50). Both ends share one y, so the elbow line runs straight,
// and pixels along it can be predicted.
Diagram twoNodes(bool startArrow, bool endArrow)
{
    Diagram diagram;
    diagram.nodes.push_back(node("a", 0, 0, 100, 100));
    diagram.nodes.push_back(node("b", 300, 0, 100, 100));
    DiagramEdge edge = DiagramEdge::make(QStringLiteral("e"), QStringLiteral("a"), DiagramSide::right, QStringLiteral("b"), DiagramSide::left);
    edge.line = DiagramLine::elbow;
    edge.hasStartArrow = startArrow;
    edge.hasEndArrow = endArrow;
    diagram.edges.push_back(edge);
    return diagram;
}

// The samples at y = 352 lie just below the line, where only an arrowhead reaches: 305 is five
// from the left tip and 494 six from the right one. At x = 400, between the heads, the same row is
// white.
TEST_F(CanvasTest, DiagramCanvasDrawsBothArrowheadsIntoTheirNodes)
{
    show(twoNodes(true, true), QPointF(200, 300.5));
    QImage image = picture();
    // The line runs at y = 350.5 from x = 300 to 500; the heads widen 9 back from each tip.
    EXPECT_COLOUR(image, 305, 352, Theme::ink2.color());
    EXPECT_COLOUR(image, 494, 352, Theme::ink2.color());
    EXPECT_COLOUR(image, 400, 352, Qt::white);
    // Without arrows the same two points turn white while the line itself is still there at y =
    // 350, so the ink found before belonged to the heads.
    show(twoNodes(false, false), QPointF(200, 300.5));
    image = picture();
    EXPECT_COLOUR(image, 305, 352, Qt::white);
    EXPECT_COLOUR(image, 494, 352, Qt::white);
    EXPECT_COLOUR(image, 400, 350, Theme::ink2.color());
}

TEST_F(CanvasTest, DiagramCanvasDrawsNothingOfAConnectionToARemovedNode)
{
    Diagram diagram = twoNodes(true, true);
    diagram.edges.front().label = QStringLiteral("goes");
    // Copied before the node is removed, so both diagrams end up with node a alone and differ only
    // in the connection.
    Diagram alone = diagram;
    alone.edges.clear();
    // Takes b away but leaves the edge that names it, which is the state under test.
    diagram.nodes.pop_back();
    alone.nodes.pop_back();
    show(alone, QPointF(200, 300));
    const QImage without = picture();
    show(diagram, QPointF(200, 300));
    // Comparing whole pictures covers the line, both heads and the label, wherever they might have
    // been drawn.
    EXPECT_EQ(picture(), without);
}

// The node's corner is at (300, 200), so (320, 220) lies well inside the fill and (300, 280) on
// the left border. The diagram does not change between the two pictures, so the dark fill shows
// that the preset is looked up when drawing and not stored in the node.
TEST_F(CanvasTest, DiagramCanvasFillsAnUncolouredStickyWithTheYellowPreset)
{
    Diagram diagram;
    diagram.nodes.push_back(node("s", 0, 0, 160, 160, DiagramShape::sticky));
    show(diagram, QPointF(300, 200));
    QImage image = picture();
    EXPECT_COLOUR(image, 320, 220, 0xFDF6D8);
    // Bordered in its own fill.
    EXPECT_COLOUR(image, 300, 280, 0xFDF6D8);
    useDark();
    // The canvas is asked to repaint because nothing in the diagram has changed.
    canvas->update();
    image = picture();
    EXPECT_COLOUR(image, 320, 220, 0x413819);
}

// The pointer is let in at (360, 160), right of b's middle, and the preview still has to end on
// b's left side, the one facing a. So the side depends on where the nodes lie and not on which
// edge is nearest the pointer.
TEST_F(CanvasTest, DiagramCanvasPreviewEndsOnTheTargetsFacingSide)
{
    Diagram diagram;
    diagram.nodes.push_back(node("a", 0, 0, 100, 100));
    diagram.nodes.push_back(node("b", 300, 100, 100, 100));
    show(diagram, QPointF(200, 200));
    editor->setSelection({QStringLiteral("a")});
    settle();
    // The right handle of a sits 16 right of its anchor (100, 50).
    const QPointF handle = canvas->view(QPointF(116, 50));
    // The press has to land on the handle, which is there because a is selected. The first short
    // move gets the drag going and the second takes it over b.
    press(canvas, handle);
    moveTo(canvas, handle + QPointF(40, 0));
    moveTo(canvas, canvas->view(QPointF(360, 160)));
    settle();
    ASSERT_TRUE(canvas->link());
    EXPECT_EQ(canvas->linkTarget(), QStringLiteral("b"));
    QImage image = picture();
    // b shows the accent outline 4 outside; the dashes come into its left side at (300, 150).
    EXPECT_COLOUR(image, 200 + 404, 200 + 180, Theme::accent());
    // Counts the pixels close to the accent in a strip 16 wide and 9 high just left of b's edge.
    // The line is dashed, so no single pixel is sure to be coloured, and a few in the strip are
    // enough.
    int accentNearEnd = 0;
    for (int x = 200 + 284; x < 200 + 300; ++x)
        for (int y = 200 + 146; y <= 200 + 154; ++y)
            accentNearEnd += colourGap(image.pixelColor(x, y), Theme::accent()) < 40;
    EXPECT_GT(accentNearEnd, 2);
    // Over empty space the preview ends at the pointer, no node outlined.
    moveTo(canvas, canvas->view(QPointF(200, 400)));
    settle();
    EXPECT_FALSE(canvas->linkTarget());
    image = picture();
    // The pixel that showed the outline is white again, so the target is dropped as soon as the
    // pointer leaves it.
    EXPECT_COLOUR(image, 200 + 404, 200 + 180, Qt::white);
    // Only ends the drag still under way; nothing is checked after it.
    release(canvas, canvas->view(QPointF(200, 400)));
}

// A press and release without a move still makes a stroke and still draws it. The click is on the
// middle of pixel (420, 330), so that pixel is fully covered.
TEST_F(CanvasTest, DiagramCanvasPenClickLeavesADot)
{
    editor->setTool(DiagramTool::pen());
    tap(canvas, QPointF(420.5, 330.5));
    settle();
    ASSERT_EQ(editor->diagram().strokes.size(), 1u);
    const QImage image = picture();
    EXPECT_COLOUR(image, 420, 330, Theme::ink.color());
}

// --- Pointer ---

struct BackgroundDrag
{
    // Also becomes the name of the test case, so it has to be made of letters, digits and
    // underscores.
    const char *name;
    QPointF by;
    bool pans;
};

// GoogleTest finds this by the argument's type and uses it to name the row in its messages;
// without it the struct would be printed as raw bytes. The other row types below do the same.
void PrintTo(const BackgroundDrag &row, std::ostream *out) { *out << row.name; }

class DiagramCanvasBackground : public CanvasTest, public ::testing::WithParamInterface<BackgroundDrag> {};

// The limit is on the straight-line distance and has to be passed, not just reached: (3, 0) is
// exactly 3 and counts as a click, while (2, 3) is about 3.6 and pans, though neither axis goes
// past 3.
TEST_P(DiagramCanvasBackground, PansOnlyPastThreePoints)
{
    Diagram diagram;
    diagram.nodes.push_back(node("a", 0, 0, 100, 100));
    show(diagram, QPointF(100, 100));
    editor->setSelection({QStringLiteral("a")});
    // Well away from the node, which covers 100 to 200 both ways.
    const QPointF from(600, 400);
    drag(canvas, from, from + GetParam().by);
    settle();
    if (GetParam().pans) {
        // The view moves by the whole drag; the first three points are not taken off.
        EXPECT_EQ(editor->offset(), QPointF(100, 100) + GetParam().by);
        // Panning leaves the selection alone, unlike a click on the background.
        EXPECT_EQ(editor->selection().size(), 1);
    } else {
        // A click: the view stays and the selection is cleared.
        EXPECT_EQ(editor->offset(), QPointF(100, 100));
        EXPECT_TRUE(editor->selection().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Drags, DiagramCanvasBackground,
                         ::testing::Values(BackgroundDrag{"threeAcross", QPointF(3, 0), false},
                                           BackgroundDrag{"twoAndThree", QPointF(2, 3), true},
                                           BackgroundDrag{"far", QPointF(-40, 25), true}),
                         [](const auto &info) { return std::string(info.param.name); });

struct NodeDrag
{
    const char *name;
    QPointF by;
    bool moves;
};

void PrintTo(const NodeDrag &row, std::ostream *out) { *out << row.name; }

class DiagramCanvasNodeDrag : public CanvasTest, public ::testing::WithParamInterface<NodeDrag> {};

// Here the distances across and down are added, and reaching 3 is enough: (2, 0) and (1, 1) give 2
// and stay a click, (2, 1) gives 3 and moves. Its straight-line length is only about 2.2, so the
// rule for the background would not move it.
TEST_P(DiagramCanvasNodeDrag, MovesFromThreePointsAcrossAndDown)
{
    Diagram diagram;
    // Off the grid, so that any move shows after snapping.
    diagram.nodes.push_back(node("a", 9, 9, 100, 100));
    show(diagram, QPointF(100, 100));
    // At this scale one point on screen is four units, so the smallest drag that counts, (2, 1),
    // is already 8 by 4 units in the diagram.
    setView(*editor, 0.25, QPointF(100, 100));
    drag(canvas, canvas->view(QPointF(50, 50)), canvas->view(QPointF(50, 50)) + GetParam().by);
    settle();
    const DiagramNode &moved = editor->diagram().nodes.front();
    EXPECT_EQ(moved.x != 9 || moved.y != 9, GetParam().moves);
    // A whole drag makes one undo step, and a press that stays a click makes none.
    EXPECT_EQ(editor->undoStack().size(), GetParam().moves ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Drags, DiagramCanvasNodeDrag,
                         ::testing::Values(NodeDrag{"twoAcross", QPointF(2, 0), false}, NodeDrag{"oneAndOne", QPointF(1, 1), false},
                                           NodeDrag{"twoAndOne", QPointF(2, 1), true}, NodeDrag{"far", QPointF(30, 40), true}),
                         [](const auto &info) { return std::string(info.param.name); });

struct ClickGap
{
    const char *name;
    // Measured on the canvas's own clock, which the test moves forward by hand, so the result does
    // not depend on how fast the test runs.
    qint64 ms;
    bool types;
};

void PrintTo(const ClickGap &row, std::ostream *out) { *out << row.name; }

class DiagramCanvasDoubleClick : public CanvasTest, public ::testing::WithParamInterface<ClickGap> {};

// The gap has to be shorter than 300 ms: 290 starts typing and exactly 300 does not. Both rows
// send Qt's double click event, so the canvas has to decide by its clock and not by the kind of
// event.
TEST_P(DiagramCanvasDoubleClick, TwoClicksWithinThreeTenthsStartTyping)
{
    Diagram diagram;
    diagram.nodes.push_back(node("a", 0, 0, 200, 100));
    show(diagram, QPointF(200, 200));
    const QPointF at = canvas->view(QPointF(100, 50));
    tap(canvas, at);
    clock.advance(GetParam().ms);
    // The second press arrives as Qt's double click.
    QMouseEvent second(QEvent::MouseButtonDblClick, at, canvas->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &second);
    release(canvas, at);
    settle();
    EXPECT_EQ(editor->editing().has_value(), GetParam().types);
    // The text field is shown only while a node is being edited, so both have to agree.
    EXPECT_EQ(canvas->field()->isVisible(), GetParam().types);
}

INSTANTIATE_TEST_SUITE_P(Gaps, DiagramCanvasDoubleClick,
                         ::testing::Values(ClickGap{"quick", 290, true}, ClickGap{"tooSlow", 300, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The clicks are 100 ms apart, quick enough for a double click, but on different nodes. The second
// then counts as a first click and moves the selection to b.
TEST_F(CanvasTest, DiagramCanvasClicksOnTwoNodesStartNothing)
{
    Diagram diagram;
    diagram.nodes.push_back(node("a", 0, 0, 100, 100));
    diagram.nodes.push_back(node("b", 200, 0, 100, 100));
    show(diagram, QPointF(200, 200));
    tap(canvas, canvas->view(QPointF(50, 50)));
    clock.advance(100);
    tap(canvas, canvas->view(QPointF(250, 50)));
    settle();
    EXPECT_FALSE(editor->editing());
    EXPECT_EQ(editor->selection(), QSet<QString>{QStringLiteral("b")});
}

// The handle is at (116, 50), 16 outside the middle of a's right side. The selection made here has
// to survive the first drag, because the second starts from the same handle.
TEST_F(CanvasTest, DiagramCanvasHandleDroppedOnEmptySpaceAddsAConnectedNode)
{
    Diagram diagram;
    diagram.nodes.push_back(node("a", 0, 0, 100, 100));
    show(diagram, QPointF(200, 200));
    editor->setSelection({QStringLiteral("a")});
    settle();
    // On its own node: nothing.
    drag(canvas, canvas->view(QPointF(116, 50)), canvas->view(QPointF(60, 60)));
    settle();
    EXPECT_EQ(editor->diagram().nodes.size(), 1u);
    EXPECT_TRUE(editor->diagram().edges.empty());
    // The link is cleared even when the drop made nothing, so the next drag begins afresh.
    EXPECT_FALSE(canvas->link());
    // On empty space: a node there, connected from the right side, and typing in it.
    drag(canvas, canvas->view(QPointF(116, 50)), canvas->view(QPointF(400, 50)));
    settle();
    // These two stop the test on failure, because front() and back() below need something to
    // return.
    ASSERT_EQ(editor->diagram().nodes.size(), 2u);
    ASSERT_EQ(editor->diagram().edges.size(), 1u);
    const DiagramEdge &edge = editor->diagram().edges.front();
    EXPECT_EQ(edge.fromNode, QStringLiteral("a"));
    EXPECT_EQ(edge.fromSide, DiagramSide::right);
    EXPECT_EQ(edge.toNode, editor->diagram().nodes.back().id);
    // Typing starts in the new node, and the field already has the focus, so keys pressed right
    // after the drop go into it.
    EXPECT_EQ(editor->editing(), editor->diagram().nodes.back().id);
    EXPECT_TRUE(canvas->field()->hasFocus());
}

// Typing is ended by a click on another node and begun again by a connection, and the two texts
// must not mix. The first has to be stored in its node, and the second has to start empty.
TEST_F(CanvasTest, DiagramCanvasConnectingAfterTypingKeepsTheTypedText)
{
    Diagram diagram;
    diagram.nodes.push_back(node("b", 0, 300, 100, 100));
    show(diagram, QPointF(200, 100));
    editor->setTool(DiagramTool::shape(DiagramShape::rectangle));
    tap(canvas, canvas->view(QPointF(80, 40)));
    settle();
    // The new node's id is made by the editor, so it is taken here, while that node is still the
    // one being edited.
    const QString a = *editor->editing();
    QTest::keyClicks(canvas->field(), QStringLiteral("Alpha"));
    // Pressing b ends the typing in a, then b's handle drags out a new node.
    tap(canvas, canvas->view(QPointF(50, 350)));
    settle();
    EXPECT_EQ(DiagramGeometry::node(editor->diagram(), a)->text, QStringLiteral("Alpha"));
    drag(canvas, canvas->view(QPointF(116, 350)), canvas->view(QPointF(400, 350)));
    settle();
    // The three are b, the node typed in first and the one just dragged out, so the click on b did
    // not add another.
    ASSERT_EQ(editor->diagram().nodes.size(), 3u);
    // The draft is shared by all editing, so "Alpha" must not be left in it for the new node.
    EXPECT_EQ(editor->draft(), QString());
    QTest::keyClicks(canvas->field(), QStringLiteral("Gamma"));
    QTest::keyClick(canvas->field(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(editor->editing());
    // Checked again after the second typing, which must not have written to the first node.
    EXPECT_EQ(DiagramGeometry::node(editor->diagram(), a)->text, QStringLiteral("Alpha"));
    EXPECT_EQ(editor->diagram().nodes.back().text, QStringLiteral("Gamma"));
}

struct FocusLoss
{
    const char *name;
    Qt::FocusReason reason;
    // When true, editing stops and the typed text goes into the node; when false, editing goes on
    // and the node's text is not yet changed.
    bool ends;
};

void PrintTo(const FocusLoss &row, std::ostream *out) { *out << row.name; }

class DiagramCanvasFocus : public CanvasTest, public ::testing::WithParamInterface<FocusLoss> {};

// The field is sent a focus event made by hand, so that the reason can be chosen. A window going
// to the back or a popup opening takes the focus only for a while, and the typing has to be there
// afterwards.
TEST_P(DiagramCanvasFocus, TypingEndsOnlyWhenAnotherWidgetTakesTheFocus)
{
    Diagram diagram;
    diagram.nodes.push_back(node("a", 0, 0, 200, 100));
    show(diagram, QPointF(200, 200));
    editor->setSelection({QStringLiteral("a")});
    editor->beginEditing(QStringLiteral("a"));
    settle();
    QTest::keyClicks(canvas->field(), QStringLiteral("Typed"));
    QFocusEvent out(QEvent::FocusOut, GetParam().reason);
    QApplication::sendEvent(canvas->field(), &out);
    settle();
    EXPECT_EQ(!editor->editing().has_value(), GetParam().ends);
    // While typing goes on, the text is only in the draft; it reaches the node when editing ends.
    EXPECT_EQ(editor->diagram().nodes.front().text == QStringLiteral("Typed"), GetParam().ends);
}

INSTANTIATE_TEST_SUITE_P(Reasons, DiagramCanvasFocus,
                         ::testing::Values(FocusLoss{"anotherWidget", Qt::MouseFocusReason, true},
                                           FocusLoss{"tabbedAway", Qt::TabFocusReason, true},
                                           FocusLoss{"windowToTheBack", Qt::ActiveWindowFocusReason, false},
                                           FocusLoss{"popupOpened", Qt::PopupFocusReason, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Sends the event to the native window rather than to the canvas, so it takes the way a real one
// does through Qt. That is why the first position is in window coordinates. The window must have
// been shown, because windowHandle() is null until the native window exists.
void wheel(QWidget *canvas, QPointF at, QPoint pixels, Qt::KeyboardModifiers modifiers)
{
    QWindow *window = canvas->window()->windowHandle();
    const QPointF inWindow = canvas->mapTo(canvas->window(), at);
    // The pixel distance is what the test sets; the angle is given as eight times that, so (0, 10)
    // comes with (0, 80).
    QWheelEvent event(inWindow, canvas->mapToGlobal(at), pixels, pixels * 8 / 1, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window, &event);
}

// Each wheel step multiplies the scale by 1 plus a hundredth of the pixels: 10 gives 1.1 and -10
// gives 0.9. Going up and back down therefore ends at 0.99, not 1.
TEST_F(CanvasTest, DiagramCanvasCtrlWheelZoomsAboutThePointer)
{
    const QPointF at(500, 300);
    const QPointF world = editor->world(at);
    wheel(canvas, at, QPoint(0, 10), Qt::ControlModifier);
    EXPECT_NEAR(editor->scale(), 1.1, 1e-9);
    // The point of the diagram under the pointer stays where it is, so the offset has to change
    // along with the scale.
    EXPECT_NEAR(editor->world(at).x(), world.x(), 1e-9);
    wheel(canvas, at, QPoint(0, -10), Qt::ControlModifier);
    EXPECT_NEAR(editor->scale(), 1.1 * 0.9, 1e-9);
    // The wheel alone pans.
    const QPointF offset = editor->offset();
    wheel(canvas, at, QPoint(4, 7), {});
    EXPECT_EQ(editor->offset(), offset + QPointF(4, 7));
}

// "abc" becomes "ab" with Backspace, Left puts the caret between the two letters, and Delete takes
// the b. The node is selected all the while, so a canvas that took Delete for itself would remove
// it.
TEST_F(CanvasTest, DiagramCanvasDeleteWhileTypingDeletesACharacter)
{
    Diagram diagram;
    diagram.nodes.push_back(node("a", 0, 0, 200, 100));
    show(diagram, QPointF(200, 200));
    editor->setSelection({QStringLiteral("a")});
    editor->beginEditing(QStringLiteral("a"));
    settle();
    QTest::keyClicks(canvas->field(), QStringLiteral("abc"));
    QTest::keyClick(canvas->field(), Qt::Key_Backspace);
    QTest::keyClick(canvas->field(), Qt::Key_Left);
    QTest::keyClick(canvas->field(), Qt::Key_Delete);
    settle();
    EXPECT_EQ(editor->draft(), QStringLiteral("a"));
    EXPECT_EQ(editor->diagram().nodes.size(), 1u);
}

// Both actions belong to the window, but only Ctrl+N may reach it while the canvas has the focus.
// The canvas keeps Ctrl+Z for the diagram's own undo.
TEST_F(CanvasTest, DiagramCanvasTakesCtrlZFromTheWindowsShortcut)
{
    int windowUndos = 0, windowNews = 0;
    auto *undo = new QAction(window.get());
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QObject::connect(undo, &QAction::triggered, [&] { ++windowUndos; });
    window->addAction(undo);
    auto *newNote = new QAction(window.get());
    newNote->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QObject::connect(newNote, &QAction::triggered, [&] { ++windowNews; });
    window->addAction(newNote);
    // Window shortcuts fire only in the active window. Without this the count of zero undos below
    // would prove nothing.
    window->activateWindow();
    editor->setTool(DiagramTool::shape(DiagramShape::ellipse));
    tap(canvas, QPointF(400, 300));
    // Ends the typing that began with the new node, so that Ctrl+Z is not taken as an undo inside
    // the text field.
    QTest::keyClick(canvas->field(), Qt::Key_Return);
    settle();
    ASSERT_EQ(editor->diagram().nodes.size(), 1u);
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    settle();
    // The one step to undo is the adding of the node, so the diagram is empty again.
    EXPECT_TRUE(editor->diagram().nodes.empty());
    EXPECT_EQ(windowUndos, 0);
    QTest::keyClick(canvas, Qt::Key_N, Qt::ControlModifier);
    // Shows that window shortcuts do work in this setup, and that the canvas lets through those it
    // has no use for.
    EXPECT_EQ(windowNews, 1);
}

} // namespace
} // namespace zelk::test
