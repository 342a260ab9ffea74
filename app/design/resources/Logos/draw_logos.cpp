// Draws the connection marks of this folder (128 by 128, in their own colours) except zelk.png.
// Not part of the build; run it again after changing a drawing:
//   g++ -std=c++20 -fPIC draw_logos.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_logos
//   QT_QPA_PLATFORM=offscreen /tmp/draw_logos app/design/resources/Logos
// Simple marks that name each service at 20 points beside its title; not the services' artwork.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>
#include <map>

namespace {

using Drawing = std::function<void(QPainter &)>;

// A closed envelope with its flap, inside `box`.
void envelope(QPainter &p, const QRectF &box, const QColor &color, qreal width)
{
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, width, width);
    p.drawPolyline(QPolygonF({box.topLeft() + QPointF(width, width), QPointF(box.center().x(), box.center().y() + width / 2),
                              box.topRight() + QPointF(-width, width)}));
}

// A rounded square filled with `color`.
void tile(QPainter &p, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(8, 8, 112, 112), 28, 28);
}

QPainterPath cloud()
{
    QPainterPath path;
    path.addEllipse(QRectF(18, 52, 44, 44));
    path.addEllipse(QRectF(40, 30, 56, 56));
    path.addEllipse(QRectF(72, 50, 40, 40));
    path.addRoundedRect(QRectF(18, 70, 94, 26), 13, 13);
    return path.simplified();
}

