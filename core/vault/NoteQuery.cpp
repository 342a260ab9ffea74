/*
 * Parses "key: value" lines into optional filters, a sort order and a limit, then applies them to
 * a snapshot. run() looks up the tag and text matches once as sets of ids, passes over the
 * snapshot's notes checking each filter that is set, and sorts and cuts what remains.
 */
#include "vault/NoteQuery.h"

#include "support/FinderOrder.h"
#include "support/Text.h"

#include <QSet>
#include <algorithm>

namespace zelk {

// A key given twice takes its last non-empty value; lines without a key, a colon or a value change
// nothing.
NoteQuery NoteQuery::parse(const QString &text)
{
    NoteQuery query;
    for (const QString &line : Text::splitLinesAnyBreak(text)) {
        qsizetype keyStart = 0;
        // Leading colons are skipped, so ":folder: Work" reads as the key "folder". The value
        // starts after the next colon and may hold more of them.
        while (keyStart < line.size() && line[keyStart] == QLatin1Char(':'))
            ++keyStart;
        const qsizetype colon = line.indexOf(QLatin1Char(':'), keyStart);
        if (colon < 0)
            continue;
        const QString key = Text::trimBlanks(QStringView(line).mid(keyStart, colon - keyStart)).toLower();
        const QString value = Text::trimBlanks(QStringView(line).mid(colon + 1));
        if (value.isEmpty())
            continue;
        if (key == QLatin1String("folder")) {
            query.folder = value;
        } else if (key == QLatin1String("tag")) {
            query.tag = QString(value).remove(QLatin1Char('#'));
        } else if (key == QLatin1String("text")) {
            query.text = value;
        } else if (key == QLatin1String("sort")) {
            query.sort = value.toLower();
        } else if (key == QLatin1String("limit")) {
            // A value that is no integer keeps the current limit; others are pulled into range, 0
            // to 1 and 500 to 200.
            const qint64 limit = Text::parseInteger(value).value_or(query.limit);
            query.limit = std::clamp<qint64>(limit, 1, 200);
        }
    }
    return query;
}

QList<Note> NoteQuery::run(const VaultSnapshot &snapshot) const
{
    const auto idsOf = [](const QList<Note> &notes) {
        QSet<QString> ids;
        for (const Note &note : notes)
            ids.insert(note.id);
        return ids;
    };
    // No set means no such filter, whereas an empty set means that nothing matched and refuses
    // every note.
    const std::optional<QSet<QString>> tagged = tag ? std::optional(idsOf(snapshot.notesTagged(*tag))) : std::nullopt;
    const std::optional<QSet<QString>> found = text ? std::optional(idsOf(snapshot.search(*text))) : std::nullopt;

    QList<Note> result;
    for (const Note &note : snapshot.notes) {
        if (note.isZelkPage)
            continue;
        if (folder) {
            const QString path = note.folderPath();
            // Notes at the vault's root have an empty path and never match a folder filter.
            if (path.isEmpty() || !Text::containsIgnoringCaseAndDiacritics(path, *folder))
                continue;
        }
        if (tagged && !tagged->contains(note.id))
            continue;
        if (found && !found->contains(note.id))
            continue;
        result << note;
    }

    // The sorts are stable: notes with equal titles or dates keep the snapshot's order. Dates run
    // newest first.
    if (sort == QLatin1String("title")) {
        std::stable_sort(result.begin(), result.end(),
                         [](const Note &a, const Note &b) { return FinderOrder::less(a.title, b.title); });
    } else if (sort == QLatin1String("created")) {
        std::stable_sort(result.begin(), result.end(),
                         [](const Note &a, const Note &b) { return a.created > b.created; });
    } else {
        std::stable_sort(result.begin(), result.end(),
                         [](const Note &a, const Note &b) { return a.modified > b.modified; });
    }
    // Cuts only after sorting, so the first notes in the chosen order remain. The size test
    // matters because resize() would otherwise fill a shorter list up with empty notes.
    if (result.size() > limit)
        result.resize(limit);
    return result;
}

} // namespace zelk
