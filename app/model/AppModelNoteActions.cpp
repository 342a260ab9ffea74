// What the screens ask of the model about notes: the day's journal, the weekly review, a
// project's context note, renaming a tag, filing with an undo, notes found or made by title.
// Single small writes run inline; the vault-wide tag rename runs on a pool thread.
#include "model/AppModel.h"

#include "design/Catalog.h"
#include "design/DisplayText.h"
#include "model/Background.h"
#include "model/InterfaceLanguage.h"
#include "services/ProjectContext.h"
#include "services/Sources.h"
#include "services/TagRename.h"
#include "services/Templates.h"
#include "support/Text.h"
#include "vault/MarkdownFile.h"

namespace zelk {

namespace {

// Carries out note and tag actions against the open vault and then asks for a reload, so the
// snapshot catches up after the write. Lookups such as noteTitled and destinations read the
// current snapshot and touch no files. The route is set from the id the vault returns, without
// waiting for the scan. Filing leaves an undo record in the toast, which undoToast uses to move
// the note back. Vault errors end in the error message, and state such as the review entries is
// reset after success.
const QString inboxFolder = QStringLiteral("Inbox");

// The slash is part of each prefix, so "due/friday" counts as a task tag while "due" and "duet" do
// not.
bool isTaskTag(const QString &tag)
{
    return tag.startsWith(QLatin1String("status/")) || tag.startsWith(QLatin1String("due/"))
           || tag.startsWith(QLatin1String("prio/"));
}

// Adds a folder before its children, so the list reads in tree order: "Areas", "Areas/Home", then
// the next child of "Areas".
void addTree(const FolderNode &folder, QStringList &ids)
{
    ids << folder.id;
    for (const FolderNode &child : folder.folders)
        addTree(child, ids);
}

// Strips "#" and white space from both ends in any mix: " ##work " gives "work". Characters inside
// stay, so "my work" is left for renameTag to refuse. Input made of nothing else gives an empty
// string, because start reaches end and the second loop does not run.
QString trimmedTagName(const QString &entered)
{
    qsizetype start = 0;
    qsizetype end = entered.size();
    const auto trimmable = [](QChar c) { return c == QLatin1Char('#') || c.isSpace(); };
    while (start < end && trimmable(entered[start]))
        ++start;
    while (end > start && trimmable(entered[end - 1]))
        --end;
    return entered.mid(start, end - start);
}

} // namespace

std::optional<QString> AppModel::resourcesFolder() const { return m_snapshot.folder(Bucket::resources); }

void AppModel::openJournal(const QString &title, const QString &templateID)
{
    const QString folder = JournalNote::folder(m_snapshot, ContentLanguage::app());
    if (!m_vault)
        return;
    try {
        // Stays empty when no template has the given id; the journal is opened all the same.
        QString template_;
        for (const VaultItem &item : VaultItems::list(*m_vault, VaultItem::Kind::template_)) {
            if (item.id() == templateID) {
                template_ = item.body;
                break;
            }
        }
        const QString id = JournalNote::open(*m_vault, title, folder, template_);
        setRoute(Route::noteWith(id));
        reload(true);
    } catch (const std::exception &error) {
        setErrorMessage(Background::describe(error));
    }
}

void AppModel::finishReview()
{
    QStringList items;
    // Blank entries are dropped, so two filled fields out of three give two tasks.
    for (const QString &focus : std::as_const(m_reviewFocus)) {
        const QString item = Text::trimSpacesAndTabs(focus);
        if (!item.isEmpty())
            items << item;
    }
    const std::optional<QString> resources = resourcesFolder();
    // For a resources folder "Resources" this gives "Resources/Reviews"; without one, the review
    // lands in the Inbox.
    const QString folder = resources ? *resources + QStringLiteral("/Reviews") : inboxFolder;
    const QString day = TaskDay::string(now());
    if (!m_vault)
        return;
    QStringList lines;
    for (const QString &item : std::as_const(items))
        lines << QStringLiteral("- [ ] ") + item;
    // Entries "Call" and "Write" become "- [ ] Call", a line break, "- [ ] Write" and a final line
    // break. With no entries the body is a single line break, and the note is still created.
    const QString body = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    try {
        m_vault->createNote(Catalog::tr("Weekly review ") + day, body, {Sources::reviewTag}, folder);
    } catch (const std::exception &error) {
        setErrorMessage(Background::describe(error));
        return;
    }
    // Reset after the note has been written; a failure returns earlier and keeps what the user
    // typed for another try.
    setReviewStep(0);
    setReviewFocus({QString(), QString(), QString()});
    setReviewAgain(false);
    setToast(Toast(Catalog::tr("Review done")));
    reload(true);
}

void AppModel::createContext(const FolderNode &folder)
{
    if (!m_vault)
        return;
    try {
        const QString id = ProjectContext::writeContext(*m_vault, ProjectContext::template_(ContentLanguage::app()), folder.id);
        setRoute(Route::noteWith(id));
        reload(true);
    } catch (const std::exception &error) {
        setErrorMessage(Background::describe(error));
    }
}

void AppModel::askToRename(const QString &tag)
{
    ModalRequest request;
    request.title = Catalog::tr("Rename or merge #") + tag;
    request.message = Catalog::tr("Every note changes. If the new tag already exists, the two become one.");
    request.pose = Mascot::Pose::idea;
    ModalRequest::Prompt prompt;
    prompt.placeholder = QStringLiteral("New tag");
    prompt.confirm = QStringLiteral("Rename");
    prompt.initial = tag;
    prompt.action = [this, tag](const QString &entered) { renameTag(tag, entered); };
    request.kind = prompt;
    setModal(request);
}

void AppModel::renameTag(const QString &tag, const QString &entered)
{
    const QString newTag = trimmedTagName(entered);
    // An empty or unchanged name ends quietly, before any error is shown or work is started.
    if (newTag.isEmpty() || newTag == tag || !m_vault)
        return;
    // Text that does not read back as this one tag ("my work", "a,b") would leave every note
    // with broken tags.
    if (MarkdownScanner::inlineTags(QLatin1Char('#') + newTag) != QStringList{newTag}) {
        setErrorMessage(Catalog::tr("A tag starts with a letter and holds only letters, numbers, “_”, “/” and “-”."));
        return;
    }
    // Every note carrying the tag is read and written: not on the main thread.
    struct Outcome
    {
        qsizetype changed = 0;
        std::optional<QString> failure;
    };
    // The work gets copies of the vault and snapshot, so a reload or a closed vault on the main
    // thread cannot change them midway. The number of changed notes and a failure travel back
    // together in Outcome.
    Background::run(this, m_writes,
        [vault = *m_vault, snapshot = m_snapshot, tag, newTag] {
            Outcome outcome;
            outcome.failure = Background::failureOf([&] { outcome.changed = TagRename::renameTag(vault, tag, newTag, snapshot); });
            return outcome;
        },
        [this, newTag](const Outcome &outcome) {
            if (outcome.failure) {
                setErrorMessage(outcome.failure);
                return;
            }
            // The selection moves to the new tag after success; on failure the old tag stays
            // selected.
            setSelectedTag(newTag);
            setToast(Toast(Catalog::tr("%n notes changed", nullptr, int(outcome.changed))));
            reload(true);
        });
}

void AppModel::file(const Note &note, const QString &folder)
{
    if (!m_vault)
        return;
    QString id;
    try {
        id = m_vault->move(note.id, folder);
    } catch (const std::exception &error) {
        setErrorMessage(Background::describe(error));
        return;
    }
    // Kept for the undo. A note at the top of the vault has an empty folder path, which is written
    // as "." here and handed to move in that form by undoToast.
    const QString former = note.folderPath().isEmpty() ? QStringLiteral(".") : note.folderPath();
    // The undo holds the id returned by move, not note.id, because a move can change the id and
    // the way back has to start from the new one.
    setToast(Toast(Catalog::tr("Moved to %@").replace(QLatin1String("%@"), DisplayText::breadcrumb(folder)), Toast::Undo{id, former}));
    reload(true);
}

void AppModel::undoToast()
{
    if (!m_toast || !m_toast->undo)
        return;
    // Copied out first, since clearing the toast on the next line destroys the record it came
    // from. Clearing before the move also means one toast can be undone once.
    const Toast::Undo undo = *m_toast->undo;
    setToast(std::nullopt);
    if (!m_vault)
        return;
    try {
        m_vault->move(undo.noteID, undo.folder);
    } catch (const std::exception &error) {
        setErrorMessage(Background::describe(error));
        return;
    }
    reload(true);
}

// Compares in lower case, so "Meeting" finds "meeting". Either the title or the file name may
// match, and the first hit in snapshot order wins.
std::optional<Note> AppModel::noteTitled(const QString &title) const
{
    const QString wanted = title.toLower();
    for (const Note &note : m_snapshot.notes) {
        if (note.title.toLower() == wanted || note.fileName().toLower() == wanted)
            return note;
    }
    return std::nullopt;
}

// Gives the id of an existing note, or of a new empty one in the Inbox. An existing note is found
// even with no vault open; without a match, no vault or a failed write gives nullopt.
std::optional<QString> AppModel::ensureNote(const QString &title)
{
    if (const auto found = noteTitled(title))
        return found->id;
    if (!m_vault)
        return std::nullopt;
    try {
        const QString id = m_vault->createNote(title, QString(), {}, inboxFolder);
        reload(true);
        return id;
    } catch (const std::exception &error) {
        setErrorMessage(Background::describe(error));
        return std::nullopt;
    }
}

// Task tags lead to the tasks screen and leave the selected tag unchanged; others are selected
// before the tags screen opens.
void AppModel::openTag(const QString &tag)
{
    if (isTaskTag(tag)) {
        setRoute(Route::tasks);
        return;
    }
    setSelectedTag(tag);
    setRoute(Route::tags);
}

QStringList AppModel::destinations() const
{
    QStringList ids;
    for (const FolderNode &top : m_snapshot.root.folders) {
        // Skips these top folders with everything below them; the remaining trees are listed
        // whole.
        if (top.bucket == Bucket::inbox || top.bucket == Bucket::other)
            continue;
        addTree(top, ids);
    }
    return ids;
}

} // namespace zelk
