// The connection map over real vaults: the camera's zoom, fit, drag and dot lattice as tables,
// and the screen driven by clicks, wheel events, a pinch and keys through its window: the empty
// state, the overview and a subject in the panel, rows and the Open button, the legend under
// PARA and a custom method, the zoom controls and what the wheel does where.
#include "shell/ScenesSupport.h"

#include "design/Controls.h"
#include "views/browse/MapCanvas.h"
#include "views/browse/MapGeometry.h"
#include "views/browse/MapView.h"

#include <QLineEdit>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWindow>

namespace zelk::test {
namespace {

// The TempFolder is a local, so it is gone when the map is returned: tests use the map's nodes
// after the copied vault no longer exists, and must not read the folder through it.
ConnectionMap mapOf(const char *fixture)
{
    TempFolder folder;
    copyFolder(fixturePath(str(fixture)), folder.path());
    return ConnectionMap::build(Vault(folder.path()).scan());
}

// Each axis is checked on its own, so within bounds the x and the y difference separately, not the
// distance. A failure is reported here rather than at the calling line, but does not stop the
// test.
void expectNear(QPointF a, QPointF b, double within = 1e-6)
{
    EXPECT_NEAR(a.x(), b.x(), within);
    EXPECT_NEAR(a.y(), b.y(), within);
}

// --- The geometry, apart from painting ---

struct FitCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char *name;
    const char *vault;
    QSizeF view;
    double scale;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name on a failure.
// Without it the struct would be dumped as raw bytes.
void PrintTo(const FitCase &row, std::ostream *out) { *out << row.name; }

class MapViewFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(MapViewFit, CentresTheNodesWithinTheScaleLimits)
{
    const FitCase &row = GetParam();
    const ConnectionMap map = mapOf(row.vault);
    const std::optional<MapCamera> camera = MapGeometry::fit(map.nodes, {}, row.view);
    // An assertion rather than an expectation, because the lines below dereference the optional.
    ASSERT_TRUE(camera);
    EXPECT_NEAR(camera->scale, row.scale, 1e-9);
    // The box of the node centres (at least one unit wide and high) is centred in the view.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const GraphNode &node : map.nodes) {
        const QPointF p = MapGeometry::worldPoint(node, {});
        minX = std::min(minX, p.x()), maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y()), maxY = std::max(maxY, p.y());
    }
    // Taking at least one unit keeps a lone node's box from being empty. A node at x = 100 gets
    // the box 100 to 101, so the middle is 100.5 and not the node itself.
    const QPointF middle(minX + std::max(1.0, maxX - minX) / 2, minY + std::max(1.0, maxY - minY) / 2);
    expectNear(camera->toView(middle), QPointF(row.view.width() / 2, row.view.height() / 2));
}

// The margins take 200 points from each side length, and the result is held between 0.3 and 1.2. A
// lone node at 202 points has 2 points for its one unit, so scale 2 is cut to 1.2; at 150 points
// the room is negative and the lower limit 0.3 applies.
INSTANTIATE_TEST_SUITE_P(
    Map, MapViewFit,
    ::testing::Values(FitCase{"oneNode", "single", QSizeF(1000, 600), 1.2},
                      FitCase{"oneNodeJustLargeEnough", "single", QSizeF(202, 202), 1.2},
                      FitCase{"smallCanvas", "small", QSizeF(150, 150), 0.3},
                      FitCase{"oneNodeSmallCanvas", "single", QSizeF(150, 150), 0.3},
                      // The fixture's layout spans the whole world: (1080 − 200) / 620 would do, but
                      // (600 − 200) / 500 is smaller.
                      FitCase{"fourSubjects", "small", QSizeF(1080, 600), 0.8},
                      FitCase{"nineSubjectsTallCanvas", "linked", QSizeF(1080, 1600), 1.2}),
    [](const auto &info) { return std::string(info.param.name); });

