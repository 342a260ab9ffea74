#include "ai/SupportDirectory.h"

#include "support/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace zelk::SupportDirectory {

const QString &defaultPath()
{
    static const QString path =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Zelk");
    return path;
}

void create(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir())
        return;
    // Walk down from the root so that each folder we make is created 0700 by mkdir itself,
    // never visible with a wider mode.
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        if (::mkdir(native.constData(), 0700) == 0) {
            ::chmod(native.constData(), 0700); // whatever the umask took away
            continue;
        }
        const int error = errno;
        if (error == EEXIST && QFileInfo(current).isDir())
            continue;
        throw FileError(current, QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace zelk::SupportDirectory
