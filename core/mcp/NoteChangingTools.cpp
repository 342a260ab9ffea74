// The note changing tools: create_note, append_to_note, update_note, rename_note, trash_note
// and move_note. Each checks its arguments against the call's snapshot, changes the vault once,
// logs one entry with what the AI screen's undo needs, and answers with the path it acted on.
#include "mcp/ToolGroups_p.h"

#include "ai/AIActionLog.h"
#include "mcp/ToolArguments.h"
#include "mcp/ToolError.h"
#include "mcp/ToolLookups.h"
#include "support/TextFile.h"
#include "vault/MarkdownFile.h"
#include "vault/Vault.h"
#include "vault/VaultSnapshot.h"

namespace zelk {

namespace {

const QString noSuchFolder = QStringLiteral("That folder doesn't exist. Use list_folders to see the options.");

QString answer(const char *key, const QString &path)
{
    return ToolArguments::json(QJsonObject{{QLatin1String(key), path}});
}

QString folderOf(const QString &noteID)
{
    const qsizetype slash = noteID.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : noteID.left(slash);
}

const QString textRequired = QStringLiteral("The text to add is required.");

// The note after an append, byte for byte as the write leaves it; nothing when the note can't
// be read. A note that isn't there is refused as the call would refuse it.
std::optional<QString> appended(const ToolCall &call, const std::optional<QString> &before)
{
    ToolLookups::find(call.arguments, call.snapshot);
    if (!before)
        return std::nullopt;
    return *before + Vault::appendedPiece(*before, ToolArguments::text(call.arguments, QStringLiteral("text"), textRequired));
}

// A create_note call as checked, in the order the tool refuses.
struct NewNote
{
    QString title;
    QString folder;
    QString body;
    QStringList tags;
};

NewNote newNote(const ToolCall &call)
{
    const QJsonObject &arguments = call.arguments;
    NewNote note;
    note.title = ToolArguments::text(arguments, QStringLiteral("title"), QStringLiteral("A title is required."));
    const std::optional<FolderNode> inbox = call.snapshot.bucket(Bucket::inbox);
    const QString fallback = inbox ? inbox->id : QStringLiteral("Inbox");
    note.folder = ToolArguments::optionalText(arguments, QStringLiteral("folder")).value_or(fallback);
    // The default needs no check, so a vault without an Inbox gets one.
    if (note.folder != fallback && !ToolLookups::listedFolder(call.snapshot, note.folder))
        throw ToolError(noSuchFolder);
    note.body = ToolArguments::optionalText(arguments, QStringLiteral("body")).value_or(QString());
    note.tags = ToolArguments::tags(arguments).value_or(QStringList());
    return note;
}

QString createNote(const ToolCall &call)
{
    const NewNote note = newNote(call);
    const QString path = call.vault.createNote(note.title, note.body, note.tags, note.folder);
    call.log.append(AIAction(AIAction::Kind::createNote, note.title, std::nullopt, path, std::nullopt, note.folder));
    return answer("path", path);
}

// The new note's whole text, front matter included, as createNote writes it.
std::optional<QString> created(const ToolCall &call, const std::optional<QString> &)
{
    const NewNote note = newNote(call);
    // A title no file can be named after is refused as the write would refuse it.
    call.vault.noteFileName(note.title, note.folder);
    return Vault::noteText(note.body, note.tags);
}

QString appendToNote(const ToolCall &call)
{
    const Note &note = ToolLookups::find(call.arguments, call.snapshot);
    const QString text = ToolArguments::text(call.arguments, QStringLiteral("text"), textRequired);
    const QString piece = call.vault.append(text, note.id);
    call.log.append(AIAction(AIAction::Kind::append, note.title, std::nullopt, note.id, std::nullopt, std::nullopt, piece));
    return answer("path", note.id);
}

// How often `find` occurs in `text`, counting occurrences that do not overlap.
qsizetype occurrences(const QString &text, const QString &find)
{
    qsizetype count = 0;
    for (qsizetype at = text.indexOf(find); at >= 0; at = text.indexOf(find, at + find.size()))
        ++count;
    return count;
}

// What update_note writes over the note file text `read`: the body with one exact occurrence
// of "find" replaced, else the new body, else the body as it is; the given tags, else those of
// the front matter read. Throws the tool's refusals.
struct Update
{
    QString body;
    QStringList tags;
};

Update update(const QJsonObject &arguments, const QString &read)
{
    const MarkdownFile file = MarkdownFile::parse(read);
    Update out{file.body, {}};
    const std::optional<QString> find = ToolArguments::optionalText(arguments, QStringLiteral("find"));
    const std::optional<QString> newBody = ToolArguments::optionalText(arguments, QStringLiteral("body"));
    if (find && !find->isEmpty()) {
        const qsizetype count = occurrences(out.body, *find);
        if (count == 0)
            throw ToolError(QStringLiteral("That text isn't in the note."));
        if (count > 1)
            throw ToolError(QStringLiteral("That text appears ") + QString::number(count)
                            + QStringLiteral(" times. Include more of it, so it's unique."));
        const QString replacement = ToolArguments::optionalText(arguments, QStringLiteral("replace")).value_or(QString());
        out.body.replace(out.body.indexOf(*find), find->size(), replacement);
    } else if (newBody) {
        out.body = *newBody;
    } else if (!arguments.contains(QStringLiteral("tags"))) {
        throw ToolError(QStringLiteral("Give find and replace, a new body, or tags."));
    }
    out.tags = ToolArguments::tags(arguments).value_or(file.frontmatterTags());
    return out;
}

// The note's text once the update is made, as the write makes it: the diff the user approves.
// A change the call would refuse throws that refusal, a note that isn't there first.
std::optional<QString> updated(const ToolCall &call, const std::optional<QString> &before)
{
    ToolLookups::find(call.arguments, call.snapshot);
    if (!before)
        return std::nullopt;
    const Update change = update(call.arguments, *before);
    MarkdownFile file = MarkdownFile::parse(*before);
    file.body = change.body;
    file.setTags(change.tags);
    return file.serialized();
}

QString updateNote(const ToolCall &call)
{
    const Note &note = ToolLookups::find(call.arguments, call.snapshot);
    const QString location = call.vault.resolve(note.id);
    // The change is made to what is read here, not to the scan, which may be older: the write
    // then refuses whatever changed after this read.
    const QString read = call.vault.readText(location);
    const Update change = update(call.arguments, read);

    AIAction action(AIAction::Kind::edit, note.title, std::nullopt, note.id);
    action.before = call.vault.tryReadText(location);
    call.vault.save(note.id, change.body, change.tags, read);
    action.after = call.vault.readText(location);
    call.log.append(action);
    return answer("path", note.id);
}

const QString titleRequired = QStringLiteral("A new title is required.");

QString renameNote(const ToolCall &call)
{
    const Note &note = ToolLookups::find(call.arguments, call.snapshot);
    const QString title = ToolArguments::text(call.arguments, QStringLiteral("title"), titleRequired);
    const QString path = call.vault.rename(note.id, title);
    if (path != note.id)
        call.log.append(AIAction(AIAction::Kind::rename, note.title, std::nullopt, path, note.id, path));
    return answer("path", path);
}

QString trashNote(const ToolCall &call)
{
    const Note &note = ToolLookups::find(call.arguments, call.snapshot);
    const std::optional<QString> landed = call.vault.trash(note.id);
    call.logTrash(note.id, note.title, landed);
    return answer("trashed", note.id);
}

// The listed folder "folder" names.
QString destination(const QJsonObject &arguments, const VaultSnapshot &snapshot)
{
    const std::optional<QString> folder = ToolArguments::optionalText(arguments, QStringLiteral("folder"));
    if (!folder || !ToolLookups::listedFolder(snapshot, *folder))
        throw ToolError(noSuchFolder);
    return *folder;
}

QString moveNote(const ToolCall &call)
{
    const Note &note = ToolLookups::find(call.arguments, call.snapshot);
    const QString folder = destination(call.arguments, call.snapshot);
    const QString from = folderOf(note.id);
    // A note already in that folder stays as it is, rather than becoming a numbered copy of
    // its own name; with nothing moved there is nothing to undo either.
    if (from == folder)
        return answer("path", note.id);
    const QString path = call.vault.move(note.id, folder);
    call.log.append(AIAction(AIAction::Kind::file, note.title, std::nullopt, path,
                             from.isEmpty() ? QStringLiteral(".") : from, folder));
    return answer("path", path);
}

// A renamed, moved or trashed note writes no new text; the call's own checks run, so one the
// tool would refuse (a note that isn't there first) never waits.
std::optional<QString> renamed(const ToolCall &call, const std::optional<QString> &before)
{
    ToolLookups::find(call.arguments, call.snapshot);
    ToolArguments::text(call.arguments, QStringLiteral("title"), titleRequired);
    return before;
}

std::optional<QString> moved(const ToolCall &call, const std::optional<QString> &before)
{
    ToolLookups::find(call.arguments, call.snapshot);
    destination(call.arguments, call.snapshot);
    return before;
}

std::optional<QString> trashed(const ToolCall &call, const std::optional<QString> &)
{
    ToolLookups::find(call.arguments, call.snapshot);
    return std::nullopt;
}

} // namespace

void ToolGroups::noteChanging(ToolRegistry &registry)
{
    ToolEntry &create = registry.entry(u"create_note");
    create.handler = createNote;
    create.proposal.proposedText = created;
    ToolEntry &append = registry.entry(u"append_to_note");
    append.handler = appendToNote;
    append.proposal.proposedText = appended;
    ToolEntry &update = registry.entry(u"update_note");
    update.handler = updateNote;
    update.proposal.proposedText = updated;
    // A renamed or moved note keeps its text: its preview shows no line removed.
    ToolEntry &rename = registry.entry(u"rename_note");
    rename.handler = renameNote;
    rename.proposal.proposedText = renamed;
    ToolEntry &trash = registry.entry(u"trash_note");
    trash.handler = trashNote;
    trash.proposal.proposedText = trashed;
    ToolEntry &move = registry.entry(u"move_note");
    move.handler = moveNote;
    move.proposal.proposedText = moved;
}

} // namespace zelk