// The box must be built from displaced positions: with the displacement left out, the camera would
// centre the node's layout position and the dragged node would land far to the right of the
// middle.
TEST(MapViewFitting, ANodeDraggedAwayCountsInTheBox)
{
    const ConnectionMap map = mapOf("single");
    const MapGeometry::Displacements moved{{map.nodes[0].id, QPointF(400, 0)}};
    const std::optional<MapCamera> camera = MapGeometry::fit(map.nodes, moved, QSizeF(1000, 600));
    ASSERT_TRUE(camera);
    // A lone node's box is one unit square: the node lies half a unit off the middle.
    expectNear(camera->toView(MapGeometry::worldPoint(map.nodes[0], moved) + QPointF(0.5, 0.5)), QPointF(500, 300));
    // A view without width has nothing to fit into, so the result is an empty optional instead of
    // a camera at the lower limit.
    EXPECT_FALSE(MapGeometry::fit(map.nodes, {}, QSizeF(0, 600)));
}

struct ZoomCase
{
    const char *name;
    double factor;
    int presses;
    // The rounded percentage after each press, one entry per press, so its length must equal
    // presses.
    std::vector<int> percents;
};

void PrintTo(const ZoomCase &row, std::ostream *out) { *out << row.name; }

class MapViewZoomSteps : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(MapViewZoomSteps, StepFromOneHundredPercentAndStopAtTheLimit)
{
    MapCamera camera;
    std::vector<int> percents;
    for (int i = 0; i < GetParam().presses; ++i) {
        // The unrounded scale is carried from press to press; rounding happens just for the
        // comparison. The anchor has no bearing on the scale.
        camera = camera.zoomed(GetParam().factor, QPointF(400, 300));
        percents.push_back(int(std::floor(camera.scale * 100 + 0.5)));
    }
    EXPECT_EQ(percents, GetParam().percents);
}

