#include "support/SupportDirectory.h"

#include "support/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace zelk::SupportDirectory {

QString defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Zelk");
}

void ensure(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir())
        return;
    // Walk up to the first folder that exists, then create the rest top-down with mkdir(0700),
    // so no folder is ever visible with the umask's wider mode.
    QStringList missing;
    QString current = absolute;
    while (!QFileInfo::exists(current)) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString &folder : missing) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            throw FileError(folder, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!QFileInfo(absolute).isDir())
        throw FileError(absolute, QStringLiteral("Not a folder."));
}

} // namespace zelk::SupportDirectory
