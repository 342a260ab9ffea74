// The diagram editor's shortcuts from real key events: Return, Backspace, Delete and Escape by
// key, letters by the key itself (under Ctrl the event's text is a control character), Ctrl as
// the command key, and the keys left for the rest of the application.
#include "diagram/CanvasFormat.h"
#include "diagram/DiagramGeometry.h"
#include "DiagramFixture.h"
#include "TestSupport.h"
#include "views/diagram/DiagramEditor.h"

#include <QKeyEvent>
#include <functional>
#include <gtest/gtest.h>

// Runs a table of key presses through one parameterised test, and checks apart from it how a Qt
// event becomes a DiagramKey. A row carries the press, a step that prepares a new editor, the
// expected answer of handleKey and a check that sees the editor beside the diagram it was loaded
// with. The functions before the table are steps and checks that rows share. Expectations rest on
// ids and texts in the fixture file, such as node a with the text Alpha, so a change there can
// fail rows here. This printer is in the global namespace, beside QString, because GoogleTest
// finds it by argument-dependent lookup.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

using namespace zelk;

namespace {

// Parses the file anew on each call, so no case sees another's edits. An unreadable file records a
// failure but doesn't stop the test, which goes on with the parse of an empty text.
Diagram fixture()
{
    return test::diagramFixture();
}

// The rows fill this aggregate by position, so a field that is moved or added here has to be
// matched in all of them.
struct KeyCase
{
    const char *name;
    // Without this, GoogleTest would describe a failing row by the raw bytes of the struct instead
    // of its name.
    friend void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }
    int key;
    Qt::KeyboardModifiers modifiers;
    // What the platform puts in the event's text for that press.
    const char *text;
    // Runs after the diagram is loaded and before the press.
    std::function<void(DiagramEditor &)> before;
    // The expected return of handleKey. True doesn't imply a change: Delete with nothing selected
    // is handled and leaves the diagram as it was.
    bool handled;
    std::function<void(const DiagramEditor &, const Diagram &original)> check;
};

class DiagramKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DiagramKeys, ActOnTheEditorOrPassOn)
{
    const KeyCase &c = GetParam();
    const Diagram original = fixture();
    DiagramEditor editor;
    editor.reload(original);
    c.before(editor);
    // Latin-1 maps each byte to the code point of the same value, so "\x1a" arrives as the single
    // character U+001A.
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.text));
    // EXPECT rather than ASSERT, so the row's own check still runs when the answer is wrong.
    EXPECT_EQ(editor.handleKey(DiagramKey::from(event)), c.handled);
    c.check(editor, original);
}

void selectA(DiagramEditor &e) { e.setSelection({QStringLiteral("a")}); }
void nothing(DiagramEditor &) {}
// Compares the diagram only; a row that cares about the tool or the selection has to check it as
// well.
void unchanged(const DiagramEditor &e, const Diagram &original) { EXPECT_EQ(e.diagram(), original); }

// The tool is captured by value because the returned function outlives this call.
std::function<void(const DiagramEditor &, const Diagram &)> toolIs(DiagramTool tool)
{
    return [tool](const DiagramEditor &e, const Diagram &original) {
        EXPECT_EQ(e.tool(), tool);
        EXPECT_EQ(e.diagram(), original);
    };
}

// Leaves one edit to undo. Node a has no colour in the fixture, so after the undo colourOfA is
// empty again.
void recoloured(DiagramEditor &e)
{
    selectA(e);
    e.setColor(QStringLiteral("1"));
}

void recolouredAndUndone(DiagramEditor &e)
{
    recoloured(e);
    e.undo();
}

// An empty result means that the node has no colour. Node a itself must be in the diagram, as the
// lookup is dereferenced unchecked.
std::optional<QString> colourOfA(const DiagramEditor &e)
{
    return DiagramGeometry::node(e.diagram(), u"a")->color;
}

void aIsGone(const DiagramEditor &e, const Diagram &)
{
    EXPECT_FALSE(DiagramGeometry::node(e.diagram(), u"a"));
    EXPECT_TRUE(e.selection().isEmpty());
}

const Qt::KeyboardModifiers none = Qt::NoModifier;
const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers shift = Qt::ShiftModifier;

