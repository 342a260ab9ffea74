// The overview, map and context tools: the vault's shape for an AI client (overview,
// collections, connections, organisation, context map, health) and the projects' Context notes.
// Only update_project_context writes; get_project_context logs a read.
#include "mcp/ToolGroups_p.h"

#include "ai/AIAccess.h"
#include "ai/AIActionLog.h"
#include "mcp/ToolArguments.h"
#include "mcp/ToolError.h"
#include "mcp/ToolLookups.h"
#include "services/ConnectionMap.h"
#include "services/ContextHealth.h"
#include "services/Insights.h"
#include "services/ProjectContext.h"
#include "services/Sources.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include "vault/TaskLine.h"
#include "vault/Vault.h"
#include "vault/VaultSnapshot.h"

#include <QJsonArray>
#include <QTimeZone>

namespace zelk {

namespace {

// Wraps a literal as Latin-1, so JSON names passed here must stay within that character set; UTF-8
// text beyond ASCII would come out garbled.
QString key(const char *name)
{
    return QLatin1String(name);
}

// Works out the place of a project's Context note from the collection's id alone.
// updateProjectContext reports and logs this path for a new note without getting one back from
// writeContext, so it has to name the same file that writeContext creates for that collection id.
QString contextFileID(const FolderNode &collection)
{
    return collection.id + QLatin1Char('/') + ProjectContext::fileName + QStringLiteral(".md");
}

// The file a context update writes over: the project's Context note, else any note already at
// its place, so that approval refuses once either changed.
std::optional<QString> contextNote(const ToolCall &call)
{
    // The lookup throws a ToolError when the project isn't found, and nothing here catches it.
    const FolderNode &collection = ToolLookups::collection(call.arguments, call.snapshot);
    if (const std::optional<Note> note = ProjectContext::context(collection))
        return note->id;
    const QString id = contextFileID(collection);
    for (const Note &note : collection.notes)
        if (note.id == id)
            return id;
    // Nothing stands at that place in the snapshot, so the update would create the file rather
    // than write over one.
    return std::nullopt;
}

// The caller passes the time in, so that status and days_quiet are judged at the same moment, here
// and across a whole list of records.
QJsonObject collectionRecord(const CollectionSummary &summary, const QDateTime &now)
{
    QJsonObject record{{key("path"), summary.id()},
                       {key("name"), summary.name()},
                       {key("notes"), summary.noteCount()},
                       {key("status"), rawValue(summary.status(now))},
                       {key("days_quiet"), summary.daysQuiet(now)},
                       {key("open_tasks"), qint64(summary.openTasks.size())},
                       {key("done_tasks"), summary.doneTasks}};
    // A collection without recorded activity has no last_activity key at all, rather than a null
    // one.
    if (summary.lastActivity)
        record.insert(key("last_activity"), ToolArguments::isoDate(*summary.lastActivity));
    return record;
}

QJsonArray collectionRecords(const QList<CollectionSummary> &summaries, const QDateTime &now)
{
    QJsonArray records;
    for (const CollectionSummary &summary : summaries)
        records.append(collectionRecord(summary, now));
    return records;
}

// Takes the time and the zone once and hands both on, so that the day counts, the review dates and
// the stalled and untouched lists can't disagree when a call runs across midnight.
QString overview(const ToolCall &call)
{
    const VaultSnapshot &snapshot = call.snapshot;
    const QDateTime now = QDateTime::currentDateTime();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QJsonArray saved;
    // Days are grouped and printed in the same zone. Printing in another could shift the date:
    // midnight in UTC+2 is 22:00 of the day before in UTC.
    for (const DayCount &day : Insights::savedPerDay(snapshot, 15, now, zone))
        saved.append(QJsonObject{{key("date"), TaskDay::string(day.date, zone)}, {key("notes"), day.count}});
    // Without an earlier review the answer still carries last_review, as null, so a client can
    // rely on the key being there.
    const std::optional<QDateTime> lastReview = Sources::lastReview(snapshot);
    return ToolArguments::json(QJsonObject{
        {key("notes"), qint64(snapshot.notes.size())},
        {key("inbox_to_sort"), qint64(snapshot.unsorted().size())},
        {key("stalled_projects"), collectionRecords(Insights::stalledProjects(snapshot, now), now)},
        {key("untouched_areas"), collectionRecords(Insights::untouchedAreas(snapshot, now), now)},
        {key("next_review"), TaskDay::string(Insights::nextReview(now, zone), zone)},
        {key("last_review"), lastReview ? QJsonValue(TaskDay::string(*lastReview, zone)) : QJsonValue(QJsonValue::Null)},
        {key("saved_per_day"), saved},
    });
}

QString listCollections(const ToolCall &call)
{
    // A missing kind becomes an empty string, which matches none of the names below and so gets
    // the same refusal as an unknown one. The comparison is case-sensitive: "project" is accepted,
    // "Project" is refused.
    const QString kind = ToolArguments::optionalText(call.arguments, key("kind")).value_or(QString());
    std::optional<Bucket> role;
    if (kind == QLatin1String("project"))
        role = Bucket::projects;
    else if (kind == QLatin1String("area"))
        role = Bucket::areas;
    else if (kind == QLatin1String("topic"))
        role = Bucket::resources;
    // The role is set only by a match above, so past this check it can be dereferenced.
    if (!role)
        throw ToolError(QStringLiteral("The kind must be project, area or topic."));
    return ToolArguments::json(collectionRecords(Insights::collections(*role, call.snapshot), QDateTime::currentDateTime()));
}

// Builds the map anew from the call's snapshot each time and passes on every node and edge it
// holds, without a limit.
QString connections(const ToolCall &call)
{
    const ConnectionMap map = ConnectionMap::build(call.snapshot);
    QJsonArray nodes;
    for (const GraphNode &node : map.nodes)
        nodes.append(QJsonObject{{key("id"), node.id}, {key("name"), node.name}, {key("notes"), node.noteCount}});
    QJsonArray edges;
    for (const GraphEdge &edge : map.edges)
        edges.append(QJsonObject{{key("from"), edge.source}, {key("to"), edge.target}, {key("weight"), edge.weight}});
    return ToolArguments::json(QJsonObject{{key("nodes"), nodes}, {key("edges"), edges}});
}

// The method and the places come from the snapshot, but the approval setting is loaded from the
// call's directory on each call.
QString organization(const ToolCall &call)
{
    const Organization &organization = call.snapshot.organization;
    QJsonArray places;
    for (const Organization::Place &place : organization.places)
        places.append(QJsonObject{{key("folder"), place.folder}, {key("role"), place.role.rawValue()}});
    return ToolArguments::json(QJsonObject{{key("method"), organization.method.rawValue()},
                                           {key("places"), places},
                                           {key("approval"), AIAccess::load(call.directory).approval.rawValue()}});
}

// The place's folder: by its recorded name ignoring case, else the first folder playing its role.
std::optional<FolderNode> placeFolder(const Organization::Place &place, const VaultSnapshot &snapshot)
{
    // The recorded name goes first because the role alone would give the same folder for two
    // places that share a role.
    for (const FolderNode &top : snapshot.root.folders)
        if (Text::caseInsensitiveEqual(top.name, place.folder))
            return top;
    return snapshot.bucket(place.role);
}

QString contextMap(const ToolCall &call)
{
    const VaultSnapshot &snapshot = call.snapshot;
    QJsonArray places;
    for (const Organization::Place &place : snapshot.organization.places) {
        // A place whose folder can't be found is left out, so this answer can hold fewer places
        // than get_organization gives.
        const std::optional<FolderNode> folder = placeFolder(place, snapshot);
        if (!folder)
            continue;
        // Gives the id of the folder actually found, which can differ from the recorded name in
        // case, or altogether when it was found by role.
        QJsonObject entry{{key("folder"), folder->id},
                          {key("role"), place.role.rawValue()},
                          {key("notes"), qint64(folder->noteCount())}};
        // The archive is reported with its note count only; its entry has no collections key, not
        // an empty list.
        if (place.role != Bucket::archive) {
            QJsonArray collections;
            // Only direct subfolders become collections; folders deeper down get no record of
            // their own.
            for (const FolderNode &collection : folder->folders) {
                const std::optional<Note> context = ProjectContext::context(collection);
                QJsonObject record{{key("path"), collection.id},
                                   {key("name"), collection.name},
                                   {key("notes"), qint64(collection.noteCount())},
                                   {key("has_context"), context.has_value()}};
                // A Context note may yield no summary, so has_context can be true on a record
                // without a summary key.
                if (context)
                    if (const std::optional<QString> summary = ProjectContext::summary(context->body, 200))
                        record.insert(key("summary"), *summary);
                collections.append(record);
            }
            entry.insert(key("collections"), collections);
        }
        places.append(entry);
    }
    return ToolArguments::json(QJsonObject{{key("method"), snapshot.organization.method.rawValue()}, {key("places"), places}});
}

QString projectContext(const ToolCall &call)
{
    const FolderNode &collection = ToolLookups::collection(call.arguments, call.snapshot);
    // Logged after the lookup, so a project that isn't found leaves no read in the log.
    call.log.append(AIAction(AIAction::Kind::read, collection.name));
    QJsonArray notes;
    // The Context note is kept out of the list because its text is returned under context; without
    // such a note that key is absent.
    for (const Note &note : collection.allNotes())
        if (!ProjectContext::isProjectContext(note))
            notes.append(QJsonObject{{key("path"), note.id}, {key("title"), note.title}});
    QJsonObject answer{{key("path"), collection.id}, {key("name"), collection.name}, {key("notes"), notes}};
    if (const std::optional<Note> context = ProjectContext::context(collection))
        answer.insert(key("context"), context->body.text());
    return ToolArguments::json(answer);
}

QString updateProjectContext(const ToolCall &call)
{
    const FolderNode &collection = ToolLookups::collection(call.arguments, call.snapshot);
    const QString text = ToolArguments::text(call.arguments, key("text"), QStringLiteral("The context text is required."));
    // Decides between the two paths below: no Context note in the snapshot means a creation in the
    // log, an existing one means an edit with its text before and after.
    const std::optional<Note> existing = ProjectContext::context(collection);
    const QString path = existing ? existing->id : contextFileID(collection);
    if (!existing) {
        // A user's own note named Context is refused by the writer, never replaced.
        ProjectContext::writeContext(call.vault, text, collection.id);
        // Logged only once the write has returned, so a refused write leaves no entry.
        call.log.append(AIAction(AIAction::Kind::createNote, collection.name, std::nullopt, path, std::nullopt, collection.id));
        return ToolArguments::json(QJsonObject{{key("path"), path}});
    }
    const QString location = call.vault.resolve(path);
    // Has to be read before writeContext runs, since the old text is gone from the file
    // afterwards.
    const std::optional<QString> before = TextFile::tryRead(location);
    ProjectContext::writeContext(call.vault, text, collection.id);
    AIAction action(AIAction::Kind::edit, collection.name, std::nullopt, path);
    action.before = before;
    // Read back from the file, so the log holds what was really written and not just the text
    // argument.
    action.after = TextFile::read(location);
    call.log.append(action);
    return ToolArguments::json(QJsonObject{{key("path"), path}});
}

// The Context note as update_project_context writes it; nothing for a project not found, which
// the call reports when it runs.
std::optional<QString> updatedContext(const ToolCall &call, const std::optional<QString> &)
{
    // A pointer, because a reference couldn't be declared here and bound inside the try block.
    const FolderNode *collection = nullptr;
    try {
        collection = &ToolLookups::collection(call.arguments, call.snapshot);
    } catch (const ToolError &) {
        return std::nullopt;
    }
    // Outside the try block on purpose of scope: a missing text still throws its refusal, while
    // only a failed project lookup is turned into no text.
    const QString text = ToolArguments::text(call.arguments, key("text"), QStringLiteral("The context text is required."));
    return ProjectContext::contextText(call.vault, text, collection->id);
}

QString contextHealth(const ToolCall &call)
{
    const QList<ContextIssue> issues = ContextHealth::check(call.snapshot, QDateTime::currentDateTime());
    QJsonArray records;
    for (const ContextIssue &issue : issues) {
        QJsonObject record{{key("kind"), ContextIssue::rawValue(issue.kind)}, {key("path"), issue.path}, {key("title"), issue.title}};
        // An issue without a detail has no detail key; total always equals the number of issues
        // listed, as none are cut off.
        if (issue.detail)
            record.insert(key("detail"), *issue.detail);
        records.append(record);
    }
    return ToolArguments::json(QJsonObject{{key("total"), qint64(issues.size())}, {key("issues"), records}});
}

} // namespace

void ToolGroups::context(ToolRegistry &registry)
{
    registry.entry(u"get_overview").handler = overview;
    registry.entry(u"list_collections").handler = listCollections;
    registry.entry(u"get_connections").handler = connections;
    registry.entry(u"get_organization").handler = organization;
    registry.entry(u"get_context_map").handler = contextMap;
    registry.entry(u"get_project_context").handler = projectContext;
    registry.entry(u"get_context_health").handler = contextHealth;
    // Held by reference so that the assignments below reach the registry's own entry. This is the
    // one tool of the group that writes, and so the one given proposal functions: notePath names
    // the file a waiting change is about, proposedText gives the text it would leave there.
    ToolEntry &update = registry.entry(u"update_project_context");
    update.handler = updateProjectContext;
    update.proposal.notePath = contextNote;
    update.proposal.proposedText = updatedContext;
}

} // namespace zelk
