// The drawing primitives every diagram picture shares: the colours of stored colour values
// (presets, custom "#" colours and everything that falls back to the default), the node
// outlines drawn into an image, and the smoothed pen curve sampled against its quadratics.
#include "design/DiagramPrimitives.h"
#include "design/Shapes.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace zelk;

namespace {

// ---- Colours ------------------------------------------------------------------------------

struct ColourCase
{
    const char *name;
    friend void PrintTo(const ColourCase &c, std::ostream *os) { *os << c.name; }
    // Null is no colour at all.
    const char *value;
    ZColor fill;
    quint32 stroke;
};

constexpr ZColor panelFill = Theme::panel;
constexpr quint32 defaultStroke = 0x3E6B4F;

class DiagramPrimitivesColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(DiagramPrimitivesColours, FillAndStroke)
{
    const ColourCase &c = GetParam();
    const std::optional<QString> value = c.value ? std::optional(QString::fromUtf8(c.value)) : std::nullopt;
    const DiagramColors colours = DiagramPalette::colors(value);
    EXPECT_EQ(colours.fill, c.fill) << std::hex << colours.fill.light << " " << colours.fill.dark << " "
                                    << colours.fill.opacity;
    EXPECT_EQ(colours.stroke, QColor(QRgb(c.stroke))) << colours.stroke.name().toStdString();
    EXPECT_EQ(colours.stroke.alpha(), 255);
}

INSTANTIATE_TEST_SUITE_P(Cases, DiagramPrimitivesColours, ::testing::Values(
    ColourCase{"none", nullptr, panelFill, defaultStroke},
    ColourCase{"empty", "", panelFill, defaultStroke},
    ColourCase{"zero", "0", panelFill, defaultStroke},
    ColourCase{"seven", "7", panelFill, defaultStroke},
    ColourCase{"leadingZero", "01", panelFill, defaultStroke},
    ColourCase{"leadingSpace", " 1", panelFill, defaultStroke},
    ColourCase{"trailingSpace", "4 ", panelFill, defaultStroke},
    ColourCase{"hashAlone", "#", panelFill, defaultStroke},
    ColourCase{"letterBeyondF", "#G12345", panelFill, defaultStroke},
    ColourCase{"hexPrefix", "#0x12", panelFill, defaultStroke},
    ColourCase{"blankAfterHash", "# 12345", panelFill, defaultStroke},
    ColourCase{"plusSign", "#+12345", panelFill, defaultStroke},
    ColourCase{"moreThan32Bits", "#123456789", panelFill, defaultStroke},
    ColourCase{"noHash", "2F855A", panelFill, defaultStroke},
    // Light fills from the table; dark ones are the stroke blended 0.72 towards #19191C, truncated.
    ColourCase{"presetGreen", "4", {0xE6F4EC, 0x1F372D}, 0x2F855A},
    ColourCase{"presetYellow", "3", {0xFDF6D8, 0x413819}, 0xA88A12},
    ColourCase{"presetRed", "1", {0xFDECEC, 0x4A2624}, 0xC8483C},
    ColourCase{"presetPurple", "6", {0xEEEEFA, 0x292A47}, 0x5457B8},
    ColourCase{"customLowerCase", "#2f855a", {0x2F855A, 0x2F855A, 0.14}, 0x2F855A},
    ColourCase{"shortFormIsANumber", "#FFF", {0x000FFF, 0x000FFF, 0.14}, 0x000FFF},
    ColourCase{"eightDigitsDropTheTopByte", "#1A2B3C4D", {0x2B3C4D, 0x2B3C4D, 0.14}, 0x2B3C4D},
    ColourCase{"leadingZerosStillFit", "#0FFFFFFFF", {0xFFFFFF, 0xFFFFFF, 0.14}, 0xFFFFFF},
    ColourCase{"manyLeadingZeros", "#0000000000000ff", {0x0000FF, 0x0000FF, 0.14}, 0x0000FF}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DiagramPrimitivesPalette, SwatchesAreNoColourThenTheSixPresets)
{
    ASSERT_EQ(DiagramPalette::presets.size(), 7u);
    EXPECT_FALSE(DiagramPalette::presets[0].value());
    for (std::size_t i = 1; i < DiagramPalette::presets.size(); ++i) {
        const std::optional<QString> value = DiagramPalette::presets[i].value();
        EXPECT_EQ(value, QString::number(i));
        // Each swatch shows what the canvas will draw for the value it stores.
        EXPECT_EQ(DiagramPalette::colors(value).stroke, QColor(QRgb(DiagramPalette::presets[i].stroke)));
    }
}

// ---- Outlines -----------------------------------------------------------------------------

QImage filled(const QPainterPath &path, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, Qt::black);
    return image;
}

int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

TEST(DiagramPrimitivesOutline, DiamondRunsThroughTheMiddlesOfTheSides)
{
    const QPainterPath path = NodeOutline{DiagramShape::diamond}.path(QRectF(0, 0, 100, 60));
    ASSERT_EQ(path.elementCount(), 5);
    const QList<QPointF> expected{{50, 0}, {100, 30}, {50, 60}, {0, 30}, {50, 0}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(QPointF(path.elementAt(i)), expected[i]) << i;
    const QImage image = filled(path, {100, 60});
    EXPECT_EQ(alphaAt(image, 50, 30), 255);
    EXPECT_EQ(alphaAt(image, 5, 5), 0); // the rectangle's corner lies outside
    EXPECT_EQ(alphaAt(image, 94, 55), 0);
}

TEST(DiagramPrimitivesOutline, EllipseIsInscribed)
{
    const QImage image = filled(NodeOutline{DiagramShape::ellipse}.path(QRectF(10, 10, 160, 80)), {180, 100});
    for (QPoint inside : {QPoint(90, 50), QPoint(90, 12), QPoint(12, 50), QPoint(167, 50), QPoint(90, 87)})
        EXPECT_EQ(alphaAt(image, inside.x(), inside.y()), 255) << inside.x() << "," << inside.y();
    for (QPoint outside : {QPoint(20, 16), QPoint(160, 84), QPoint(90, 8), QPoint(172, 50)})
        EXPECT_EQ(alphaAt(image, outside.x(), outside.y()), 0) << outside.x() << "," << outside.y();
}

// The corner pixels of a rectangle's top-left corner, 16 by 16.
QImage corner(DiagramShape shape, QSizeF size)
{
    return filled(NodeOutline{shape}.path(QRectF(QPointF(0, 0), size)), size.toSize()).copy(0, 0, 16, 16);
}

TEST(DiagramPrimitivesOutline, CornersAreContinuousAndNeverScaled)
{
    const QRectF rect(0, 0, 160, 80);
    EXPECT_EQ(NodeOutline{DiagramShape::rectangle}.path(rect), Shapes::roundedRect(rect, 10));
    EXPECT_EQ(NodeOutline{DiagramShape::text}.path(rect), Shapes::roundedRect(rect, 10));
    EXPECT_EQ(NodeOutline{DiagramShape::sticky}.path(rect), Shapes::roundedRect(rect, 4));

    const QImage rounded = corner(DiagramShape::rectangle, {160, 80});
    EXPECT_EQ(alphaAt(rounded, 1, 1), 0);     // radius 10 cuts the corner this deep
    EXPECT_EQ(alphaAt(rounded, 4, 4), 255);
    EXPECT_EQ(alphaAt(rounded, 15, 0), 255);  // the straight top edge
    const QImage sticky = corner(DiagramShape::sticky, {160, 160});
    EXPECT_LT(alphaAt(sticky, 0, 0), 128);
    EXPECT_EQ(alphaAt(sticky, 2, 2), 255);    // radius 4 is a much smaller cut
    EXPECT_EQ(alphaAt(sticky, 1, 6), 255);

    // The same corner on a node five times as large, and on a miniature.
    EXPECT_EQ(corner(DiagramShape::rectangle, {800, 400}), rounded);
    EXPECT_EQ(corner(DiagramShape::rectangle, {40, 30}), rounded);
    EXPECT_EQ(corner(DiagramShape::sticky, {32, 24}), sticky);
}

// ---- Smoothed drawings --------------------------------------------------------------------

QPointF mid(QPointF a, QPointF b) { return (a + b) / 2; }

QPointF quadratic(QPointF start, QPointF control, QPointF end, double t)
{
    const double u = 1 - t;
    return u * u * start + 2 * u * t * control + t * t * end;
}

QPointF cubic(QPointF a, QPointF b, QPointF c, QPointF d, double t)
{
    const double u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

// The path as segments: each a function of t from 0 to 1 (lines and Qt's cubics).
std::vector<std::function<QPointF(double)>> segments(const QPainterPath &path)
{
    std::vector<std::function<QPointF(double)>> out;
    QPointF at;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            at = e;
        } else if (e.isLineTo()) {
            out.push_back([a = at, b = QPointF(e)](double t) { return a + (b - a) * t; });
            at = e;
        } else if (e.isCurveTo()) {
            const QPointF c1 = e, c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            out.push_back([a = at, c1, c2, end](double t) { return cubic(a, c1, c2, end, t); });
            at = end;
            i += 2;
        }
    }
    return out;
}

void expectNear(QPointF actual, QPointF expected, const char *where, double t)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << where << " at " << t;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << where << " at " << t;
}

