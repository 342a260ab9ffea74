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

} // namespace zelk::DesignResources
