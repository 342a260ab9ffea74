// The base of every error the core throws: a user-facing description.
// Subsystem errors (VaultError, MailError, ...) derive from it; FileError carries the
// file system's own failures, which pass through unwrapped in meaning.
#pragma once

#include <QString>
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
    FileError(const QString &path, const QString &reason)
        : Error(reason.isEmpty() ? path : path + QStringLiteral(": ") + reason), m_path(path) {}
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace zelk