TEST(DiagramPrimitivesSmoothPath, StraightInAndOutBendingAtTheMiddlePoint)
{
    const QPointF p0(10, 10), p1(110, 10), p2(110, 110);
    const std::vector<QPointF> points{p0, p1, p2};
    const QPainterPath path = smoothPath(points);
    const auto parts = segments(path);
    ASSERT_EQ(parts.size(), 3u);
    for (int k = 0; k <= 20; ++k) {
        const double t = k / 20.0;
        // To the first midpoint straight (a quadratic whose control is its start), then the
        // quadratic bent by p1, then a line to p2.
        expectNear(parts[0](t), quadratic(p0, p0, mid(p0, p1), t), "first stretch", t);
        expectNear(parts[1](t), quadratic(mid(p0, p1), p1, mid(p1, p2), t), "bend", t);
        expectNear(parts[2](t), mid(p1, p2) + (p2 - mid(p1, p2)) * t, "last stretch", t);
    }

    QImage image(130, 130, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path, QPen(Qt::black, 3));
    painter.end();
    EXPECT_GT(alphaAt(image, 35, 10), 240);
    EXPECT_GT(alphaAt(image, 97, 22), 240); // the bend's middle, (97.5, 22.5)
    EXPECT_GT(alphaAt(image, 110, 90), 240);
    EXPECT_EQ(alphaAt(image, 108, 12), 0);  // the recorded corner itself is cut
}

