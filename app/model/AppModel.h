// The one state of the application: the open vault and its snapshot with the lists derived
// from it, the route and its history, the search text, notices and questions, and the state
// several screens share. Lives on the main thread; work done elsewhere comes back there before
// it touches the model. A field notifies only when its value changes, except the vault and the
// snapshot, which notify on every assignment.
#pragma once

#include "design/ModalRequest.h"
#include "model/Route.h"
#include "model/Toast.h"
#include "services/Proposal.h"
#include "vault/Planner.h"
#include "vault/Vault.h"
#include "vault/VaultWatcher.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

namespace zelk {

class AppUpdater;

class AppModel : public QObject
{
    Q_OBJECT

public:
    // The state of the assistant's reading job of one note.
    struct AIJob
    {
        enum Kind : quint8 { proposed, failed, queued, running };
        Kind kind = queued;
        // Proposals left in the queue (proposed).
        int proposals = 0;
        // Why it failed (failed).
        QString reason;

        static AIJob proposedWith(int count) { return {proposed, count, {}}; }
        static AIJob failedWith(const QString &why) { return {failed, 0, why}; }
        friend bool operator==(const AIJob &, const AIJob &) = default;
    };

    struct AIQueueEntry
    {
        QString path;
        QString prompt;
        bool emptyIsFine = false;
    };

    // The connections to Claude Desktop and Claude Code as the AI screen last found them.
    struct ClaudeStatus
    {
        bool desktop = false;
        bool code = false;
        bool isOutdated = false;
        friend bool operator==(const ClaudeStatus &, const ClaudeStatus &) = default;
    };

    explicit AppModel(QObject *parent = nullptr);
    ~AppModel() override;

    const std::optional<Vault> &vault() const { return m_vault; }
    void setVault(const std::optional<Vault> &vault);
    const VaultSnapshot &snapshot() const { return m_snapshot; }
    // Recomputes the derived lists and the index.
    void setSnapshot(const VaultSnapshot &snapshot);

    // At most 4 notes, newest change first, without the application's own pages.
    const QList<Note> &recentNotes() const { return m_recentNotes; }
    const QList<TaskItem> &tasks() const { return m_tasks; }
    void setTasks(const QList<TaskItem> &tasks);
    const QList<Note> &unsorted() const { return m_unsorted; }

    const Route &route() const { return m_route; }
    // Navigates: the previous route goes onto the history unless it is equal or we go back.
    void setRoute(const Route &route);
    const QList<Route> &history() const { return m_history; }
    // Back to the last route of the history that can still be shown; clears the search.
    void goBack();

    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    const std::optional<QString> &selectedTag() const { return m_selectedTag; }
    void setSelectedTag(const std::optional<QString> &tag);
    const QString &newNoteFolder() const { return m_newNoteFolder; }
    void setNewNoteFolder(const QString &folder);

    const std::optional<Toast> &toast() const { return m_toast; }
    void setToast(const std::optional<Toast> &toast);
    const std::optional<ModalRequest> &modal() const { return m_modal; }
    void setModal(const std::optional<ModalRequest> &modal);
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // Every text assigned, also the same one again, shows the error notice.
    void setErrorMessage(const std::optional<QString> &message);

    const ClaudeStatus &claude() const { return m_claude; }
    void setClaude(const ClaudeStatus &status);
    const QList<Proposal> &proposals() const { return m_proposals; }
    void setProposals(const QList<Proposal> &proposals);
    const QString &themeID() const { return m_themeID; }
    void setThemeID(const QString &id);
    const QHash<QString, AIJob> &aiJobs() const { return m_aiJobs; }
    void setAIJobs(const QHash<QString, AIJob> &jobs);
    bool isReadingSources() const { return m_isReadingSources; }
    void setReadingSources(bool reading);
    const std::optional<FolderNode> &iconFolder() const { return m_iconFolder; }
    void setIconFolder(const std::optional<FolderNode> &folder);
    int reviewStep() const { return m_reviewStep; }
    void setReviewStep(int step);
    const QStringList &reviewFocus() const { return m_reviewFocus; }
    void setReviewFocus(const QStringList &focus);
    bool reviewAgain() const { return m_reviewAgain; }
    void setReviewAgain(bool again);
    const QDate &plannerDay() const { return m_plannerDay; }
    void setPlannerDay(const QDate &day);
    int autoSyncRevision() const { return m_autoSyncRevision; }
    void setAutoSyncRevision(int revision);

    AppUpdater *updater() const { return m_updater; }

    // Plain storage of the model's own operations.
    QList<AIQueueEntry> aiQueue;
    bool isRunningAIQueue = false;
    QHash<QString, TaskBlock> knownBlocks;
    std::optional<QString> blocksVault;
    std::unique_ptr<VaultWatcher> watcher;
    int latestScan = 0;

    // Routes and places.
    // The note of the snapshot with exactly this id.
    std::optional<Note> note(const QString &id) const;
    // The place of a top-level folder: by name ignoring case, else by the organisation's role.
    std::optional<Organization::Place> place(const QString &folderName) const;
    // The route of a place's sidebar row.
    Route route(const Organization::Place &place) const;
    // The sidebar row that is highlighted for the current route.
    Route sidebarRoute() const;
    // A place's display title: the translated role under PARA, else its folder's name.
    QString title(const Organization::Place &place) const;
    // The title of the current screen, shown by the header.
    QString title() const;

Q_SIGNALS:
    void vaultChanged();
    void snapshotChanged();
    void recentNotesChanged();
    void tasksChanged();
    void unsortedChanged();
    void notesByIDChanged();
    void routeChanged();
    void historyChanged();
    void isGoingBackChanged();
    void searchTextChanged();
    void selectedTagChanged();
    void newNoteFolderChanged();
    void toastChanged();
    void modalChanged();
    void claudeChanged();
    void proposalsChanged();
    void themeIDChanged();
    void aiJobsChanged();
    void isReadingSourcesChanged();
    void iconFolderChanged();
    void reviewStepChanged();
    void reviewFocusChanged();
    void reviewAgainChanged();
    void plannerDayChanged();
    void autoSyncRevisionChanged();
    void errorMessageChanged();

private:
    template<typename T>
    void assign(T &field, const T &value, void (AppModel::*changed)());
    QString title(Bucket role) const;
    bool canShow(const Route &route) const;

    std::optional<Vault> m_vault;
    VaultSnapshot m_snapshot;
    QList<Note> m_recentNotes;
    QList<TaskItem> m_tasks;
    QList<Note> m_unsorted;
    QHash<QString, Note> m_notesByID;
    Route m_route = Route::today;
    QList<Route> m_history;
    bool m_isGoingBack = false;
    QString m_searchText;
    std::optional<QString> m_selectedTag;
    QString m_newNoteFolder = QStringLiteral("Inbox");
    std::optional<Toast> m_toast;
    std::optional<ModalRequest> m_modal;
    ClaudeStatus m_claude;
    QList<Proposal> m_proposals;
    QString m_themeID;
    QHash<QString, AIJob> m_aiJobs;
    bool m_isReadingSources = false;
    std::optional<FolderNode> m_iconFolder;
    int m_reviewStep = 0;
    QStringList m_reviewFocus = {QString(), QString(), QString()};
    bool m_reviewAgain = false;
    QDate m_plannerDay;
    int m_autoSyncRevision = 0;
    std::optional<QString> m_errorMessage;
    AppUpdater *m_updater = nullptr;
};

} // namespace zelk
