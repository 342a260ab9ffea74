/*
 * Compares and joins paths as cleaned text; only the existence check and the move go to FileMove.
 */
#include "services/ICloudDrive.h"

#include "support/FileMove.h"

#include <QDir>

namespace zelk::ICloudDrive {

namespace {

const QString &container()
{
    static const QString path = QDir::cleanPath(QDir::homePath() + QStringLiteral("/Library/Mobile Documents"));
    return path;
}

} // namespace

QString directory()
{
    static const QString path = container() + QStringLiteral("/com~apple~CloudDocs");
    return path;
}

bool isAvailable()
{
    return FileMove::exists(directory());
}

bool contains(const QString &path)
{
    // The added slash stops a sibling such as "Mobile Documents 2" from matching.
    return QDir::cleanPath(path).startsWith(container() + QLatin1Char('/'));
}

QString move(const QString &folder, const QString &destination)
{
    const QString source = QDir::cleanPath(folder);
    // Cleaning dropped any trailing slash, so the last section is the folder's name: /a/Vault/
    // into /b gives /b/Vault.
    const QString target = QDir::cleanPath(destination) + QLatin1Char('/') + source.section(QLatin1Char('/'), -1);
    FileMove::withoutReplacing(source, target);
    return target;
}

} // namespace zelk::ICloudDrive
