// The sync controller: git sync of the open vault through GitSync on pool threads, the
// automatic sync, and the moves of the vault folder into and out of iCloud Drive.
#include "model/AppModel.h"

#include "model/Background.h"
#include "services/ICloudDrive.h"
#include "support/FileMove.h"
#include "support/Text.h"

#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// Returned without a copy, since `QSettings` cannot be copied. Each call makes a new object, but
// objects for the same names in one process see each other's changes.
QSettings defaults() { return QSettings(u"Zelk"_s, u"Zelk"_s); }

// Callers may leave the callback out; calling an empty `std::function` would throw.
void finish(const std::function<void()> &done)
{
    if (done)
        done();
}

// One reading of the repository, gathered on a pool thread and carried to the main thread as a
// single value.
struct GitReads
{
    std::optional<QString> remote;
    int pending = 0;
    QList<GitCommit> history;
};

// A folder move's outcome: the new place once the move was made, and a failure's text (of the
// move, or of what came after it at the new place).
struct Moved
{
    std::optional<QString> place;
    std::optional<QString> failure;
};

// A `move` that throws never reaches the assignment, so `place` stays empty and `after` is
// skipped. When only `after` throws, both fields are set: the folder has moved, and there is still
// a failure to show.
Moved moved(const std::function<QString()> &move, const std::function<void(const QString &)> &after)
{
    Moved result;
    result.failure = Background::failureOf([&] { result.place = move(); });
    if (result.place && after)
        result.failure = Background::failureOf([&] { after(*result.place); });
    return result;
}

// Runs `move`, then `after` with the new place, off the main thread; the vault opens at its new
// place while the same vault is still open, and a failure shows. `opened` runs after the open.
void moveVault(AppModel &model, std::function<QString()> move, std::function<void(const QString &)> after,
               std::function<void()> opened, std::function<void()> done)
{
    // The vault must be open here. Its root is kept to recognise the same vault when the move has
    // ended.
    const QString root = model.vault()->root();
    Background::run(&model, nullptr, [move = std::move(move), after = std::move(after)] { return moved(move, after); },
        [&model, root, opened = std::move(opened), done = std::move(done)](const Moved &result) {
            if (result.failure)
                model.setErrorMessage(*result.failure);
            // The user may have closed the vault or opened another during the move; then the new
            // place is not opened and `opened` does not run, though `done` still does.
            if (result.place && model.vault() && model.vault()->root() == root) {
                model.open(*result.place);
                finish(opened);
            }
            finish(done);
        });
}

// The place `folder` would take inside `destination`, refused when something is there already.
void checkFree(const QString &folder, const QString &destination)
{
    if (!FileMove::isFolder(destination))
        throw FileError::fromErrno(destination, ENOENT);
    // Cleaning drops a trailing slash, which would otherwise make the last section empty:
    // "/home/a/Notes/" gives "Notes".
    const QString target = QDir::cleanPath(destination) + u'/' + QDir::cleanPath(folder).section(u'/', -1);
    if (FileMove::exists(target))
        throw FileError::fromErrno(target, EEXIST);
}

// A connect or a sync is over once the status has been read again.
void endSyncing(AppModel &model, std::function<void()> done)
{
    // `isSyncing` stays true until the fresh reading is in. The status is copied inside the
    // callback, since a copy made earlier would overwrite that reading.
    model.refreshSync([&model, done = std::move(done)] {
        SyncStatus status = model.sync();
        status.isSyncing = false;
        model.setSync(status);
        finish(done);
    });
}

} // namespace

std::optional<QDateTime> SyncSettings::date(const QVariant &stored)
{
    if (stored.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    return stored.toDateTime();
}

int SyncSettings::minutes(const QVariant &stored)
{
    // Zero and negative numbers come back as they are; `autoSyncPass` takes them as switched off.
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return stored.toInt();
    case QMetaType::QString:
        // The range is tested before narrowing: "3000000000" is above the largest `int`, so it
        // gives 15 and not a wrapped number.
        if (const std::optional<qint64> value = Text::parseInteger(stored.toString());
            value && *value >= std::numeric_limits<int>::min() && *value <= std::numeric_limits<int>::max())
            return int(*value);
        return defaultMinutes;
    default:
        return defaultMinutes;
    }
}

