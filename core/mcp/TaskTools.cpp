// The task tools: list_tasks, add_task, update_task, add_task_note and remove_task. Tasks are
// named by note and line ("note#line"), recomputed from each call's fresh scan; every change
// is logged with the note's text before and after, which is what its undo writes back.
#include "mcp/ToolGroups_p.h"

#include "ai/AIActionLog.h"
#include "mcp/ToolArguments.h"
#include "mcp/ToolError.h"
#include "mcp/ToolLookups.h"
#include "support/Regex.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include "vault/Vault.h"
#include "vault/VaultSnapshot.h"

#include <QJsonArray>
#include <algorithm>

namespace zelk {

namespace {

const QString kDayMessage = QStringLiteral("Dates must be written as YYYY-MM-DD.");
const QString kPriorityMessage = QStringLiteral("Priority must be high or low.");
const QString kDurationMessage = QStringLiteral("Durations must be between 1 and 1440 minutes.");
const QString kFolderMessage = QStringLiteral("That folder doesn't exist. Use list_folders to see the options.");

// Whole-text matches over ASCII digits only: a line break or another script's digit would
// reach the task line and split or corrupt it.
bool isDay(QStringView text)
{
    static const Regex pattern(QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}"));
    return pattern.matchesWhole(text);
}

bool isClock(QStringView text)
{
    static const Regex pattern(QStringLiteral("(?:[01][0-9]|2[0-3]):[0-5][0-9]"));
    return pattern.matchesWhole(text);
}

QString day(const QString &text)
{
    if (!isDay(text) || !TaskDay::date(text))
        throw ToolError(kDayMessage);
    return text;
}

QString clock(const QString &text, const QString &message)
{
    if (!isClock(text))
        throw ToolError(message);
    return text;
}

std::optional<TaskPriority> priority(const QString &text)
{
    const std::optional<TaskPriority> value = TaskPriority::fromRawValue(text);
    if (!value)
        throw ToolError(kPriorityMessage);
    return value;
}

std::optional<qint64> duration(const QJsonObject &arguments)
{
    const std::optional<qint64> minutes = ToolArguments::integer(arguments, QStringLiteral("duration_minutes"));
    if (minutes && (*minutes < 1 || *minutes > 1440))
        throw ToolError(kDurationMessage);
    return minutes;
}

QJsonObject summary(const TaskItem &task)
{
    QJsonObject record{{QStringLiteral("id"), task.id()},
                       {QStringLiteral("title"), task.title},
                       {QStringLiteral("text"), task.text},
                       {QStringLiteral("status"), task.status.rawValue()},
                       {QStringLiteral("note"), task.noteID},
                       {QStringLiteral("tags"), QJsonArray::fromStringList(task.tags)}};
    if (task.due)
        record.insert(QStringLiteral("due"), *task.due);
    if (task.priority)
        record.insert(QStringLiteral("priority"), task.priority->rawValue());
    if (task.duration)
        record.insert(QStringLiteral("duration_minutes"), *task.duration);
    if (task.start)
        record.insert(QStringLiteral("start"), *task.start);
    if (task.linkedNote)
        record.insert(QStringLiteral("description_note"), *task.linkedNote);
    return record;
}

// The note's text for the log; nothing when it can't be read (not there yet). A path outside
// the vault is refused.
std::optional<QString> textBefore(const Vault &vault, const QString &noteID)
{
    return vault.tryReadText(vault.resolve(noteID));
}

void logEdit(const ToolCall &call, const QString &title, const QString &noteID, const std::optional<QString> &before)
{
    AIAction action(AIAction::Kind::edit, title, std::nullopt, noteID);
    action.before = before;
    action.after = call.vault.readText(call.vault.resolve(noteID));
    call.log.append(action);
}

QString noteResult(const QString &key, const QString &noteID)
{
    return ToolArguments::json(QJsonObject{{key, noteID}});
}

QString listTasks(const ToolCall &call)
{
    const QJsonObject &arguments = call.arguments;
    QList<TaskItem> tasks = call.snapshot.tasks();

    if (const std::optional<QString> status = ToolArguments::optionalText(arguments, QStringLiteral("status")))
        tasks.removeIf([&](const TaskItem &task) { return task.status.rawValue() != *status; });
    const QString folder = ToolArguments::optionalText(arguments, QStringLiteral("folder")).value_or(QString());
    if (!folder.isEmpty()) {
        // As list_notes does: a precomposed and a decomposed accent name one folder.
        const QString wanted = Text::normalizedNFC(folder);
        const QString prefix = wanted + QLatin1Char('/');
        tasks.removeIf([&](const TaskItem &task) {
            const QString path = Text::normalizedNFC(task.folderPath);
            return path != wanted && !path.startsWith(prefix);
        });
    }
    // Tasks without a day sort after every day, and drop out of any due_by before "9999".
    const auto dueKey = [](const TaskItem &task) { return task.due.value_or(QStringLiteral("9999")); };
    if (const std::optional<QString> dueBy = ToolArguments::optionalText(arguments, QStringLiteral("due_by")))
        tasks.removeIf([&](const TaskItem &task) { return Text::compareCodePoints(dueKey(task), *dueBy) > 0; });
    std::stable_sort(tasks.begin(), tasks.end(), [&](const TaskItem &a, const TaskItem &b) {
        if (const int order = Text::compareCodePoints(dueKey(a), dueKey(b)))
            return order < 0;
        return Text::compareCodePoints(a.title, b.title) < 0;
    });

    const qint64 count = std::min<qint64>(ToolArguments::limit(arguments), tasks.size());
    QJsonArray records;
    for (qint64 i = 0; i < count; ++i)
        records.append(summary(tasks[i]));
    return ToolArguments::json(QJsonObject{{QStringLiteral("total"), qint64(tasks.size())},
                                           {QStringLiteral("tasks"), records}});
}

// An add_task call as checked, in the order the tool refuses: the task's text with its added
// tags, its day, the folder and the task list note there.
struct NewTask
{
    QString text;
    std::optional<QString> due;
    QString folder;
    QString listName;

