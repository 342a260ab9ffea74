#include "support/TextFile.h"

#include "support/Errors.h"
#include "support/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <sys/stat.h>

namespace zelk::TextFile {

std::optional<QString> decode(const QByteArray &bytes, bool keepInitialBom)
{
    QStringDecoder decoder(QStringDecoder::Utf8, keepInitialBom
                               ? QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom
                               : QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool decodeInto(const QByteArray &bytes, QString &text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text.resize(decoder.requiredSpace(bytes.size()));
    QChar *begin = text.data();
    const QChar *end = decoder.appendToBuffer(begin, bytes);
    text.truncate(end - begin);
    if (!decoder.hasError())
        return true;
    text.truncate(0);
    return false;
}

QByteArray readBytes(const QString &path)
{
    return FileSystem::readFile(path, FileSystem::noteLimit);
}

QString read(const QString &path)
{
    auto text = decode(readBytes(path));
    if (!text)
        throw FileError(path, QStringLiteral("The file isn't valid UTF-8 text."));
    return *text;
}

std::optional<QString> tryRead(const QString &path)
{
    try {
        return decode(readBytes(path));
    } catch (const FileError &) {
        return std::nullopt;
    }
}

void writeBytes(const QString &path, const QByteArray &bytes,
                std::optional<QFileDevice::Permissions> mode, ModeFor modeFor)
{
    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(path, file.errorString());
    if (mode && (modeFor == ModeFor::anyFile || !existed) && !file.setPermissions(*mode)) {
        QString reason = file.errorString();
        file.cancelWriting();
        throw FileError(path, reason);
    }
    if (file.write(bytes) != bytes.size()) {
        QString reason = file.errorString();
        file.cancelWriting();
        throw FileError(path, reason);
    }
    if (!file.commit())
        throw FileError(path, file.errorString());
}

void write(const QString &path, const QString &text, std::optional<QFileDevice::Permissions> mode, ModeFor modeFor)
{
    writeBytes(path, text.toUtf8(), mode, modeFor);
}

QFileDevice::Permissions modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        throw FileError::fromErrno(path, errno);
    static constexpr std::pair<mode_t, QFileDevice::Permission> bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner}, {S_IWUSR, QFileDevice::WriteOwner}, {S_IXUSR, QFileDevice::ExeOwner},
        {S_IRGRP, QFileDevice::ReadGroup}, {S_IWGRP, QFileDevice::WriteGroup}, {S_IXGRP, QFileDevice::ExeGroup},
        {S_IROTH, QFileDevice::ReadOther}, {S_IWOTH, QFileDevice::WriteOther}, {S_IXOTH, QFileDevice::ExeOther},
    };
    QFileDevice::Permissions mode;
    for (const auto &[bit, permission] : bits)
        if (info.st_mode & bit)
            mode |= permission;
    return mode;
}

} // namespace zelk::TextFile
