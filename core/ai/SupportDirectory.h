// The support directory shared by the application and zelk-mcp: "Zelk" in the user's data
// folder by default. Creating it makes every missing folder owner-only (0700); folders that
// already exist keep their mode. Choosing another directory (ZELK_SUPPORT_DIR) is the program's.
#pragma once

#include <QString>

namespace zelk::SupportDirectory {

// The default location, computed once per process; never creates anything.
const QString &defaultPath();

// Creates `path` with every missing parent, each new folder 0700. Throws FileError.
void create(const QString &path);

} // namespace zelk::SupportDirectory
