/*
 * Gives each kind of vault error its message, which the private constructor passes to Error when
 * the value is made.
 */
#include "vault/VaultError.h"

#include "support/Catalog.h"

namespace zelk {

QString VaultError::message(Kind kind, const QString &path)
{
    switch (kind) {
    case Kind::outsideVault:
        // The path is filled in after the lookup, so the catalog key stays the same for every
        // path.
        return Catalog::fill(Catalog::tr("%@ is outside the vault."), {path});
    case Kind::invalidName:
        return Catalog::tr("That name can't be used for a file.");
    case Kind::changedSince:
        return Catalog::tr("This changed after the AI's action, so it can't be undone.");
    case Kind::conflict:
        return Catalog::tr("This note changed outside Zelk.");
    case Kind::invalidMove:
        return Catalog::tr("A folder can't be moved into itself.");
    case Kind::nameTaken:
        return Catalog::tr("There's already a folder with that name here.");
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return QString();
}

} // namespace zelk
