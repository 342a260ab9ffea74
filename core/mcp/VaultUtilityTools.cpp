// The vault utility tools: the tag, skill and waiting-source listings, the proposals waiting
// for the user, sources filed into the Sources folder, note queries, tag renames, today's
// journal note and an installed skill's instructions.
#include "mcp/ToolGroups_p.h"

#include "ai/AIActionLog.h"
#include "mcp/ToolArguments.h"
#include "mcp/ToolError.h"
#include "services/Proposal.h"
#include "services/Sources.h"
#include "services/TagRename.h"
#include "services/Templates.h"
#include "services/VaultItems.h"
#include "support/Text.h"
#include "vault/NoteQuery.h"
#include "vault/Vault.h"
#include "vault/VaultSnapshot.h"

#include <QJsonArray>

namespace zelk {

namespace {

// Counts come from the snapshot scanned for this call, in the order the snapshot gives them.
QString listTags(const ToolCall &call)
{
    QJsonArray tags;
    for (const TagCount &tag : call.snapshot.tags())
        tags.append(QJsonObject{{QStringLiteral("tag"), tag.name}, {QStringLiteral("notes"), tag.count}});
    // A bare array, unlike the other listings here, which wrap theirs in an object under a key.
    return ToolArguments::json(tags);
}

// Skills are listed from the vault itself and not from the call's snapshot. The id returned here
// is what read_skill accepts.
QString listSkills(const ToolCall &call)
{
    QJsonArray skills;
    for (const VaultItem &item : VaultItems::list(call.vault, VaultItem::Kind::skill))
        skills.append(QJsonObject{{QStringLiteral("id"), item.id()},
                                  {QStringLiteral("title"), item.title},
                                  {QStringLiteral("summary"), item.summary}});
    return ToolArguments::json(QJsonObject{{QStringLiteral("skills"), skills}});
}

// The notes under `key`, each with its path, title, tags and modification time.
QString noteListing(const char *key, const QList<Note> &notes)
{
    QJsonArray records;
    for (const Note &note : notes)
        records.append(QJsonObject{{QStringLiteral("path"), note.id},
                                   {QStringLiteral("title"), note.title},
                                   {QStringLiteral("tags"), QJsonArray::fromStringList(note.tags)},
                                   {QStringLiteral("modified"), ToolArguments::isoDate(note.modified)}});
    return ToolArguments::json(QJsonObject{{QLatin1String(key), records}});
}

QString listUnprocessedSources(const ToolCall &call)
{
    // Shares its record format with run_query; only the key differs, "sources" here and "notes"
    // there.
    return noteListing("sources", Sources::unprocessedSources(call.snapshot));
}

QString listProposals(const ToolCall &call)
{
    QJsonArray waiting;
    // The store is opened on the support directory, not on the vault. Ids are written in upper
    // case with hyphens and without braces, so a caller comparing them as text must use the same
    // form.
    for (const Proposal &proposal : ProposalStore(call.directory).all())
        waiting.append(QJsonObject{{QStringLiteral("id"), proposal.id.toString(QUuid::WithoutBraces).toUpper()},
                                   {QStringLiteral("tool"), proposal.tool},
                                   {QStringLiteral("title"), proposal.title},
                                   {QStringLiteral("date"), ToolArguments::isoDate(proposal.date)}});
    return ToolArguments::json(QJsonObject{{QStringLiteral("waiting"), waiting}});
}

// An add_source call as checked, in the order the tool refuses.
struct NewSource
{
    QString title;
    QString text;
    QString folder;
};

// Checks the arguments in a fixed order: title, then text, then the folder. Both the real run and
// the proposal text go through here, so a call that would be refused when run is refused with the
// same message when it is only proposed.
NewSource newSource(const ToolCall &call)
{
    NewSource source;
    source.title = ToolArguments::text(call.arguments, QStringLiteral("title"), QStringLiteral("A title is required."));
    source.text = ToolArguments::text(call.arguments, QStringLiteral("text"), QStringLiteral("The source text is required."));
    // The folder playing the role, else the organisation's place for it, made on the first source.
    const std::optional<QString> folder = call.snapshot.folder(Bucket::sources);
    // Without a sources folder there is nowhere to file the note, so the call stops before
    // anything is written.
    if (!folder)
        throw ToolError(QStringLiteral("This vault has no folder for sources. Use get_organization to see its folders."));
    source.folder = *folder;
    return source;
}

// Creates the note first and logs it afterwards, so a creation that throws leaves no entry in the
// action log.
QString addSource(const ToolCall &call)
{
    const NewSource source = newSource(call);
    const QString path = call.vault.createNote(source.title, source.text, {}, source.folder);
    // The log and the reply both use the path createNote returned, never one rebuilt from the
    // title.
    call.log.append(AIAction(AIAction::Kind::createNote, source.title, std::nullopt, path, std::nullopt, source.folder));
    return ToolArguments::json(QJsonObject{{QStringLiteral("path"), path}});
}

// The source note's text as add_source writes it.
std::optional<QString> sourceText(const ToolCall &call, const std::optional<QString> &)
{
    // The earlier text is ignored because the tool makes a new note and has nothing to compare
    // with.
    const NewSource source = newSource(call);
    // A title no file can be named after is refused as the write would refuse it.
    call.vault.noteFileName(source.title, source.folder);
    // The empty second argument matches the one addSource passes to createNote. Change both
    // together, or the user approves a text other than the one written.
    return Vault::noteText(source.text, {});
}

// The query is parsed afresh for each call and run over the call's own snapshot, so it sees the
// notes as they were at that scan.
QString runQuery(const ToolCall &call)
{
    const QString query = ToolArguments::text(call.arguments, QStringLiteral("query"), QStringLiteral("A query is required."));
    return noteListing("notes", NoteQuery::parse(query).run(call.snapshot));
}

// Both names are checked before the rename starts, so a missing "to" changes no note.
QString renameTag(const ToolCall &call)
{
    const QString tag = ToolArguments::text(call.arguments, QStringLiteral("tag"), QStringLiteral("The tag to rename is required."));
    const QString to = ToolArguments::text(call.arguments, QStringLiteral("to"), QStringLiteral("The new tag name is required."));
    const qsizetype changed = TagRename::renameTag(call.vault, tag, to, call.snapshot);
    // Renaming "work" to "job" gives the log title "#work → #job".
    const QString title = QLatin1Char('#') + tag + QStringLiteral(" \u2192 #") + to;
    // The entry carries no path, since one rename can touch many notes.
    call.log.append(AIAction(AIAction::Kind::edit, title));
    return ToolArguments::json(QJsonObject{{QStringLiteral("notes_changed"), qint64(changed)}});
}

QString openDailyNote(const ToolCall &call)
{
    // An empty object is passed in place of the call's arguments, so nothing in the call can
    // choose the language. The same value must serve both the note and its folder below, or the
    // log could name a folder the note isn't in.
    const Guide::Language language = ToolArguments::guideLanguage(QJsonObject());
    // Set through the pointer handed to openToday; it decides which kind of log entry is written.
    bool created = false;
    const QString path = JournalNote::openToday(call.vault, call.snapshot, language, &created);
    const QString folder = JournalNote::folder(call.snapshot, language);
    // Undo of a creation trashes the note: only a note made now may be undone that way.
    if (created)
        call.log.append(AIAction(AIAction::Kind::createNote, path, std::nullopt, path, std::nullopt, folder));
    else
        call.log.append(AIAction(AIAction::Kind::read, path, std::nullopt, path));
    return ToolArguments::json(QJsonObject{{QStringLiteral("path"), path}});
}

// An id must match exactly, while a title matches in any case. The first skill in list order that
// fits either way is returned, with its whole body as the instructions.
QString readSkill(const ToolCall &call)
{
    const QString wanted = ToolArguments::text(call.arguments, QStringLiteral("skill"), QStringLiteral("A skill id or title is required."));
    for (const VaultItem &item : VaultItems::list(call.vault, VaultItem::Kind::skill))
        if (item.id() == wanted || Text::caseInsensitiveEqual(item.title, wanted))
            return ToolArguments::json(QJsonObject{{QStringLiteral("id"), item.id()},
                                                   {QStringLiteral("title"), item.title},
                                                   {QStringLiteral("instructions"), item.body}});
    // Reached when the list is empty as well as when no skill fits.
    throw ToolError(QStringLiteral("No skill has that name. Use list_skills to see the options."));
}

} // namespace

// entry() aborts the program on a name the catalogue lacks, so renaming a tool there means
// renaming it here too.
void ToolGroups::vaultUtilities(ToolRegistry &registry)
{
    registry.entry(u"list_proposals").handler = listProposals;
    registry.entry(u"add_source").handler = addSource;
    registry.entry(u"run_query").handler = runQuery;
    registry.entry(u"rename_tag").handler = renameTag;
    registry.entry(u"open_daily_note").handler = openDailyNote;
    registry.entry(u"read_skill").handler = readSkill;
    registry.entry(u"list_tags").handler = listTags;
    registry.entry(u"list_skills").handler = listSkills;
    registry.entry(u"list_unprocessed_sources").handler = listUnprocessedSources;
    // Lets a waiting add_source call show the note it would create. Its other proposal steps, and
    // those of the other tools here, keep their defaults.
    registry.entry(u"add_source").proposal.proposedText = sourceText;
}

} // namespace zelk