    QString notePath() const { return folder + QLatin1Char('/') + listName + QStringLiteral(".md"); }
};

NewTask newTask(const ToolCall &call)
{
    const QJsonObject &arguments = call.arguments;
    const VaultSnapshot &snapshot = call.snapshot;
    NewTask task;
    task.text = ToolArguments::text(arguments, QStringLiteral("text"), QStringLiteral("The task's text is required."));
    if (const std::optional<QString> wanted = ToolArguments::optionalText(arguments, QStringLiteral("priority")))
        task.text += QStringLiteral(" #prio/") + priority(*wanted)->rawValue();
    if (const std::optional<qint64> minutes = duration(arguments))
        task.text += QStringLiteral(" #dur/") + QString::number(*minutes);
    task.due = ToolArguments::optionalText(arguments, QStringLiteral("due"));
    if (task.due)
        task.due = day(*task.due);

    const std::optional<FolderNode> inboxFolder = snapshot.bucket(Bucket::inbox);
    const QString inbox = inboxFolder ? inboxFolder->id : QStringLiteral("Inbox");
    // The inbox is never checked: it is made when missing. Any other folder must be listed.
    task.folder = ToolArguments::optionalText(arguments, QStringLiteral("folder")).value_or(inbox);
    if (task.folder != inbox && !ToolLookups::listedFolder(snapshot, task.folder))
        throw ToolError(kFolderMessage);

    task.listName = QStringLiteral("Tasks");
    for (const QString &name : {QStringLiteral("Tasks"), QStringLiteral("Tarefas"), QStringLiteral("Tareas")}) {
        const QString id = task.folder + QLatin1Char('/') + name + QStringLiteral(".md");
        if (std::any_of(snapshot.notes.begin(), snapshot.notes.end(), [&](const Note &note) { return note.id == id; })) {
            task.listName = name;
            break;
        }
    }
    return task;
}

QString addTask(const ToolCall &call)
{
    const NewTask task = newTask(call);
    const QString notePath = task.notePath();
    const std::optional<QString> before = textBefore(call.vault, notePath);

    call.vault.addTask(task.text, task.due, task.listName, task.folder);
    logEdit(call, task.text, notePath, before);
    return noteResult(QStringLiteral("note"), notePath);
}

// The change an update_task call makes to the task, checked in the order the tool refuses.
std::function<void(TaskEdit &)> taskChange(const QJsonObject &arguments)
{
    const std::optional<QString> statusText = ToolArguments::optionalText(arguments, QStringLiteral("status"));
    std::optional<TaskStatus> status;
    if (statusText) {
        status = TaskStatus::fromRawValue(*statusText);
        if (!status)
            throw ToolError(QStringLiteral("Status must be todo, doing or done."));
    }
    // A text given empty clears the value; a text given otherwise must pass its check.
    const auto checked = [&](const char *key, const std::function<QString(const QString &)> &check)
        -> std::optional<std::optional<QString>> {
        const std::optional<QString> value = ToolArguments::optionalText(arguments, QLatin1String(key));
        if (!value)
            return std::nullopt;
        if (value->isEmpty())
            return std::optional<QString>();
        return std::optional<QString>(check(*value));
    };
    const auto reminder = checked("reminder", [](const QString &text) {
        return clock(text, QStringLiteral("Reminders must be written as HH:MM."));
    });
    const auto start = checked("start", [](const QString &text) {
        return clock(text, QStringLiteral("Start times must be written as HH:MM."));
    });
    const std::optional<qint64> minutes = duration(arguments);
    const auto due = checked("due", day);
    const auto priorityText = checked("priority", [](const QString &text) {
        priority(text);
        return text;
    });
    const std::optional<QString> newText = ToolArguments::optionalText(arguments, QStringLiteral("text"));

    return [=](TaskEdit &edit) {
        if (status)
            edit.status = *status;
        if (due)
            edit.due = *due;
        if (priorityText)
            edit.priority = *priorityText ? TaskPriority::fromRawValue(**priorityText) : std::nullopt;
        if (reminder)
            edit.reminder = *reminder;
        if (start)
            edit.start = *start;
        if (minutes)
            edit.duration = minutes;
        if (newText && !newText->isEmpty())
            edit.text = *newText;
    };
}

QString updateTask(const ToolCall &call)
{
    const TaskItem &task = ToolLookups::findTask(call.arguments, call.snapshot);
    const std::function<void(TaskEdit &)> change = taskChange(call.arguments);
    const std::optional<QString> before = textBefore(call.vault, task.noteID);
    call.vault.update(task, change);
    logEdit(call, task.title, task.noteID, before);
    return noteResult(QStringLiteral("note"), task.noteID);
}

void refuseLinkedTask(const TaskItem &task)
{
    if (task.linkedNote)
        throw ToolError(QStringLiteral("This task already has a note."));
}

QString addTaskNote(const ToolCall &call)
{
    const TaskItem &task = ToolLookups::findTask(call.arguments, call.snapshot);
    refuseLinkedTask(task);
    const std::optional<QString> before = textBefore(call.vault, task.noteID);
    const QString created = call.vault.attachNote(task);
    logEdit(call, task.title, task.noteID, before);
    call.log.append(AIAction(AIAction::Kind::createNote, task.title, std::nullopt, created, std::nullopt, task.folderPath));
    return noteResult(QStringLiteral("path"), created);
}

QString removeTask(const ToolCall &call)
{
    const TaskItem &task = ToolLookups::findTask(call.arguments, call.snapshot);
    const std::optional<QString> before = textBefore(call.vault, task.noteID);
    call.vault.remove(task);
    logEdit(call, task.title, task.noteID, before);
    return noteResult(QStringLiteral("note"), task.noteID);
}

// A task is named by note and line: its note is recorded, so that approval refuses once lines
// above it have moved and the id would name another task.
std::optional<QString> taskNote(const ToolCall &call)
{
    return ToolLookups::findTask(call.arguments, call.snapshot).noteID;
}

// The task list note add_task writes to: approval refuses once it changed, appeared or went.
std::optional<QString> taskList(const ToolCall &call)
{
    return newTask(call).notePath();
}

// The list note as add_task writes it, by the same rule, from the text recorded (nothing: no
// list note yet).
std::optional<QString> withTaskAdded(const ToolCall &call, const std::optional<QString> &before)
{
    const NewTask task = newTask(call);
    return Vault::withTaskAdded(before, task.text, task.due);
}

// The task tools' previews that change the named task's line in the text recorded; nothing
// when its note could not be read. An id that names no task is refused as the call refuses it.
using TaskText = std::function<QString(const ToolCall &, const TaskItem &, const QString &before)>;

ProposalSteps::ProposedText taskText(const TaskText &text)
{
    return [text](const ToolCall &call, const std::optional<QString> &before) -> std::optional<QString> {
        const TaskItem &task = ToolLookups::findTask(call.arguments, call.snapshot);
        if (!before)
            return std::nullopt;
        return text(call, task, *before);
    };
}

QString updatedTask(const ToolCall &call, const TaskItem &task, const QString &before)
{
    return Vault::withTaskUpdated(before, task, taskChange(call.arguments));
}

QString linkedTask(const ToolCall &call, const TaskItem &task, const QString &before)
{
    refuseLinkedTask(task);
    return call.vault.withTaskLinked(before, task);
}

QString removedTask(const ToolCall &, const TaskItem &task, const QString &before)
{
    return Vault::withoutTask(before, task);
}

} // namespace

void ToolGroups::tasks(ToolRegistry &registry)
{
    registry.entry(u"list_tasks").handler = listTasks;
    ToolEntry &add = registry.entry(u"add_task");
    add.handler = addTask;
    add.proposal.notePath = taskList;
    add.proposal.proposedText = withTaskAdded;
    const struct
    {
        QStringView name;
        ToolHandler handler;
        TaskText text;
    } lineTools[] = {{u"update_task", updateTask, updatedTask},
                     {u"add_task_note", addTaskNote, linkedTask},
                     {u"remove_task", removeTask, removedTask}};
    for (const auto &tool : lineTools) {
        ToolEntry &entry = registry.entry(tool.name);
        entry.handler = tool.handler;
        entry.proposal.notePath = taskNote;
        entry.proposal.proposedText = taskText(tool.text);
    }
}

} // namespace zelk
