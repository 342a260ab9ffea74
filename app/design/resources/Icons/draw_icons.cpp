// Draws the line pictures of this folder (64 by 64, black on transparent, tinted at run time).
// Not part of the build; run it again after changing a drawing:
//   g++ -std=c++20 -fPIC draw_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_icons
//   QT_QPA_PLATFORM=offscreen /tmp/draw_icons app/design/resources/Icons
// Strokes are 5 px with round caps and joins, inside the 6..58 box like inbox.png.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>
#include <map>

namespace {

// The pen width that main sets for each picture. Half of it falls on either side of a path, so a
// vertical line at x 32 inks from 29.5 to 34.5; leave that margin when placing shapes side by
// side.
constexpr qreal stroke = 5.0;

using Drawing = std::function<void(QPainter &)>;

// Goes through QPointF because the rays of "sun" end at fractional points, which integer
// coordinates would cut off. The round caps add 2.5 beyond both ends.
void line(QPainter &p, qreal x1, qreal y1, qreal x2, qreal y2) { p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); }

// Draws an open run of segments and never fills it. To close a shape, repeat the first point at
// the end, as "crown" and "shape-sticky" do.
void poly(QPainter &p, std::initializer_list<QPointF> points) { p.drawPolyline(QPolygonF(QList<QPointF>(points))); }

// Fills the circle without a pen, so `r` is the whole radius; the usual stroke would add 2.5 to
// it. The save and restore pair gives the caller back its pen and empty brush, so lines drawn
// after a dot still come out as strokes.
void dot(QPainter &p, qreal x, qreal y, qreal r)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(x, y), r, r);
    p.restore();
}

// Outlines a folder whose tab has its upper edge at `top`, while the bottom stays at 54. The
// body's upper edge lies 6 lower than the tab: with 10, the tab runs along y 10 to x 24, slants to
// (29, 16) and goes on at 16. Each rounded corner is a quadTo with the square corner as its
// control point.
QPainterPath folderPath(qreal top)
{
    QPainterPath path;
    path.moveTo(8, 50);
    path.lineTo(8, top + 4);
    path.quadTo(8, top, 12, top);
    path.lineTo(24, top);
    path.lineTo(29, top + 6);
    path.lineTo(52, top + 6);
    path.quadTo(56, top + 6, 56, top + 10);
    path.lineTo(56, 50);
    path.quadTo(56, 54, 52, 54);
    path.lineTo(12, 54);
    // Ends on the point where moveTo began, which shuts the outline without closeSubpath.
    path.quadTo(8, 54, 8, 50);
    return path;
}