const std::map<QString, Drawing> &drawings()
{
    static const std::map<QString, Drawing> all = {
        // A faceted purple stone.
        {QStringLiteral("obsidian"), [](QPainter &p) {
             const QPolygonF stone({{64, 8}, {104, 40}, {92, 104}, {58, 120}, {26, 84}, {34, 36}});
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0x7C3AED));
             p.drawPolygon(stone);
             p.setBrush(QColor(0xA78BFA));
             p.drawPolygon(QPolygonF({{64, 8}, {104, 40}, {70, 60}, {34, 36}}));
             p.setBrush(QColor(0x5B21B6));
             p.drawPolygon(QPolygonF({{70, 60}, {92, 104}, {58, 120}, {26, 84}}));
         }},
        // An orange spark of rounded rays.
        {QStringLiteral("claude"), [](QPainter &p) {
             p.setPen(QPen(QColor(0xD97757), 13, Qt::SolidLine, Qt::RoundCap));
             for (int i = 0; i < 8; ++i) {
                 const qreal a = i * M_PI / 4 + M_PI / 8;
                 p.drawLine(QPointF(64 + 10 * qCos(a), 64 + 10 * qSin(a)), QPointF(64 + 50 * qCos(a), 64 + 50 * qSin(a)));
             }
         }},
        // A dark disc with a cat's head cut out of it.
        {QStringLiteral("github"), [](QPainter &p) {
             QPainterPath disc;
             disc.addEllipse(QRectF(6, 6, 116, 116));
             QPainterPath head;
             head.addEllipse(QRectF(36, 44, 56, 50));
             head.addPolygon(QPolygonF({{38, 62}, {40, 30}, {58, 46}}));
             head.addPolygon(QPolygonF({{90, 62}, {88, 30}, {70, 46}}));
             head.addRect(QRectF(54, 88, 20, 30));
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0x1F2328));
             p.drawPath(disc.subtracted(head.simplified()));
         }},
        // A blue cloud.
        {QStringLiteral("icloud"), [](QPainter &p) {
             QLinearGradient sky(0, 30, 0, 96);
             sky.setColorAt(0, QColor(0x5AC8FA));
             sky.setColorAt(1, QColor(0x1E88E5));
             p.setPen(Qt::NoPen);
             p.setBrush(sky);
             p.drawPath(cloud());
         }},
        // The mail providers of the account sheet: an envelope or letters in each one's colours.
        // A red M over a white envelope.
        {QStringLiteral("gmail"), [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             p.drawRoundedRect(QRectF(12, 26, 104, 78), 12, 12);
             p.setPen(QPen(QColor(0xEA4335), 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.drawPolyline(QPolygonF({{24, 96}, {24, 38}, {64, 70}, {104, 38}, {104, 96}}));
             p.setPen(QPen(QColor(0x4285F4), 16, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(24, 96), QPointF(24, 62));
             p.setPen(QPen(QColor(0x34A853), 16, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(104, 96), QPointF(104, 62));
         }},
        // A white Y and mark on purple.
        {QStringLiteral("yahoo"), [](QPainter &p) {
             tile(p, QColor(0x6001D2));
             p.setPen(QPen(Qt::white, 13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.drawPolyline(QPolygonF({{30, 36}, {54, 68}, {78, 36}}));
             p.drawLine(QPointF(54, 68), QPointF(54, 94));
             p.drawLine(QPointF(94, 34), QPointF(94, 76));
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(94, 92), 7, 7);
         }},
        // A white ring and dot on blue.
        {QStringLiteral("aol"), [](QPainter &p) {
             tile(p, QColor(0x3D5AFE));
             p.setPen(QPen(Qt::white, 12));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(56, 66), 24, 24);
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(94, 86), 9, 9);
         }},
        // A white envelope on deep blue.
        {QStringLiteral("fastmail"), [](QPainter &p) {
             tile(p, QColor(0x0067B9));
             envelope(p, QRectF(28, 40, 72, 50), Qt::white, 9);
         }},
        // Four rounded squares in red, green, blue and yellow.
        {QStringLiteral("zoho"), [](QPainter &p) {
             const QColor colours[] = {QColor(0xE42527), QColor(0x089949), QColor(0x226DB4), QColor(0xF9B21D)};
             p.setPen(Qt::NoPen);
             for (int i = 0; i < 4; ++i) {
                 p.setBrush(colours[i]);
                 p.drawRoundedRect(QRectF(10 + i * 28, i % 2 ? 46 : 38, 24, 44), 6, 6);
             }
         }},
        // The call services of join links: a camera or a letter in each one's colours.
        // A green camera whose lens is a lighter green, with a blue and a yellow corner.
        {QStringLiteral("meet"), [](QPainter &p) {
             p.setPen(Qt::NoPen);
             QPainterPath body;
             body.addRoundedRect(QRectF(10, 30, 76, 68), 12, 12);
             p.setBrush(QColor(0x00AC47));
             p.drawPath(body);
             p.save();
             p.setClipPath(body);
             p.setBrush(QColor(0x4285F4));
             p.drawRect(QRectF(10, 30, 26, 26));
             p.setBrush(QColor(0xFFBA00));
             p.drawRect(QRectF(10, 72, 26, 26));
             p.restore();
             p.setBrush(Qt::white);
             p.drawRoundedRect(QRectF(36, 52, 26, 24), 5, 5);
             p.setBrush(QColor(0x00832D));
             p.drawPolygon(QPolygonF({{86, 54}, {118, 32}, {118, 96}, {86, 74}}));
         }},
        // A white camera on a blue rounded square.
        {QStringLiteral("zoom"), [](QPainter &p) {
             tile(p, QColor(0x0B5CFF));
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             p.drawRoundedRect(QRectF(28, 44, 50, 40), 9, 9);
             p.drawPolygon(QPolygonF({{82, 58}, {102, 44}, {102, 84}, {82, 70}}));
         }},
        // A white T on a purple rounded square, a lighter disc behind its corner.
        {QStringLiteral("teams"), [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0x7B83EB));
             p.drawEllipse(QPointF(92, 40), 26, 26);
             p.setBrush(QColor(0x4B53BC));
             p.drawRoundedRect(QRectF(8, 30, 84, 84), 18, 18);
             p.setPen(QPen(Qt::white, 13, Qt::SolidLine, Qt::FlatCap));
             p.drawLine(QPointF(28, 52), QPointF(72, 52));
             p.drawLine(QPointF(50, 52), QPointF(50, 96));
         }},
        // A terminal prompt on a dark rounded square.
        {QStringLiteral("codex"), [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0x111111));
             p.drawRoundedRect(QRectF(8, 8, 112, 112), 28, 28);
             p.setPen(QPen(Qt::white, 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.drawPolyline(QPolygonF({{36, 44}, {58, 64}, {36, 84}}));
             p.drawLine(QPointF(66, 86), QPointF(92, 86));
         }},
    };
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    for (const auto &[name, draw] : drawings()) {
        QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
        painter.end();
        image.convertToFormat(QImage::Format_ARGB32).save(folder.filePath(name + QStringLiteral(".png")));
    }
    return 0;
}
