/*
 * Turns the text a client passes as a tool argument into an object of the given vault snapshot.
 * The argument lookups refuse a missing, non-string or empty value, then try the identifier, and
 * for notes and projects fall back to a title or name. They report failure by throwing ToolError,
 * while listedFolder returns null. Folder results point into the snapshot's own tree, so the
 * snapshot must outlive them.
 */
#include "mcp/ToolLookups.h"

#include "mcp/ToolError.h"
#include "support/Text.h"

#include <QJsonValue>

namespace zelk::ToolLookups {

namespace {

// Appends a parent before its subfolders: A holding B and D, with C inside B, gives A, B, C, D.
void addDepthFirst(const FolderNode &folder, QList<const FolderNode *> &out)
{
    out.append(&folder);
    for (const FolderNode &child : folder.folders)
        addDepthFirst(child, out);
}

} // namespace

const Note &find(const QJsonObject &arguments, const VaultSnapshot &snapshot)
{
    const QJsonValue value = arguments.value(QStringLiteral("note"));
    // An absent key yields an undefined value, which isString also rejects.
    if (!value.isString() || value.toString().isEmpty())
        throw ToolError(QStringLiteral("A note path or title is required."));
    const QString wanted = value.toString();
    // Paths compare as Unicode text, so a precomposed and a decomposed accent name one note;
    // titles also ignore case, without the user's locale.
    if (const Note *note = snapshot.noteWithID(wanted))
        return *note;
    // Reached only when no path matched, so a path wins over another note's identical title.
    const QList<const Note *> matches = snapshot.notesTitled(wanted);
    if (matches.size() == 1)
        return *matches.first();
    if (matches.isEmpty())
        throw ToolError(QStringLiteral("No note matches \"") + wanted + QStringLiteral("\"."));
    // Each listed id can be sent back as the note argument, where the path lookup settles the
    // ambiguity.
    QStringList ids;
    for (const Note *note : matches)
        ids.append(note->id);
    throw ToolError(QStringLiteral("Several notes match. Use one of these paths: ") + ids.join(QStringLiteral(", ")));
}

const TaskItem &findTask(const QJsonObject &arguments, const VaultSnapshot &snapshot)
{
    const QJsonValue value = arguments.value(QStringLiteral("task"));
    if (!value.isString() || value.toString().isEmpty())
        throw ToolError(QStringLiteral("A task id from list_tasks is required."));
    const QString wanted = value.toString();
    if (const TaskItem *task = snapshot.taskWithID(wanted))
        return *task;
    throw ToolError(QStringLiteral("No task has that id. Use list_tasks to get a fresh one."));
}

QList<const FolderNode *> folders(const VaultSnapshot &snapshot)
{
    QList<const FolderNode *> out;
    // The bucket is tested on top folders only; their descendants follow unchecked, and the root
    // itself is left out.
    for (const FolderNode &top : snapshot.root.folders)
        if (top.bucket != Bucket::other)
            addDepthFirst(top, out);
    return out;
}

const FolderNode *listedFolder(const VaultSnapshot &snapshot, const QString &path)
{
    for (const FolderNode *folder : folders(snapshot))
        if (folder->id == path)
            return folder;
    return nullptr;
}

const FolderNode &collection(const QJsonObject &arguments, const VaultSnapshot &snapshot)
{
    const QJsonValue value = arguments.value(QStringLiteral("project"));
    if (!value.isString() || value.toString().isEmpty())
        throw ToolError(QStringLiteral("A project path or name is required."));
    const QString wanted = value.toString();
    // Only direct children of top folders are candidates, whatever the bucket. This pass finishes
    // before names are tried, so a path match in a later folder beats an earlier name match.
    for (const FolderNode &top : snapshot.root.folders)
        for (const FolderNode &candidate : top.folders)
            if (Text::exactlyEqual(candidate.id, wanted))
                return candidate;
    // If several names match, the first in tree order is returned.
    for (const FolderNode &top : snapshot.root.folders)
        for (const FolderNode &candidate : top.folders)
            if (Text::caseInsensitiveEqual(candidate.name, wanted))
                return candidate;
    throw ToolError(QStringLiteral("No project has that name. Use get_context_map to see the options."));
}

} // namespace zelk::ToolLookups
