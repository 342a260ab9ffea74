#include "vault/VaultError.h"

namespace zelk {

QString VaultError::message(Kind kind, const QString &path)
{
    switch (kind) {
    case Kind::outsideVault:
        return path + QStringLiteral(" is outside the vault.");
    case Kind::invalidName:
        return QStringLiteral("That name can't be used for a file.");
    case Kind::changedSince:
        return QStringLiteral("This changed after the AI's action, so it can't be undone.");
    case Kind::conflict:
        return QStringLiteral("This note changed outside Zelk.");
    case Kind::invalidMove:
        return QStringLiteral("A folder can't be moved into itself.");
    case Kind::nameTaken:
        return QStringLiteral("There's already a folder with that name here.");
    }
    return QString();
}

} // namespace zelk
