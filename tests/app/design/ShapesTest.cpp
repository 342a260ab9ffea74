// The rounded shapes on whole pixels are drawn in pieces (rectangles, and paths only at the
// corners): every pixel must come out as the whole shape drawn as one path gives it, over a
// background that shows any difference in blending.
#include "design/Shapes.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace zelk;

namespace {

struct ShapeCase
{
    const char *name;
    friend void PrintTo(const ShapeCase &c, std::ostream *os) { *os << c.name; }
    QRectF rect;
    qreal radius;
    // Zero fills the shape; otherwise the width of the line inside its edge.
    qreal line;
    QPointF offset;
    QColor color;
};

QImage background()
{
    QImage image(420, 700, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256, 255));
    return image;
}

// What the shapes were before they were drawn in pieces: the whole outline as one path.
void drawWhole(QPainter &painter, const ShapeCase &shape)
{
    QPainterPath path = Shapes::roundedRect(shape.rect, shape.radius);
    if (shape.line > 0) {
        const QRectF inner = shape.rect.adjusted(shape.line, shape.line, -shape.line, -shape.line);
        if (inner.width() > 0 && inner.height() > 0)
            path.addPath(Shapes::roundedRect(inner, std::max(shape.radius - shape.line, qreal(0))));
        path.setFillRule(Qt::OddEvenFill);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shape.color);
    painter.drawPath(path);
}

class ShapesOnPixels : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapesOnPixels, PaintTheSamePixelsAsTheWholePath)
{
    const ShapeCase &shape = GetParam();
    QImage pieces = background(), whole = background();
    {
        QPainter painter(&pieces);
        painter.translate(shape.offset);
        if (shape.line > 0)
            Shapes::strokeInside(painter, shape.rect, shape.radius, shape.color, shape.line);
        else
            Shapes::fill(painter, shape.rect, shape.radius, shape.color);
    }
    {
        QPainter painter(&whole);
        painter.translate(shape.offset);
        drawWhole(painter, shape);
    }
    int differing = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            differing += pieces.pixel(x, y) != whole.pixel(x, y);
    EXPECT_EQ(differing, 0);
    // The shape was drawn at all.
    EXPECT_NE(whole, background());
}

const QColor opaque(0x25, 0x25, 0x2A);
const QColor translucent(0, 0, 0, 26);

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapesOnPixels,
    ::testing::Values(ShapeCase{"Card", QRectF(10, 10, 300, 120), 9, 0, {}, opaque},
                      ShapeCase{"CardLine", QRectF(10, 10, 300, 120), 9, 1, {}, translucent},
                      ShapeCase{"Column", QRectF(0, 0, 350, 650), 14, 0, QPointF(31, 17), translucent},
                      ShapeCase{"Chip", QRectF(4, 4, 60, 16), 4, 0, QPointF(3, 2), opaque},
                      ShapeCase{"Capsule", QRectF(20, 20, 300, 22), 11, 0, {}, translucent},
                      ShapeCase{"CapsuleLine", QRectF(20, 20, 300, 22), 11, 1, {}, opaque},
                      ShapeCase{"OddCapsule", QRectF(20, 20, 301, 21), 10.5, 0, {}, opaque},
                      ShapeCase{"RoundEnds", QRectF(20, 20, 80, 80), 40, 1, {}, opaque},
                      ShapeCase{"ThickLine", QRectF(10, 10, 200, 90), 7, 2, QPointF(5, 5), translucent},
                      ShapeCase{"FocusLine", QRectF(10, 10, 200, 30), 7, 1.5, {}, opaque},
                      ShapeCase{"HalfPixelMove", QRectF(10, 10, 200, 90), 9, 1, QPointF(0.5, 0), opaque},
                      ShapeCase{"FractionalRect", QRectF(10.25, 10, 200, 90.5), 9, 0, {}, translucent},
                      ShapeCase{"Square", QRectF(10, 10, 120, 60), 0, 1, {}, opaque},
                      // Small rings are drawn in pieces too.
                      ShapeCase{"MenuLine", QRectF(0, 0, 128, 30), 7, 1, QPointF(7, 3), translucent},
                      ShapeCase{"PickerLine", QRectF(0, 0, 300, 26), 7, 1, {}, opaque},
                      ShapeCase{"TightLine", QRectF(10, 10, 20, 20), 7, 1, {}, translucent},
                      // Edges tall enough to be filled in runs of rows.
                      ShapeCase{"GridLine", QRectF(0, 0, 400, 650), 9, 1, QPointF(3, 21), translucent},
                      ShapeCase{"OddGridLine", QRectF(0, 0, 400, 193), 9, 2, QPointF(0, 1), translucent}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