bool AppModel::isSyncEnabled() const
{
    if (!m_vault)
        return false;
    // One stored path holds the choice, so sync is on for one vault at a time, and a vault opened
    // at another path counts as off.
    const QVariant stored = defaults().value(SyncSettings::vaultPathKey);
    return stored.typeId() == QMetaType::QString && stored.toString() == m_vault->root();
}

std::optional<QDateTime> AppModel::lastSync() const
{
    return SyncSettings::date(defaults().value(SyncSettings::lastSyncKey));
}

int AppModel::autoSyncMinutes() const { return SyncSettings::minutes(defaults().value(SyncSettings::minutesKey)); }

void AppModel::setAutoSyncMinutes(int minutes)
{
    defaults().setValue(SyncSettings::minutesKey, minutes);
    // Raised after the setting is written, so that code reacting to the new revision reads the new
    // minutes.
    setAutoSyncRevision(m_autoSyncRevision + 1);
}

void AppModel::refreshSync(std::function<void()> done)
{
    if (!m_vault) {
        finish(done);
        return;
    }
    // Read when the refresh starts, not when it ends: a change to the setting must come before
    // this call to show in its result.
    const bool enabled = isSyncEnabled();
    const QString root = m_vault->root();
    const int number = ++m_syncRefreshesStarted;
    Background::run(this, nullptr,
        [root] {
            const GitSync git(root);
            return GitReads{git.remote(), git.pendingChanges(), git.history(10)};
        },
        [this, enabled, root, number, done = std::move(done)](const GitReads &reads) {
            // Readings may end out of order. If refreshes 1 and 2 start and 2 ends first, the
            // applied number is 2 and reading 1 is dropped. A reading of a vault no longer open is
            // dropped too.
            if (number > m_syncRefreshApplied && m_vault && m_vault->root() == root) {
                m_syncRefreshApplied = number;
                // Copied now and not at the start, so `isSyncing` and `problem` keep what was set
                // while git was read.
                SyncStatus status = m_sync;
                status.isConnected = reads.remote.has_value() && enabled;
                status.remote = reads.remote;
                status.pending = reads.pending;
                status.history = reads.history;
                setSync(status);
            }
            // Runs for a dropped reading as well; `endSyncing` and `autoSyncPass` rely on it to
            // clear their flags.
            finish(done);
        });
}

void AppModel::connectGitHub(const QString &remote, std::function<void()> done)
{
    if (!m_vault) {
        finish(done);
        return;
    }
    const QString root = m_vault->root();
    SyncStatus status = m_sync;
    // Set before the work starts, so `syncNow` turns calls away while the connect runs.
    status.isSyncing = true;
    setSync(status);
    Background::run(this, nullptr, [root, remote] { return Background::failureOf([&] { GitSync(root).connect(remote); }); },
        [this, root, done = std::move(done)](const std::optional<QString> &failure) {
            if (failure) {
                setErrorMessage(failure);
            } else {
                QSettings settings = defaults();
                // Stored only after a successful connect, so a failed one leaves the earlier
                // choice in place. The date counts the connect as a sync, and the automatic sync
                // waits a full interval from here.
                settings.setValue(SyncSettings::vaultPathKey, root);
                settings.setValue(SyncSettings::lastSyncKey, now());
                SyncStatus status = m_sync;
                status.problem.reset();
                setSync(status);
            }
            endSyncing(*this, done);
        });
}

void AppModel::syncNow(std::function<void()> done)
{
    // A call during a running sync does not queue: its `done` runs at once, before that sync has
    // ended.
    if (!m_vault || !isSyncEnabled() || m_sync.isSyncing) {
        finish(done);
        return;
    }
    const QString root = m_vault->root();
    SyncStatus status = m_sync;
    status.isSyncing = true;
    setSync(status);
    Background::run(this, nullptr, [root] { return Background::failureOf([&] { GitSync(root).sync(false); }); },
        [this, done = std::move(done)](const std::optional<QString> &failure) {
            SyncStatus status = m_sync;
            if (failure) {
                // The last sync date is left alone on failure, so the sync remains due and a later
                // automatic pass can try again.
                status.problem = failure;
                setSync(status);
            } else {
                defaults().setValue(SyncSettings::lastSyncKey, now());
                status.problem.reset();
                setSync(status);
                reload(true);
            }
            endSyncing(*this, done);
        });
}

