// The one state of the application: the open vault and its snapshot with the lists derived
// from it, the route and its history, the search text, notices and questions, and the state
// several screens share. Lives on the main thread; work done elsewhere comes back there before
// it touches the model. A field notifies only when its value changes, except the vault and the
// snapshot, which notify on every assignment.
#pragma once

#include "design/ModalRequest.h"
#include "model/CalendarAgenda.h"
#include "model/ChatModel.h"
#include "model/NoteExport.h"
#include "model/Route.h"
#include "model/SyncController.h"
#include "model/TaskDays.h"
#include "model/Toast.h"
#include "services/Proposal.h"
#include "services/VaultItems.h"
#include "vault/Reorganize.h"
#include "vault/Planner.h"
#include "vault/Vault.h"
#include "vault/VaultWatcher.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;
class QTimer;

namespace zelk {

class AppUpdater;
class MailModel;
class ModalHost;
class MeetingModel;
struct MailMessage;
struct MailSummary;
class SearchCall;
class ReminderScheduler;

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
    // The lists derived from a snapshot; pure, so a pool thread can work them out beforehand.
    struct SnapshotLists
    {
        QList<Note> recentNotes;
        // Read where the snapshot's notes hold them.
        TaskList tasks;
        QList<Note> unsorted;
        // `tasks` by due day.
        TaskDays taskDays;
    };
    static SnapshotLists lists(const VaultSnapshot &snapshot);
    // The same, where each list equal to that of `previous` is `previous`'s own: a pool thread
    // compares them, so that applying an unchanged list costs the main thread nothing.
    static SnapshotLists lists(const VaultSnapshot &snapshot, const SnapshotLists &previous);
    // The lists the model holds now, for a pool thread to compare with.
    SnapshotLists currentLists() const { return {m_recentNotes, m_tasks, m_unsorted, m_taskDays}; }
    // Recomputes the derived lists and the index.
    void setSnapshot(const VaultSnapshot &snapshot);
    // Applies a snapshot with the lists already derived from it. With `comparedWith`, the lists
    // they were derived against (above): a list that is not that one's own differs from it.
    void setSnapshot(const VaultSnapshot &snapshot, const SnapshotLists &lists, const SnapshotLists *comparedWith = nullptr);

    // At most 4 notes, newest change first, without the application's own pages.
    const QList<Note> &recentNotes() const { return m_recentNotes; }
    const TaskList &tasks() const { return m_tasks; }
    // The tasks by due day; built from `tasks()` itself.
    const TaskDays &taskDays() const { return m_taskDays; }
    void setTasks(const TaskList &tasks);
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
    // Shows every modal request in `host`, and clears the request once the host is answered.
    void present(ModalHost *host);
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // Every text assigned, also the same one again, shows the error notice.
    void setErrorMessage(const std::optional<QString> &message);

    const ClaudeStatus &claude() const { return m_claude; }
    void setClaude(const ClaudeStatus &status);
    // Claude's registrations (AppModelClaude.cpp), asynchronous: `done` runs on the main thread
    // once the operation has ended. The status is assigned only when it changed.
    void refreshClaude(std::function<void()> done = {});
    // Registers mcpServerPath with Claude Desktop and Claude Code, whichever are present.
    void connectClaude(std::function<void()> done = {});
    void disconnectClaude(std::function<void()> done = {});
    // Rewrites these members of ai-access.json and keeps the rest, on the model's writer;
    // a failure goes to the error notice.
    void patchAIAccess(const QJsonObject &members);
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

    // The safe copy (SyncController.cpp). Every operation does nothing without a vault; `done`
    // runs on the main thread once it has ended.
    const SyncStatus &sync() const { return m_sync; }
    void setSync(const SyncStatus &status);
    // The stored sync path is exactly the open vault's root, compared as text.
    bool isSyncEnabled() const;
    std::optional<QDateTime> lastSync() const;
    int autoSyncMinutes() const;
    // Stores the interval and raises the revision.
    void setAutoSyncMinutes(int minutes);
    // Reads remote, pending count and history off the main thread; a result is dropped when a
    // refresh started later has already applied its own, or the vault changed meanwhile.
    void refreshSync(std::function<void()> done = {});
    void connectGitHub(const QString &remote, std::function<void()> done = {});
    // Commit, pull and push once, when git sync is on and no connect or sync runs.
    void syncNow(std::function<void()> done = {});
    // Turns git sync off; the repository stays.
    void stopSync(std::function<void()> done = {});
    // The automatic sync for as long as `owner` lives: a refresh now, then a pass every minute.
    void autoSyncLoop(QObject *owner);
    // One pass: syncs when git sync is on, the interval is not off, it is due by the model's
    // clock and something is pending. A pass asked for while one runs is skipped.
    void autoSyncPass(std::function<void()> done = {});
    // The vault folder moves into iCloud Drive (then Today) or into the Documents folder (then
    // the sync screen), off the main thread and never over an existing folder.
    void turnOnICloud(std::function<void()> done = {});
    void turnOffICloud(std::function<void()> done = {});
    // Turns git sync off, puts .git in the Trash and moves the vault into iCloud Drive; nothing
    // at all happens when the vault could not move there.
    void switchToICloud(std::function<void()> done = {});

