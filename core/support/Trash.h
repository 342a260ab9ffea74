// The user's Trash after the freedesktop.org Trash specification: the home trash
// ($XDG_DATA_HOME/Trash) for items on its file system, the trash at the top of the item's volume
// otherwise. It never deletes anything; failures are FileError.
#pragma once

#include "support/Clock.h"

#include <QString>

namespace zelk::Trash {

// The home trash folder (holding files/ and info/).
QString homeTrash();

// Moves the file or folder at the absolute `path` into the Trash, writing its .trashinfo first,
// and returns the absolute path where the item now lies. `clock` gives its deletion date.
QString moveToTrash(const QString &path, const Clock &clock = Clock::system());

// True when the absolute `path` names an item directly inside the files/ folder of a Trash.
bool isTrashedItem(const QString &path);

// Moves a trashed item back to `destination` without replacing anything there, then removes its
// .trashinfo. Refuses a path that is not a trashed item.
void restore(const QString &trashedPath, const QString &destination);

} // namespace zelk::Trash
