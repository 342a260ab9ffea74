// The one error type of the vault's operations, with its fixed user-facing texts.
// The file system's own failures are not wrapped in it: they stay FileError.
#pragma once

#include "support/Errors.h"

#include <QString>

namespace zelk {

class VaultError : public Error
{
public:
    enum class Kind { outsideVault, invalidName, changedSince, conflict, invalidMove, nameTaken };

    static VaultError outsideVault(const QString &path) { return VaultError(Kind::outsideVault, path); }
    static VaultError invalidName() { return VaultError(Kind::invalidName); }
    static VaultError changedSince() { return VaultError(Kind::changedSince); }
    static VaultError conflict() { return VaultError(Kind::conflict); }
    static VaultError invalidMove() { return VaultError(Kind::invalidMove); }
    static VaultError nameTaken() { return VaultError(Kind::nameTaken); }

    Kind kind() const { return m_kind; }
    // The requested path of outsideVault; empty for the other kinds.
    const QString &path() const { return m_path; }

    // Equal when the kind is equal and, for outsideVault, the path too.
    bool operator==(const VaultError &other) const
    {
        return m_kind == other.m_kind && (m_kind != Kind::outsideVault || m_path == other.m_path);
    }

    static QString message(Kind kind, const QString &path = QString());

private:
    explicit VaultError(Kind kind, const QString &path = QString())
        : Error(message(kind, path)), m_kind(kind), m_path(path) {}

    Kind m_kind;
    QString m_path;
};

} // namespace zelk