    AppUpdater *updater() const { return m_updater; }
    ReminderScheduler *reminders() const { return m_reminders; }
    // The user's calendars, for the whole life of the model.
    CalendarAgenda *agenda() const { return m_agenda; }

    // Start-up (AppModelStartup.cpp): the saved theme, the remembered vault and its first scan,
    // the watcher, the open vault named for zelk-mcp, the proposal poll, the first route. Run
    // once by the application entry right after construction.
    void start();
    // Scans the open vault off the main thread; only the newest scan's result is applied, and
    // only while the same vault is open. Returns at once.
    // `ended` runs once the scan was applied, dropped or failed.
    void reload(bool reportingErrors, std::function<void()> ended = {});
    // Scans at once on the main thread, for callers that need the result before going on.
    void rescan();
    void open(const QString &folder);
    void closeVault();
    // Edits one task line off the main thread, then reloads reporting errors; `ended` runs
    // after the reload (or the failure).
    void update(const TaskItem &task, const std::function<void(TaskEdit &)> &change, std::function<void()> ended = {});

    // Proposals (AppModelProposals.cpp): carried out by the server's own code, off the main thread.
    // `done` runs on the main thread once the queue read after the decision has been applied
    // (the list replaced when it differs).
    void approve(const Proposal &proposal, std::function<void()> done = {});
    void approveAll(std::function<void()> done = {});
    void reject(const Proposal &proposal, std::function<void()> done = {});

    // The model's clock for today's day: the reminders' clock, which tests set.
    QDateTime now() const;

    // Task actions (AppModelTaskActions.cpp). Writes go to the model's writer, after the task
    // writes before them; a failure shows in the error notice, a success reloads.
    // The plain text a dragged task carries: "zelk-task:" and the task's id, nothing else.
    static QString dragPayload(const TaskItem &task);
    // Appends the task to the note "Tasks" (translated) in `folder`, else in the Inbox role's
    // folder, else in "Inbox". False when there is no vault; `written` hears whether the line
    // was written.
    bool addTask(const QString &text, const std::optional<QString> &due = std::nullopt,
                 const std::optional<QString> &folder = std::nullopt, std::function<void(bool)> written = {});
    // After a note's title changed: the links "[[old]]", "[[old|...]]" and "[[old#...]]" in the
    // texts of the tasks described by that note now name the new title.
    void relinkTasks(const QString &oldTitle, const QString &newTitle);
    // A dropped payload's task changed by `change`; false when the text names no task.
    bool dropTask(const QString &dropped, const std::function<void(TaskEdit &)> &change);
    // Shows the task's description note, else the note holding its line.
    void open(const TaskItem &task);
    // Makes the task's description note, links it from the task and shows it.
    void addDescription(const TaskItem &task);
    // The questions of the task menu: the task's text, its due day, its removal.
    void askToEdit(const TaskItem &task);
    void askForDue(const TaskItem &task);
    void askToRemove(const TaskItem &task);

    // Time blocks (AppModelBlocks.cpp): one pass bringing the timed tasks of the next 90 days
    // and their calendar events in step; run after every applied snapshot and every agenda
    // refresh. Reads and writes go through the agenda off the main thread; a pass asked for
    // while one is under way runs when its last write has answered.
    void syncBlocks();
    bool isSyncingBlocks() const { return m_blockPass.running; }

    // Reminders (AppModelReminders.cpp).
    void scheduleReminders();
    // Asks for the time of a task's reminder.
    void askForReminder(const TaskItem &task);
    // The prompt's answer: a time "HH:MM" becomes the task's reminder (and today its due day
    // when it has none); anything else is refused with a notice.
    void setReminder(const TaskItem &task, const QString &time);

    // The scan that reloads run on a pool thread; the vault's own scan unless a test holds it.
    std::function<VaultSnapshot(const Vault &)> scanner = [](const Vault &vault) { return vault.scan(); };

