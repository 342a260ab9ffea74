/*
 * Finds the bundle once, loads its pictures by name and derives from them the tinted, scaled and
 * inverted forms that get painted. There are two layers of keeping: image() holds the files as
 * loaded, without a bound, and cached() holds finished pictures within a bound, calling image()
 * only when it has to make one. tintedIcon() and scaledLogo() differ just in the key and the
 * making step they hand to cached(). The task boxes' font goes by neither layer.
 */
#include "design/DesignResources.h"

#include <QCache>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFileInfo>
#include <QHash>
#include <QPixmap>

namespace zelk::DesignResources {

const QString &bundle()
{
    // Decided at the first call and fixed for the rest of the run. The program's folder is known
    // only once the application object exists; a call before that would settle on the compiled-in
    // bundle.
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
    // Reached only after a successful load, so a missing picture is looked for on disk again at
    // each call.
    images.insert(name, loaded);
    return loaded;
}

namespace {

// A picture as drawn: which one, how large in device pixels, in which colour (none for a
// logo's own), inverted or not, for which device pixel ratio.
struct PictureKey
{
    QString name;
    QString folder;
    QSize pixels;
    quint64 color;
    bool inverted;
    qreal ratio;

    bool operator==(const PictureKey &) const = default;
};

// Has to cover nothing that the comparison leaves out: equal keys must give equal hashes, or the
// cache would miss pictures it holds.
size_t qHash(const PictureKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.name, key.folder, key.pixels.width(), key.pixels.height(), key.color, key.inverted, key.ratio);
}

// Scaling and tinting cost far more than drawing: every screen draws the same few icons at a
// few sizes, so each is made once. Bounded by the pictures' bytes, counted in KiB.
QCache<PictureKey, QImage> &pictures()
{
    // The bound is 4096 KiB. A picture of 36 by 36 pixels at four bytes each takes 5184 bytes and
    // counts as 5; one below 1 KiB still counts as 1, so tiny pictures cannot pile up for nothing.
    static QCache<PictureKey, QImage> cache(4 * 1024);
    return cache;
}

template<typename Make>
QImage cached(const PictureKey &key, Make make)
{
    // The cache owns the found picture and may delete it at a later insert, so a copy is returned,
    // not the pointer.
    if (const QImage *found = pictures().object(key))
        return *found;
    const std::optional<QImage> picture = image(key.name, key.folder);
    if (!picture)
        return QImage();
    QImage made = make(*picture);
    // Set after making, because the scaling works in device pixels and takes no account of the
    // ratio.
    made.setDevicePixelRatio(key.ratio);
    // A picture larger than the whole bound is drawn but not kept.
    const qsizetype cost = std::max<qsizetype>(1, made.sizeInBytes() / 1024);
    if (cost <= pictures().maxCost())
        pictures().insert(key, new QImage(made), cost);
    return made;
}

} // namespace

QImage tintedIcon(const QString &name, const QSize &pixels, const QColor &color, qreal ratio)
{
    // The colour enters the key with its alpha, so two opacities of one colour are separate
    // entries.
    return cached({name, QStringLiteral("Icons"), pixels, color.rgba64(), false, ratio},
                  [&](const QImage &picture) { return tinted(picture, pixels, color); });
}

QImage scaledLogo(const QString &name, const QSize &pixels, bool inverted, qreal ratio)
{
    return cached({name, QStringLiteral("Logos"), pixels, 0, inverted, ratio}, [&](const QImage &picture) {
        QImage shown = picture.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (inverted)
            shown.invertPixels(QImage::InvertRgb);
        return shown;
    });
}

qsizetype cachedPictures() { return pictures().count(); }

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
    // The loop below needs 32-bit pixels with colour not multiplied by alpha, whatever format the
    // scaling returns. The result may be smaller than asked: 48 by 24 into 32 by 32 gives 32 by
    // 16.
    QImage shape = picture.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    const QRgb rgb = color.rgb() & 0x00FFFFFF;
    const qreal opacity = color.alphaF();
    for (int y = 0; y < shape.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(shape.scanLine(y));
        // The new alpha is the pixel's coverage times the colour's opacity: coverage 128 at
        // opacity 0.5 gives 64. Transparent pixels stay transparent.
        for (int x = 0; x < shape.width(); ++x)
            line[x] = (QRgb(qRound(qAlpha(line[x]) * opacity)) << 24) | rgb;
    }
    return shape;
}

QString taskBoxesFamily()
{
    // Threads that arrive together wait for one initialisation, so the font is added once. A
    // failure is kept too, as an empty name.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(bundle() + QStringLiteral("/Fonts/TaskBoxes.ttf"));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

} // namespace zelk::DesignResources
