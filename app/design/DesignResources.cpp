#include "design/DesignResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPixmap>

namespace zelk::DesignResources {

const QString &bundle()
{
    static const QString place = [] {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/Zelk_Zelk.bundle");
        if (!QCoreApplication::applicationDirPath().isEmpty() && QFileInfo(beside).isDir())
            return beside;
        return QStringLiteral(":/Zelk_Zelk.bundle");
    }();
    return place;
}

std::optional<QImage> image(const QString &name, const QString &folder)
{
    static QHash<QString, QImage> images;
    if (const auto found = images.constFind(name); found != images.cend())
        return *found;
    QString path = bundle() + QLatin1Char('/') + folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!QFileInfo::exists(path))
        path = bundle() + QLatin1Char('/') + name + QStringLiteral(".png");
    QImage loaded;
    if (!QFileInfo::exists(path) || !loaded.load(path))
        return std::nullopt;
    images.insert(name, loaded);
    return loaded;
}

QIcon menuBarIcon()
{
    const std::optional<QImage> inbox = image(QStringLiteral("inbox"), QStringLiteral("Icons"));
    if (!inbox)
        return QIcon();
    QIcon icon(QPixmap::fromImage(inbox->scaled(18, 18, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    icon.setIsMask(true);
    return icon;
}

QImage tinted(const QImage &picture, const QSize &pixels, const QColor &color)
{
    QImage shape = picture.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    const QRgb rgb = color.rgb() & 0x00FFFFFF;
    const qreal opacity = color.alphaF();
    for (int y = 0; y < shape.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(shape.scanLine(y));
        for (int x = 0; x < shape.width(); ++x)
            line[x] = (QRgb(qRound(qAlpha(line[x]) * opacity)) << 24) | rgb;
    }
    return shape;
}

} // namespace zelk::DesignResources