    // Note actions (AppModelNoteActions.cpp). Each works on the open vault and does nothing
    // without one, shows a failure in the error notice and rescans after a success.
    // Opens the day's journal note, creating it from the template `templateID` when missing.
    void openJournal(const QString &title, const QString &templateID);
    // Writes the weekly review's note from the focus items and resets the review.
    void finishReview();
    // Writes the project's context note from the heading template and opens it.
    void createContext(const FolderNode &folder);
    // Asks for a tag's new name; renaming onto an existing tag merges the two.
    void askToRename(const QString &tag);
    // The prompt's answer: "#" and white space trimmed at both ends; the old name or nothing
    // changes nothing. The rename runs off the main thread.
    void renameTag(const QString &tag, const QString &entered);
    // Moves the note into the folder, offering to move it back.
    void file(const Note &note, const QString &folder);
    void undoToast();
    // The first note whose title or file name equals the title ignoring case.
    std::optional<Note> noteTitled(const QString &title) const;
    // That note's id, else a new empty note of that title in "Inbox".
    std::optional<QString> ensureNote(const QString &title);
    // A task tag opens the planner, any other the tags screen on that tag.
    void openTag(const QString &tag);
    // Every folder a note can be filed into: the top folders other than the inbox and
    // unplaced ones, each followed by its subfolders depth first.
    QStringList destinations() const;

    // Folders and notes of the vault tree (AppModelFolderActions.cpp). Each works on the open
    // vault and does nothing without one; a failure shows in the error notice.
    // The plain text a dragged note or folder carries: "zelk-note:" or "zelk-folder:" and the id.
    static QString dragPayload(const Note &note);
    static QString dragPayload(const FolderNode &folder);
    // The private type a drag of ours also carries, beside the plain text.
    static const QString itemMimeType;
    // A dropped text onto a folder: a note moves there (with its undo), a folder of the
    // snapshot moves into it. False when the drop is refused.
    bool drop(const QString &text, const FolderNode &target);
    // The folder of the snapshot with exactly this id ("" is the root).
    std::optional<FolderNode> folder(const QString &id) const;
    // The questions of the tree's menus; each acts on confirmation.
    void askForNewFolder(const QString &parent);
    void askToRemove(const Note &note);
    void askToRemove(const FolderNode &folder);
    // The collection menu's rename and move; the collection screen showing the folder follows it.
    void askToRename(const FolderNode &folder);
    void move(const FolderNode &folder, const Organization::Place &place);
    // Asks for the name of a new project, area or topic, made inside the role's folder (the
    // organisation's place for it, else the role's own name).
    void askForNewCollection(Bucket role);
    // Moves an archived collection back into the projects folder ("Projects" when no folder
    // plays that role); a taken name gets the next number.
    void restore(const FolderNode &collection);

    // Appearance and organisation (AppModelAppearanceActions.cpp).
    // Nothing is the standard theme. A body that does not parse gives the standard palette
    // but the item is still remembered.
    void apply(const std::optional<VaultItem> &theme);
    // Nothing removes the entry; the rest of the vault's appearance file stays.
    void setTagColor(const QString &tag, const std::optional<QString> &color);
    // Closes the icon picker first, also without a vault.
    void setIcon(const std::optional<QString> &icon, const FolderNode &folder);
    // Carries the reorganisation out off the main thread; on success Settings with an empty
    // history. Rescans either way.
    void apply(const OrganizationChange &change);
    // Gives the place, if it is still in the organisation, the new role.
    void setRole(Bucket role, const Organization::Place &place);

    // Search (AppModelSearch.cpp). After `searchWait` (ended at once by SearchCall::cancel)
    // searches a copy of the snapshot taken then, on a pool thread; `done` gets the result
    // unchanged on the main thread. Writes no field.
    SearchCall *search(const QString &query, std::function<void(const QList<Note> &)> done);
    // The results for the current search text, from the newest call for it; a change of the
    // text cancels the call before.
    const QList<Note> &searchResults() const { return m_searchResults; }
    std::chrono::milliseconds searchWait{200};