// The function at the end turns each row's name into the test's name, so names must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DiagramKeys, ::testing::Values(
    KeyCase{"ctrlZUndoes", Qt::Key_Z, ctrl, "\x1a", recoloured, true,
            [](const DiagramEditor &e, const Diagram &) { EXPECT_FALSE(colourOfA(e)); }},
    KeyCase{"ctrlShiftZRedoes", Qt::Key_Z, ctrl | shift, "\x1a", recolouredAndUndone, true,
            [](const DiagramEditor &e, const Diagram &) { EXPECT_EQ(colourOfA(e), QStringLiteral("1")); }},
    KeyCase{"ctrlDDuplicates", Qt::Key_D, ctrl, "\x04", selectA, true,
            [](const DiagramEditor &e, const Diagram &original) {
                // One node was selected, so exactly one is added.
                EXPECT_EQ(e.diagram().nodes.size(), original.nodes.size() + 1);
                // The same key without Ctrl picks the diamond; here the tool must stay as it was.
                EXPECT_EQ(e.tool(), DiagramTool::select());
            }},
    KeyCase{"ctrlNIsLeftToTheMenus", Qt::Key_N, ctrl, "\x0e", selectA, false,
            [](const DiagramEditor &e, const Diagram &original) {
                unchanged(e, original);
                EXPECT_EQ(e.tool(), DiagramTool::select());
            }},
    KeyCase{"ctrlVIsNoTool", Qt::Key_V, ctrl, "\x16", [](DiagramEditor &e) { e.setTool(DiagramTool::pen()); }, false,
            toolIs(DiagramTool::pen())},
    KeyCase{"dIsTheDiamond", Qt::Key_D, none, "d", selectA, true, toolIs(DiagramTool::shape(DiagramShape::diamond))},
    KeyCase{"shiftRIsTheRectangle", Qt::Key_R, shift, "R", [](DiagramEditor &e) { e.setTool(DiagramTool::pen()); }, true,
            toolIs(DiagramTool::shape(DiagramShape::rectangle))},
    KeyCase{"oIsTheEllipse", Qt::Key_O, none, "o", nothing, true, toolIs(DiagramTool::shape(DiagramShape::ellipse))},
    KeyCase{"sIsTheSticky", Qt::Key_S, none, "s", nothing, true, toolIs(DiagramTool::shape(DiagramShape::sticky))},
    KeyCase{"tIsText", Qt::Key_T, none, "t", nothing, true, toolIs(DiagramTool::shape(DiagramShape::text))},
    KeyCase{"pIsThePen", Qt::Key_P, none, "p", nothing, true, toolIs(DiagramTool::pen())},
    KeyCase{"vSelects", Qt::Key_V, none, "v", [](DiagramEditor &e) { e.setTool(DiagramTool::shape(DiagramShape::sticky)); },
            true, toolIs(DiagramTool::select())},
    KeyCase{"anotherLetterPassesOn", Qt::Key_X, none, "x", nothing, false, toolIs(DiagramTool::select())},
    KeyCase{"anArrowPassesOn", Qt::Key_Left, none, "", selectA, false, unchanged},
    KeyCase{"returnWithNothingSelectedPassesOn", Qt::Key_Return, none, "\r", nothing, false,
            [](const DiagramEditor &e, const Diagram &) { EXPECT_FALSE(e.editing()); }},
    KeyCase{"returnTypesIntoTheFirstSelectedNode", Qt::Key_Return, none, "\r",
            [](DiagramEditor &e) { e.setSelection({QStringLiteral("empty"), QStringLiteral("b"), QStringLiteral("a")}); }, true,
            [](const DiagramEditor &e, const Diagram &) {
                // The ids were given as empty, b, a, yet a is opened: "first" is not the order of
                // that list.
                EXPECT_EQ(e.editing(), QStringLiteral("a"));
                EXPECT_EQ(e.draft(), QStringLiteral("Alpha"));
            }},
    KeyCase{"enterIsReturn", Qt::Key_Enter, Qt::KeypadModifier, "\r", selectA, true,
            [](const DiagramEditor &e, const Diagram &) { EXPECT_EQ(e.editing(), QStringLiteral("a")); }},
    KeyCase{"returnOnAFileNodeStartsNothing", Qt::Key_Return, none, "\r",
            [](DiagramEditor &e) { e.setSelection({QStringLiteral("file")}); }, true,
            [](const DiagramEditor &e, const Diagram &) { EXPECT_FALSE(e.editing()); }},
    KeyCase{"returnTypesIntoTheSelectedConnection", Qt::Key_Return, none, "\r",
            [](DiagramEditor &e) { e.setSelectedEdge(QStringLiteral("fa")); }, true,
            [](const DiagramEditor &e, const Diagram &) {
                EXPECT_EQ(e.editing(), QStringLiteral("fa"));
                // For a connection the draft starts from its label, as it does from the text for a
                // node.
                EXPECT_EQ(e.draft(), QStringLiteral("source"));
            }},
    KeyCase{"backspaceDeletes", Qt::Key_Backspace, none, "\b", selectA, true, aIsGone},
    KeyCase{"deleteDeletes", Qt::Key_Delete, none, "\x7f", selectA, true, aIsGone},
    KeyCase{"ctrlBackspaceStillDeletes", Qt::Key_Backspace, ctrl, "", selectA, true, aIsGone},
    KeyCase{"deleteWithNothingSelectedIsStillUsed", Qt::Key_Delete, none, "\x7f", nothing, true, unchanged},
    KeyCase{"escapeLeavesThePenAndTheSelection", Qt::Key_Escape, none, "\x1b",
            [](DiagramEditor &e) {
                e.setTool(DiagramTool::pen());
                e.setSelection({QStringLiteral("a")});
                e.setSelectedStroke(QStringLiteral("s1"));
            }, true,
            [](const DiagramEditor &e, const Diagram &original) {
                EXPECT_EQ(e.tool(), DiagramTool::select());
                EXPECT_TRUE(e.selection().isEmpty());
                EXPECT_FALSE(e.selectedStroke());
                // The stroke is only deselected; it must still be in the diagram.
                unchanged(e, original);
            }},
    KeyCase{"escapeCommitsTyping", Qt::Key_Escape, none, "\x1b",
            [](DiagramEditor &e) {
                e.beginEditing(QStringLiteral("b"));
                e.setDraft(QStringLiteral("Bravo"));
            }, true,
            [](const DiagramEditor &e, const Diagram &) {
                // Escape keeps the draft rather than dropping it.
                EXPECT_EQ(DiagramGeometry::node(e.diagram(), u"b")->text, QStringLiteral("Bravo"));
                EXPECT_FALSE(e.editing());
            }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DiagramKeysEvent, NamesTheFourKeysAndTakesLettersFromTheKey)
{
    const auto from = [](int key, Qt::KeyboardModifiers modifiers, const char *text) {
        return DiagramKey::from(QKeyEvent(QEvent::KeyPress, key, modifiers, QString::fromLatin1(text)));
    };
    // The flags are Ctrl, then Shift. The letter is z although the event's text is "\x1a".
    EXPECT_EQ(from(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "\x1a"),
              (DiagramKey{QStringLiteral("z"), DiagramKey::otherKey, true, true}));
    // The named keys carry no characters, so the "\r" of the event must not come through.
    EXPECT_EQ(from(Qt::Key_Return, Qt::NoModifier, "\r"), (DiagramKey{QString(), DiagramKey::returnKey, false, false}));
    EXPECT_EQ(from(Qt::Key_Enter, Qt::KeypadModifier, "\r").code, DiagramKey::returnKey);
    // Backspace and Delete keep separate codes, though the editor deletes on both.
    EXPECT_EQ(from(Qt::Key_Backspace, Qt::NoModifier, "\b").code, DiagramKey::deleteKey);
    EXPECT_EQ(from(Qt::Key_Delete, Qt::NoModifier, "\x7f").code, DiagramKey::forwardDeleteKey);
    EXPECT_EQ(from(Qt::Key_Escape, Qt::ControlModifier, "\x1b"), (DiagramKey{QString(), DiagramKey::escapeKey, true, false}));
    EXPECT_EQ(from(Qt::Key_F5, Qt::NoModifier, ""), (DiagramKey{QString(), DiagramKey::otherKey, false, false}));
    // Letters come out in lower case even when Shift makes the text "R".
    EXPECT_EQ(from(Qt::Key_R, Qt::ShiftModifier, "R").characters, QStringLiteral("r"));
    EXPECT_EQ(from(Qt::Key_7, Qt::NoModifier, "7").characters, QStringLiteral("7"));
}

} // namespace
