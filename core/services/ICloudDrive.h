// Where iCloud Drive lives in the user's home folder, whether a folder lies inside it, and moving
// a vault folder in or out. Nothing is synchronised here: the system's iCloud client (where
// there is one) keeps that folder in step. Locations are read from the home folder once.
#pragma once

#include <QString>

namespace zelk::ICloudDrive {

// Home + "Library/Mobile Documents/com~apple~CloudDocs".
QString directory();
// A file or folder exists at directory().
bool isAvailable();
// The path, standardised lexically (symbolic links not resolved), lies anywhere below
// home + "Library/Mobile Documents" (the container itself does not). Never fails.
bool contains(const QString &path);
// Moves `folder` into `destination` under its own name, never replacing anything there
// (a rename on one file system, copy-then-delete across two); returns the new path.
// Throws FileError, and then nothing has moved.
QString move(const QString &folder, const QString &destination);

} // namespace zelk::ICloudDrive