    // Sources (AppModelSources.cpp). Files become notes of the Sources place's folder, read off
    // the main thread one after the other; nothing at all happens without that place.
    void chooseSources();
    // PDFs keep a copy beside their note under the same name; `done` runs after the last URL.
    void addSources(const QList<QUrl> &urls, std::function<void()> done = {});
    void askToImportConversations();
    void chooseConversations();
    // Reads every export first: one that fails imports nothing.
    void importConversations(const QStringList &files, std::function<void()> done = {});
    static QString processingPrompt(const Note &note, const VaultSnapshot &snapshot);
    static QString conversationPrompt(const QString &path, const QString &name, const QString &folder);
    // Queues the assistant's job for a source note or an imported conversation.
    void process(const Note &source);
    void processConversation(const Note &conversation);
    // The open dialogs: the chosen files in order, none when cancelled. Empty means FileChooser.
    std::function<QStringList()> chooseSourceFiles;
    std::function<QStringList()> chooseConversationFiles;

    // Assistant jobs (AIJobs.cpp), one at a time in the order asked; none while one is
    // queued or running for the same key.
    void runAIJob(const QString &key, const QString &prompt, bool emptyIsFine);
    ChatModel *chat() const { return m_chat; }
    // Opens the chat and, once the tools are probed, asks `prompt` as a new conversation; a busy
    // chat or no ready tool gives the error notice instead. Without a vault it only opens the chat.
    void askAI(const QString &prompt);
    // Asks the chat to follow one of the vault's skills.
    void run(const VaultItem &skill);
    MeetingModel *meetings() const { return m_meetings; }
    // One thread for the vault writes of the model and its parts, so that they keep their order.
    QThreadPool *writes() const { return m_writes; }
    // The mail model, made on first use and kept for the model's life (MailAI.cpp).
    MailModel *mail();
    // Replaces the mail model (tests and pictures hand in one made with their own options).
    void setMail(MailModel *mail);
    // The mail assistant (MailAI.cpp). The waiting mail without a next step, in order.
    QList<MailSummary> mailWithoutSteps();
    // Asks for the next steps of the first 12 of them; one run at a time.
    void suggestMailSteps();
    // Writes the open mail's reply, or rewrites the typed one following `ask`.
    void writeReplyWithAI(const QString &ask);
    // Undoes the assistant's last change to the reply and asks again the same way.
    void tryReplyAgain();
    // Mail into the Inbox (MailImport.cpp); nothing happens without a vault. The new messages
    // become notes of the Inbox role's folder ("Inbox" without one), each once (the vault's
    // ledger), written and rescanned off the main thread one capture at a time; the count shows
    // as a notice. A failed write shows its error and stops the rest. `done` runs on the main
    // thread once the capture has ended.
    void bring(const QList<MailMessage> &messages, std::function<void()> done = {});
    // A dropped item: an .eml file (any letter case), read as strict UTF-8, is brought in; any
    // other file or link, a Mail "message:" link too, is ignored.
    void importDropped(const QUrl &url, std::function<void()> done = {});
    // A synced mail as an Inbox note (on a Gmail account linking Gmail's search for it); one in
    // the ledger already gives a notice instead.
    void saveToInbox(const MailSummary &mail, std::function<void()> done = {});
    // The task "<subject> (<sender>)" in the Inbox's task list.
    void turnIntoTask(const MailSummary &mail, std::function<void()> done = {});
    // Asks, then moves the mail to its account's Trash through the mail model.
    void askToRemove(const MailSummary &mail);
    // Gmail's web search for the Message-ID, every byte but ASCII letters and digits escaped.
    static QString gmailLink(const QString &messageID);
    // The server program beside the application's executable.
    QString mcpServerPath = defaultServerPath();
    static QString defaultServerPath();

    // Saves the note outside the vault: asks for the destination, writes off the main thread,
    // then confirms with a notice or reports the error (NoteExport.cpp).
    void exportNote(const Note &note, NoteExporter::Format format);
    // The save dialog: the chosen path, or nothing when cancelled. Empty means FileChooser.
    std::function<std::optional<QString>(const QString &proposedName)> chooseExportDestination;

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
    // Where a folder path leads: a top-level folder's place, else the folder's own page.
    Route folderRoute(const QString &folderPath) const;
    // The sidebar row that is highlighted for the current route.
    Route sidebarRoute() const;
    // A place's display title: the translated role under PARA, else its folder's name.
    QString title(const Organization::Place &place) const;
    // The title of the current screen, shown by the header.
    QString title() const;
    // The overview's greeting for the time and the user's first name (Greeting.cpp).
    QString greeting(const QDateTime &at = QDateTime::currentDateTime()) const;

Q_SIGNALS:
    void vaultChanged();
    void snapshotChanged();
    void recentNotesChanged();
    void tasksChanged();
    void unsortedChanged();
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
    void syncChanged();
    void errorMessageChanged();
    void searchResultsChanged();
    // A pass of syncBlocks() ended: the number of changes it made, -1 when its read failed.
    void blocksSynced(int changes);

private:
    // The queue file's stamp: a pass of the poll reads the file only when it differs.
    struct QueueStamp
    {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        bool operator==(const QueueStamp &) const = default;
    };

