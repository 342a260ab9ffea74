#include "vault/VaultSnapshot.h"

#include "support/Text.h"

#include <QHash>
#include <algorithm>

namespace zelk {

namespace {

// Lower-cased and canonically composed, so that equivalent spellings meet in a set.
QString lowerKey(const QString &text)
{
    return text.toLower().normalized(QString::NormalizationForm_C);
}

bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Folding every body is the costly part of a search. Pure ASCII folds to its ASCII lower
// case, so there Qt's case-insensitive search gives the same answer without a folded copy.
bool containsIgnoringCase(const QString &haystack, const QString &foldedNeedle, bool needleIsAscii)
{
    if (isAscii(haystack))
        return needleIsAscii && haystack.contains(foldedNeedle, Qt::CaseInsensitive);
    return Text::foldCase(haystack).contains(foldedNeedle);
}

void sortNewestFirst(QList<Note> &notes)
{
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Note &a, const Note &b) { return a.modified > b.modified; });
}

} // namespace

const VaultSnapshot &VaultSnapshot::empty()
{
    static const VaultSnapshot snapshot({}, FolderNode{QString(), QString(), Bucket::other, {}, {}},
                                        Organization::para(), VaultAppearance{});
    return snapshot;
}

std::optional<FolderNode> VaultSnapshot::bucket(Bucket role) const
{
    for (const FolderNode &folder : root.folders) {
        if (folder.bucket != role)
            continue;
        if (QStringView(folder.id).split(QLatin1Char('/'), Qt::SkipEmptyParts).size() == 1)
            return folder;
    }
    return std::nullopt;
}

std::optional<QString> VaultSnapshot::folder(Bucket role) const
{
    if (const auto node = bucket(role))
        return node->id;
    if (const auto place = organization.place(role))
        return place->folder;
    return std::nullopt;
}

QList<Note> VaultSnapshot::backlinks(const Note &note) const
{
    const QString title = lowerKey(note.title);
    const QString fileName = lowerKey(note.fileName());
    QList<Note> out;
    for (const Note &other : notes) {
        if (Text::exactlyEqual(other.id, note.id))
            continue;
        for (const QString &link : other.links) {
            const QString key = lowerKey(link);
            if (key == title || key == fileName) {
                out << other;
                break;
            }
        }
    }
    return out;
}

QList<Note> VaultSnapshot::notesTagged(QStringView tag) const
{
    QList<Note> out;
    for (const Note &note : notes)
        if (std::any_of(note.tags.begin(), note.tags.end(),
                        [&](const QString &t) { return Text::exactlyEqual(t, tag); }))
            out << note;
    sortNewestFirst(out);
    return out;
}

QList<Note> VaultSnapshot::search(QStringView query) const
{
    const QString trimmed = Text::trimBlanks(query);
    if (trimmed.isEmpty())
        return {};
    const QString needle = Text::foldCase(trimmed);
    const bool needleIsAscii = isAscii(needle);
    struct Match { Note note; bool inTitle; };
    QList<Match> matches;
    for (const Note &note : notes) {
        if (containsIgnoringCase(note.title, needle, needleIsAscii)) {
            matches << Match{note, true};
            continue;
        }
        bool found = containsIgnoringCase(note.body, needle, needleIsAscii);
        for (qsizetype i = 0; !found && i < note.tags.size(); ++i)
            found = containsIgnoringCase(note.tags[i], needle, needleIsAscii);
        if (found)
            matches << Match{note, false};
    }
    std::stable_sort(matches.begin(), matches.end(), [](const Match &a, const Match &b) {
        if (a.inTitle != b.inTitle)
            return a.inTitle;
        return a.note.modified > b.note.modified;
    });
    QList<Note> out;
    out.reserve(matches.size());
    for (Match &match : matches)
        out << std::move(match.note);
    return out;
}

QList<TagCount> VaultSnapshot::tags() const
{
    // Keyed by the composed form: canonically equivalent spellings are one tag, shown as first seen.
    QHash<QString, qsizetype> index;
    QList<TagCount> counts;
    for (const Note &note : notes) {
        for (const QString &tag : note.tags) {
            const QString key = tag.normalized(QString::NormalizationForm_C);
            auto it = index.find(key);
            if (it == index.end()) {
                index.insert(key, counts.size());
                counts << TagCount{tag, 1};
            } else {
                ++counts[*it].count;
            }
        }
    }
    std::stable_sort(counts.begin(), counts.end(), [](const TagCount &a, const TagCount &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return Text::compareCodePoints(a.name, b.name) < 0;
    });
    return counts;
}

QList<Note> VaultSnapshot::unsorted() const
{
    const QSet<QString> linked = taskNoteNames();
    QList<Note> out;
    for (const Note &note : notes) {
        if ((note.bucket != Bucket::inbox && note.bucket != Bucket::other) || note.isZelkPage)
            continue;
        if (linked.contains(lowerKey(note.fileName())))
            continue;
        out << note;
    }
    sortNewestFirst(out);
    return out;
}

QList<TaskItem> VaultSnapshot::tasks() const
{
    QList<TaskItem> out;
    for (const Note &note : notes) {
        if (note.bucket == Bucket::archive)
            continue;
        if (std::any_of(note.tags.begin(), note.tags.end(),
                        [](const QString &t) { return Text::exactlyEqual(t, conversationTag); }))
            continue;
        out += note.tasks;
    }
    return out;
}

QSet<QString> VaultSnapshot::taskNoteNames() const
{
    QSet<QString> names;
    for (const Note &note : notes)
        for (const TaskItem &task : note.tasks)
            if (task.linkedNote)
                names.insert(lowerKey(*task.linkedNote));
    return names;
}

} // namespace zelk
