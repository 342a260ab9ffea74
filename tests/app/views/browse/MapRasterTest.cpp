// The map's own drawing beside QPainter's: lines of every slant against QPainter's antialiased
// strokes, clipping and tiling that change no pixel, dots stamped as QPainter fills them, the
// picture moved by whole pixels; and the canvas's kept picture, panned, zoomed and rested,
// against a canvas drawn afresh at the same camera.
#include "TestSupport.h"

#include "views/browse/MapCanvas.h"
#include "views/browse/MapRaster.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace zelk::test {
namespace {

QImage blank(QSize size = QSize(120, 90))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage painted(const MapRaster::Stroke &stroke, QSize size = QSize(120, 90))
{
    QImage image = blank(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(stroke.color, stroke.width));
    painter.drawLine(stroke.from, stroke.to);
    return image;
}

QImage rastered(const QList<MapRaster::Stroke> &strokes, const QList<QRect> &clips, QSize size = QSize(120, 90))
{
    QImage image = blank(size);
    for (const QRect &clip : clips)
        MapRaster::strokeLines(image, clip, strokes);
    return image;
}

qint64 alphaSum(const QImage &image)
{
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

// The largest difference of any channel, over the pixels `counted` keeps (all by default).
int largestDifference(const QImage &a, const QImage &b, const std::function<bool(QPoint)> &counted = {})
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (counted && !counted(QPoint(x, y)))
                continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

struct LineCase
{
    const char *name;
    QPointF from, to;
    double width;
    QColor color;
};

void PrintTo(const LineCase &row, std::ostream *out) { *out << row.name; }

class MapRasterLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(MapRasterLines, CoverWhatQPainterCovers)
{
    const LineCase &row = GetParam();
    const MapRaster::Stroke stroke{row.from, row.to, row.width, row.color};
    const QImage theirs = painted(stroke);
    const QImage ours = rastered({stroke}, {QRect(0, 0, 120, 90)});
    // The same ink overall, and no pixel far from QPainter's: the line's shape and its
    // antialiasing agree, not only its length.
    const double total = double(alphaSum(theirs));
    ASSERT_GT(total, 0);
    EXPECT_NEAR(double(alphaSum(ours)) / total, 1.0, 0.04);
    // The caps are cut square to the axis rather than to the line; they lie under the nodes.
    const auto body = [&](QPoint p) {
        const double reach = row.width + 1.5;
        return QLineF(QPointF(p) + QPointF(0.5, 0.5), row.from).length() > reach
               && QLineF(QPointF(p) + QPointF(0.5, 0.5), row.to).length() > reach;
    };
    EXPECT_LE(largestDifference(ours, theirs, body), qAlpha(row.color.rgba()) * 0.2);
    // The colour is the stroke's wherever it lands.
    const QRgb middle = ours.pixel(((row.from + row.to) / 2).toPoint());
    EXPECT_GT(qAlpha(middle), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Map, MapRasterLines,
    ::testing::Values(LineCase{"level", {10.3, 40.5}, {100.8, 40.5}, 1.5, QColor(0, 0, 0, 30)},
                      LineCase{"upright", {60.5, 5.2}, {60.5, 80.7}, 1.5, QColor(0, 0, 0, 30)},
                      LineCase{"diagonal", {10, 10}, {80, 80}, 2, QColor(0x3d, 0x6b, 0x50)},
                      LineCase{"shallow", {5.5, 20.25}, {115.5, 49.75}, 1.5, QColor(20, 40, 60, 200)},
                      LineCase{"steep", {30.7, 85}, {52.1, 3.3}, 2, QColor(0x3d, 0x6b, 0x50)},
                      LineCase{"backwards", {110.2, 70.6}, {12.9, 31.1}, 1.5, QColor(255, 255, 255, 40)},
                      LineCase{"leavingThePicture", {-40, 20}, {160, 75}, 1.5, QColor(0, 0, 0, 30)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MapRaster, StrokesComposeInOrderAsSeparateDrawings)
{
    const QList<MapRaster::Stroke> strokes{{{10, 45}, {110, 45}, 2, QColor(0x3d, 0x6b, 0x50)},
                                           {{60, 5}, {60, 85}, 1.5, QColor(0, 0, 0, 30)},
                                           {{10, 20}, {110, 70}, 1.5, QColor(0, 0, 0, 30)}};
    QImage theirs = blank();
    QPainter painter(&theirs);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const MapRaster::Stroke &stroke : strokes) {
        painter.setPen(QPen(stroke.color, stroke.width));
        painter.drawLine(stroke.from, stroke.to);
    }
    painter.end();
    const QImage ours = rastered(strokes, {QRect(0, 0, 120, 90)});
    // Where the translucent line crosses the green one, it lies over it, as QPainter's does.
    const QImage green = rastered({strokes.first()}, {QRect(0, 0, 120, 90)});
    EXPECT_LT(qGreen(ours.pixel(60, 45)), qGreen(green.pixel(60, 45)));
    const auto crossing = [](QPoint p) { return QRect(55, 40, 10, 10).contains(p); };
    EXPECT_LE(largestDifference(ours, theirs, crossing), 3);
    const auto bodies = [](QPoint p) { return p.x() > 14 && p.x() < 106 && p.y() > 8 && p.y() < 82; };
    EXPECT_LE(largestDifference(ours, theirs, bodies), 60);
}

TEST(MapRaster, ClipsAndTilesChangeNoPixelInside)
{
    // Long strokes across many tiles, drawn whole and in pieces: a strip drawn alone must
    // match the whole picture exactly, or a panned map would show seams.
    const QSize size(700, 400);
    QList<MapRaster::Stroke> strokes;
    for (int i = 0; i < 40; ++i)
        strokes.append({{3.3 + i * 17.1, 1.7 + i * 3.9}, {690.2 - i * 11.3, 397.6 - i * 7.7}, i % 5 ? 1.5 : 2,
                        i % 5 ? QColor(0, 0, 0, 30) : QColor(0x3d, 0x6b, 0x50)});
    const QImage whole = rastered(strokes, {QRect(QPoint(), size)}, size);
    const QList<QRect> pieces{QRect(0, 0, 6, 400), QRect(6, 0, 300, 133), QRect(6, 133, 300, 267), QRect(306, 0, 394, 3),
                              QRect(306, 3, 394, 397)};
    const QImage pieced = rastered(strokes, pieces, size);
    EXPECT_LE(largestDifference(whole, pieced), 1);
    // Nothing lands outside the clip.
    const QImage clipped = rastered(strokes, {QRect(100, 100, 50, 50)}, size);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (!QRect(100, 100, 50, 50).contains(x, y)) {
                ASSERT_EQ(clipped.pixel(x, y), 0u) << x << "," << y;
            }
}

TEST(MapRaster, ZeroWidthOrLengthDrawsNothing)
{
    const QImage image = rastered({{{10, 10}, {10, 10}, 1.5, Qt::black}, {{10, 10}, {90, 60}, 0, Qt::black}}, {QRect(0, 0, 120, 90)});
    EXPECT_EQ(alphaSum(image), 0);
}

TEST(MapRaster, DotsAreQPaintersCirclesAtEveryEighthOfAPixel)
{
    const MapRaster::DotStamp dot(2, QColor(0, 0, 0, 40));
    for (const QPointF at : {QPointF(10, 10), QPointF(20.25, 10.5), QPointF(30.875, 11.125), QPointF(-1.5, 40.625)}) {
        QImage ours = blank(QSize(50, 50));
        dot.stamp(ours, ours.rect(), at);
        QImage theirs = blank(QSize(50, 50));
        QPainter painter(&theirs);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 40));
        painter.drawEllipse(QRectF(at, QSizeF(2, 2)));
        painter.end();
        EXPECT_LE(largestDifference(ours, theirs), 2) << at.x() << "," << at.y();
    }
    EXPECT_TRUE(dot.matches(2, QColor(0, 0, 0, 40)));
    EXPECT_FALSE(dot.matches(4, QColor(0, 0, 0, 40)));
}

// A scene painted at once against its parts drawn one after another by hand and by QPainter:
// the clip cleared (or the base copied in), the dots, the strokes, then the pictures in order.
TEST(MapRaster, AScenePaintsAsItsPartsDrawnInTurn)
{
    const QSize size(600, 300);
    QImage underneath(size, QImage::Format_ARGB32_Premultiplied);
    underneath.fill(QColor(200, 30, 30));
    QImage base(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            base.setPixel(x, y, qPremultiply(qRgba(x % 256, y % 256, 90, 40 + (x + y) % 200)));
    const MapRaster::DotStamp dot(2, QColor(0, 0, 0, 60));
    MapRaster::Scene scene;
    scene.dots = &dot;
    for (int y = -1; y < size.height(); y += 24)
        for (int x = -1; x < size.width(); x += 24)
            scene.dotCorners.append(QPointF(x + 0.375, y + 0.625));
    for (int i = 0; i < 30; ++i)
        scene.strokes.append({{2.5 + i * 19.3, 3.1 + i * 2.7}, {590.4 - i * 13.1, 296.2 - i * 9.4}, i % 4 ? 1.5 : 2,
                              i % 4 ? QColor(0, 0, 0, 30) : QColor(0x3d, 0x6b, 0x50)});
    // Overlapping translucent pictures, one reaching past the image, one across tile seams.
    QList<QImage> pictures;
    QList<QPoint> places{{40, 40}, {60, 52}, {250, 120}, {570, 280}, {-10, -8}};
    for (qsizetype i = 0; i < places.size(); ++i) {
        QImage picture(QSize(40 + 10 * int(i), 30), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(30 * int(i), 120, 200, 90 + 30 * int(i)));
        painter.drawEllipse(QRectF(1.3, 0.7, picture.width() - 3, 28.2));
        painter.end();
        pictures.append(picture);
    }
    for (qsizetype i = 0; i < places.size(); ++i)
        scene.sprites.append({&pictures[i], places[i]});
    const QRect clip(5, 3, 580, 290);

    for (const bool fromBase : {false, true}) {
        scene.base = fromBase ? &base : nullptr;
        QImage ours = underneath.copy();
        MapRaster::paint(ours, clip, scene);

        QImage theirs = underneath.copy();
        QPainter clear(&theirs);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        if (fromBase)
            clear.drawImage(clip, base, clip);
        else
            clear.fillRect(clip, Qt::transparent);
        clear.end();
        for (const QPointF &corner : std::as_const(scene.dotCorners))
            dot.stamp(theirs, clip, corner);
        MapRaster::strokeLines(theirs, clip, scene.strokes);
        QPainter painter(&theirs);
        painter.setClipRect(clip);
        for (const MapRaster::Sprite &sprite : std::as_const(scene.sprites))
            painter.drawImage(sprite.at, *sprite.image);
        painter.end();
        EXPECT_LE(largestDifference(ours, theirs), 2) << (fromBase ? "from a base" : "cleared");
        // Outside the clip nothing changed.
        EXPECT_EQ(largestDifference(ours, underneath, [&](QPoint at) { return !clip.contains(at); }), 0);
    }
}

struct ScrollCase
{
    const char *name;
    int dx, dy;
};

void PrintTo(const ScrollCase &row, std::ostream *out) { *out << row.name; }

class MapRasterScroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(MapRasterScroll, MovesEveryPixelByTheShift)
{
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 4, y * 5, (x + y) % 256, 255));
    const QImage before = image.copy();
    const int dx = GetParam().dx, dy = GetParam().dy;
    MapRaster::scroll(image, dx, dy);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QRect(0, 0, 64, 48).contains(x - dx, y - dy)) {
                ASSERT_EQ(image.pixel(x, y), before.pixel(x - dx, y - dy)) << x << "," << y;
            }
}

