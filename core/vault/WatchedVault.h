// A vault scanned by a long-running reader (the MCP server) that may answer from its last scan:
// a recursive inotify watch, asked at each scan, vouches that nothing changed since. It vouches
// only when no event arrived since the last full walk (none lost, no watch refused), every
// folder that walk entered lies on a local file system whose changes inotify reports, nothing
// was read through a link, and the root opens as the same folder; any doubt walks again.
#pragma once

#include "support/FileSystem.h"
#include "vault/Vault.h"
#include "vault/VaultSnapshot.h"

#include <memory>
#include <optional>

namespace zelk {

class WatchedVault
{
public:
    // Sets nothing up yet; the first scan walks and starts watching.
    explicit WatchedVault(const Vault &vault);
    ~WatchedVault();
    WatchedVault(const WatchedVault &) = delete;
    WatchedVault &operator=(const WatchedVault &) = delete;

    const Vault &vault() const { return m_vault; }

    // The vault as it is now. Throws what Vault::scan throws.
    VaultSnapshot scan();
    // Whether the last scan() answered from the one before without walking.
    bool lastScanReused() const { return m_reused; }

    // Whether inotify reports changes made on the file system of the open folder.
    static bool reportsChanges(int folderFd);

private:
    struct Watch;
    Vault m_vault;
    std::unique_ptr<Watch> m_watch;
    std::optional<VaultSnapshot> m_last;
    bool m_reused = false;
};

} // namespace zelk
