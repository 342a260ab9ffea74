#include "support/SupportDirectory.h"

#include "support/FileMove.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zelk::SupportDirectory {

QString defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Zelk");
}

void ensure(const QString &path)
{
    // mkdir with 0700 itself, so no folder is ever visible with the umask's wider mode.
    FileMove::makeFolders(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), 0700);
}

} // namespace zelk::SupportDirectory