INSTANTIATE_TEST_SUITE_P(Map, MapRasterScroll,
                         ::testing::Values(ScrollCase{"right", 6, 0}, ScrollCase{"left", -7, 0}, ScrollCase{"down", 0, 3},
                                           ScrollCase{"up", 0, -5}, ScrollCase{"downLeft", -6, 3}, ScrollCase{"upRight", 9, -11},
                                           ScrollCase{"none", 0, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- The canvas's kept picture ---

ConnectionMap crowdedMap()
{
    ConnectionMap map;
    QRandomGenerator random(7);
    for (int i = 0; i < 40; ++i)
        map.nodes.append(GraphNode{QStringLiteral("Folder/Subject %1").arg(i), QStringLiteral("Subject %1").arg(i),
                                   i % 3 == 0 ? Bucket::projects : i % 3 == 1 ? Bucket::areas : Bucket::resources, i,
                                   random.generateDouble(), random.generateDouble()});
    for (int i = 0; i < 150; ++i) {
        const int a = int(random.bounded(40)), b = (a + 1 + int(random.bounded(39))) % 40;
        map.edges.append(GraphEdge{map.nodes[std::min(a, b)].id, map.nodes[std::max(a, b)].id, 1});
    }
    return map;
}

class MapCanvasPicture : public ::testing::Test
{
protected:
    // A canvas fitted to the crowded map at 900 by 700, not yet drawn.
    static std::unique_ptr<MapCanvas> canvas(const QString &selected = QStringLiteral("Folder/Subject 3"))
    {
        auto made = std::make_unique<MapCanvas>();
        made->resize(900, 700);
        made->setMap(crowdedMap());
        made->setSelected(selected);
        made->fit();
        return made;
    }
    static QImage picture(MapCanvas &canvas) { return canvas.grab().toImage().convertToFormat(QImage::Format_ARGB32); }
    // The canvas's first picture, drawn on threads: looked at again each time the canvas tells
    // that more of it is ready, until it is shown exactly.
    static QImage firstPicture(MapCanvas &canvas)
    {
        QSignalSpy ready(&canvas, &MapCanvas::pictureReady);
        QImage image = picture(canvas);
        while (!canvas.isExact()) {
            if (ready.isEmpty() && !ready.wait(20000))
                break;
            ready.clear();
            image = picture(canvas);
        }
        EXPECT_TRUE(canvas.isExact());
        return image;
    }
};

// Nothing of the first picture is drawn on the spot: the background shows until the threads
// are done, then the whole map at once, as a canvas drawn afresh shows it.
TEST_F(MapCanvasPicture, TheFirstPictureIsDrawnApartWhileTheBackgroundShows)
{
    auto first = canvas();
    const QImage look = picture(*first);
    EXPECT_FALSE(first->isExact());
    // Only the legend and the zoom controls show over the background.
    QImage background(look.size(), look.format());
    background.fill(look.pixel(0, 0));
    const auto outside = [&](QPoint p) {
        const QPointF at = QPointF(p) / look.devicePixelRatio();
        for (const QWidget *child : {static_cast<QWidget *>(first->legend()), static_cast<QWidget *>(first->zoomControls())})
            if (QRectF(child->geometry()).adjusted(-1, -1, 1, 1).contains(at))
                return false;
        return true;
    };
    EXPECT_EQ(largestDifference(look, background, outside), 0) << "more than the background shows";
    const QImage drawn = firstPicture(*first);
    EXPECT_GT(largestDifference(drawn, look), 50);
    EXPECT_EQ(largestDifference(drawn, firstPicture(*canvas())), 0);
}

TEST_F(MapCanvasPicture, PansDrawOnlyTheBaredStripsYetMatchAFreshPicture)
{
    auto moving = canvas();
    firstPicture(*moving);
    const double ratio = moving->devicePixelRatioF();
    QPointF total;
    // Steps of whole device pixels move the kept picture; the long one is more than it holds
    // and draws afresh.
    for (const QPointF pixels : {QPointF(6, 3), QPointF(-40, 17), QPointF(0, -9), QPointF(1200, 0), QPointF(-1203, -3)}) {
        const QPointF step = pixels / ratio;
        moving->pan(step);
        total += step;
        picture(*moving);
        EXPECT_TRUE(moving->isExact());
    }
    auto fresh = canvas();
    fresh->pan(total);
    EXPECT_LE(largestDifference(picture(*moving), firstPicture(*fresh)), 2);

    // Half a device pixel lands on a whole one until the camera rests, then is drawn exactly.
    moving->pan(QPointF(0.5, -0.5) / ratio);
    auto later = canvas();
    later->pan(total + QPointF(0.5, -0.5) / ratio);
    picture(*moving);
    EXPECT_FALSE(moving->isExact());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            picture(*moving);
            return moving->isExact();
        },
        5000));
    EXPECT_LE(largestDifference(picture(*moving), firstPicture(*later)), 2);
}