void AppModel::stopSync(std::function<void()> done)
{
    // Removed before the refresh, which reads the setting as it starts and would otherwise report
    // the vault as still connected. The repository and the last sync date stay.
    defaults().remove(SyncSettings::vaultPathKey);
    SyncStatus status = m_sync;
    status.problem.reset();
    setSync(status);
    refreshSync(std::move(done));
}

void AppModel::autoSyncLoop(QObject *owner)
{
    refreshSync();
    // The timer is a child of `owner`, so the loop ends with it. The first pass comes one interval
    // after the start; the refresh above only fills the status.
    auto *timer = new QTimer(owner);
    timer->setInterval(SyncSettings::passMilliseconds);
    connect(timer, &QTimer::timeout, this, [this] { autoSyncPass(); });
    timer->start();
}

void AppModel::autoSyncPass(std::function<void()> done)
{
    // A sync may take longer than a minute: the next pass waits for it.
    if (m_isAutoSyncPassRunning) {
        finish(done);
        return;
    }
    // Read again in each pass, so a changed setting takes effect without restarting the timer.
    const int minutes = autoSyncMinutes();
    if (minutes <= 0 || !isSyncEnabled()) {
        finish(done);
        return;
    }
    // Never synced: due at once.
    if (const std::optional<QDateTime> last = lastSync(); last && last->isValid() && last->secsTo(now()) < qint64(minutes) * 60) {
        // With 15 minutes, a sync 899 seconds ago is too recent and one 900 seconds ago is due. A
        // date in the future gives a negative span and waits too.
        finish(done);
        return;
    }
    // Set after the early returns, because only `ended` clears it: each path from here on must
    // call `ended` once, or no later pass would run.
    m_isAutoSyncPassRunning = true;
    const auto ended = [this, done = std::move(done)] {
        m_isAutoSyncPassRunning = false;
        finish(done);
    };
    refreshSync([this, ended] {
        // The count was refreshed just before. With nothing pending the date is not moved on, so
        // the next pass looks again.
        if (m_sync.pending > 0)
            syncNow(ended);
        else
            ended();
    });
}

void AppModel::turnOnICloud(std::function<void()> done)
{
    if (!m_vault) {
        finish(done);
        return;
    }
    const QString root = m_vault->root();
    moveVault(*this, [root] { return ICloudDrive::move(root, ICloudDrive::directory()); }, {}, {}, std::move(done));
}

void AppModel::turnOffICloud(std::function<void()> done)
{
    if (!m_vault) {
        finish(done);
        return;
    }
    const QString root = m_vault->root();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    moveVault(*this,
        [root, documents] {
            // The move needs an existing destination, so the folder is made first, on the same
            // pool thread.
            FileMove::makeFolders(documents);
            return ICloudDrive::move(root, documents);
        },
        {}, [this] { setRoute(Route::sync); }, std::move(done));
}

void AppModel::switchToICloud(std::function<void()> done)
{
    if (!m_vault) {
        finish(done);
        return;
    }
    const QString root = m_vault->root();
    // The repository goes to the Trash only once the vault has reached its new place: a move that
    // fails leaves the history where it was.
    Background::run(this, nullptr, [root] { return Background::failureOf([&] { checkFree(root, ICloudDrive::directory()); }); },
        [this, root, done = std::move(done)](const std::optional<QString> &failure) mutable {
            if (failure || !m_vault || m_vault->root() != root) {
                if (failure)
                    setErrorMessage(failure);
                finish(done);
                return;
            }
            // Sync is stopped only after the destination has proved free, so a taken name leaves
            // it on.
            stopSync([this, root, done = std::move(done)]() mutable {
                // Checked again because `stopSync` waits for a git reading, during which the vault
                // may have changed.
                if (!m_vault || m_vault->root() != root) {
                    finish(done);
                    return;
                }
                moveVault(*this, [root] { return ICloudDrive::move(root, ICloudDrive::directory()); },
                    [](const QString &place) {
                        // Runs on the pool thread after the move. If the removal throws, the vault
                        // still opens at its new place and the failure is shown.
                        const GitSync git(place);
                        if (git.isRepository())
                            git.removeRepository();
                    },
                    {}, std::move(done));
            });
        });
}

} // namespace zelk