// Maps a file name without its suffix to the function that paints it. A drawing may count on the
// state main prepares: a black round pen, no brush and no transform. Names must be unique, since
// the map keeps a single entry for a repeated key. Iteration follows the sorted keys, not the
// order written here.
const std::map<QString, Drawing> &drawings()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid while main loops over it.
    static const std::map<QString, Drawing> all = {
        {QStringLiteral("sun"), [](QPainter &p) {
             p.drawEllipse(QPointF(32, 32), 10, 10);
             for (int i = 0; i < 8; ++i) {
                 // Eight rays, 45 degrees apart, each from radius 17 to 24: i = 0 gives (49, 32)
                 // to (56, 32). The disc inks out to 12.5 and a ray's cap starts at 14.5, which
                 // leaves a gap of 2.
                 const qreal a = i * M_PI / 4;
                 line(p, 32 + 17 * qCos(a), 32 + 17 * qSin(a), 32 + 24 * qCos(a), 32 + 24 * qSin(a));
             }
         }},
        {QStringLiteral("notes"), [](QPainter &p) {
             QPainterPath page;
             page.moveTo(40, 8);
             page.lineTo(16, 8);
             page.quadTo(12, 8, 12, 12);
             page.lineTo(12, 52);
             page.quadTo(12, 56, 16, 56);
             page.lineTo(48, 56);
             page.quadTo(52, 56, 52, 52);
             page.lineTo(52, 20);
             // Closing draws the slanted cut from (52, 20) back to (40, 8); the polyline below
             // adds the other two sides of the folded corner.
             page.closeSubpath();
             p.drawPath(page);
             poly(p, {{40, 8}, {40, 20}, {52, 20}});
             line(p, 21, 32, 43, 32);
             line(p, 21, 43, 37, 43);
         }},
        {QStringLiteral("file"), [](QPainter &p) {
             // The same page as in "notes", 2 units narrower on either side and without the text
             // lines.
             QPainterPath page;
             page.moveTo(38, 8);
             page.lineTo(18, 8);
             page.quadTo(14, 8, 14, 12);
             page.lineTo(14, 52);
             page.quadTo(14, 56, 18, 56);
             page.lineTo(46, 56);
             page.quadTo(50, 56, 50, 52);
             page.lineTo(50, 20);
             page.closeSubpath();
             p.drawPath(page);
             poly(p, {{38, 8}, {38, 20}, {50, 20}});
         }},
        {QStringLiteral("tasks"), [](QPainter &p) {
             p.drawRoundedRect(QRectF(8, 8, 48, 48), 8, 8);
             poly(p, {{20, 33}, {28, 41}, {44, 23}});
         }},
        {QStringLiteral("check"), [](QPainter &p) { poly(p, {{12, 34}, {25, 47}, {52, 18}}); }},
        {QStringLiteral("chevron-right"), [](QPainter &p) { poly(p, {{24, 12}, {44, 32}, {24, 52}}); }},
        {QStringLiteral("arrow-up"), [](QPainter &p) {
             line(p, 32, 54, 32, 12);
             poly(p, {{14, 30}, {32, 12}, {50, 30}});
         }},
        {QStringLiteral("hash"), [](QPainter &p) {
             line(p, 26, 8, 20, 56);
             line(p, 44, 8, 38, 56);
             line(p, 10, 23, 56, 23);
             line(p, 8, 41, 54, 41);
         }},
        {QStringLiteral("crown"), [](QPainter &p) {
             // The first point is repeated at the end because a polyline does not close itself.
             poly(p, {{10, 46}, {8, 18}, {22, 32}, {32, 12}, {42, 32}, {56, 18}, {54, 46}, {10, 46}});
             line(p, 12, 54, 52, 54);
         }},
        {QStringLiteral("diagrams"), [](QPainter &p) {
             p.drawRoundedRect(QRectF(8, 8, 18, 18), 4, 4);
             p.drawRoundedRect(QRectF(38, 38, 18, 18), 4, 4);
             p.drawEllipse(QPointF(47, 17), 9, 9);
             // The elbow leaves the first square at the middle of its lower edge, (17, 26), and
             // meets the second at its left edge, x 38. The line after it ends at 38 too, where
             // the circle begins (47 - 9). Move a shape and its connector must follow.
             poly(p, {{17, 26}, {17, 47}, {38, 47}});
             line(p, 26, 17, 38, 17);
         }},
        {QStringLiteral("review"), [](QPainter &p) {
             p.drawRoundedRect(QRectF(8, 12, 48, 44), 6, 6);
             line(p, 8, 25, 56, 25);
             line(p, 21, 7, 21, 16);
             line(p, 43, 7, 43, 16);
             dot(p, 22, 37, 3.2);
             dot(p, 32, 37, 3.2);
             dot(p, 42, 37, 3.2);
             dot(p, 22, 46, 3.2);
             dot(p, 32, 46, 3.2);
         }},
        {QStringLiteral("mail"), [](QPainter &p) {
             p.drawRoundedRect(QRectF(7, 14, 50, 36), 6, 6);
             poly(p, {{10, 19}, {32, 35}, {54, 19}});
         }},
        {QStringLiteral("chat"), [](QPainter &p) {
             QPainterPath bubble;
             bubble.moveTo(14, 10);
             bubble.lineTo(50, 10);
             bubble.quadTo(56, 10, 56, 16);
             bubble.lineTo(56, 38);
             bubble.quadTo(56, 44, 50, 44);
             bubble.lineTo(28, 44);
             // The tail interrupts the lower edge: out from (28, 44) to the tip at (16, 54), then
             // back up to (17, 44).
             bubble.lineTo(16, 54);
             bubble.lineTo(17, 44);
             bubble.lineTo(14, 44);
             bubble.quadTo(8, 44, 8, 38);
             bubble.lineTo(8, 16);
             bubble.quadTo(8, 10, 14, 10);
             p.drawPath(bubble);
         }},
        {QStringLiteral("folder"), [](QPainter &p) { p.drawPath(folderPath(10)); }},
        {QStringLiteral("folder-open"), [](QPainter &p) {
             // Nothing is filled, so the front cannot hide what lies behind it. The back is
             // therefore left open and stops at (52, 26), on the front's upper edge.
             QPainterPath back;
             back.moveTo(12, 54);
             back.quadTo(8, 54, 8, 50);
             back.lineTo(8, 14);
             back.quadTo(8, 10, 12, 10);
             back.lineTo(24, 10);
             back.lineTo(29, 16);
             back.lineTo(48, 16);
             back.quadTo(52, 16, 52, 20);
             back.lineTo(52, 26);
             p.drawPath(back);
             QPainterPath front;
             front.moveTo(12, 54);
             front.lineTo(19, 30);
             front.quadTo(20, 26, 24, 26);
             front.lineTo(55, 26);
             front.quadTo(59, 26, 58, 30);
             front.lineTo(52, 51);
             front.quadTo(51, 54, 48, 54);
             front.closeSubpath();
             p.drawPath(front);
         }},
        {QStringLiteral("areas"), [](QPainter &p) {
             p.drawRoundedRect(QRectF(8, 8, 20, 20), 5, 5);
             p.drawRoundedRect(QRectF(36, 8, 20, 20), 5, 5);
             p.drawRoundedRect(QRectF(8, 36, 20, 20), 5, 5);
             p.drawRoundedRect(QRectF(36, 36, 20, 20), 5, 5);
         }},
        {QStringLiteral("resources"), [](QPainter &p) {
             // Books on a shelf.
             p.drawRoundedRect(QRectF(9, 10, 12, 44), 3, 3);
             p.drawRoundedRect(QRectF(21, 16, 12, 38), 3, 3);
             QTransform leaning;
             // Points are rotated first and moved second, so the book turns about its lower left
             // corner, which lands on (40, 54). Negative angles turn counter-clockwise on screen:
             // the rectangle's upper left corner (0, -40) comes out near (29, 15.5), leaning left
             // onto the second book.
             leaning.translate(40, 54);
             leaning.rotate(-16);
             p.save();
             // `true` combines the tilt with the painter's current transform instead of replacing
             // it.
             p.setTransform(leaning, true);
             p.drawRoundedRect(QRectF(0, -40, 12, 40), 3, 3);
             p.restore();
         }},
        {QStringLiteral("archive"), [](QPainter &p) {
             p.drawRoundedRect(QRectF(7, 10, 50, 12), 3, 3);
             // Left open at the top, where the lower edge of the lid, at y 22, closes it.
             QPainterPath box;
             box.moveTo(11, 22);
             box.lineTo(11, 50);
             box.quadTo(11, 54, 15, 54);
             box.lineTo(49, 54);
             box.quadTo(53, 54, 53, 50);
             box.lineTo(53, 22);
             p.drawPath(box);
             line(p, 25, 33, 39, 33);
         }},
        {QStringLiteral("more"), [](QPainter &p) {
             dot(p, 14, 32, 4.2);
             dot(p, 32, 32, 4.2);
             dot(p, 50, 32, 4.2);
         }},
        {QStringLiteral("settings"), [](QPainter &p) {
             // A gear: eight teeth round a ring, and the axle hole.
             QPainterPath gear;
             const int teeth = 8;
             for (int i = 0; i < teeth * 4; ++i) {
                 // Four points per tooth make 32 points, 11.25 degrees apart. The half step back
                 // centres the first tooth on angle 0: points 0 and 1 sit at -5.6 and +5.6
                 // degrees.
                 const qreal a = (i - 0.5) * 2 * M_PI / (teeth * 4);
                 // The first two points of each four form the tooth's top at radius 24, the other
                 // two the valley at 18. So points 0 and 1 are about (55.9, 29.6) and (55.9,
                 // 34.4), and point 2 drops in to about (49.2, 37.2).
                 const qreal r = (i % 4 == 0 || i % 4 == 1) ? 24 : 18;
                 const QPointF point(32 + r * qCos(a), 32 + r * qSin(a));
                 // The first point has to be a moveTo; a lineTo on the empty path would start from
                 // (0, 0).
                 if (i == 0)
                     gear.moveTo(point);
                 else
                     gear.lineTo(point);
             }
             gear.closeSubpath();
             p.drawPath(gear);
             p.drawEllipse(QPointF(32, 32), 7, 7);
         }},
        {QStringLiteral("chevron-left"), [](QPainter &p) { poly(p, {{40, 12}, {20, 32}, {40, 52}}); }},
        {QStringLiteral("plus"), [](QPainter &p) {
             line(p, 32, 11, 32, 53);
             line(p, 11, 32, 53, 32);
         }},
        {QStringLiteral("minus"), [](QPainter &p) { line(p, 11, 32, 53, 32); }},
        {QStringLiteral("search"), [](QPainter &p) {
             p.drawEllipse(QPointF(27, 27), 16, 16);
             // The lens's edge at 45 degrees is near (38.3, 38.3), so a handle starting at 39
             // touches the ring.
             line(p, 39, 39, 54, 54);
         }},
        {QStringLiteral("pen"), [](QPainter &p) {
             QPainterPath pen;
             pen.moveTo(40, 12);
             pen.lineTo(52, 24);
             pen.lineTo(22, 54);
             pen.lineTo(9, 55);
             pen.lineTo(10, 42);
             pen.closeSubpath();
             p.drawPath(pen);
             // Parallel to the blunt end and 6 units further down both long edges, so its ends lie
             // exactly on the outline.
             line(p, 34, 18, 46, 30);
         }},
        {QStringLiteral("home"), [](QPainter &p) {
             poly(p, {{7, 31}, {32, 9}, {57, 31}});
             QPainterPath house;
             // The walls start at y 26, just below the roof line, which is at about 24.8 above x
             // 14, so the strokes overlap and the open top does not show.
             house.moveTo(14, 26);
             house.lineTo(14, 51);
             house.quadTo(14, 55, 18, 55);
             house.lineTo(46, 55);
             house.quadTo(50, 55, 50, 51);
             house.lineTo(50, 26);
             p.drawPath(house);
             poly(p, {{27, 55}, {27, 40}, {37, 40}, {37, 55}});
         }},
        {QStringLiteral("map"), [](QPainter &p) {
             QPainterPath map;
             map.moveTo(7, 15);
             map.lineTo(23, 9);
             map.lineTo(41, 15);
             map.lineTo(57, 9);
             map.lineTo(57, 49);
             map.lineTo(41, 55);
             map.lineTo(23, 49);
             map.lineTo(7, 55);
             map.closeSubpath();
             p.drawPath(map);
             // The creases run between the outline's bends at x 23 and 41; they must move with
             // those corners.
             line(p, 23, 9, 23, 49);
             line(p, 41, 15, 41, 55);
         }},
        {QStringLiteral("store-add"), [](QPainter &p) {
             // A shop front with an awning, and a plus for adding to the vault.
             QPainterPath awning;
             awning.moveTo(8, 22);
             awning.lineTo(12, 9);
             awning.lineTo(52, 9);
             awning.lineTo(56, 22);
             awning.closeSubpath();
             p.drawPath(awning);
             // The floor stops at x 32, and the right wall below stops at y 34, to leave room for
             // the plus centred on (46, 47).
             poly(p, {{12, 22}, {12, 55}, {32, 55}});
             line(p, 52, 22, 52, 34);
             line(p, 46, 38, 46, 56);
             line(p, 37, 47, 55, 47);
         }},
        {QStringLiteral("guides"), [](QPainter &p) {
             // An open book.
             QPainterPath book;
             book.moveTo(32, 17);
             book.quadTo(21, 10, 7, 12);
             book.lineTo(7, 50);
             book.quadTo(21, 48, 32, 55);
             book.quadTo(43, 48, 57, 50);
             book.lineTo(57, 12);
             book.quadTo(43, 10, 32, 17);
             p.drawPath(book);
             line(p, 32, 17, 32, 54);
         }},
        {QStringLiteral("ai"), [](QPainter &p) {
             // A four-pointed spark and a small one.
             auto spark = [&p](qreal cx, qreal cy, qreal r) {
                 QPainterPath path;
                 path.moveTo(cx, cy - r);
                 // With the centre as control point, the sides bend inwards to make a star. For
                 // the big spark the curve from (27, 16) to (47, 36) passes through (32, 31),
                 // where a straight side would pass through (37, 26).
                 path.quadTo(cx, cy, cx + r, cy);
                 path.quadTo(cx, cy, cx, cy + r);
                 path.quadTo(cx, cy, cx - r, cy);
                 path.quadTo(cx, cy, cx, cy - r);
                 p.drawPath(path);
             };
             spark(27, 36, 20);
             spark(48, 15, 8);
         }},
        {QStringLiteral("sync"), [](QPainter &p) {
             const QRectF ring(11, 11, 42, 42);
             // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock. The
             // arcs cover 30 to 170 and 210 to 350 degrees, leaving two gaps of 40 for the arrow
             // heads.
             p.drawArc(ring, 30 * 16, 140 * 16);
             p.drawArc(ring, 210 * 16, 140 * 16);
             // Arrow heads at the arcs' ends, pointing along the turn.
             for (const qreal end : {170.0, 350.0}) {
                 const qreal a = qDegreesToRadians(end);
                 // Screen y grows downwards, hence the minus on the sine. At 170 degrees the tip
                 // is about (11.3, 28.4), with 21 being the ring's radius.
                 const QPointF tip(32 + 21 * qCos(a), 32 - 21 * qSin(a));
                 // Unit vector of counter-clockwise travel: at 170 degrees about (-0.17, 0.98), so
                 // the left head points down. `across` points outwards from the centre, and the
                 // barbs lie 9 back from the tip and 8 to either side.
                 const QPointF along(-qSin(a), -qCos(a));
                 const QPointF across(qCos(a), -qSin(a));
                 poly(p, {tip - 9 * along + 8 * across, tip, tip - 9 * along - 8 * across});
             }
         }},
        {QStringLiteral("cursor"), [](QPainter &p) {
             QPainterPath arrow;
             arrow.moveTo(16, 9);
             arrow.lineTo(48, 34);
             arrow.lineTo(33, 36);
             arrow.lineTo(42, 53);
             arrow.lineTo(35, 56);
             arrow.lineTo(27, 39);
             arrow.lineTo(16, 49);
             arrow.closeSubpath();
             p.drawPath(arrow);
         }},
        {QStringLiteral("shape-rectangle"), [](QPainter &p) { p.drawRoundedRect(QRectF(9, 15, 46, 34), 5, 5); }},
        {QStringLiteral("shape-ellipse"), [](QPainter &p) { p.drawEllipse(QRectF(8, 14, 48, 36)); }},
        {QStringLiteral("shape-diamond"), [](QPainter &p) {
             QPainterPath diamond;
             diamond.moveTo(32, 8);
             diamond.lineTo(56, 32);
             diamond.lineTo(32, 56);
             diamond.lineTo(8, 32);
             diamond.closeSubpath();
             p.drawPath(diamond);
         }},
        {QStringLiteral("shape-sticky"), [](QPainter &p) {
             // The short diagonals bevel three corners by 2 units; the last segment, from (54, 40)
             // to (40, 54), cuts off the fourth, and the next polyline draws its fold.
             poly(p, {{40, 54}, {12, 54}, {10, 52}, {10, 12}, {12, 10}, {52, 10}, {54, 12}, {54, 40}, {40, 54}});
             poly(p, {{40, 54}, {40, 40}, {54, 40}});
         }},
        {QStringLiteral("shape-text"), [](QPainter &p) {
             line(p, 12, 12, 52, 12);
             line(p, 12, 12, 12, 18);
             line(p, 52, 12, 52, 18);
             line(p, 32, 12, 32, 52);
             line(p, 24, 52, 40, 52);
         }},
        {QStringLiteral("reply"), [](QPainter &p) {
             QPainterPath turn;
             turn.moveTo(14, 30);
             turn.lineTo(36, 30);
             // The first control point is level with the shaft and the second straight above the
             // end, so the curve leaves horizontally without a kink and arrives vertically.
             turn.cubicTo(48, 30, 54, 38, 54, 50);
             p.drawPath(turn);
             poly(p, {{26, 18}, {13, 30}, {26, 42}});
         }},
        {QStringLiteral("reply-all"), [](QPainter &p) {
             QPainterPath turn;
             // The shaft starts at 22, behind the right-hand head; the second head, 11 units
             // further left, has no shaft of its own.
             turn.moveTo(22, 30);
             turn.lineTo(38, 30);
             turn.cubicTo(49, 30, 55, 38, 55, 50);
             p.drawPath(turn);
             poly(p, {{32, 18}, {20, 30}, {32, 42}});
             poly(p, {{21, 18}, {9, 30}, {21, 42}});
         }},
        {QStringLiteral("flag"), [](QPainter &p) {
             line(p, 15, 8, 15, 57);
             QPainterPath cloth;
             cloth.moveTo(15, 11);
             cloth.cubicTo(25, 6, 33, 16, 43, 11);
             cloth.lineTo(50, 9);
             cloth.lineTo(50, 35);
             // Drawn from right to left, so the control offsets swap: both edges rise on the left
             // and dip on the right, and the cloth keeps its height through the wave. The pole
             // serves as its left side.
             cloth.cubicTo(40, 40, 32, 30, 22, 35);
             cloth.lineTo(15, 37);
             p.drawPath(cloth);
         }},
        {QStringLiteral("undo"), [](QPainter &p) {
             QPainterPath turn;
             turn.moveTo(14, 26);
             turn.lineTo(38, 26);
             // Two curves meeting at (54, 40) make the half turn from y 26 down to 54.
             turn.cubicTo(48, 26, 54, 33, 54, 40);
             turn.cubicTo(54, 47, 48, 54, 38, 54);
             turn.lineTo(26, 54);
             p.drawPath(turn);
             poly(p, {{24, 15}, {13, 26}, {24, 37}});
         }},
        {QStringLiteral("redo"), [](QPainter &p) {
             QPainterPath turn;
             // The mirror image of "undo", with each x replaced by 64 - x (14 becomes 50, 54
             // becomes 10). Change both together.
             turn.moveTo(50, 26);
             turn.lineTo(26, 26);
             turn.cubicTo(16, 26, 10, 33, 10, 40);
             turn.cubicTo(10, 47, 16, 54, 26, 54);
             turn.lineTo(38, 54);
             p.drawPath(turn);
             poly(p, {{40, 15}, {51, 26}, {40, 37}});
         }},
        {QStringLiteral("line-style"), [](QPainter &p) {
             QPainterPath curve;
             curve.moveTo(10, 52);
             curve.cubicTo(10, 22, 54, 42, 54, 12);
             p.drawPath(curve);
             dot(p, 10, 52, 5);
             dot(p, 54, 12, 5);
         }},
        {QStringLiteral("arrow"), [](QPainter &p) {
             line(p, 10, 32, 52, 32);
             poly(p, {{38, 18}, {52, 32}, {38, 46}});
         }},
        {QStringLiteral("duplicate"), [](QPainter &p) {
             p.drawRoundedRect(QRectF(22, 22, 32, 32), 5, 5);
             // Just the visible part of the sheet behind: it stops at (42, 14) and (14, 42), 8
             // units short of the front sheet's edges at 22, since an unfilled front would let the
             // rest show through.
             poly(p, {{42, 14}, {42, 12}, {40, 10}, {12, 10}, {10, 12}, {10, 40}, {12, 42}, {14, 42}});
         }},
        {QStringLiteral("delete"), [](QPainter &p) {
             line(p, 9, 16, 55, 16);
             poly(p, {{24, 16}, {24, 9}, {40, 9}, {40, 16}});
             // Open at the top, where the lid line at y 16 closes it; the sides taper from 36 wide
             // to 30.
             poly(p, {{14, 16}, {17, 55}, {47, 55}, {50, 16}});
             line(p, 27, 26, 27, 45);
             line(p, 37, 26, 37, 45);
         }},
    };
    return all;
}

} // namespace

// Writes one PNG per entry and returns 1 at the first that cannot be saved, leaving those already
// written in place.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Without an argument the pictures go to the current directory. The folder must exist, as
    // saving does not create it.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    for (const auto &[name, draw] : drawings()) {
        QImage image(64, 64, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, so it has to be cleared before anything is
        // painted.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Each image gets a new painter, so a drawing's changes to pen or brush cannot reach the
        // next one.
        painter.setPen(QPen(Qt::black, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        draw(painter);
        // Painting has to be finished before the image is saved.
        painter.end();
        // QImage picks the file format from the suffix.
        if (!image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")))
            return 1;
    }
    return 0;
}
