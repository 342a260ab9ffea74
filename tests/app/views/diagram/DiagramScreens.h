// What the diagram screens' tests share: the shell over a temporary vault with the canvas's
// clock held by the test, a standalone canvas in a window of its own, pixels of a picture, and
// clicks and drags as real mouse events.
#pragma once

#include "shell/ScenesSupport.h"

#include "views/diagram/DiagramCanvas.h"
#include "views/diagram/DiagramControls.h"
#include "views/diagram/DiagramEditorView.h"
#include "views/diagram/DiagramInspector.h"
#include "views/diagram/DiagramsView.h"

#include "diagram/CanvasFormat.h"
#include "diagram/DiagramGeometry.h"
#include "support/Clock.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk::test {

inline QDateTime clockStart()
{
    return QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC);
}

// Distance between two colours, channel by channel.
inline int colourGap(QColor a, QColor b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

#define EXPECT_COLOUR(image, x, y, expected)                                                                        \
    EXPECT_LE(::zelk::test::colourGap((image).pixelColor((x), (y)), QColor(expected)), 6)                            \
        << "at (" << (x) << ", " << (y) << ") " << (image).pixelColor((x), (y)).name().toStdString() << " not "      \
        << QColor(expected).name().toStdString()

inline void press(QWidget *widget, QPointF at, Qt::KeyboardModifiers modifiers = {})
{
    QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void moveTo(QWidget *widget, QPointF at)
{
    QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &event);
}

inline void release(QWidget *widget, QPointF at, Qt::KeyboardModifiers modifiers = {})
{
    QMouseEvent event(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void drag(QWidget *widget, QPointF from, QPointF to)
{
    press(widget, from);
    moveTo(widget, (from + to) / 2);
    moveTo(widget, to);
    release(widget, to);
}

inline void tap(QWidget *widget, QPointF at, Qt::KeyboardModifiers modifiers = {})
{
    press(widget, at, modifiers);
    release(widget, at, modifiers);
}

// The editor's view set exactly: the scale, then the offset.
inline void setView(DiagramEditor &editor, double scale, QPointF offset)
{
    editor.zoom(scale / editor.scale(), editor.offset());
    editor.pan(offset - editor.offset());
}

inline DiagramNode node(const char *id, double x, double y, double width, double height,
                        DiagramShape shape = DiagramShape::rectangle, std::optional<QString> color = std::nullopt)
{
    DiagramNode made = DiagramNode::make(QString::fromUtf8(id), x, y, width, height, std::nullopt, shape);
    made.color = std::move(color);
    return made;
}

inline Diagram twoNodesWithEdge()
{
    Diagram made;
    made.nodes.push_back(node("a", 0, 0, 100, 100));
    made.nodes.push_back(node("b", 300, 0, 100, 100));
    made.edges.push_back(DiagramEdge::make(QStringLiteral("e"), QStringLiteral("a"), std::nullopt, QStringLiteral("b"), std::nullopt));
    return made;
}

// A canvas over its own editor in a window of its own, 1000 by 700, at scale 1 and no offset.
class CanvasTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        DiagramCanvas::setClock(&clock);
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        editor = new DiagramEditor({}, window.get());
        canvas = new DiagramCanvas(editor, window.get());
        // What shows through the canvas: white, as the detail card in the light appearance.
        QPalette colours = canvas->palette();
        colours.setColor(QPalette::Window, Qt::white);
        canvas->setPalette(colours);
        layout->addWidget(canvas);
        window->resize(1000, 700);
        window->show();
        settle();
        setView(*editor, 1, QPointF());
    }
    void TearDown() override
    {
        window.reset();
        DiagramCanvas::setClock(nullptr);
        ShellTest::TearDown();
    }
    void useDark()
    {
        QSettings settings(QStringLiteral("Zelk"), QStringLiteral("Zelk"));
        settings.setValue(QStringLiteral("appearance"), QStringLiteral("dark"));
        settings.sync();
        Appearance::shared().refresh();
    }
    // The editor holding this diagram, reloaded (no history), at scale 1 with this offset.
    void show(const Diagram &diagram, QPointF offset = QPointF())
    {
        editor->reload(diagram);
        setView(*editor, 1, offset);
        settle();
    }
    QImage picture() const { return canvas->grab().toImage(); }

    zelk::ManualClock clock{clockStart()};
    std::unique_ptr<QWidget> window;
    DiagramEditor *editor = nullptr;
    DiagramCanvas *canvas = nullptr;
};

} // namespace zelk::test
