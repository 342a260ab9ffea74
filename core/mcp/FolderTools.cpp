// The folder and collection tools: create_collection, create_folder, rename_folder,
// move_folder and trash_folder. New folders go only into listed folders; the top-level folders
// carry the vault's organisation, so no tool renames, moves or trashes them.
#include "mcp/ToolGroups_p.h"

#include "ai/AIActionLog.h"
#include "mcp/ToolArguments.h"
#include "mcp/ToolError.h"
#include "mcp/ToolLookups.h"
#include "support/FileMove.h"
#include "vault/Vault.h"
#include "vault/VaultSnapshot.h"

#include <array>
#include <utility>

namespace zelk {

namespace {

// Shared by parent() and movableFolder(), so an unlisted path gets the same refusal whether it
// arrives as "parent" or as "folder".
const QString noSuchFolder = QStringLiteral("That folder doesn't exist. Use list_folders to see the options.");
const QString parentRequired = QStringLiteral("A parent from list_folders is required.");
// Used by both renameFolder() and its proposal check renamedFolder(), which keeps the refusal the
// same at either stage.
const QString newNameRequired = QStringLiteral("A new name is required.");

QString answer(const char *key, const QString &path)
{
    return ToolArguments::json(QJsonObject{{QLatin1String(key), path}});
}

// "parent" as a listed folder's path.
QString parent(const QJsonObject &arguments, const VaultSnapshot &snapshot)
{
    // text() is given the message for an argument it can't supply; a path that is supplied but not
    // listed is refused by the next check with a different message.
    const QString path = ToolArguments::text(arguments, QStringLiteral("parent"), parentRequired);
    if (!ToolLookups::listedFolder(snapshot, path))
        throw ToolError(noSuchFolder);
    return path;
}

// The folder "folder" names, when a tool may change it: listed, and not a top-level folder.
const FolderNode &movableFolder(const QJsonObject &arguments, const VaultSnapshot &snapshot)
{
    const QString path = ToolArguments::text(arguments, QStringLiteral("folder"), QStringLiteral("A folder path is required."));
    const FolderNode *folder = ToolLookups::listedFolder(snapshot, path);
    if (!folder)
        throw ToolError(noSuchFolder);
    // The slash tells a nested folder from a top-level one: "Work/Trip" passes, "Work" is refused.
    // The test comes after the lookup, so an unlisted name without a slash is reported as not
    // existing rather than as part of the structure.
    if (!path.contains(QLatin1Char('/')))
        throw ToolError(path + QStringLiteral(" is part of the vault's structure and can't be changed."));
    // Hands out a reference to the node, not a copy, so it must not be used after the snapshot it
    // was looked up in is gone.
    return *folder;
}

// A new, empty folder `name` (made safe) inside `parentPath`, logged; never an existing one.
QString makeFolder(const ToolCall &call, const QString &name, const QString &parentPath)
{
    // Only the last part of the path goes through Vault::fileName(); parentPath is used as given,
    // so callers must pass a folder path they have already looked up. The path answered can
    // therefore differ from the name the call asked for.
    const QString path = parentPath + QLatin1Char('/') + Vault::fileName(name);
    // Checked on disk rather than in the snapshot, and before ensureFolder(), so an item already
    // at that path ends the call with nothing created and nothing logged.
    if (FileMove::exists(call.vault.resolve(path)))
        throw ToolError(path + QStringLiteral(" already exists."));
    call.vault.ensureFolder(path);
    // Logged after ensureFolder() so that a creation that throws leaves no entry. The entry keeps
    // the name as the caller typed it, beside the path that was really made.
    call.log.append(AIAction(AIAction::Kind::createFolder, name, std::nullopt, path, std::nullopt, parentPath));
    return answer("path", path);
}

QString createCollection(const ToolCall &call)
{
    // Maps the words a call may use to the vault's buckets; "topic" stands for Bucket::resources.
    // The comparison is exact, so "Project" with a capital matches no row.
    static const std::array<std::pair<QStringView, Bucket>, 3> kinds{{
        {u"project", Bucket::projects}, {u"area", Bucket::areas}, {u"topic", Bucket::resources}}};
    const std::optional<QString> name = ToolArguments::optionalText(call.arguments, QStringLiteral("name"));
    const std::optional<QString> kind = ToolArguments::optionalText(call.arguments, QStringLiteral("kind"));
    // A missing kind gives the same end iterator as an unknown one, so the single test below
    // covers both. That test must stay ahead of found->second, which can't be read from the end
    // iterator.
    const auto found = kind ? std::find_if(kinds.begin(), kinds.end(), [&](const auto &row) { return row.first == *kind; })
                            : kinds.end();
    if (!name || name->isEmpty() || found == kinds.end())
        throw ToolError(QStringLiteral("A name and a kind of project, area or topic are required."));
    // The place comes from the vault's own organisation, not from a fixed folder name, and a vault
    // may have none for this bucket.
    const std::optional<QString> parentPath = call.snapshot.folder(found->second);
    if (!parentPath)
        throw ToolError(QStringLiteral("This vault has no place for that kind. Use get_organization to see its folders."));
    return makeFolder(call, *name, *parentPath);
}

QString createFolder(const ToolCall &call)
{
    // Read before the parent, so a call lacking both is told about the name first.
    const QString name = ToolArguments::text(call.arguments, QStringLiteral("name"), QStringLiteral("A folder name is required."));
    return makeFolder(call, name, parent(call.arguments, call.snapshot));
}

QString renameFolder(const ToolCall &call)
{
    const FolderNode &folder = movableFolder(call.arguments, call.snapshot);
    const QString name = ToolArguments::text(call.arguments, QStringLiteral("name"), newNameRequired);
    const QString path = call.vault.renameFolder(folder.id, name);
    // The vault returns the path the folder ended up with. If that equals the old one nothing
    // changed and no entry is written, though the call still answers with the path. This relies on
    // folder.id still holding the old path after the rename.
    if (path != folder.id)
        call.log.append(AIAction(AIAction::Kind::rename, folder.name, std::nullopt, path, folder.id, path));
    return answer("path", path);
}

QString moveFolder(const ToolCall &call)
{
    const FolderNode &folder = movableFolder(call.arguments, call.snapshot);
    // Both folders are checked before the vault is touched: the moved one must be listed and below
    // the top level, while the target need only be listed and may be a top-level folder.
    const QString into = parent(call.arguments, call.snapshot);
    const QString path = call.vault.moveFolder(folder.id, into);
    // As with a rename, a folder that stays where it was is answered but not logged. The last
    // value of the entry is the target folder here, where a rename gives the new path.
    if (path != folder.id)
        call.log.append(AIAction(AIAction::Kind::moveFolder, folder.name, std::nullopt, path, folder.id, into));
    return answer("path", path);
}

QString trashFolder(const ToolCall &call)
{
    const FolderNode &folder = movableFolder(call.arguments, call.snapshot);
    const std::optional<QString> landed = call.vault.trash(folder.id);
    // The result of trash() goes to the log as it is, empty or not, while the answer names the
    // path the folder had before.
    call.logTrash(folder.id, folder.name, landed);
    return answer("trashed", folder.id);
}

// The folder a waiting change is about: approval refuses once it is no longer there by that name.
std::optional<QString> folderPath(const ToolCall &call)
{
    // A folder that can't be changed throws here, so the result is not empty when this returns; it
    // is optional because notePath is assigned a function of this form.
    return movableFolder(call.arguments, call.snapshot).id;
}

// A renamed or moved folder writes no note: its preview is nothing, but the call's own checks
// run, so a change the tool would refuse never waits.
std::optional<QString> renamedFolder(const ToolCall &call, const std::optional<QString> &)
{
    // The returned folder is dropped on purpose: the call is made for the error it throws.
    movableFolder(call.arguments, call.snapshot);
    ToolArguments::text(call.arguments, QStringLiteral("name"), newNameRequired);
    return std::nullopt;
}

std::optional<QString> movedFolder(const ToolCall &call, const std::optional<QString> &)
{
    movableFolder(call.arguments, call.snapshot);
    // Checks the target the way moveFolder() does, so a move into an unlisted folder is refused
    // before it is queued.
    parent(call.arguments, call.snapshot);
    return std::nullopt;
}

std::optional<QString> trashedFolder(const ToolCall &call, const std::optional<QString> &)
{
    movableFolder(call.arguments, call.snapshot);
    return std::nullopt;
}

} // namespace

void ToolGroups::folders(ToolRegistry &registry)
{
    registry.entry(u"create_collection").handler = createCollection;
    registry.entry(u"create_folder").handler = createFolder;
    registry.entry(u"rename_folder").handler = renameFolder;
    registry.entry(u"move_folder").handler = moveFolder;
    registry.entry(u"trash_folder").handler = trashFolder;
    for (QStringView name : {u"rename_folder", u"move_folder", u"trash_folder"}) {
        // Must be a reference: the steps are set in the registry's own entry, and a copy would be
        // lost at the end of each round.
        ProposalSteps &steps = registry.entry(name).proposal;
        steps.notePath = folderPath;
        steps.unchanged = ProposalSteps::folderStays;
    }
    // The three tools share the steps above and differ in the arguments they need, so each gets
    // its own check: rename a name, move a parent, trash nothing beyond the folder.
    registry.entry(u"rename_folder").proposal.proposedText = renamedFolder;
    registry.entry(u"move_folder").proposal.proposedText = movedFolder;
    registry.entry(u"trash_folder").proposal.proposedText = trashedFolder;
}

} // namespace zelk