TEST_F(MapCanvasPicture, AZoomShowsTheLastPictureScaledUntilTheCameraRests)
{
    auto zooming = canvas();
    firstPicture(*zooming);
    zooming->zoom(1.25, QPointF(300, 200));
    picture(*zooming);
    EXPECT_FALSE(zooming->isExact());
    // Pictures asked for meanwhile do not postpone the exact one.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            picture(*zooming);
            return zooming->isExact();
        },
        5000));
    auto fresh = canvas();
    fresh->zoom(1.25, QPointF(300, 200));
    EXPECT_LE(largestDifference(picture(*zooming), firstPicture(*fresh)), 2);
    // A zoom out past what the kept picture holds draws afresh at once: no bare border.
    zooming->zoom(0.4, QPointF(450, 350));
    picture(*zooming);
    EXPECT_TRUE(zooming->isExact());
}

// A map set anew (the vault changed) is drawn on a thread, the picture before shown until it is
// done; then the canvas shows exactly what a fresh canvas draws of the new map.
TEST_F(MapCanvasPicture, ANewMapKeepsThePictureBeforeUntilItsOwnIsDrawn)
{
    auto shown = canvas();
    const QImage before = firstPicture(*shown);
    ConnectionMap changed = crowdedMap();
    changed.edges.remove(0, 100);
    changed.nodes[7].name = QStringLiteral("Renamed subject");
    shown->setMap(changed);
    EXPECT_EQ(largestDifference(picture(*shown), before), 0);
    EXPECT_FALSE(shown->isExact());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            picture(*shown);
            return shown->isExact();
        },
        5000));
    auto fresh = canvas();
    fresh->setMap(changed);
    const QImage after = picture(*shown);
    EXPECT_LE(largestDifference(after, firstPicture(*fresh)), 2);
    EXPECT_GT(largestDifference(after, before), 50);
}