TEST(DiagramPrimitivesSmoothPath, TwoPointsAreAStraightLine)
{
    const QPointF a(0, 0), b(40, 30);
    const auto parts = segments(smoothPath(std::vector<QPointF>{a, b}));
    ASSERT_FALSE(parts.empty());
    for (const auto &part : parts)
        for (double t : {0.0, 0.3, 0.7, 1.0}) {
            const QPointF p = part(t);
            EXPECT_NEAR(p.x() * 30 - p.y() * 40, 0, 1e-9) << t; // on the line through a and b
        }
    EXPECT_EQ(parts.back()(1), b);
}

TEST(DiagramPrimitivesSmoothPath, NoPointsIsEmptyAndADotStrokesAsNothing)
{
    EXPECT_TRUE(smoothPath({}).isEmpty());
    // A click's drawing is two equal points: a path of no length, which a pen leaves unpainted,
    // so the canvas has to draw it as a dot of its own.
    const std::vector<QPointF> dot{{20, 20}, {20, 20}};
    const QPainterPath path = smoothPath(dot);
    EXPECT_EQ(path.currentPosition(), QPointF(20, 20));
    EXPECT_EQ(path.length(), 0);
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path, QPen(Qt::black, 6, Qt::SolidLine, Qt::RoundCap));
    painter.end();
    EXPECT_EQ(alphaAt(image, 20, 20), 0);
}

} // namespace
