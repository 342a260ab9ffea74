// What the vault tree and the collection menu ask of the model: drops of notes and folders,
// new folders, removals to the Trash, and renaming or moving a collection. Each is one small
// file-system change made inline, then a reload.
#include "model/AppModel.h"

#include "design/Catalog.h"
#include "model/Background.h"

namespace zelk {

namespace {

// Turns drags, dialogs and menu choices into single folder or note changes on the vault. Dialog
// methods build a ModalRequest whose action runs later, on confirmation, so those actions capture
// ids and nodes by value and check the vault again when they run. A change that throws becomes an
// error message and skips the reload; one that succeeds calls reload(true) so the tree is scanned
// afresh. Renaming and moving a collection share moveCollection, which also keeps the route on the
// folder when its id changes.
const QString notePrefix = QStringLiteral("zelk-note:");
const QString folderPrefix = QStringLiteral("zelk-folder:");

// Walks down one branch by comparing ids as paths. For "Projects/Zelk/Notes" it passes through
// "Projects" and "Projects/Zelk". The slash check keeps "Projects" from claiming "Projects2/A",
// where the character after the prefix is "2". The result points into the tree passed in, so it is
// good no longer than that tree.
const FolderNode *findFolder(const FolderNode &folder, QStringView id)
{
    if (folder.id == id)
        return &folder;
    for (const FolderNode &child : folder.folders) {
        // Only a folder on the way to `id` can hold it.
        if (id.startsWith(child.id) && (id.size() == child.id.size() || id.at(child.id.size()) == QLatin1Char('/')))
            return findFolder(child, id);
    }
    // No child lies on the way to the id, so deeper levels cannot hold it either.
    return nullptr;
}

// Makes the folder (and any missing parents) and reloads; a failure goes to the error notice.
void createFolder(AppModel &model, const QString &name, const QString &parent)
{
    if (!model.vault())
        return;
    try {
        model.vault()->createFolder(name, parent);
    } catch (const std::exception &error) {
        model.setErrorMessage(Background::describe(error));
        return;
    }
    model.reload(true);
}

} // namespace

const QString AppModel::itemMimeType = QStringLiteral("application/x-zelk-item");

// The prefix tells drop whether the rest is a note id or a folder id; both dragPayload forms must
// stay in step with it.
QString AppModel::dragPayload(const Note &note) { return notePrefix + note.id; }

QString AppModel::dragPayload(const FolderNode &folder) { return folderPrefix + folder.id; }

// Returns a copy, so the caller can keep it after the next scan replaces the snapshot.
std::optional<FolderNode> AppModel::folder(const QString &id) const
{
    if (const FolderNode *found = findFolder(m_snapshot.root, id))
        return *found;
    return std::nullopt;
}

// The result says whether the payload was accepted, not whether the move worked: a move that
// throws still returns true, with the error shown. False means an unknown prefix, a note or folder
// the snapshot doesn't hold, an empty folder id, or a note already in the target.
bool AppModel::drop(const QString &text, const FolderNode &target)
{
    if (text.startsWith(notePrefix)) {
        const std::optional<Note> dropped = note(text.mid(notePrefix.size()));
        if (!dropped || dropped->folderPath() == target.id)
            return false;
        // Notes go through file, which gives them a toast with an undo; folders below are moved
        // without one.
        file(*dropped, target.id);
        return true;
    }
    if (text.startsWith(folderPrefix)) {
        // Only a folder this vault shows now: a payload from elsewhere moves nothing unchecked.
        const QString id = text.mid(folderPrefix.size());
        if (id.isEmpty() || !folder(id))
            return false;
        if (!m_vault)
            return true;
        try {
            m_vault->moveFolder(id, target.id);
        } catch (const std::exception &error) {
            setErrorMessage(Background::describe(error));
            return true;
        }
        reload(true);
        return true;
    }
    return false;
}

void AppModel::askForNewFolder(const QString &parent)
{
    ModalRequest request;
    request.title = Catalog::tr("New folder");
    request.pose = Mascot::Pose::idea;
    ModalRequest::Prompt prompt;
    prompt.placeholder = QStringLiteral("Name");
    prompt.confirm = QStringLiteral("Create");
    // The parent is held by value because the prompt is answered after this method has returned.
    prompt.action = [this, parent](const QString &name) { createFolder(*this, name, parent); };
    request.kind = prompt;
    setModal(request);
}

void AppModel::askToRemove(const Note &note)
{
    ModalRequest request;
    request.title = Catalog::tr("Remove note?");
    request.message = Catalog::fill(Catalog::tr("“%@” goes to the Trash, so you can still get it back."), {note.title});
    request.pose = Mascot::Pose::think;
    // Keeps the id alone, as the note reference may be gone by the time the user confirms. The
    // vault is checked then, since it may have been closed meanwhile.
    request.kind = ModalRequest::Confirm{QStringLiteral("Move to Trash"), [this, id = note.id] {
        if (!m_vault)
            return;
        try {
            m_vault->moveToTrash(id);
        } catch (const std::exception &error) {
            setErrorMessage(Background::describe(error));
            return;
        }
        reload(true);
        setToast(Toast(Catalog::tr("Moved to Trash")));
    }};
    setModal(request);
}

void AppModel::askToRemove(const FolderNode &folder)
{
    ModalRequest request;
    request.title = Catalog::tr("Remove folder?");
    const QString count = Catalog::tr("%n notes", nullptr, int(folder.noteCount()));
    request.message = Catalog::fill(Catalog::tr("“%@” and what's in it (%@) go to the Trash, so you can still get them back."),
                                    {folder.name, count});
    request.pose = Mascot::Pose::think;
    request.kind = ModalRequest::Confirm{QStringLiteral("Move to Trash"), [this, id = folder.id] {
        if (!m_vault)
            return;
        try {
            m_vault->moveFolderToTrash(id);
        } catch (const std::exception &error) {
            // The folder is still there: the screen showing it stays.
            setErrorMessage(Background::describe(error));
            return;
        }
        reload(true);
        setToast(Toast(Catalog::tr("Moved to Trash")));
        // The screen needs to change when it shows the folder just removed; any other route is
        // left alone.
        if (m_route != Route::folder(id))
            return;
        // Finds where to go next. Removing "Projects/Zelk" gives slash 8 and parent "Projects",
        // which has no slash, so place is asked for it and its route is used if found. Removing
        // "Areas/Home/Garden" gives "Areas/Home", which has a slash, so the plain folder route is
        // used. A top-level folder has an empty parent.
        const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
        const QString parent = slash < 0 ? QString() : id.left(slash);
        const std::optional<Organization::Place> found = parent.contains(QLatin1Char('/')) ? std::nullopt : place(parent);
        setRoute(found ? route(*found) : Route::folder(parent));
    }};
    setModal(request);
}

void AppModel::askToRename(const FolderNode &folder)
{
    ModalRequest request;
    request.title = Catalog::fill(Catalog::tr("Rename “%@”"), {folder.name});
    request.message = Catalog::tr("Notes inside and links to them stay as they are.");
    request.pose = Mascot::Pose::idea;
    ModalRequest::Prompt prompt;
    prompt.placeholder = QStringLiteral("Name");
    prompt.confirm = QStringLiteral("Rename");
    prompt.initial = folder.name;
    // Copies the whole node, since moveCollection needs it after the dialog closes. The id and the
    // typed name go into the change, which returns the folder's new id.
    prompt.action = [this, folder](const QString &name) {
        moveCollection(folder, [id = folder.id, name](const Vault &vault) { return vault.renameFolder(id, name); });
    };
    request.kind = prompt;
    setModal(request);
}

// With the custom method the place names its own folder. With other methods the folder is looked
// up by role in the snapshot, and place.folder serves when the role has none there.
void AppModel::move(const FolderNode &folder, const Organization::Place &place)
{
    QString destination = place.folder;
    if (m_snapshot.organization.method != Organization::Method::custom)
        destination = m_snapshot.folder(place.role).value_or(place.folder);
    moveCollection(folder, [id = folder.id, destination](const Vault &vault) { return vault.moveFolder(id, destination); });
}

void AppModel::askForNewCollection(Bucket role)
{
    ModalRequest request;
    request.title = role == Bucket::projects ? Catalog::tr("New project")
                    : role == Bucket::areas  ? Catalog::tr("New area")
                                             : Catalog::tr("New topic");
    request.message = Catalog::tr("A folder in your vault, ready for notes.");
    request.pose = Mascot::Pose::idea;
    ModalRequest::Prompt prompt;
    prompt.placeholder = QStringLiteral("Name");
    prompt.confirm = QStringLiteral("Create");
    prompt.action = [this, role](const QString &name) {
        // The folder for the role is looked up on confirmation, so a reload while the prompt is
        // open is taken into account. If the snapshot has none, the role's raw value is the parent
        // name.
        createFolder(*this, name, m_snapshot.folder(role).value_or(role.rawValue()));
    };
    request.kind = prompt;
    setModal(request);
}

// Moves a collection back under the projects folder. Unlike moveCollection, it leaves the route as
// it is.
void AppModel::restore(const FolderNode &collection)
{
    if (!m_vault)
        return;
    const std::optional<FolderNode> projects = m_snapshot.bucket(Bucket::projects);
    // Without a projects folder in the snapshot, the bucket's raw value is used as the
    // destination.
    const QString destination = projects ? projects->id : Bucket(Bucket::projects).rawValue();
    try {
        m_vault->moveFolder(collection.id, destination);
    } catch (const std::exception &error) {
        setErrorMessage(Background::describe(error));
        return;
    }
    reload(true);
}

// Runs the change against the open vault and expects the folder's id after it as the result. An
// exception leaves both route and snapshot untouched.
void AppModel::moveCollection(const FolderNode &folder, const std::function<QString(const Vault &)> &change)
{
    if (!m_vault)
        return;
    QString moved;
    try {
        moved = change(*m_vault);
    } catch (const std::exception &error) {
        setErrorMessage(Background::describe(error));
        return;
    }
    // Compares with the old id, which the caller's node still carries; a screen showing that
    // folder then follows it to the new id.
    if (m_route == Route::folder(folder.id))
        setRoute(Route::folder(moved));
    reload(true);
}

} // namespace zelk
