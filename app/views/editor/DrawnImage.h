// A picture the editor draws in place of hidden source text: a size in points and a function
// that paints it into a rectangle of that shape. Tables paint themselves anew on every draw, so
// their colours follow the appearance; pixel pictures (files, Mermaid, diagrams) draw a QImage.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>

namespace zelk {

struct DrawnImage
{
    QSizeF size;
    // Paints the whole picture scaled into `target`; may leave out what lies outside the
    // painter's clip.
    std::function<void(QPainter &painter, const QRectF &target)> paint;
    // What the picture stands for, so that two restyles can tell a changed picture from the
    // same one (a cache key or the image's cache key).
    QString identity;

    static DrawnImage fromImage(const QImage &image, const QString &identity);

    friend bool operator==(const DrawnImage &a, const DrawnImage &b)
    {
        return a.size == b.size && a.identity == b.identity;
    }
};

} // namespace zelk