// Zooming in, the fifth press would give 244.1 × 1.25 = 305 and stops at 300. Zooming out, the
// sixth would give 32.8 × 0.8 = 26 and stops at 30. The presses after that show that the limit
// holds.
INSTANTIATE_TEST_SUITE_P(
    Map, MapViewZoomSteps,
    ::testing::Values(ZoomCase{"in", 1.25, 7, {125, 156, 195, 244, 300, 300, 300}},
                      ZoomCase{"out", 0.8, 7, {80, 64, 51, 41, 33, 30, 30}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MapViewZooming, TheAnchorsWorldPointStaysAndALimitMovesNothing)
{
    const MapCamera camera{0.7, QPointF(-35, 12)};
    const QPointF anchor(312.5, 199);
    // The new scale is 0.7 × 1.4 = 0.98, inside the limits, so the whole factor applies and the
    // offset has to change to hold the anchor's world point in place.
    const MapCamera zoomed = camera.zoomed(1.4, anchor);
    expectNear(zoomed.toWorld(anchor), camera.toWorld(anchor));
    const MapCamera atLimit{3.0, QPointF(10, 20)};
    // Compared exactly, offset included: 3.0 × 1.25 is cut back to 3.0, and a press that cannot
    // change the scale must not shift the picture either.
    EXPECT_EQ(atLimit.zoomed(1.25, anchor), atLimit);
}

struct DotCase
{
    const char *name;
    double scale;
    double step;
};

void PrintTo(const DotCase &row, std::ostream *out) { *out << row.name; }

class MapViewDots : public ::testing::TestWithParam<DotCase> {};

TEST_P(MapViewDots, SpacingDoublesUpToFourteen)
{
    // The spacing is 24 world units times the scale, doubled while it is under 14 points. At 0.3
    // that is 7.2, doubled to 14.4; at 0.5 it is 12, doubled to 24; at 1 and 3 it stays 24 and 72.
    EXPECT_NEAR(MapGeometry::dotStep(GetParam().scale), GetParam().step, 1e-9);
    // The lattice follows the offset: a dot lies at offset modulo the step, less one step.
    const MapCamera camera{GetParam().scale, QPointF(37, -5)};
    const QList<QPointF> dots = MapGeometry::dotCorners(QRectF(0, 0, 200, 100), camera);
    const double step = GetParam().step;
    ASSERT_FALSE(dots.isEmpty());
    // With step 24, fmod(37, 24) is 13, so the first dot lies at -11, outside the area. Starting
    // before the edge leaves no bare strip at the left.
    EXPECT_NEAR(dots.first().x(), std::fmod(37.0, step) - step, 1e-6);
    // fmod keeps the sign of its first argument: -5 stays -5, and with step 24 the first row lies
    // at -29, more than one step above the area.
    EXPECT_NEAR(dots.first().y(), std::fmod(-5.0, step) - step, 1e-6);
    // Neighbours in the list differ in x, so the dots run along a row before the next row begins.
    EXPECT_NEAR(dots[1].x() - dots[0].x(), step, 1e-6);
    EXPECT_LT(dots.last().x(), 200);
    // One more step would pass the right edge, so no column is missing there. With step 72 the
    // columns are -35, 37, 109 and 181.
    EXPECT_GT(dots.last().x() + step, 200);
    // A wider area reaches the same lattice.
    const QList<QPointF> wider = MapGeometry::dotCorners(QRectF(-50, -30, 300, 200), camera);
    // The distance between the two first dots, counted in steps, must be a whole number. Otherwise
    // the dots would jump when a different area is painted with the same camera.
    const double along = (dots.first().x() - wider.first().x()) / step;
    EXPECT_NEAR(along, std::round(along), 1e-6);
    EXPECT_LE(wider.first().x(), -50);
}

INSTANTIATE_TEST_SUITE_P(Map, MapViewDots,
                         ::testing::Values(DotCase{"pointThree", 0.3, 14.4}, DotCase{"half", 0.5, 24}, DotCase{"one", 1, 24},
                                           DotCase{"three", 3, 72}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MapViewDragging, AHundredPointsAtHalfScaleAreTwoHundredWorldUnits)
{
    // The drag is divided by the scale and added to the displacement the node already had: 5 + 100
    // / 0.5 = 205 and 0 - 50 / 0.5 = -100.
    expectNear(MapGeometry::dragged(QPointF(5, 0), QPointF(100, -50), 0.5), QPointF(205, -100));
    // Nodes follow the zoom between 0.6 and 1.6 and stop growing or shrinking beyond that. Exact
    // comparison works because a limited value is the limit itself, and 1.1 passes through
    // unchanged.
    EXPECT_EQ(MapGeometry::nodeScale(0.3), 0.6);
    EXPECT_EQ(MapGeometry::nodeScale(3), 1.6);
    EXPECT_EQ(MapGeometry::nodeScale(1.1), 1.1);
}

// --- The screen ---

class MapViewScreen : public SceneTest
{
protected:
    // Opens the fixture, goes to the map and grabs the canvas once, since the fit happens on the
    // first paint and needs the laid-out size. The result is null when the map is not the screen
    // shown, so each caller asserts it before use.
    MapView *map(const char *fixture)
    {
        open(str(fixture));
        model->setRoute(Route::map);
        settle();
        MapView *view = screen<MapView>();
        if (view)
            view->canvas()->grab(); // the first picture fits the map
        return view;
    }
    QWindow *window() const { return root->windowHandle(); }
    // The point of a canvas point in the window.
    QPointF inWindow(MapCanvas *canvas, QPointF point) const { return QPointF(canvas->mapTo(root.get(), point.toPoint())); }
    // The position is in the root widget's coordinates. The event goes to the window, not to a
    // widget, so Qt's own routing decides who gets it, which is what the tests about panel and
    // controls depend on.
    void wheel(QPointF at, QPoint pixels, Qt::KeyboardModifiers modifiers = {})
    {
        QWheelEvent event(at, QPointF(root->mapToGlobal(at.toPoint())), pixels, pixels * 8, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window(), &event);
    }
    static void press(QWidget *widget, QPointF at) { mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    // Qt reports a move with no button of its own but with the held ones in the second set;
    // without the left button there, the canvas could not tell a drag from a hover.
    static void moveTo(QWidget *widget, QPointF at) { mouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    static void release(QWidget *widget, QPointF at) { mouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    // Sends the event straight to the widget and keeps fractions of a point, which the drag
    // thresholds of 2.9 and 1.9 need. Just the global position is rounded.
    static void mouse(QWidget *widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, QPointF(widget->mapToGlobal(at.toPoint())), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
    // Press and release at the same point stay under the drag thresholds, so the canvas takes them
    // as a click.
    static void clickAt(MapCanvas *canvas, QPointF at)
    {
        press(canvas, at);
        release(canvas, at);
        settle();
    }
    // Lists the IDs in the order of the panel's children, which the tests take as the order shown.
    // isHidden() looks at the row's own flag, so the answer does not depend on whether the panel
    // itself is on screen.
    static QStringList rowIDs(MapView *view)
    {
        QStringList ids;
        for (QWidget *row : view->panel()->findChildren<QWidget *>(str("connectionRow")))
            if (!row->isHidden())
                ids.append(row->property("nodeID").toString());
        return ids;
    }
    static QStringList legendTitles(MapView *view)
    {
        QStringList titles;
        for (const MapLegendEntry &entry : view->canvas()->legend()->entries())
            titles.append(entry.title);
        return titles;
    }
};

TEST_F(MapViewScreen, AVaultWithoutSubjectsShowsTheMascotAndNoPanel)
{
    // This vault is written by hand instead of copied from a fixture: a single note in the Inbox,
    // which yields no subject. The note must exist before the folder is opened and scanned.
    model = std::make_unique<AppModel>();
    folder.writeText(str("Inbox/Alone.md"), str("# Alone\n"));
    openFolder();
    model->setRoute(Route::map);
    settle();
    MapView *view = screen<MapView>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->emptyState()->isVisible());
    EXPECT_FALSE(view->panel()->isVisible());
    EXPECT_FALSE(view->canvas()->isVisible());
    EXPECT_EQ(labelText(view, str("emptyText")), str("Your map grows as projects, areas and topics link up"));
}

TEST_F(MapViewScreen, OneNodeIsFittedAtOnePointTwoInTheCentre)
{
    MapView *view = map("single");
    ASSERT_NE(view, nullptr);
    MapCanvas *canvas = view->canvas();
    EXPECT_TRUE(canvas->didFit());
    EXPECT_DOUBLE_EQ(canvas->camera().scale, 1.2);
    // The lone node lies half a world unit off the middle of its box, which at scale 1.2 is 0.6
    // points on each axis; hence the wide tolerance.
    expectNear(*canvas->viewPoint(canvas->map().nodes[0].id), QPointF(canvas->width() / 2.0, canvas->height() / 2.0), 0.6 + 1e-6);
    EXPECT_EQ(canvas->zoomControls()->level()->text(), str("120%"));
    EXPECT_EQ(labelText(view->panel(), str("panelTitle")), str("1 subject"));
}

TEST_F(MapViewScreen, TheOverviewCountsSubjectsAndConnections)
{
    MapView *view = map("small");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->panel()->isVisible());
    EXPECT_EQ(view->panel()->width(), 280);
    EXPECT_EQ(labelText(view->panel(), str("panelTitle")), str("4 subjects"));
    EXPECT_EQ(labelText(view->panel(), str("panelSubtitle")), str("3 connections"));
}

TEST_F(MapViewScreen, AClickedProjectShowsItsConnectionsHeaviestFirstAndRowsSelect)
{
    MapView *view = map("small");
    ASSERT_NE(view, nullptr);
    MapCanvas *canvas = view->canvas();
    clickAt(canvas, *canvas->viewPoint(str("Projects/Web")));
    EXPECT_EQ(canvas->selected(), std::optional(str("Projects/Web")));
    EXPECT_EQ(labelText(view->panel(), str("panelTitle")), str("Web"));
    EXPECT_EQ(labelText(view->panel(), str("panelSubtitle")), str("Projects, 12 notes"));
    // Recipes is linked three times; Health and App once each, in the order of the edges
    // (Areas/Health before Projects/App), not by name.
    EXPECT_EQ(rowIDs(view), strings({"Resources/Recipes", "Areas/Health", "Projects/App"}));
    EXPECT_EQ(labelTexts(view->panel(), str("connectionWeight")), strings({"3", "1", "1"}));

    // The row is picked by its node ID and not by its place, so this step does not depend on the
    // sorting checked above.
    QWidget *app = nullptr;
    for (QWidget *row : view->panel()->findChildren<QWidget *>(str("connectionRow")))
        if (row->property("nodeID").toString() == str("Projects/App"))
            app = row;
    click(app);
    EXPECT_EQ(canvas->selected(), std::optional(str("Projects/App")));
    EXPECT_EQ(labelText(view->panel(), str("panelTitle")), str("App"));
    EXPECT_EQ(labelText(view->panel(), str("panelSubtitle")), str("Projects, 2 notes"));
    // The link between Web and App is listed at both ends, so App shows Web whichever of the two
    // notes holds the link.
    EXPECT_EQ(rowIDs(view), strings({"Projects/Web"}));

    // A click on the empty canvas clears the selection.
    clickAt(canvas, QPointF(canvas->width() - 5, canvas->height() / 2.0));
    EXPECT_EQ(canvas->selected(), std::nullopt);
    EXPECT_EQ(labelText(view->panel(), str("panelTitle")), str("4 subjects"));
}

TEST_F(MapViewScreen, OpenGoesToTheSubjectsFolder)
{
    MapView *view = map("small");
    ASSERT_NE(view, nullptr);
    // Selecting from code must update the panel just as a click on the canvas does; the button's
    // text and target follow the selection.
    view->canvas()->setSelected(str("Projects/Web"));
    settle();
    auto *open = view->panel()->findChild<SecondaryButton *>(str("openSubject"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), str("Open Web"));
    click(open);
    EXPECT_EQ(model->route(), Route::folder(str("Projects/Web")));
}

// This covers the PARA half; the titles taken from a custom method's folders are checked in the
// next test.
TEST_F(MapViewScreen, TheLegendNamesRolesUnderParaAndFoldersOtherwise)
{
    MapView *view = map("small");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(legendTitles(view), strings({"Projects", "Areas", "Resources"}));
}

TEST_F(MapViewScreen, FolderNamesAreNeverReadAsFormats)
{
    MapView *view = map("custom");
    ASSERT_NE(view, nullptr);
    // Work plays projects, "%1" areas; nothing plays resources.
    EXPECT_EQ(legendTitles(view), strings({"Work", "%1"}));
    // Placeholders such as %1 or %lld in a folder's name must come through as plain text. If a
    // name were put into a text and then formatted again, %1 would be replaced.
    view->canvas()->setSelected(str("Work/%@ %lld"));
    settle();
    EXPECT_EQ(labelText(view->panel(), str("panelTitle")), str("%@ %lld"));
    // The subtitle keeps the role's name, Projects, while the legend titles the same group by its
    // folder, Work.
    EXPECT_EQ(labelText(view->panel(), str("panelSubtitle")), str("Projects, 1 note"));
    EXPECT_EQ(view->panel()->findChild<SecondaryButton *>(str("openSubject"))->text(), str("Open %@ %lld"));
    EXPECT_EQ(labelTexts(view->panel(), str("connectionName")), strings({"Site"}));
    view->canvas()->setSelected(str("%1/Health"));
    settle();
    EXPECT_EQ(labelText(view->panel(), str("panelSubtitle")), str("Areas, 1 note"));
    EXPECT_EQ(labelText(view->panel(), str("nothingLinks")), str("Nothing links here yet"));
}

TEST_F(MapViewScreen, TheButtonsZoomAboutTheCentreAndStopAtTheLimits)
{
    MapView *view = map("small");
    ASSERT_NE(view, nullptr);
    MapCanvas *canvas = view->canvas();
    MapZoomControls *controls = canvas->zoomControls();
    // Dividing by the current scale brings the camera to exactly 100 %, whatever the fit gave for
    // this window, so the levels below are predictable. The off-centre anchor also shifts the
    // picture away from the fitted position.
    canvas->zoom(1.0 / canvas->camera().scale, QPointF(40, 40));
    const QPointF centre(canvas->width() / 2.0, canvas->height() / 2.0);
    const QPointF world = canvas->camera().toWorld(centre);
    QStringList levels;
    for (int i = 0; i < 6; ++i) {
        click(controls->zoomIn());
        levels.append(controls->level()->text());
        // camera() is where the zoom will end and changes at once, while shownCamera() glides
        // after it. That is why this can be checked between presses without waiting.
        expectNear(canvas->camera().toWorld(centre), world);
    }
    EXPECT_EQ(levels, strings({"125%", "156%", "195%", "244%", "300%", "300%"}));
    // The press glides there, and ends where the camera stands.
    ASSERT_TRUE(waitFor([&] { return canvas->animation()->state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(canvas->shownCamera(), canvas->camera());
    // More presses than needed: at a factor of 0.8, ten presses bring 300 % to 32 % and the
    // eleventh reaches the limit. The rest must change nothing.
    for (int i = 0; i < 12; ++i)
        click(controls->zoomOut());
    EXPECT_EQ(controls->level()->text(), str("30%"));
    expectNear(canvas->camera().toWorld(centre), world);
    EXPECT_EQ(controls->zoomIn()->toolTip(), str("Zoom in"));
    EXPECT_EQ(controls->level()->toolTip(), str("Fit to screen"));

    // The level fits again, within 1.2, gliding.
    click(controls->level());
    EXPECT_EQ(canvas->animation()->state(), QAbstractAnimation::Running);
    // Fitting sets the target at once, so it can be compared while the glide still runs. No node
    // was dragged, so the displacements are empty.
    EXPECT_EQ(canvas->camera(), *MapGeometry::fit(canvas->map().nodes, {}, canvas->size()));
}

TEST_F(MapViewScreen, CtrlWheelAndAPinchZoomAboutThePointer)
{
    MapView *view = map("small");
    ASSERT_NE(view, nullptr);
    MapCanvas *canvas = view->canvas();
    // A point chosen away from the middle, so a zoom about the centre would fail the checks below.
    const QPointF pointer(123, 210);
    const QPointF world = canvas->camera().toWorld(pointer);
    const double before = canvas->camera().scale;
    // Ten points of vertical scroll with Ctrl: 10 % closer.
    wheel(inWindow(canvas, pointer), QPoint(0, 10), Qt::ControlModifier);
    EXPECT_NEAR(canvas->camera().scale, before * 1.1, 1e-9);
    expectNear(canvas->camera().toWorld(pointer), world);

    // Taken again after the wheel, so the pinch is measured alone. Its value is a relative change:
    // 0.25 multiplies the scale by 1.25.
    const QPointF at = canvas->camera().toWorld(pointer);
    const double scale = canvas->camera().scale;
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, inWindow(canvas, pointer),
                              inWindow(canvas, pointer), QPointF(root->mapToGlobal(inWindow(canvas, pointer).toPoint())), 0.25,
                              QPointF(), 1);
    QCoreApplication::sendEvent(window(), &pinch);
    EXPECT_NEAR(canvas->camera().scale, scale * 1.25, 1e-9);
    expectNear(canvas->camera().toWorld(pointer), at);
}

TEST_F(MapViewScreen, TheWheelPansOverTheControlsButNotOverThePanel)
{
    MapView *view = map("small");
    ASSERT_NE(view, nullptr);
    MapCanvas *canvas = view->canvas();
    const MapCamera before = canvas->camera();
    QWidget *zoomIn = canvas->zoomControls()->zoomIn();
    wheel(QPointF(zoomIn->mapTo(root.get(), zoomIn->rect().center())), QPoint(7, -12));
    EXPECT_EQ(canvas->camera().scale, before.scale);
    // Panning adds the scrolled points to the offset one to one, not divided by the scale, even
    // though the pointer is over a button.
    expectNear(canvas->camera().offset, before.offset + QPointF(7, -12));

    const MapCamera panned = canvas->camera();
    QWidget *panel = view->panel();
    wheel(QPointF(panel->mapTo(root.get(), panel->rect().center())), QPoint(0, 40));
    EXPECT_EQ(canvas->camera(), panned);
}

TEST_F(MapViewScreen, KeysTypedIntoAFieldArriveUntouched)
{
    MapView *view = map("small");
    ASSERT_NE(view, nullptr);
    // A field of the same window, lying over the canvas.
    auto *field = new QLineEdit(root.get());
    field->setGeometry(QRect(view->canvas()->mapTo(root.get(), QPoint(40, 80)), QSize(200, 28)));
    field->show();
    root->activateWindow();
    field->setFocus();
    settle();
    const MapCamera before = view->canvas()->camera();
    // The keys are sent to the window and reach the field by way of the focus, so a shortcut of
    // the map could still catch them on the way. The text and the unchanged camera show that none
    // did.
    QTest::keyClick(window(), Qt::Key_M);
    QTest::keyClick(window(), Qt::Key_Minus);
    QTest::keyClick(window(), Qt::Key_Plus);
    EXPECT_EQ(field->text(), str("m-+"));
    EXPECT_EQ(view->canvas()->camera(), before);
}

TEST_F(MapViewScreen, DragsMoveNodesAndPanOnlyPastTheirThresholds)
{
    MapView *view = map("small");
    ASSERT_NE(view, nullptr);
    MapCanvas *canvas = view->canvas();
    canvas->zoom(0.5 / canvas->camera().scale, QPointF(0, 0));
    const QString web = str("Projects/Web");
    // A different subject is selected, so that a drag on Web that also selected it would be
    // noticed.
    canvas->setSelected(str("Areas/Health"));

    // 2.9 points on a node: a tap-sized wobble, no move (and, released, a tap that selects).
    QPointF at = *canvas->viewPoint(web);
    press(canvas, at);
    moveTo(canvas, at + QPointF(2.9, 0));
    EXPECT_TRUE(canvas->moved().isEmpty());
    release(canvas, at + QPointF(2.9, 0));

    // 100 points at scale 0.5 are 200 world units; the selection stays.
    canvas->setSelected(str("Areas/Health"));
    at = *canvas->viewPoint(web);
    press(canvas, at);
    // Two moves tell a total from a sum: at scale 0.5 they stand for 100 and 200 world units from
    // the press. Adding each to the last would give 300.
    moveTo(canvas, at + QPointF(50, 0));
    moveTo(canvas, at + QPointF(100, 0));
    release(canvas, at + QPointF(100, 0));
    expectNear(canvas->moved().value(web), QPointF(200, 0));
    EXPECT_EQ(canvas->selected(), std::optional(str("Areas/Health")));
    expectNear(*canvas->viewPoint(web), at + QPointF(100, 0));

    // 1.9 points on the empty canvas do not pan; 30 do.
    const QPointF empty(canvas->width() - 4, 4);
    // A node under this point would take the drag and the canvas would not pan, so the spot is
    // checked first.
    ASSERT_TRUE(canvas->nodeAt(empty).isEmpty());
    const MapCamera before = canvas->camera();
    press(canvas, empty);
    moveTo(canvas, empty + QPointF(0, 1.9));
    release(canvas, empty + QPointF(0, 1.9));
    EXPECT_EQ(canvas->camera(), before);
    press(canvas, empty);
    moveTo(canvas, empty + QPointF(-30, 10));
    release(canvas, empty + QPointF(-30, 10));
    // The first points up to the threshold are not lost: once the pan starts, the offset moves by
    // the full distance from the press.
    expectNear(canvas->camera().offset, before.offset + QPointF(-30, 10));
}

TEST_F(MapViewScreen, AResizeKeepsTheCamera)
{
    MapView *view = map("small");
    ASSERT_NE(view, nullptr);
    MapCanvas *canvas = view->canvas();
    const MapCamera fitted = canvas->camera();
    root->resize(1000, 700);
    settle();
    // Paints the canvas at its new size. The fit belongs to the first picture, so this one must
    // leave the camera alone.
    canvas->grab();
    EXPECT_NE(canvas->size(), QSize());
    EXPECT_EQ(canvas->camera(), fitted);
    // The buttons now zoom about the new centre.
    const QPointF centre(canvas->width() / 2.0, canvas->height() / 2.0);
    const QPointF world = canvas->camera().toWorld(centre);
    click(canvas->zoomControls()->zoomIn());
    expectNear(canvas->camera().toWorld(centre), world);
}

TEST_F(MapViewScreen, ARescanKeepsTheViewAndDropsAVanishedSelection)
{
    MapView *view = map("small");
    ASSERT_NE(view, nullptr);
    MapCanvas *canvas = view->canvas();
    canvas->setSelected(str("Projects/App"));
    // Moves the camera away from the fitted one; otherwise a rescan that fitted again could go
    // unnoticed.
    canvas->zoom(1.5, QPointF(10, 10));
    const MapCamera camera = canvas->camera();
    // Moving the folder out of Projects removes the subject and its one link to Web: four subjects
    // become three, three connections become two.
    ASSERT_TRUE(QDir(folder.path()).rename(str("Projects/App"), str("Archive-App")));
    model->rescan();
    settle();
    EXPECT_EQ(canvas->camera(), camera);
    EXPECT_EQ(labelText(view->panel(), str("panelTitle")), str("3 subjects"));
    EXPECT_EQ(labelText(view->panel(), str("panelSubtitle")), str("2 connections"));
}

// The layout runs on a pool thread: a snapshot applied while one runs waits for it, the older
// result is dropped unseen and the newest one is shown.
TEST_F(MapViewScreen, ASnapshotAppliedDuringALayoutSupersedesIt)
{
    MapView *view = map("small");
    ASSERT_NE(view, nullptr);
    const int shown = view->mapsShown();
    const VaultSnapshot before = model->snapshot();
    ASSERT_TRUE(QDir(folder.path()).rename(str("Projects/App"), str("Archive-App")));
    // Scans the changed folder without telling the model, so both snapshots are ready and can be
    // applied directly after each other.
    const VaultSnapshot after = model->vault()->scan();
    model->setSnapshot(before);
    model->setSnapshot(after);
    // Both arrive before either layout ends: the labels still tell the first map's counts.
    EXPECT_EQ(labelText(view->panel(), str("panelTitle")), str("4 subjects"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->mapsShown() > shown; }));
    settle();
    // One more map and not two: settle() gives a late result the chance to appear, so a superseded
    // layout that was shown after all would be counted here.
    EXPECT_EQ(view->mapsShown(), shown + 1);
    EXPECT_EQ(labelText(view->panel(), str("panelTitle")), str("3 subjects"));
    EXPECT_EQ(labelText(view->panel(), str("panelSubtitle")), str("2 connections"));
    EXPECT_EQ(view->canvas()->map().nodes.size(), 3);
}

} // namespace
} // namespace zelk::test
