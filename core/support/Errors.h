// The base of every error the core throws: a user-facing description.
// Subsystem errors (VaultError, MailError, ...) derive from it; FileError carries the
// file system's own failures, which pass through unwrapped in meaning.
#pragma once

#include <QString>
#include <cstring>
#include <stdexcept>

namespace zelk {

class Error : public std::runtime_error
{
public:
    explicit Error(const QString &description)
        : std::runtime_error(description.toStdString()), m_description(description) {}
    const QString &description() const { return m_description; }

private:
    QString m_description;
};

// A failure of the file system or the platform (the file's path and the system's reason).
class FileError : public Error
{
public:
    FileError(const QString &path, const QString &reason, int systemError = 0)
        : Error(reason.isEmpty() ? path : path + QStringLiteral(": ") + reason), m_path(path),
          m_systemError(systemError) {}
    // The system's failure `error` (an errno value) at `path`, with the system's own text.
    static FileError fromErrno(const QString &path, int error)
    {
        return FileError(path, QString::fromLocal8Bit(std::strerror(error)), error);
    }
    const QString &path() const { return m_path; }
    // The errno value behind the failure; 0 when it is none of the system's.
    int systemError() const { return m_systemError; }

private:
    QString m_path;
    int m_systemError = 0;
};

} // namespace zelk
