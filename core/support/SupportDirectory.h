// The support directory that the application and zelk-mcp share ("Zelk" in the user's data
// folder), and its creation as a private folder. Knows no file inside it.
#pragma once

#include <QString>

namespace zelk::SupportDirectory {

// QStandardPaths' generic data location + "/Zelk" (the same for both programs, whatever
// their own names).
QString defaultPath();

// Creates `path` with any missing parents; every folder it creates is 0700 from the start.
// An existing folder keeps its mode. Throws FileError.
void ensure(const QString &path);

} // namespace zelk::SupportDirectory
