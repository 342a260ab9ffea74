// What the sync controller shows of the open vault's safe copy: the git repository's remote,
// pending changes and last commits, whether a connect or a sync runs and what went wrong last.
// The operations themselves are members of AppModel (SyncController.cpp); the git work runs on
// pool threads, the folder moves too, and every result is applied on the main thread.
#pragma once

#include "services/GitSync.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace zelk {

struct SyncStatus
{
    // Git sync is on for the open vault and its repository has an origin remote.
    bool isConnected = false;
    std::optional<QString> remote;
    // Changed paths in the working tree.
    int pending = 0;
    // Newest first, at most 10.
    QList<GitCommit> history;
    bool isSyncing = false;
    // The description of the last failed sync.
    std::optional<QString> problem;

    friend bool operator==(const SyncStatus &, const SyncStatus &) = default;
};

namespace SyncSettings {

// The user-defaults keys.
inline const QString vaultPathKey = QStringLiteral("syncVaultPath");
inline const QString lastSyncKey = QStringLiteral("lastSyncDate");
inline const QString minutesKey = QStringLiteral("autoSyncMinutes");
inline constexpr int defaultMinutes = 15;
// The pause between two passes of the automatic sync.
inline constexpr int passMilliseconds = 60'000;

// A stored date counts only as a date; anything else is none.
std::optional<QDateTime> date(const QVariant &stored);
// A stored integer, as a number or as the whole text of one (an INI file gives text); else 15.
int minutes(const QVariant &stored);

} // namespace SyncSettings

} // namespace zelk