    void applyScan(const VaultSnapshot &snapshot);
    void watchVault();
    void shareVaultWithAI();
    void watchProposals();
    void pollProposals();
    // Reads the queue off the main thread into `proposals`; the newest read wins.
    void readProposals(const std::optional<QueueStamp> &stamp = std::nullopt, std::function<void()> done = {});
    static std::optional<QueueStamp> stampOf(const QString &path);

    template<typename T>
    void assign(T &field, const T &value, void (AppModel::*changed)());
    // Assigns a list a pool thread compared with `base` (when given): sharing the field's data
    // means equal, and a field that is still `base` differs. True when the field changed.
    template<typename T>
    bool adopt(T &field, const T &value, const T *base);
    QString title(Bucket role) const;
    bool canShow(const Route &route) const;

    std::optional<Vault> m_vault;
    VaultSnapshot m_snapshot;
    QList<Note> m_recentNotes;
    TaskList m_tasks;
    TaskDays m_taskDays;
    QList<Note> m_unsorted;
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
    SyncStatus m_sync;
    int m_syncRefreshesStarted = 0;
    int m_syncRefreshApplied = 0;
    bool m_isAutoSyncPassRunning = false;
    std::optional<QString> m_errorMessage;
    AppUpdater *m_updater = nullptr;

    // Task actions. `write` runs on the writer; a failure goes to the error notice, a success
    // reloads; `written` hears which (no call without a vault).
    // `reloaded` runs once the reload after the write ended (or right after a failure).
    void writeTasks(std::function<void(const Vault &)> write, std::function<void(bool)> written = {},
                    std::function<void()> reloaded = {});
    void removeTask(const TaskItem &task);
    // Folder actions: runs one folder change, keeps a collection route on the changed folder.
    void moveCollection(const FolderNode &folder, const std::function<QString(const Vault &)> &change);
    // Note actions.
    std::optional<QString> resourcesFolder() const;
    // Search.
    void followSearchText();
    QList<Note> m_searchResults;
    SearchCall *m_searchCall = nullptr;
    // Assistant jobs.
    void runNextAIJob();
    void runAIJob(const AIQueueEntry &job, std::function<void()> done);
    void finishAIJob(const AIQueueEntry &job, const QSet<QUuid> &before, const QString &answer,
                     const std::optional<QString> &failure, std::function<void()> done);
    void markNothingToKeep(const QString &noteID);
    ChatModel *m_chat = nullptr;
    MeetingModel *m_meetings = nullptr;
    MailModel *m_mail = nullptr;
    // The mail assistant's request for `prompt` once the tools are probed; nothing when none is ready.
    void runMailAssistant(const QString &prompt, std::function<void(std::optional<AssistantRequest>)> ready);
    void bringMail(const QList<MailMessage> &messages, bool tellKnown, std::function<void()> done);
    void streamMail(const AssistantRequest &request, std::function<void(const QString &)> onFailure,
                    std::function<void(const QString &answer)> onEnd);
    ReminderScheduler *m_reminders = nullptr;
    // Time blocks.
    struct BlockPass
    {
        bool running = false;
        bool due = false;
        int writes = 0;
        int changes = -1;
        // A calendar write of the pass succeeded.
        bool wroteCalendar = false;
    };
    void reconcileBlocks(const QString &root, const QList<TaskBlock> &wanted, const QList<TaskBlock> &existing);
    void apply(const BlockChange &change, const QHash<QString, TaskBlock> &before, const QHash<QString, QString> &blockOfEvent,
               const QSet<QString> &wantedIDs);
    void blockWriteAnswered(const QString &id, const std::optional<QString> &failure);
    void taskWriteEnded();
    void endBlockPass();
    CalendarAgenda *m_agenda = nullptr;
    BlockPass m_blockPass;
    // Blocks whose failed write was shown; shown again only after a success.
    QSet<QString> m_blockErrors;
    // Writes of the model's own (permissions, task lines, proposals) run one at a time, in order.
    QThreadPool *m_writes = nullptr;
    QTimer *m_proposalTimer = nullptr;
    std::optional<QueueStamp> m_readStamp;
    int m_latestQueueRead = 0;
};

} // namespace zelk
