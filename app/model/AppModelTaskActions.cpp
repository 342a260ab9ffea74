// What the task screens ask of the model: adding a task, dropped tasks, links renamed with
// their note, the description note, and the questions of the task menu. Task lines are written
// on the model's writer, in order with every other task edit, never on the main thread.
#include "model/AppModel.h"

#include "design/Catalog.h"
#include "model/Background.h"
#include "model/ReminderScheduler.h"
#include "support/Text.h"

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString payloadPrefix = u"zelk-task:"_s;

// Each "[[" + old that the link's end, an alias or a heading follows, with the new title
// instead; "[[Older plan]]" names another note and stays.
QString relinked(const QString &text, const QString &oldTitle, const QString &newTitle)
{
    const QString from = u"[["_s + oldTitle;
    QString out;
    qsizetype done = 0;
    for (qsizetype found = text.indexOf(from); found >= 0; found = text.indexOf(from, done)) {
        const qsizetype end = found + from.size();
        const QStringView rest = QStringView(text).mid(end);
        out += QStringView(text).mid(done, found - done);
        if (rest.startsWith(u"]]") || rest.startsWith(u'|') || rest.startsWith(u'#'))
            out += u"[["_s + newTitle;
        else
            out += from;
        done = end;
    }
    out += QStringView(text).mid(done);
    return out;
}

} // namespace

QDateTime AppModel::now() const { return m_reminders->now(); }

QString AppModel::dragPayload(const TaskItem &task) { return payloadPrefix + task.id(); }

void AppModel::writeTasks(std::function<void(const Vault &)> write, std::function<void(bool)> written)
{
    if (!m_vault)
        return;
    Background::run(
        this, m_writes, [vault = *m_vault, write = std::move(write)] { return Background::failureOf([&] { write(vault); }); },
        [this, written = std::move(written)](const std::optional<QString> &failure) {
            if (failure)
                setErrorMessage(*failure);
            else
                reload(true);
            if (written)
                written(!failure);
        });
}

bool AppModel::addTask(const QString &text, const std::optional<QString> &due, const std::optional<QString> &folder,
                       std::function<void(bool)> written)
{
    if (!m_vault)
        return false;
    const QString target = folder ? *folder : m_snapshot.folder(Bucket::inbox).value_or(u"Inbox"_s);
    const QString listName = Catalog::tr("Tasks");
    writeTasks([text, due, listName, target](const Vault &vault) { vault.addTask(text, due, listName, target); },
               std::move(written));
    return true;
}

void AppModel::relinkTasks(const QString &oldTitle, const QString &newTitle)
{
    if (oldTitle.isEmpty() || oldTitle == newTitle)
        return;
    for (const TaskItem &task : std::as_const(m_tasks)) {
        if (!task.linkedNote || !Text::caseInsensitiveEqual(*task.linkedNote, oldTitle))
            continue;
        const QString text = relinked(task.text, oldTitle, newTitle);
        // A link written in another case is no exact match: the line stays as it is.
        if (text == task.text)
            continue;
        update(task, [text](TaskEdit &edit) { edit.text = text; });
    }
}

bool AppModel::dropTask(const QString &dropped, const std::function<void(TaskEdit &)> &change)
{
    if (!dropped.startsWith(payloadPrefix))
        return false;
    const QStringView id = QStringView(dropped).mid(payloadPrefix.size());
    for (const TaskItem &task : std::as_const(m_tasks)) {
        if (task.id() == id) {
            update(task, change);
            return true;
        }
    }
    return false;
}

void AppModel::open(const TaskItem &task)
{
    if (task.linkedNote) {
        if (const auto description = noteTitled(*task.linkedNote)) {
            setRoute(Route::noteWith(description->id));
            return;
        }
    }
    setRoute(Route::noteWith(task.noteID));
}

void AppModel::addDescription(const TaskItem &task)
{
    if (!m_vault)
        return;
    // The new note must be in the snapshot before its route is shown: the scan runs right
    // after the write, on the writer, and both come back together.
    struct Outcome
    {
        std::optional<QString> failure;
        QString noteID;
        std::optional<VaultSnapshot> snapshot;
        SnapshotLists lists;
    };
    Background::run(
        this, m_writes,
        [vault = *m_vault, task, scan = scanner] {
            Outcome outcome;
            outcome.failure = Background::failureOf([&] { outcome.noteID = vault.attachNote(task); });
            if (outcome.failure)
                return outcome;
            try {
                outcome.snapshot = scan(vault);
                outcome.lists = lists(*outcome.snapshot);
            } catch (const std::exception &) {
                // The watcher's reload brings the note in later.
            }
            return outcome;
        },
        [this, root = m_vault->root()](const Outcome &outcome) {
            if (outcome.failure) {
                setErrorMessage(*outcome.failure);
                return;
            }
            if (!m_vault || m_vault->root() != root)
                return;
            if (outcome.snapshot) {
                // Newer than any reload still running: those are dropped when they end.
                ++latestScan;
                setSnapshot(*outcome.snapshot, outcome.lists);
                scheduleReminders();
            }
            setRoute(Route::noteWith(outcome.noteID));
        });
}

void AppModel::askToEdit(const TaskItem &task)
{
    ModalRequest request;
    request.title = Catalog::tr("Edit task");
    request.pose = Mascot::Pose::idea;
    request.kind = ModalRequest::Prompt{u"Task"_s, u"Save"_s, task.text, [this, task](const QString &entered) {
                                            update(task, [entered](TaskEdit &edit) { edit.text = entered; });
                                        }};
    setModal(request);
}

void AppModel::askForDue(const TaskItem &task)
{
    std::optional<QDateTime> initial;
    if (task.due)
        initial = TaskDay::date(*task.due);
    ModalRequest request;
    request.title = Catalog::tr("Due date");
    request.pose = Mascot::Pose::idea;
    request.kind = ModalRequest::DatePrompt{initial && initial->isValid() ? *initial : now(), [this, task](const QDateTime &date) {
                                                const QString day = TaskDay::string(date);
                                                update(task, [day](TaskEdit &edit) { edit.due = day; });
                                            }};
    setModal(request);
}

void AppModel::askToRemove(const TaskItem &task)
{
    ModalRequest request;
    request.title = Catalog::tr("Remove task?");
    // Both names in one pass: a title holding "%2" stays as it is.
    request.message = Catalog::tr("This deletes the line “%1” from %2. The Trash won't have it.").arg(task.title, task.noteTitle);
    request.pose = Mascot::Pose::think;
    request.kind = ModalRequest::Confirm{u"Remove"_s, [this, task] { removeTask(task); }};
    setModal(request);
}

void AppModel::removeTask(const TaskItem &task)
{
    writeTasks([task](const Vault &vault) { vault.remove(task); });
}

} // namespace zelk
