// Moving files and folders without ever replacing what lies at the destination, on one file
// system or across two. Knows nothing of vaults or the Trash; failures are FileError.
#pragma once

#include <QString>

namespace zelk::FileMove {

// True when anything exists at the path, a dangling symbolic link included.
bool exists(const QString &path);
// True for a folder (symbolic links are followed).
bool isFolder(const QString &path);

// Moves the item at `from` to `to`. When anything exists at `to` nothing moves and the error is
// the system's "File exists". Across file systems the item is copied (folders recursively, modes
// and modification times kept) and the source removed only after the copy is complete.
void withoutReplacing(const QString &from, const QString &to);

// Creates the folder and the folders above it; an existing folder is success.
void makeFolders(const QString &path, unsigned mode = 0777);

} // namespace zelk::FileMove