TEST_F(MapCanvasPicture, ASelectionOrADraggedNodeDrawsThePictureAgain)
{
    auto shown = canvas();
    firstPicture(*shown);
    shown->setSelected(QStringLiteral("Folder/Subject 11"));
    const QImage selected = picture(*shown);
    EXPECT_LE(largestDifference(selected, firstPicture(*canvas(QStringLiteral("Folder/Subject 11")))), 2);
    EXPECT_GT(largestDifference(selected, firstPicture(*canvas())), 50);

    // A drag of a node by the mouse: the node and its edges are drawn where it went.
    const QPointF from = *shown->viewPoint(QStringLiteral("Folder/Subject 5"));
    QMouseEvent press(QEvent::MouseButtonPress, from, shown->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(shown.get(), &press);
    QMouseEvent move(QEvent::MouseMove, from + QPointF(60, 40), shown->mapToGlobal(from + QPointF(60, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(shown.get(), &move);
    const QImage dragged = picture(*shown);
    EXPECT_GT(largestDifference(dragged, selected), 50);
    const QPointF to = *shown->viewPoint(QStringLiteral("Folder/Subject 5"));
    EXPECT_NEAR(to.x() - from.x(), 60, 1e-6);
    const QPoint at = (to * dragged.devicePixelRatio()).toPoint();
    EXPECT_NE(dragged.pixel(at), selected.pixel(at));
}

void mouse(MapCanvas &canvas, QEvent::Type type, QPointF at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, canvas.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &event);
}

TEST_F(MapCanvasPicture, ADragMovesItsNodeOverAKeptPictureAndIsDrawnExactlyOnceItEnds)
{
    const QString node = QStringLiteral("Folder/Subject 5");
    const QList<QPointF> steps{QPointF(30, 10), QPointF(45, 25), QPointF(60, 40)};
    auto dragged = canvas();
    firstPicture(*dragged);
    const QPointF from = *dragged->viewPoint(node);
    mouse(*dragged, QEvent::MouseButtonPress, from);
    QImage during;
    for (const QPointF step : steps) {
        mouse(*dragged, QEvent::MouseMove, from + step);
        during = picture(*dragged);
    }
    // The same drag with no picture drawn until it ends: the whole picture drawn at once.
    auto fresh = canvas();
    mouse(*fresh, QEvent::MouseButtonPress, from);
    for (const QPointF step : steps)
        mouse(*fresh, QEvent::MouseMove, from + step);
    mouse(*fresh, QEvent::MouseButtonRelease, from + steps.last());
    const QImage exact = firstPicture(*fresh);

    // While dragged, the node's edges lie over the others: only where they cross may it differ.
    EXPECT_FALSE(dragged->isExact());
    int differing = 0;
    for (int y = 0; y < exact.height(); ++y)
        for (int x = 0; x < exact.width(); ++x) {
            const QRgb p = during.pixel(x, y), q = exact.pixel(x, y);
            differing += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) > 2;
        }
    EXPECT_GT(largestDifference(during, firstPicture(*canvas())), 50);
    EXPECT_LT(differing, exact.width() * exact.height() / 1000);
    const QPoint at = (*dragged->viewPoint(node) * during.devicePixelRatio()).toPoint();
    EXPECT_EQ(during.pixel(at), exact.pixel(at));

    mouse(*dragged, QEvent::MouseButtonRelease, from + steps.last());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            picture(*dragged);
            return dragged->isExact();
        },
        5000));
    EXPECT_LE(largestDifference(picture(*dragged), exact), 2);
}

} // namespace
} // namespace zelk::test
