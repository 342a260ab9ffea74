// Changing how a vault is organised: reading and saving its organisation file, making an
// organisation real on disk, and the change of method as a plan of moves (with the names that
// would clash) carried out with rollback. Moves whole entries; never rewrites a note.
#pragma once

#include "vault/Organization.h"
#include "vault/Vault.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zelk {

struct OrganizationChange
{
    // One entry (note, file or whole subfolder) before and after the move.
    struct Move
    {
        QString from;
        QString to;
        bool operator==(const Move &) const = default;
    };

    Organization target;
    // In the order they will be made.
    QList<Move> moves;
    // Vault-relative destinations that are already taken.
    QStringList collisions;

    bool canApply() const { return collisions.isEmpty(); }
    bool operator==(const OrganizationChange &) const = default;
};

struct Reorganize
{
    // The vault's organisation; para when the file is missing or unreadable in any way.
    static Organization organization(const Vault &vault);
    // Writes ".zelk/organization.json" atomically. Throws FileError.
    static void save(const Vault &vault, const Organization &organization);
    // Creates the place folders (and, with an areas place, one folder per area) and saves the
    // organisation. A folder that exists in another letter case is taken as the place, so no
    // second folder appears beside it. Throws VaultError (outsideVault, invalidName) or FileError.
    static void adopt(const Vault &vault, const Organization &organization, const QStringList &areas);
    // The places that hold content now: as stored, or under para every top-level entry that plays a role.
    static QList<Organization::Place> currentPlaces(const Vault &vault);
    // Which entries move where to follow `target`, and which destinations are taken. Touches
    // nothing. The plan's target names existing folders in their own letter case.
    static OrganizationChange planChange(const Vault &vault, const Organization &target);
    // Carries out a plan: every move, or none when one fails. Old place folders left empty are
    // removed. Throws VaultError (nameTaken, outsideVault) or FileError.
    static void apply(const Vault &vault, const OrganizationChange &change);
};

} // namespace zelk
