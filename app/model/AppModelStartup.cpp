// Start-up, opening and closing the vault, reloads and the watcher, and the open vault's path
// in ai-access.json for zelk-mcp.
#include "model/AppModel.h"

#include <QScopeGuard>

#include "ai/AIAccess.h"
#include "design/Theme.h"
#include "model/Background.h"
#include "model/MeetingModel.h"
#include "model/ReminderScheduler.h"
#include "services/ThemePalette.h"
#include "vault/Reminders.h"

#include <QFileInfo>
#include <QSettings>

namespace zelk {

namespace {

using namespace Qt::Literals::StringLiterals;

QSettings defaults() { return QSettings(u"Zelk"_s, u"Zelk"_s); }

struct ScanOutcome
{
    std::optional<VaultSnapshot> snapshot;
    // Derived and compared with the model's lists beside the scan, so that applying costs the
    // main thread next to nothing.
    AppModel::SnapshotLists lists;
    AppModel::SnapshotLists previous;
    QString error;
};

} // namespace

void AppModel::start()
{
    QSettings settings = defaults();
    if (const QVariant body = settings.value(u"themeBody"_s); body.isValid())
        if (const auto palette = ThemePalette::parse(body.toString()))
            Theme::setPalette(*palette);

    if (const QVariant path = settings.value(u"vaultPath"_s); path.isValid() && !path.toString().isEmpty()
                                                               && QFileInfo::exists(path.toString())) {
        setVault(Vault(path.toString()));
        reload(true);
    }
    watchVault();
    shareVaultWithAI();
    watchProposals();
    m_meetings->setApp(this);
    // The mail model starts with the application: its first reload starts the watchers.
    mail();
    if (m_vault)
        m_meetings->recover(*m_vault);

    std::optional<Route> first;
    if (const QVariant text = settings.value(u"startRoute"_s); text.isValid())
        first = Route::fromStartText(text.toString());
    if (!first && settings.contains(u"startScreen"_s)) {
        const QString screen = settings.value(u"startScreen"_s).toString();
        first = screen == "inbox"_L1 ? Route(Route::inbox) : screen == "home"_L1 ? Route(Route::home) : Route(Route::today);
    }
    if (first) {
        // The first route is no navigation: nothing stays on the history.
        setRoute(*first);
        if (!m_history.isEmpty()) {
            m_history.clear();
            Q_EMIT historyChanged();
        }
    }
}

void AppModel::reload(bool reportingErrors, std::function<void()> ended)
{
    if (!m_vault) {
        if (ended)
            ended();
        return;
    }
    const int token = ++latestScan;
    const Vault vault = *m_vault;
    Background::run(
        this, nullptr,
        [vault, scan = scanner, previous = currentLists()]() -> ScanOutcome {
            try {
                VaultSnapshot snapshot = scan(vault);
                SnapshotLists lists = AppModel::lists(snapshot, previous);
                return {std::move(snapshot), std::move(lists), previous, {}};
            } catch (const std::exception &error) {
                return {std::nullopt, {}, {}, Background::describe(error)};
            }
        },
        [this, token, root = vault.root(), reportingErrors, ended](ScanOutcome outcome) {
            const auto end = qScopeGuard([&] {
                // Whatever of it the model did not take is let go elsewhere.
                Background::release(std::move(outcome));
                if (ended)
                    ended();
            });
            if (!outcome.snapshot) {
                if (reportingErrors)
                    setErrorMessage(outcome.error);
                return;
            }
            if (token != latestScan || !m_vault || m_vault->root() != root)
                return;
            setSnapshot(*outcome.snapshot, outcome.lists, &outcome.previous);
            // Over a large vault finding the reminders costs as much as applying the snapshot:
            // it runs elsewhere, and a newer scan's set replaces it.
            const QDateTime now = m_reminders->now();
            Background::run(
                this, nullptr, [snapshot = *outcome.snapshot, now] { return Reminders::upcoming(snapshot, now); },
                [this, token, root](const QList<UpcomingReminder> &upcoming) {
                    if (token == latestScan && m_vault && m_vault->root() == root)
                        m_reminders->schedule(upcoming);
                });
        });
}

void AppModel::applyScan(const VaultSnapshot &snapshot)
{
    setSnapshot(snapshot);
    scheduleReminders();
}

void AppModel::rescan()
{
    if (!m_vault)
        return;
    try {
        const VaultSnapshot snapshot = m_vault->scan();
        // Newer than any reload still running: those are dropped when they end.
        ++latestScan;
        applyScan(snapshot);
    } catch (const std::exception &) {
    }
}

void AppModel::open(const QString &folder)
{
    defaults().setValue(u"vaultPath"_s, folder);
    setVault(Vault(folder));
    setRoute(Route::today);
    reload(true);
    watchVault();
    shareVaultWithAI();
}

void AppModel::closeVault()
{
    defaults().remove(u"vaultPath"_s);
    setVault(std::nullopt);
    setSnapshot(VaultSnapshot{});
    watchVault();
    shareVaultWithAI();
}

void AppModel::watchVault()
{
    watcher.reset();
    if (!m_vault)
        return;
    // The watcher is ours and stops before we do, so `this` outlives every call; a call posted
    // but not yet delivered is dropped with the model.
    watcher = VaultWatcher::start(m_vault->root(), 0.3, [this] {
        QMetaObject::invokeMethod(this, [this] { reload(false); }, Qt::QueuedConnection);
    });
}

void AppModel::shareVaultWithAI()
{
    patchAIAccess({{"vaultPath"_L1, m_vault ? QJsonValue(m_vault->root()) : QJsonValue()}});
}

void AppModel::patchAIAccess(const QJsonObject &members)
{
    Background::run(
        this, m_writes,
        [members] { return Background::failureOf([&] { AIAccess::patch(AIAccess::defaultDirectory(), members); }); },
        [this](const std::optional<QString> &failure) {
            if (failure)
                setErrorMessage(*failure);
        });
}

void AppModel::update(const TaskItem &task, const std::function<void(TaskEdit &)> &change, std::function<void()> ended)
{
    writeTasks([task, change](const Vault &vault) { vault.update(task, change); }, {}, std::move(ended));
}

} // namespace zelk
