// Draws the main window at 1280 by 800, light and dark: the Diagrams list with miniatures
// (diagrams-*.png), the editor over a diagram with every shape, a group, curved and elbow
// connections with arrows and a label, a selected node with its handles and the inspector
// (editor-*.png), a connection being dragged onto a node (editor-link-*.png), a label being
// typed (editor-typing-*.png), the pen with its swatches and drawings (editor-pen-*.png), and a
// file that is no diagram (problem-*.png).
// Usage: diagram_screenshots [output folder].
#include "design/Appearance.h"
#include "diagram/CanvasFormat.h"
#include "diagram/DiagramGeometry.h"
#include "model/AppModel.h"
#include "model/InterfaceLanguage.h"
#include "ScreenshotSupport.h"
#include "views/diagram/DiagramCanvas.h"
#include "views/diagram/DiagramEditorView.h"
#include "views/diagram/DiagramsView.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>

using namespace zelk;
using namespace zelk::screenshots;

namespace {

// The colour is set after make(), which takes none; a caller that passes no colour leaves the
// node's colour empty.
DiagramNode box(const QString &id, double x, double y, double w, double h, DiagramShape shape, const QString &text,
                std::optional<QString> color = std::nullopt)
{
    DiagramNode node = DiagramNode::make(id, x, y, w, h, text, shape);
    node.color = std::move(color);
    return node;
}

// Both sides are passed as std::nullopt, so the edge names its two nodes but no side of either.
// `from` and `to` must be ids of nodes in the same diagram, as "idea" and "check" are in rich().
DiagramEdge link(const QString &id, const QString &from, const QString &to, DiagramLine line, std::optional<QString> label = std::nullopt)
{
    DiagramEdge edge = DiagramEdge::make(id, from, std::nullopt, to, std::nullopt);
    edge.line = line;
    edge.label = std::move(label);
    return edge;
}

// main() depends on this layout: it selects "idea", types into "e1" and drags to fixed points
// chosen around these nodes. A changed id or position here has to be carried over there.
Diagram rich()
{
    Diagram diagram;
    // The group spans x -40 to 580 and y -60 to 240, so "idea" and "check" lie wholly inside it,
    // while "ship", which starts at x 620, and the nodes at y 300 stay outside.
    DiagramNode group = box(QStringLiteral("g"), -40, -60, 620, 300, DiagramShape::rectangle, QStringLiteral(""), QStringLiteral("5"));
    // box() makes a node with a shape and a text, so the group is turned into one afterwards.
    // Resetting the text leaves it absent, where box() had set an empty string.
    group.type = QStringLiteral("group");
    group.text.reset();
    diagram.nodes.push_back(group);
    diagram.nodes.push_back(box(QStringLiteral("idea"), 0, 0, 160, 80, DiagramShape::rectangle, QStringLiteral("Idea")));
    diagram.nodes.push_back(box(QStringLiteral("check"), 280, -20, 160, 120, DiagramShape::diamond, QStringLiteral("Worth it?"), QStringLiteral("2")));
    diagram.nodes.push_back(box(QStringLiteral("ship"), 620, 0, 160, 80, DiagramShape::ellipse, QStringLiteral("Ship it"), QStringLiteral("4")));
    diagram.nodes.push_back(box(QStringLiteral("note"), 300, 300, 160, 160, DiagramShape::sticky, QStringLiteral("Ask Ana about the launch date")));
    diagram.nodes.push_back(box(QStringLiteral("title"), 0, -140, 300, 50, DiagramShape::text, QStringLiteral("Launch flow")));
    diagram.nodes.push_back(box(QStringLiteral("later"), 620, 300, 160, 80, DiagramShape::rectangle, QStringLiteral("Later"), QStringLiteral("1")));
    diagram.edges.push_back(link(QStringLiteral("e1"), QStringLiteral("idea"), QStringLiteral("check"), DiagramLine::curved));
    diagram.edges.push_back(link(QStringLiteral("e2"), QStringLiteral("check"), QStringLiteral("ship"), DiagramLine::curved, QStringLiteral("yes")));
    // Built apart from the others because link() has no parameter for the start arrow.
    DiagramEdge no = link(QStringLiteral("e3"), QStringLiteral("check"), QStringLiteral("later"), DiagramLine::elbow, QStringLiteral("not yet"));
    no.hasStartArrow = true;
    diagram.edges.push_back(no);
    diagram.edges.push_back(link(QStringLiteral("e4"), QStringLiteral("note"), QStringLiteral("check"), DiagramLine::elbow));
    diagram.strokes.push_back(DiagramStroke::make(QStringLiteral("s1"), {QPointF(40, 330), QPointF(70, 300), QPointF(110, 320), QPointF(150, 290), QPointF(190, 330)},
                                                  QStringLiteral("6"), 2.5));
    return diagram;
}

// Nodes stand three to a row, 220 apart, with rows 140 apart and odd ones 40 lower. Node 5 is in
// column 2 of row 1, so it lands at x 440, y 180. Each fourth node is an ellipse, and the middle
// column is coloured: node 4 gets "5".
Diagram small(int nodes)
{
    Diagram diagram;
    for (int i = 0; i < nodes; ++i)
        diagram.nodes.push_back(box(QStringLiteral("n%1").arg(i), (i % 3) * 220, (i / 3) * 140 + (i % 2) * 40, 160, 80,
                                    i % 4 == 3 ? DiagramShape::ellipse : DiagramShape::rectangle, QString(),
                                    i % 3 == 1 ? std::optional(QString::number(1 + i % 6)) : std::nullopt));
    // Starting at 1 links each node to the one before it, so 4 nodes get 3 edges and a single node
    // gets none.
    for (int i = 1; i < nodes; ++i)
        diagram.edges.push_back(link(QStringLiteral("e%1").arg(i), QStringLiteral("n%1").arg(i - 1), QStringLiteral("n%1").arg(i), DiagramLine::curved));
    return diagram;
}

// An existing file is replaced whole. A failure is reported and remembered in `failed` but does
// not stop the run; main() turns it into exit code 1 at the end.
void write(const QString &path, const QString &text)
{
    // QFile does not create missing folders, so the open below would fail for the first file of
    // each folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        failed = true;
    }
}

