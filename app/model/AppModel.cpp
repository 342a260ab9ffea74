/*
 * Holds the application's state and announces its changes through signals. A new snapshot enters
 * through setSnapshot() together with the lists that lists() derived from it, possibly on another
 * thread; the lists that differ are signalled first, then the snapshot, and a pass over the time
 * blocks follows. Navigation goes through setRoute(), which fills the history that goBack()
 * empties again. Titles and the sidebar row are worked out on demand from the route, the
 * snapshot's organization and, for some screens, the chat or the guides.
 */
#include "model/AppModel.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DiagramSnapshot.h"
#include "design/MarkdownStyler.h"
#include "design/ModalHost.h"
#include "model/AppUpdater.h"
#include "model/Background.h"
#include "model/InterfaceLanguage.h"
#include "model/MeetingModel.h"
#include "ai/AIAccess.h"
#include "model/ReminderScheduler.h"
#include "services/Guide.h"
#include "support/Text.h"

#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QThreadPool>

namespace zelk {

namespace {

// The newest `count` notes that are no application pages; a note changed at the same moment
// as one already kept comes after it (scan order), as a stable sort would put it.
QList<Note> newestNotes(const QList<Note> &notes, qsizetype count)
{
    // Pointers into `notes` spare copying every candidate; they stay valid because the list is not
    // changed before the copies are made below.
    QList<const Note *> kept;
    kept.reserve(count + 1);
    for (const Note &note : notes) {
        if (note.isZelkPage)
            continue;
        // Once full, a note must be strictly newer than the last one kept. With a count of 2 and
        // times 5, 3, 9, 3, the list goes 5, then 5 3, then 9 5, and the final 3 is passed over.
        // The count must be at least 1, since last() needs an element.
        if (kept.size() == count && !(note.modified > kept.last()->modified))
            continue;
        auto at = kept.end();
        while (at != kept.begin() && note.modified > (*(at - 1))->modified)
            --at;
        kept.insert(at, &note);
        if (kept.size() > count)
            kept.removeLast();
    }
    QList<Note> out;
    out.reserve(kept.size());
    for (const Note *note : kept)
        out << *note;
    return out;
}

QString roleName(Bucket role)
{
    switch (role) {
    case Bucket::inbox: return Catalog::tr("Inbox");
    case Bucket::projects: return Catalog::tr("Projects");
    case Bucket::areas: return Catalog::tr("Areas");
    case Bucket::resources: return Catalog::tr("Resources");
    case Bucket::sources: return Catalog::tr("Sources");
    case Bucket::archive: return Catalog::tr("Archive");
    case Bucket::other: return Catalog::tr("Other");
    }
    return {};
}

QString lastPiece(const QString &path)
{
    // Empty pieces are skipped, so "a/b/" gives "b" and a path of slashes alone gives an empty
    // text.
    const QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.last();
}

} // namespace

AppModel::AppModel(QObject *parent)
    : QObject(parent),
      m_themeID(QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).value(QStringLiteral("themeID")).toString()),
      m_plannerDay(QDate::currentDate())
{
    // The chat, meeting, mail and calendar models join here, before the updater, as they are built.
    m_chat = new ChatModel(this);
    m_meetings = new MeetingModel(AIAccess::defaultDirectory(), this);
    m_updater = new AppUpdater(AppUpdater::Configuration::ofBuild(), this);
    m_reminders = new ReminderScheduler(this);
    m_agenda = new CalendarAgenda(this);
    // The agenda is a child object, deleted by the QObject base after this class's own members are
    // gone. The guarded pointer is null by then, so a late change does not reach a half-destroyed
    // model.
    m_agenda->onChange = [model = QPointer<AppModel>(this)] {
        if (model)
            model->syncBlocks();
    };
    m_writes = new QThreadPool(this);
    m_writes->setMaxThreadCount(1);
    m_chat->writes = m_writes;
    connect(this, &AppModel::searchTextChanged, this, &AppModel::followSearchText);
}

