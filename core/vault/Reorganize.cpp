#include "vault/Reorganize.h"

#include "support/Errors.h"
#include "support/FileMove.h"
#include "support/FileSystem.h"
#include "support/Text.h"
#include "support/TextFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>
#include <unistd.h>

namespace zelk {

namespace {

enum class Undecodable { leaveOut, keep };

// Every entry of a folder, hidden ones included; nothing when it cannot be listed. A name that
// is no valid UTF-8 leads nowhere once decoded, so it is left out of what is planned (its entry
// stays where it is), but kept, as an empty name no entry has, when the question is whether a
// folder is empty.
std::optional<QStringList> listEntries(const QString &location, Undecodable undecodable = Undecodable::leaveOut)
{
    QStringList names;
    try {
        FileSystem::DirectoryLister lister(location);
        while (const auto entry = lister.next()) {
            if (auto name = entry->decoded())
                names << std::move(*name);
            else if (undecodable == Undecodable::keep)
                names << QString();
        }
    } catch (const FileError &) {
        return std::nullopt;
    }
    std::sort(names.begin(), names.end(), Text::codePointLess);
    return names;
}

std::optional<QStringList> listEntries(const Vault &vault, const QString &path)
{
    try {
        return listEntries(vault.resolve(path));
    } catch (const VaultError &) {
        return std::nullopt;
    }
}

QString joined(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

// The spelling on disk of a folder `name` inside `parent`: the name itself when it exists,
// else the first folder whose name differs only in case, else nothing. On a file system that
// respects case, "inbox" and "Inbox" are two folders; taking the existing one keeps notes together.
std::optional<QString> caseVariant(const Vault &vault, const QString &parent, const QString &name)
{
    const auto names = listEntries(vault, parent);
    if (!names || names->contains(name))
        return std::nullopt;
    for (const QString &candidate : *names) {
        if (!Text::caseInsensitiveEqual(candidate, name))
            continue;
        try {
            if (FileMove::isFolder(vault.resolve(joined(parent, candidate))))
                return candidate;
        } catch (const VaultError &) {
            // A link that leads out of the vault is no folder of it.
        }
    }
    return std::nullopt;
}

Organization withExistingSpellings(const Vault &vault, Organization organization)
{
    for (Organization::Place &place : organization.places) {
        const qsizetype slash = place.folder.lastIndexOf(QLatin1Char('/'));
        const QString parent = slash < 0 ? QString() : place.folder.left(slash);
        if (const auto existing = caseVariant(vault, parent, place.folder.mid(slash + 1)))
            place.folder = joined(parent, *existing);
    }
    return organization;
}

void undo(const Vault &vault, const QList<OrganizationChange::Move> &done)
{
    for (auto move = done.crbegin(); move != done.crend(); ++move) {
        try {
            FileMove::withoutReplacing(vault.resolve(move->to), vault.resolve(move->from));
        } catch (const Error &) {
            // Best effort: what cannot go back stays where it is, and nothing is lost.
        }
    }
}

} // namespace

Organization Reorganize::organization(const Vault &vault)
{
    try {
        return Organization::read(vault.tree());
    } catch (const FileError &) {
        return Organization::para();
    }
}

void Reorganize::save(const Vault &vault, const Organization &organization)
{
    FileMove::makeFolders(vault.resolve(QStringLiteral(".zelk")));
    TextFile::writeBytes(vault.resolve(Organization::fileName()), organization.encode());
}

void Reorganize::adopt(const Vault &vault, const Organization &organization, const QStringList &areas)
{
    const Organization adopted = withExistingSpellings(vault, organization);
    for (const Organization::Place &place : adopted.places)
        FileMove::makeFolders(vault.resolve(place.folder));
    if (const auto areasPlace = adopted.place(Bucket::areas)) {
        for (const QString &area : areas) {
            QString name = Vault::fileName(area);
            if (const auto existing = caseVariant(vault, areasPlace->folder, name))
                name = *existing;
            FileMove::makeFolders(vault.resolve(areasPlace->folder + QLatin1Char('/') + name));
        }
    }
    save(vault, adopted);
}

QList<Organization::Place> Reorganize::currentPlaces(const Vault &vault)
{
    const Organization stored = organization(vault);
    if (stored.method != Organization::Method::para)
        return stored.places;
    QList<Organization::Place> places;
    for (const QString &name : listEntries(vault.root()).value_or(QStringList())) {
        if (const auto role = stored.role(name))
            places << Organization::Place{*role, name};
    }
    return places;
}

OrganizationChange Reorganize::planChange(const Vault &vault, const Organization &requested)
{
    OrganizationChange change;
    change.target = withExistingSpellings(vault, requested);
    const Organization &target = change.target;
    QSet<QString> claimed;
    // The names already in each receiving folder, case folded: "notes.md" moved beside
    // "Notes.md" would make two notes that a vault copy on a case-ignoring disk cannot hold.
    QHash<QString, QSet<QString>> present;
    const auto takenInAnotherCase = [&](const QString &folder, const QString &name) {
        auto names = present.find(folder);
        if (names == present.end()) {
            QSet<QString> folded;
            for (const QString &entry : listEntries(vault, folder).value_or(QStringList()))
                folded.insert(Text::foldCase(entry));
            names = present.insert(folder, folded);
        }
        return names->contains(Text::foldCase(name));
    };

    for (const Organization::Place &current : currentPlaces(vault)) {
        QList<Bucket> candidates;
        switch (current.role) {
        case Bucket::projects:
        case Bucket::areas:
            candidates = {Bucket::projects, Bucket::areas, Bucket::resources};
            break;
        case Bucket::resources:
            candidates = {Bucket::resources, Bucket::sources};
            break;
        case Bucket::sources:
            candidates = {Bucket::sources, Bucket::resources};
            break;
        default:
            candidates = {current.role};
        }
        std::optional<Organization::Place> receiver;
        for (Bucket role : candidates) {
            if ((receiver = target.place(role)))
                break;
        }
        if (!receiver || Text::caseInsensitiveEqual(current.folder, receiver->folder))
            continue;
        const bool staysInTarget = std::any_of(target.places.cbegin(), target.places.cend(), [&](const auto &place) {
            return Text::caseInsensitiveEqual(current.folder, place.folder);
        });
        if (staysInTarget)
            continue;

        for (const QString &name : listEntries(vault, current.folder).value_or(QStringList())) {
            if (name.startsWith(QLatin1Char('.')))
                continue;
            const QString destination = receiver->folder + QLatin1Char('/') + name;
            const QString key = destination.toLower();
            bool taken = claimed.contains(key);
            if (!taken) {
                try {
                    taken = FileMove::exists(vault.resolve(destination))
                        || takenInAnotherCase(receiver->folder, name);
                } catch (const VaultError &) {
                    taken = true;
                }
            }
            if (taken) {
                change.collisions << destination;
            } else {
                claimed.insert(key);
                change.moves << OrganizationChange::Move{current.folder + QLatin1Char('/') + name, destination};
            }
        }
    }
    return change;
}

void Reorganize::apply(const Vault &vault, const OrganizationChange &change)
{
    if (!change.canApply())
        throw VaultError::nameTaken();
    const QList<Organization::Place> before = currentPlaces(vault);

    // A target folder that appeared in another letter case since the plan would become a
    // second folder of the same role: refuse before anything is created.
    for (const Organization::Place &place : change.target.places) {
        const qsizetype slash = place.folder.lastIndexOf(QLatin1Char('/'));
        const QString parent = slash < 0 ? QString() : place.folder.left(slash);
        vault.resolve(place.folder);
        if (caseVariant(vault, parent, place.folder.mid(slash + 1)))
            throw VaultError::nameTaken();
    }
    for (const Organization::Place &place : change.target.places)
        FileMove::makeFolders(vault.resolve(place.folder));

    QList<OrganizationChange::Move> done;
    try {
        for (const OrganizationChange::Move &move : change.moves) {
            const QString from = vault.resolve(move.from);
            const QString to = vault.resolve(move.to);
            FileMove::withoutReplacing(from, to);
            done << move;
        }
        save(vault, change.target);
    } catch (...) {
        undo(vault, done);
        throw;
    }

    const QLatin1String finderFile(".DS_Store");
    for (const Organization::Place &old : before) {
        const bool kept = std::any_of(change.target.places.cbegin(), change.target.places.cend(),
                                      [&](const auto &place) { return Text::exactlyEqual(place.folder, old.folder); });
        if (kept)
            continue;
        QString location;
        try {
            location = vault.resolve(old.folder);
        } catch (const VaultError &) {
            continue;
        }
        if (location == vault.root())
            continue;
        const auto entries = listEntries(location, Undecodable::keep);
        if (!entries || std::any_of(entries->cbegin(), entries->cend(), [&](const QString &n) { return n != finderFile; }))
            continue;
        if (!entries->isEmpty())
            ::unlink(QFile::encodeName(location + QLatin1Char('/') + finderFile).constData());
        ::rmdir(QFile::encodeName(location).constData());
    }
}

} // namespace zelk
