// The read-only note tools: search_notes, list_notes, read_note and list_folders, over the
// snapshot the pipeline scanned for the call. Only search_notes and read_note are logged.
#include "ai/AIActionLog.h"
#include "mcp/ToolGroups_p.h"

#include "mcp/ToolArguments.h"
#include "mcp/ToolLookups.h"
#include "mcp/ToolError.h"
#include "support/Text.h"
#include "vault/VaultSnapshot.h"

#include <QJsonArray>
#include <QSet>
#include <algorithm>

namespace zelk {

namespace {

// Selects notes from the call's snapshot and writes them out as JSON, without changing the vault.
// The tools share one short record of a note; search adds a preview to it, and read_note adds the
// body and the links in both directions. Because a call works on a single snapshot, its totals,
// filters and backlinks agree with one another, though a file may have changed since the scan.
QJsonObject summary(const Note &note)
{
    return QJsonObject{{QStringLiteral("path"), note.id},
                       {QStringLiteral("title"), note.title},
                       {QStringLiteral("tags"), QJsonArray::fromStringList(note.tags)},
                       {QStringLiteral("modified"), ToolArguments::isoDate(note.modified)}};
}

// Lets the filters below test a note by its id in constant time, instead of walking the tagged or
// unsorted list for each note.
QSet<QString> ids(const QList<Note> &notes)
{
    QSet<QString> out;
    out.reserve(notes.size());
    for (const Note &note : notes)
        out.insert(note.id);
    return out;
}

QString search(const ToolCall &call)
{
    const QJsonObject &arguments = call.arguments;
    const QString query = ToolArguments::text(arguments, QStringLiteral("query"), QStringLiteral("A search query is required."));
    // Paging: skip `offset` matches, then at most `limit`; the total counts every match.
    const VaultSnapshot::SearchPage page
        = call.snapshot.searchPage(query, ToolArguments::offset(arguments), ToolArguments::limit(arguments));
    // Logged with the total, not the size of the page, and also when nothing matched.
    call.log.append(AIAction(AIAction::Kind::search, query, page.total));
    QJsonArray notes;
    for (const Note *note : page.notes) {
        QJsonObject record = summary(*note);
        record.insert(QStringLiteral("preview"), note->preview());
        notes.append(record);
    }
    return ToolArguments::json(QJsonObject{{QStringLiteral("total"), qint64(page.total)},
                                           {QStringLiteral("notes"), notes}});
}

QString listNotes(const ToolCall &call)
{
    const QJsonObject &arguments = call.arguments;
    const VaultSnapshot &snapshot = call.snapshot;
    // Pointers into the snapshot, so filtering and sorting copy no note; they are valid as long as
    // call.snapshot is. The filters that follow narrow this one list in turn, so a note must pass
    // all that are given.
    QList<const Note *> kept;
    kept.reserve(snapshot.notes.size());
    for (const Note &note : snapshot.notes)
        kept.append(&note);

    const QString folder = ToolArguments::optionalText(arguments, QStringLiteral("folder")).value_or(QString());
    if (!folder.isEmpty()) {
        // Compared as Unicode text: a precomposed and a decomposed accent name one folder.
        const QString wanted = Text::normalizedNFC(folder);
        // The slash keeps the match to whole folder names: "Work" takes in "Work" and "Work/Plans"
        // but not "Workshop".
        const QString prefix = wanted + QLatin1Char('/');
        kept.removeIf([&](const Note *note) {
            const QString path = Text::normalizedNFC(note->folderPath());
            return path != wanted && !path.startsWith(prefix);
        });
    }
    const QString tag = ToolArguments::optionalText(arguments, QStringLiteral("tag")).value_or(QString());
    if (!tag.isEmpty()) {
        const QSet<QString> tagged = ids(snapshot.notesTagged(tag));
        kept.removeIf([&](const Note *note) { return !tagged.contains(note->id); });
    }
    // Only a JSON true turns this on; false, a missing key or the text "true" leaves the list as
    // it is.
    if (arguments.value(QStringLiteral("unsorted")) == QJsonValue(true)) {
        const QSet<QString> unsorted = ids(snapshot.unsorted());
        kept.removeIf([&](const Note *note) { return !unsorted.contains(note->id); });
    }
    // Newest first. Notes with the same time keep the snapshot's order, so repeated calls on the
    // same notes list them alike.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Note *a, const Note *b) { return a->modified > b->modified; });

    // Cut only after filtering and sorting, so the newest notes are the ones kept and the total
    // counts the matches: 120 matches with a limit of 50 give 50 records and a total of 120.
    const qint64 count = std::min<qint64>(ToolArguments::limit(arguments), kept.size());
    QJsonArray notes;
    for (qint64 i = 0; i < count; ++i)
        notes.append(summary(*kept[i]));
    return ToolArguments::json(QJsonObject{{QStringLiteral("total"), qint64(kept.size())},
                                           {QStringLiteral("notes"), notes}});
}

QString readNote(const ToolCall &call)
{
    const VaultSnapshot &snapshot = call.snapshot;
    // Comes before the log entry, so a note that isn't found leaves no record of a read.
    const Note &note = ToolLookups::find(call.arguments, snapshot);
    call.log.append(AIAction(AIAction::Kind::read, note.title));

    QJsonArray backlinks;
    for (const Note &other : snapshot.backlinks(note))
        backlinks.append(other.id);
    QJsonObject record = summary(note);
    record.insert(QStringLiteral("body"), note.body.text());
    record.insert(QStringLiteral("links"), QJsonArray::fromStringList(note.links));
    record.insert(QStringLiteral("backlinks"), backlinks);
    return ToolArguments::json(record);
}

QString listFolders(const ToolCall &call)
{
    QJsonArray folders;
    for (const FolderNode *folder : ToolLookups::folders(call.snapshot))
        folders.append(QJsonObject{{QStringLiteral("path"), folder->id},
                                   {QStringLiteral("notes"), qint64(folder->noteCount())}});
    return ToolArguments::json(folders);
}

} // namespace

// These entries get a handler and no proposal, since none of the four tools changes a note.
void ToolGroups::noteReading(ToolRegistry &registry)
{
    registry.entry(u"search_notes").handler = search;
    registry.entry(u"list_notes").handler = listNotes;
    registry.entry(u"read_note").handler = readNote;
    registry.entry(u"list_folders").handler = listFolders;
}

} // namespace zelk