AppModel::~AppModel()
{
    // No watcher call may reach a model being torn down; writes already asked for still finish.
    watcher.reset();
    m_writes->waitForDone();
}

// The field is set before the signal, so a slot reads the new value, and a slot that assigns the
// same value again stops at the comparison instead of looping.
template<typename T>
void AppModel::assign(T &field, const T &value, void (AppModel::*changed)())
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*changed)();
}

void AppModel::setVault(const std::optional<Vault> &vault)
{
    // The field and the embeds' vault are both replaced before the signal, so a slot reacting to
    // it does not meet the previous vault in either.
    m_vault = vault;
    // The embeds' pictures and file list belong to the vault they came from.
    DiagramSnapshot::setVault(m_vault);
    Q_EMIT vaultChanged();
}

AppModel::SnapshotLists AppModel::lists(const VaultSnapshot &snapshot)
{
    SnapshotLists lists{newestNotes(snapshot.notes, 4), TaskList::of(snapshot), snapshot.unsorted(), {}};
    // Built from the list already in place: setSnapshot() takes these days over only if isFor()
    // accepts them for the adopted tasks, and otherwise builds them again on the main thread.
    lists.taskDays = TaskDays(lists.tasks);
    // The snapshot's indexes of tags and ids and its tag counts, which screens read with every
    // snapshot, are built here rather than on the main thread (copies of the snapshot share them).
    snapshot.notesTagged(QString());
    snapshot.noteWithID(QString());
    snapshot.tags();
    return lists;
}

AppModel::SnapshotLists AppModel::lists(const VaultSnapshot &snapshot, const SnapshotLists &previous)
{
    SnapshotLists made = lists(snapshot);
    const auto keep = [](auto &list, const auto &before) {
        // Assigning an equal list is not idle: it swaps in the earlier list's shared data, by
        // which adopt() later recognises it without comparing elements.
        if (list == before)
            list = before;
    };
    keep(made.recentNotes, previous.recentNotes);
    keep(made.unsorted, previous.unsorted);
    // The tasks and their days are replaced together or not at all, since days belong to one
    // particular list. If the earlier pair did not match, the freshly made pair stays.
    if (made.tasks == previous.tasks && previous.taskDays.isFor(previous.tasks)) {
        made.tasks = previous.tasks;
        made.taskDays = previous.taskDays;
    }
    return made;
}

// Derives the lists on the calling thread; the overload below spares that work when they were
// prepared elsewhere.
void AppModel::setSnapshot(const VaultSnapshot &snapshot) { setSnapshot(snapshot, lists(snapshot)); }

template<typename T>
bool AppModel::adopt(T &field, const T &value, const T *base)
{
    // Shared data proves equality at no cost.
    if (field.isSharedWith(value))
        return false;
    // If the field still shares its data with `base`, the earlier comparison against `base`
    // already found `value` different, so comparing again is skipped. If the field was replaced
    // meanwhile, for instance by setTasks(), that result says nothing about it and the elements
    // are compared here. This holds only if `base` is the very list `value` was derived against;
    // with another one, an equal list could be reported as changed.
    if (!(base && base->isSharedWith(field)) && field == value)
        return false;
    field = value;
    return true;
}

void AppModel::setSnapshot(const VaultSnapshot &snapshot, const SnapshotLists &lists, const SnapshotLists *comparedWith)
{
    // The old snapshot's last copy may be ours or the styler's: it is let go elsewhere.
    VaultSnapshot old = std::exchange(m_snapshot, snapshot);
    // The model and the styler both hold the new snapshot before the first signal below, so a slot
    // that restyles text works with the new one.
    VaultSnapshot styled = std::exchange(MarkdownStyler::snapshot, m_snapshot);
    const auto base = [comparedWith](auto member) { return comparedWith ? &(comparedWith->*member) : nullptr; };
    if (adopt(m_recentNotes, lists.recentNotes, base(&SnapshotLists::recentNotes)))
        Q_EMIT recentNotesChanged();
    if (adopt(m_tasks, lists.tasks, base(&SnapshotLists::tasks))) {
        // Set before the signal so that slots find days matching the tasks. When adopt() keeps the
        // old list, its old days stay with it.
        m_taskDays = lists.taskDays.isFor(m_tasks) ? lists.taskDays : TaskDays(m_tasks);
        Q_EMIT tasksChanged();
    }
    if (adopt(m_unsorted, lists.unsorted, base(&SnapshotLists::unsorted)))
        Q_EMIT unsortedChanged();
    // Comes after the three lists because a slot of an earlier signal can still see an old list:
    // during recentNotesChanged the tasks are not yet replaced. From here on they all match the
    // snapshot.
    Q_EMIT snapshotChanged();
    Background::release(std::pair(std::move(old), std::move(styled)));
    syncBlocks();
}

