// The lookups several tools share, over the snapshot scanned for the call: the note a "note"
// argument names, the task a "task" argument names, the folders things can be filed into and
// the collection a "project" argument names. They read; they never change the vault.
#pragma once

#include "vault/Note.h"
#include "vault/VaultSnapshot.h"

#include <QJsonObject>
#include <QList>

namespace zelk::ToolLookups {

// "note" as an exact id, else as a title ignoring case. Throws ToolError when it is missing,
// matches nothing or matches several titles.
const Note &find(const QJsonObject &arguments, const VaultSnapshot &snapshot);

// "task" as a task id (note id + "#" + line), over every note in scan order, the archive
// included. Throws ToolError when it is missing or names no task.
const TaskItem &findTask(const QJsonObject &arguments, const VaultSnapshot &snapshot);

// Every top-level folder that plays a role, each followed by its subfolders depth-first.
// The root and top-level folders without a role are never listed.
QList<const FolderNode *> folders(const VaultSnapshot &snapshot);

// The folder of `folders` whose path is exactly `path`, or null.
const FolderNode *listedFolder(const VaultSnapshot &snapshot, const QString &path);

// "project" as the exact path of a folder directly inside a top-level folder, else as such a
// folder's name ignoring case. Throws ToolError when missing or unmatched.
const FolderNode &collection(const QJsonObject &arguments, const VaultSnapshot &snapshot);

} // namespace zelk::ToolLookups
