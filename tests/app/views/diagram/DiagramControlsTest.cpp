// The canvas's palette and zoom controls, and the inspector, clicked as a user clicks them:
// what each button shows (opacity, colours, percentage) and what it does to the editor.
#include "DiagramScreens.h"

#include "design/DiagramPrimitives.h"

namespace zelk::test {
namespace {

// The tooltips come back in child order, so comparing them with a list also checks the order of
// the buttons.
QStringList tooltips(const QWidget *panel)
{
    QStringList found;
    // isVisible is also false while a parent is hidden, so the panel has to be on screen first, or
    // the list comes back empty. Buttons nested deeper in the panel are not looked at.
    for (const Button *button : panel->findChildren<Button *>(QString(), Qt::FindDirectChildrenOnly))
        if (!button->toolTip().isEmpty() && button->isVisible())
            found << button->toolTip();
    return found;
}

// A widget drawn four times larger, so that thin rings are whole pixels.
QImage magnified(QWidget *widget, int factor = 4)
{
    QImage image(widget->size() * factor, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels and the render below paints no window background, so
    // this fill decides what is seen wherever the widget draws nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(factor, factor);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST_F(CanvasTest, DiagramControlsUndoAndRedoWaitForHistory)
{
    DiagramPalettePanel *palette = canvas->toolPalette();
    DiagramIconButton *undo = palette->undoButton();
    DiagramIconButton *redo = palette->redoButton();
    EXPECT_DOUBLE_EQ(undo->drawnOpacity(), 0.35);
    EXPECT_DOUBLE_EQ(redo->drawnOpacity(), 0.35);
    // Nothing has been edited yet, so a click on the faded button must leave the history empty.
    click(undo);
    EXPECT_TRUE(editor->undoStack().isEmpty());
    // The first edit: Undo comes alive; the first undo: Redo.
    click(palette->tools()[1]);
    tap(canvas, QPointF(500, 350));
    // Return ends the typing that placing a node opens. The text is still empty, so no second step
    // is recorded and a single undo empties the diagram.
    QTest::keyClick(canvas->field(), Qt::Key_Return);
    settle();
    EXPECT_DOUBLE_EQ(undo->drawnOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(redo->drawnOpacity(), 0.35);
    click(undo);
    EXPECT_TRUE(editor->diagram().nodes.empty());
    EXPECT_DOUBLE_EQ(redo->drawnOpacity(), 1.0);
    click(redo);
    EXPECT_EQ(editor->diagram().nodes.size(), 1u);
    // A click must not move the keyboard focus away from the canvas or its text field.
    EXPECT_EQ(undo->focusPolicy(), Qt::NoFocus);
}

TEST_F(CanvasTest, DiagramControlsShowTheActiveToolOnTheSoftAccent)
{
    const QList<DiagramToolButton *> tools = canvas->toolPalette()->tools();
    // An assertion that stops the test, because index 6 is read below.
    ASSERT_EQ(tools.size(), 7);
    EXPECT_EQ(tools[0]->toolTip(), QStringLiteral("Select (V)"));
    EXPECT_EQ(tools[6]->toolTip(), QStringLiteral("Pen (P)"));
    EXPECT_TRUE(tools[0]->isActive());
    QImage image = tools[0]->grab().toImage();
    EXPECT_COLOUR(image, 4, 16, 0xE6EEE8);
    image = tools[1]->grab().toImage();
    EXPECT_COLOUR(image, 4, 16, Theme::panel.color());
    // Clicked twice on purpose: choosing the active tool again keeps it and does not fall back to
    // Select.
    click(tools[6]);
    click(tools[6]);
    EXPECT_EQ(editor->tool(), DiagramTool::pen());
    EXPECT_FALSE(tools[0]->isActive());
    useDark();
    image = tools[6]->grab().toImage();
    EXPECT_COLOUR(image, 4, 16, 0x232F2A);
}

TEST_F(CanvasTest, DiagramControlsZoomReadsTheRoundedPercentage)
{
    DiagramZoomPanel *zoom = canvas->zoomControls();
    EXPECT_EQ(zoom->level()->text(), QStringLiteral("100%"));
    for (int i = 0; i < 3; ++i)
        click(zoom->zoomOut());
    // Each click multiplies the scale by 0.8: 1, 0.8, 0.64, 0.512, which reads as 51%.
    EXPECT_NEAR(editor->scale(), 0.512, 1e-9);
    EXPECT_EQ(zoom->level()->text(), QStringLiteral("51%"));
    setView(*editor, 1, QPointF());
    const QPointF middle = editor->world(QPointF(canvas->width() / 2.0, canvas->height() / 2.0));
    // Each click multiplies by 1.25, so two give 1.5625, shown as 156%.
    click(zoom->zoomIn());
    click(zoom->zoomIn());
    EXPECT_EQ(zoom->level()->text(), QStringLiteral("156%"));
    // About the canvas's centre.
    EXPECT_NEAR(editor->world(QPointF(canvas->width() / 2.0, canvas->height() / 2.0)).x(), middle.x(), 1e-9);
    // 62.5% lies exactly between two whole numbers and has to read as the upper one.
    setView(*editor, 0.625, QPointF());
    EXPECT_EQ(zoom->level()->text(), QStringLiteral("63%"));
    // More clicks than the range allows: from 0.625, seven steps reach about 2.98 and the eighth
    // stops at 3. The rest must change nothing, and the button stays enabled.
    for (int i = 0; i < 12; ++i)
        click(zoom->zoomIn());
    EXPECT_EQ(zoom->level()->text(), QStringLiteral("300%"));
    EXPECT_TRUE(zoom->zoomIn()->isEnabled());
    EXPECT_EQ(zoom->level()->toolTip(), QStringLiteral("Fit to screen"));
}

// --- Inspector ---

struct InspectorRow
{
    const char *name;
    bool pen;
    bool edge;
    bool nodes;
    bool stroke;
    // The expected tooltips from left to right. Whether Delete is among them also decides if a
    // separator is expected.
    QStringList buttons;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InspectorRow. A failure then prints the row's name.
void PrintTo(const InspectorRow &row, std::ostream *out) { *out << row.name; }

class DiagramInspectorRows : public CanvasTest, public ::testing::WithParamInterface<InspectorRow> {};

TEST_P(DiagramInspectorRows, OffersWhatFitsTheSelection)
{
    const InspectorRow &row = GetParam();
    Diagram diagram = [] {
        Diagram made;
        made.nodes.push_back(node("a", 0, 0, 100, 100));
        made.nodes.push_back(node("b", 300, 0, 100, 100));
        made.edges.push_back(DiagramEdge::make(QStringLiteral("e"), QStringLiteral("a"), std::nullopt, QStringLiteral("b"), std::nullopt));
        made.strokes.push_back(DiagramStroke::make(QStringLiteral("s"), {QPointF(0, 200), QPointF(50, 220)}, std::nullopt, 2.5));
        return made;
    }();
    show(diagram, QPointF(200, 200));
    if (row.pen)
        editor->setTool(DiagramTool::pen());
    if (row.nodes)
        editor->setSelection({QStringLiteral("a"), QStringLiteral("b")});
    if (row.edge)
        editor->setSelectedEdge(QStringLiteral("e"));
    if (row.stroke)
        editor->setSelectedStroke(QStringLiteral("s"));
    settle();
    DiagramInspector *inspector = canvas->inspector();
    ASSERT_TRUE(inspector->isVisible());
    EXPECT_EQ(inspector->swatches().size(), 7);
    EXPECT_EQ(tooltips(inspector), row.buttons);
    // findChildren also returns hidden widgets, so a separator that is merely hidden would still
    // be counted and fail the rows without Delete.
    EXPECT_EQ(inspector->findChildren<QWidget *>(QStringLiteral("diagramInspectorSeparator")).size(),
              row.buttons.contains(QStringLiteral("Delete")) ? 1 : 0);
    // As wide as its items: the swatches, 32 for each button and the separator, 6 apart, 10 each side.
    const int items = 7 + int(row.buttons.size()) + (row.buttons.contains(QStringLiteral("Delete")) ? 1 : 0);
    const int separator = row.buttons.contains(QStringLiteral("Delete")) ? 1 : 0;
    // For the connection row: 4 buttons and a separator make 12 items, so 20 + 126 + 128 + 1 + 66
    // = 341. With the pen alone there are 7 items: 20 + 126 + 36 = 182.
    EXPECT_EQ(inspector->width(), 20 + 7 * 18 + int(row.buttons.size()) * 32 + separator + (items - 1) * 6);
    // The tallest item plus 4: a swatch of 18 gives 22, a button of 32 gives 36.
    EXPECT_EQ(inspector->height(), row.buttons.isEmpty() ? 22 : 36);
    // Centred, 16 below the top.
    EXPECT_EQ(inspector->y(), 16);
    // Both centres are rounded to whole pixels, so they may differ by one.
    EXPECT_LE(std::abs(inspector->geometry().center().x() - canvas->width() / 2), 1);
}

// Delete is not part of the shared lists, because the pen rows use them as they are: with the pen
// chosen, a selection offers no Delete.
const QStringList connection{QStringLiteral("Label"), QStringLiteral("Curved or straight"), QStringLiteral("Arrow")};
const QStringList shapes{QStringLiteral("Rectangle (R)"), QStringLiteral("Ellipse (O)"), QStringLiteral("Diamond (D)"), QStringLiteral("Duplicate")};

// The connection row selects nodes as well as the edge, and the edge's buttons win. The names
// become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, DiagramInspectorRows,
    ::testing::Values(InspectorRow{"connection", false, true, true, false, connection + QStringList{QStringLiteral("Delete")}},
                      InspectorRow{"nodes", false, false, true, false, shapes + QStringList{QStringLiteral("Delete")}},
                      InspectorRow{"drawing", false, false, false, true, {QStringLiteral("Delete")}},
                      InspectorRow{"penWithConnection", true, true, false, false, connection},
                      InspectorRow{"penWithNodes", true, false, true, false, shapes},
                      InspectorRow{"penAlone", true, false, false, false, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CanvasTest, DiagramInspectorIsAbsentWithNothingToOffer)
{
    EXPECT_FALSE(canvas->inspector()->isVisible());
    click(canvas->toolPalette()->tools()[6]);
    EXPECT_TRUE(canvas->inspector()->isVisible());
    // A swatch colours the pen's next strokes.
    click(canvas->inspector()->swatches()[2]);
    EXPECT_EQ(editor->penColor(), QStringLiteral("2"));
    click(canvas->toolPalette()->tools()[0]);
    EXPECT_FALSE(canvas->inspector()->isVisible());
    // Escape picks the select tool and clears the selection, which hides it again.
    show(twoNodesWithEdge());
    editor->setSelection({QStringLiteral("a")});
    click(canvas->toolPalette()->tools()[6]);
    EXPECT_TRUE(canvas->inspector()->isVisible());
    // The key is sent to the canvas, which should hold the focus as it would for a user.
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Escape);
    settle();
    EXPECT_EQ(editor->tool(), DiagramTool::select());
    // Both effects of Escape are needed here: the pen alone or a selected node alone would keep
    // the inspector on screen.
    EXPECT_FALSE(canvas->inspector()->isVisible());
}

TEST_F(CanvasTest, DiagramInspectorFirstSwatchIsWhiteRingedGreen)
{
    click(canvas->toolPalette()->tools()[6]);
    DiagramSwatch *first = canvas->inspector()->swatches().front();
    EXPECT_EQ(first->size(), QSize(18, 18));
    const QImage image = magnified(first);
    EXPECT_COLOUR(image, 36, 36, 0xFFFFFF);
    // The ring is 1.5 wide inside the edge: 6 pixels at four times.
    EXPECT_COLOUR(image, 36, 3, 0x3E6B4F);
    EXPECT_COLOUR(image, 2, 36, 0x3E6B4F);
    // Pixel 10 is 2.5 units in, past the ring, so a ring drawn too wide would show here.
    EXPECT_COLOUR(image, 36, 10, 0xFFFFFF);
}

TEST_F(CanvasTest, DiagramInspectorLabelKeepsTheTypedText)
{
    show(twoNodesWithEdge(), QPointF(200, 200));
    editor->setSelectedEdge(QStringLiteral("e"));
    settle();
    QAbstractButton *label = nullptr;
    for (Button *button : canvas->inspector()->findChildren<Button *>())
        if (button->toolTip() == QStringLiteral("Label"))
            label = button;
    ASSERT_NE(label, nullptr);
    click(label);
    EXPECT_EQ(editor->editing(), QStringLiteral("e"));
    QTest::keyClicks(canvas->field(), QStringLiteral("yes"));
    // A second click on Label while typing: what was typed stays.
    click(label);
    // The click must neither close the field nor start again from the stored label, which would
    // lose the draft.
    EXPECT_EQ(editor->editing(), QStringLiteral("e"));
    EXPECT_EQ(editor->draft(), QStringLiteral("yes"));
    QTest::keyClick(canvas->field(), Qt::Key_Return);
    settle();
    EXPECT_EQ(editor->diagram().edges.front().label, QStringLiteral("yes"));
}

TEST_F(CanvasTest, DiagramInspectorTogglesTwiceBackToTheStart)
{
    show(twoNodesWithEdge(), QPointF(200, 200));
    editor->setSelectedEdge(QStringLiteral("e"));
    settle();
    // A copy, because the edge in the editor changes with each click.
    const DiagramEdge before = editor->diagram().edges.front();
    // The pointers are gathered once and used across several clicks, so the inspector has to keep
    // its buttons while the edge changes.
    for (Button *button : canvas->inspector()->findChildren<Button *>()) {
        if (button->toolTip() != QStringLiteral("Curved or straight") && button->toolTip() != QStringLiteral("Arrow"))
            continue;
        click(button);
        EXPECT_NE(editor->diagram().edges.front(), before) << button->toolTip().toStdString();
        click(button);
        EXPECT_EQ(editor->diagram().edges.front(), before) << button->toolTip().toStdString();
    }
}

} // namespace
} // namespace zelk::test