void AppModel::setTasks(const TaskList &tasks)
{
    if (m_tasks == tasks)
        return;
    m_tasks = tasks;
    // Follows the tasks before the signal, or a slot reading taskDays() would get the days of the
    // previous list.
    m_taskDays = TaskDays(m_tasks);
    Q_EMIT tasksChanged();
}

void AppModel::setRoute(const Route &route)
{
    if (route == m_route)
        return;
    // While goBack() runs, the route being left is not recorded; otherwise going back twice would
    // bounce between the same two screens.
    if (!m_isGoingBack) {
        m_history << m_route;
        Q_EMIT historyChanged();
    }
    m_route = route;
    Q_EMIT routeChanged();
}

// A collection is looked up on disk but a note in the snapshot, so a note deleted on disk still
// counts as showable until the next snapshot is applied. The remaining kinds are accepted without
// a check.
bool AppModel::canShow(const Route &route) const
{
    switch (route.kind) {
    case Route::collection:
        if (!m_vault)
            return false;
        try {
            return QFileInfo::exists(m_vault->resolve(route.payload));
        } catch (const VaultError &) {
            // A path the vault refuses to resolve counts as gone, so goBack() moves on to an older
            // entry.
            return false;
        }
    case Route::note:
        return note(route.payload).has_value();
    default:
        return true;
    }
}

void AppModel::goBack()
{
    assign(m_isGoingBack, true, &AppModel::isGoingBackChanged);
    setSearchText(QString());
    std::optional<Route> target;
    bool took = false;
    // Entries that can no longer be shown are dropped for good. With home, note A and note B in
    // the history and both notes deleted, one call removes all three and lands on home. If nothing
    // can be shown, the history ends up empty and the route stays.
    while (!target && !m_history.isEmpty()) {
        Route taken = m_history.takeLast();
        took = true;
        if (canShow(taken))
            target = std::move(taken);
    }
    if (took)
        Q_EMIT historyChanged();
    if (target)
        setRoute(*target);
    // Lowered only after setRoute() has returned, so slots called directly by routeChanged still
    // see that this was a step back.
    assign(m_isGoingBack, false, &AppModel::isGoingBackChanged);
}

void AppModel::setSearchText(const QString &text) { assign(m_searchText, text, &AppModel::searchTextChanged); }
void AppModel::setSelectedTag(const std::optional<QString> &tag) { assign(m_selectedTag, tag, &AppModel::selectedTagChanged); }
void AppModel::setNewNoteFolder(const QString &folder) { assign(m_newNoteFolder, folder, &AppModel::newNoteFolderChanged); }
void AppModel::setToast(const std::optional<Toast> &toast) { assign(m_toast, toast, &AppModel::toastChanged); }
void AppModel::setModal(const std::optional<ModalRequest> &modal) { assign(m_modal, modal, &AppModel::modalChanged); }

void AppModel::setErrorMessage(const std::optional<QString> &message)
{
    assign(m_errorMessage, message, &AppModel::errorMessageChanged);
    // Clearing the message does not close a notice already on screen; that happens when the host
    // reports it cleared, see present().
    if (message)
        setModal(ModalRequest::notice(Catalog::tr("Something went wrong"), *message, Mascot::Pose::think));
}