// `at` is in the widget's own coordinates, so points of the diagram must go through canvas->view()
// first. sendEvent() returns only after the widget has handled the event, which keeps a press, its
// moves and its release in order.
void mouse(QWidget *widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, {});
    QApplication::sendEvent(widget, &event);
}

} // namespace

int main(int argc, char **argv)
{
    OwnHome home;
    QApplication app(argc, argv);
    InterfaceLanguage::start();
    useOutput(argc, argv);

    // Declared outside the loop so that both passes share the folder and each pass's model and
    // window are gone before it is removed.
    QTemporaryDir vault;
    AppEntry::registerScreens();
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Written again on each pass, so the dark one starts from the same content whatever the
        // light one did to the files. This has to come before the rescan.
        write(vault.filePath(QStringLiteral("Inbox/Welcome.md")), QStringLiteral("# Welcome\n"));
        write(vault.filePath(QStringLiteral("Resources/Diagrams/Launch flow.canvas")), CanvasFormat::serialized(rich()));
        write(vault.filePath(QStringLiteral("Resources/Diagrams/Team map.canvas")), CanvasFormat::serialized(small(6)));
        write(vault.filePath(QStringLiteral("Resources/Diagrams/Hiring steps.canvas")), CanvasFormat::serialized(small(4)));
        write(vault.filePath(QStringLiteral("Projects/Website/Sitemap.canvas")), CanvasFormat::serialized(small(9)));
        write(vault.filePath(QStringLiteral("Resources/Diagrams/Broken.canvas")), QStringLiteral("not a diagram"));


        // Declared before `entry`, which is given its address, so the model is destroyed after it.
        AppModel model;
        model.setVault(Vault(vault.path()));
        model.rescan();
        AppEntry entry(&model, false);
        RootView *window = entry.window();
        window->resize(1280, 800);
        window->show();

        model.setRoute(Route::diagrams);
        settle();
        settle();
        save(window->grab().toImage(), QStringLiteral("diagrams-") + suffix);

        model.setRoute(Route::diagramAt(QStringLiteral("Resources/Diagrams/Launch flow.canvas")));
        settle();
        auto *view = window->findChild<DiagramEditorView *>();
        // Everything below needs the open editor, so this ends the whole run at once, unlike a
        // failed write.
        if (!view || !view->isLoaded()) {
            std::fprintf(stderr, "the diagram is not open\n");
            return 1;
        }
        DiagramCanvas *canvas = view->canvas();
        DiagramEditor *editor = view->editor();
        editor->setSelection({QStringLiteral("idea")});
        settle();
        save(window->grab().toImage(), QStringLiteral("editor-") + suffix);

        // A connection dragged out of the idea's bottom handle onto the sticky note.
        const DiagramNode *idea = DiagramGeometry::node(editor->diagram(), QStringLiteral("idea"));
        // handleCentre() gives a point of the diagram and view() turns it into one of the canvas.
        // It is worked out before any mouse event, while `idea` still points into an unchanged
        // diagram.
        const QPointF handle = canvas->view(DiagramCanvas::handleCentre(*idea, DiagramSide::bottom));
        mouse(canvas, QEvent::MouseButtonPress, handle, Qt::LeftButton);
        mouse(canvas, QEvent::MouseMove, handle + QPointF(0, 20), Qt::LeftButton);
        // The point (330, 360) falls inside "note", which covers 300 to 460 both ways.
        mouse(canvas, QEvent::MouseMove, canvas->view(QPointF(330, 360)), Qt::LeftButton);
        settle();
        save(window->grab().toImage(), QStringLiteral("editor-link-") + suffix);
        // The drag leaves the note before the button goes up: (120, 560) is below every node and
        // the stroke, so the release lands on empty canvas.
        mouse(canvas, QEvent::MouseMove, canvas->view(QPointF(120, 560)), Qt::LeftButton);
        mouse(canvas, QEvent::MouseButtonRelease, canvas->view(QPointF(120, 560)), Qt::NoButton);
        QTest::keyClicks(canvas->field(), QStringLiteral("Write the post"));
        QTest::keyClick(canvas->field(), Qt::Key_Return);
        settle();

        // A label being typed.
        editor->setSelectedEdge(QStringLiteral("e1"));
        editor->beginEditing(QStringLiteral("e1"));
        settle();
        QTest::keyClicks(canvas->field(), QStringLiteral("first pass"));
        settle();
        // Taken before Return, while the field is still open.
        save(window->grab().toImage(), QStringLiteral("editor-typing-") + suffix);
        QTest::keyClick(canvas->field(), Qt::Key_Return);

        // The pen: its swatches, a stroke drawn and one being drawn.
        editor->clearSelection();
        editor->setTool(DiagramTool::pen());
        editor->setPenColor(QStringLiteral("1"));
        mouse(canvas, QEvent::MouseButtonPress, QPointF(700, 600), Qt::LeftButton);
        // A sine wave in canvas coordinates, moving 12 to the right each step and swinging 30 at
        // most: step 5 is at x 760, y about 630, and step 20 ends at x 940.
        for (int i = 1; i <= 20; ++i)
            mouse(canvas, QEvent::MouseMove, QPointF(700 + i * 12, 600 + 30 * std::sin(i / 3.0)), Qt::LeftButton);
        settle();
        save(window->grab().toImage(), QStringLiteral("editor-pen-") + suffix);
        mouse(canvas, QEvent::MouseButtonRelease, QPointF(940, 600), Qt::NoButton);
        settle();

        model.setRoute(Route::diagramAt(QStringLiteral("Resources/Diagrams/Broken.canvas")));
        settle();
        save(window->grab().toImage(), QStringLiteral("problem-") + suffix);
        model.setRoute(Route::diagrams);
        settle();
    }
    return failed ? 1 : 0;
}