void AppModel::setClaude(const ClaudeStatus &status) { assign(m_claude, status, &AppModel::claudeChanged); }
void AppModel::setProposals(const QList<Proposal> &proposals) { assign(m_proposals, proposals, &AppModel::proposalsChanged); }
void AppModel::setThemeID(const QString &id) { assign(m_themeID, id, &AppModel::themeIDChanged); }
void AppModel::setAIJobs(const QHash<QString, AIJob> &jobs) { assign(m_aiJobs, jobs, &AppModel::aiJobsChanged); }
void AppModel::setReadingSources(bool reading) { assign(m_isReadingSources, reading, &AppModel::isReadingSourcesChanged); }
void AppModel::setIconFolder(const std::optional<FolderNode> &folder) { assign(m_iconFolder, folder, &AppModel::iconFolderChanged); }
void AppModel::setReviewStep(int step) { assign(m_reviewStep, step, &AppModel::reviewStepChanged); }
void AppModel::setReviewFocus(const QStringList &focus) { assign(m_reviewFocus, focus, &AppModel::reviewFocusChanged); }
void AppModel::setReviewAgain(bool again) { assign(m_reviewAgain, again, &AppModel::reviewAgainChanged); }
void AppModel::setPlannerDay(const QDate &day) { assign(m_plannerDay, day, &AppModel::plannerDayChanged); }
void AppModel::setAutoSyncRevision(int revision) { assign(m_autoSyncRevision, revision, &AppModel::autoSyncRevisionChanged); }
void AppModel::setSync(const SyncStatus &status) { assign(m_sync, status, &AppModel::syncChanged); }

std::optional<Note> AppModel::note(const QString &id) const
{
    // The snapshot's index equates canonically equivalent ids; another spelling found first
    // leaves the exact one to a walk.
    const Note *found = m_snapshot.noteWithID(id);
    if (!found)
        return std::nullopt;
    if (found->id == id)
        return *found;
    // QString's == compares code units, so "é" as one character and as "e" with a combining accent
    // are two different ids here, and the snapshot may hold both.
    for (const Note &note : m_snapshot.notes)
        if (note.id == id)
            return note;
    return std::nullopt;
}

Route AppModel::folderRoute(const QString &folderPath) const
{
    // "Projects" leads to the screen of its place, while "Projects/House" has a slash and leads to
    // its own folder page, although it lies inside that place.
    if (!folderPath.contains(QLatin1Char('/')))
        if (const auto found = place(folderPath))
            return route(*found);
    return Route::folder(folderPath);
}

void AppModel::present(ModalHost *host)
{
    // The host is the connection's context object, so the connection ends when the host is
    // destroyed.
    connect(this, &AppModel::modalChanged, host, [this, host] { host->present(m_modal); });
    // Clearing the request emits modalChanged, which calls the host's present() once more with
    // nothing; the host has to accept an empty request.
    connect(host, &ModalHost::cleared, this, [this] { setModal(std::nullopt); });
    // Shows a request made before the host was connected, for which no signal will come again.
    host->present(m_modal);
}

Route AppModel::route(const Organization::Place &place) const
{
    // Under a custom organization every place but the inbox opens as a plain folder page, whatever
    // role it carries.
    if (m_snapshot.organization.method == Organization::Method::custom && place.role != Bucket::inbox)
        return Route::folder(place.folder);
    switch (place.role) {
    case Bucket::inbox: return Route::inbox;
    case Bucket::projects: return Route::projects;
    case Bucket::areas: return Route::areas;
    case Bucket::resources: return Route::resources;
    case Bucket::sources: return Route::sources;
    case Bucket::archive: return Route::archive;
    case Bucket::other: return Route::allNotes;
    }
    return Route::allNotes;
}

std::optional<Organization::Place> AppModel::place(const QString &folderName) const
{
    const Organization &organization = m_snapshot.organization;
    for (const Organization::Place &place : organization.places)
        if (Text::caseInsensitiveEqual(place.folder, folderName))
            return place;
    // Reached when no place has this folder name. The place is then found through the role the
    // name stands for, so its folder can differ from `folderName`; callers should use the place's
    // own folder.
    if (const std::optional<Bucket> role = organization.role(folderName))
        return organization.place(*role);
    return std::nullopt;
}

Route AppModel::sidebarRoute() const
{
    switch (m_route.kind) {
    case Route::tags: return Route::allNotes;
    case Route::organization: return Route::settings;
    case Route::newNote: return Route::inbox;
    case Route::diagram: return Route::diagrams;
    case Route::guide: return Route::guides;
    case Route::note:
    case Route::collection: {
        // The top folder decides the row: "Projects/House/Plan.md" gives "Projects" and so the row
        // of that place. A note at the vault's root gives its own file name, and when no place
        // answers to that, the notes row is used.
        const QStringList pieces = m_route.payload.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const std::optional<Organization::Place> found = place(pieces.isEmpty() ? QString() : pieces.first());
        return found ? route(*found) : Route(Route::allNotes);
    }
    default: return m_route;
    }
}

QString AppModel::title(const Organization::Place &place) const
{
    if (m_snapshot.organization.method == Organization::Method::para)
        return roleName(place.role);
    return place.folder;
}

QString AppModel::title(Bucket role) const
{
    // The place comes first because outside PARA its title is the user's folder name; the
    // translated role serves only when no place plays it.
    if (const std::optional<Organization::Place> found = m_snapshot.organization.place(role))
        return title(*found);
    return roleName(role);
}

// Computed at each call and without a signal of its own, so a view showing it must follow the
// search text, the route, the snapshot and the chat's selection.
QString AppModel::title() const
{
    // A search covers whatever screen is open, so it decides the title before the route does.
    if (!m_searchText.isEmpty())
        return Catalog::tr("Search");
    switch (m_route.kind) {
    case Route::note: {
        const std::optional<Note> found = note(m_route.payload);
        return found ? found->title : QString();
    }
    case Route::diagram: {
        const QString name = m_route.payload.section(QLatin1Char('/'), -1);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // Only the last extension goes: "maps/flow.v2.svg" becomes "flow.v2". A name whose only
        // dot is its first character, or one without a dot, is kept whole.
        return dot > 0 ? name.left(dot) : name;
    }
    case Route::guide: {
        const std::optional<Guide::Guide> guide = Guide::named(m_route.payload, ContentLanguage::app());
        return guide ? guide->title : Catalog::tr("Guides");
    }
    case Route::collection: return lastPiece(m_route.payload);
    case Route::today: return QString();
    case Route::home: return Catalog::tr("Overview");
    case Route::inbox: return Catalog::tr("Inbox");
    case Route::projects: return title(Bucket::projects);
    case Route::areas: return title(Bucket::areas);
    case Route::resources: return title(Bucket::resources);
    case Route::archive: return title(Bucket::archive);
    case Route::sources: return title(Bucket::sources);
    case Route::allNotes: return Catalog::tr("Notes");
    case Route::review: return Catalog::tr("Weekly Review");
    case Route::tasks: return Catalog::tr("Planner");
    case Route::meetings: return Catalog::tr("Meetings");
    case Route::mail: return Catalog::tr("Mail");
    case Route::diagrams: return Catalog::tr("Diagrams");
    case Route::guides: return Catalog::tr("Guides");
    case Route::map: return Catalog::tr("Map");
    case Route::tags: return Catalog::tr("Tags");
    case Route::chat:
        if (const ChatConversation *conversation = m_chat->selected())
            return conversation->title;
        return Catalog::tr("Chat");
    case Route::ai: return Catalog::tr("AI & MCP");
    case Route::sync: return Catalog::tr("Sync");
    case Route::settings: return Catalog::tr("Settings");
    case Route::proposals: return Catalog::tr("Proposals");
    case Route::organization: return Catalog::tr("Organization");
    case Route::health: return Catalog::tr("Context health");
    case Route::marketplace: return Catalog::tr("Marketplace");
    case Route::newNote: return Catalog::tr("New note");
    }
    return QString();
}

} // namespace zelk
