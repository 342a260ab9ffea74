#include "vault/VaultSnapshot.h"

#include "support/Parallel.h"
#include "support/Text.h"
#include "vault/NoteSearch.h"

#include <QHash>
#include <algorithm>
#include <mutex>
#include <vector>

namespace zelk {

namespace {

// Lower-cased and canonically composed, so that equivalent spellings meet in a set.
QString lowerKey(const QString &text)
{
    return text.toLower().normalized(QString::NormalizationForm_C);
}

void sortNewestFirst(QList<Note> &notes)
{
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Note &a, const Note &b) { return a.modified > b.modified; });
}

using Positions = QList<qsizetype>;
using PositionsByKey = QHash<QString, Positions>;

// Adds a note's place under a key once, however many of its texts give that key.
void addOnce(PositionsByKey &index, const QString &key, qsizetype place)
{
    Positions &places = index[key];
    if (places.isEmpty() || places.last() != place)
        places.append(place);
}

} // namespace

struct VaultSnapshot::IndexCache
{
    struct Pieces
    {
        // The list the pieces were built from, held: a copy that changes its own notes detaches
        // from it (and then no longer matches), and references into it stay valid.
        QList<Note> notes;
        // Lower-cased link target -> the notes linking to it.
        std::shared_ptr<const PositionsByKey> links;
        // Composed tag -> its notes.
        std::shared_ptr<const PositionsByKey> tags;
        // Composed id -> the first note with it.
        std::shared_ptr<const QHash<QString, qsizetype>> ids;
        // Folded title -> its notes.
        std::shared_ptr<const PositionsByKey> titles;
        // Composed task id -> the note and the task's place in it, first in scan order.
        std::shared_ptr<const QHash<QString, std::pair<qsizetype, qsizetype>>> tasks;
        std::shared_ptr<const QList<TagCount>> tagCounts;
    };

    // Copies of a snapshot whose notes were changed each get their own pieces, a few at most;
    // past that a lookup builds what it needs for itself.
    static constexpr size_t kept = 4;
    std::mutex lock;
    std::vector<std::unique_ptr<Pieces>> lists;

    template<typename T, typename Build>
    std::shared_ptr<const T> piece(const QList<Note> &current, std::shared_ptr<const T> Pieces::*member, Build build)
    {
        std::lock_guard<std::mutex> guard(lock);
        Pieces *pieces = nullptr;
        for (const auto &candidate : lists)
            if (candidate->notes.constData() == current.constData() && candidate->notes.size() == current.size())
                pieces = candidate.get();
        if (!pieces) {
            if (lists.size() == kept)
                return std::make_shared<const T>(build(current));
            lists.push_back(std::make_unique<Pieces>());
            pieces = lists.back().get();
            pieces->notes = current;
        }
        std::shared_ptr<const T> &slot = pieces->*member;
        if (!slot)
            slot = std::make_shared<const T>(build(current));
        return slot;
    }
};

std::shared_ptr<VaultSnapshot::IndexCache> VaultSnapshot::newIndexCache()
{
    return std::make_shared<IndexCache>();
}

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
    const auto index = m_indexCache->piece(notes, &IndexCache::Pieces::links, [](const QList<Note> &all) {
        PositionsByKey links;
        for (qsizetype i = 0; i < all.size(); ++i)
            for (const QString &link : all[i].links)
                addOnce(links, lowerKey(link), i);
        return links;
    });
    const Positions byTitle = index->value(lowerKey(note.title));
    const Positions byName = index->value(lowerKey(note.fileName()));
    Positions linking;
    linking.reserve(byTitle.size() + byName.size());
    std::set_union(byTitle.begin(), byTitle.end(), byName.begin(), byName.end(), std::back_inserter(linking));
    QList<Note> out;
    for (qsizetype place : linking)
        if (!Text::exactlyEqual(notes[place].id, note.id))
            out << notes[place];
    return out;
}

QList<Note> VaultSnapshot::notesTagged(QStringView tag) const
{
    const auto index = m_indexCache->piece(notes, &IndexCache::Pieces::tags, [](const QList<Note> &all) {
        PositionsByKey tags;
        for (qsizetype i = 0; i < all.size(); ++i)
            for (const QString &t : all[i].tags)
                addOnce(tags, Text::normalizedNFC(t), i);
        return tags;
    });
    QList<Note> out;
    for (qsizetype place : index->value(Text::normalizedNFC(tag)))
        out << notes[place];
    sortNewestFirst(out);
    return out;
}

const Note *VaultSnapshot::noteWithID(QStringView id) const
{
    const auto index = m_indexCache->piece(notes, &IndexCache::Pieces::ids, [](const QList<Note> &all) {
        QHash<QString, qsizetype> ids;
        ids.reserve(all.size());
        for (qsizetype i = 0; i < all.size(); ++i)
        {
            const QString key = Text::normalizedNFC(all[i].id);
            if (!ids.contains(key))
                ids.insert(key, i);
        }
        return ids;
    });
    const auto found = index->constFind(Text::normalizedNFC(id));
    return found == index->constEnd() ? nullptr : &notes[*found];
}

QList<const Note *> VaultSnapshot::notesTitled(QStringView title) const
{
    const auto index = m_indexCache->piece(notes, &IndexCache::Pieces::titles, [](const QList<Note> &all) {
        PositionsByKey titles;
        titles.reserve(all.size());
        for (qsizetype i = 0; i < all.size(); ++i)
            addOnce(titles, Text::foldCase(all[i].title), i);
        return titles;
    });
    QList<const Note *> out;
    for (qsizetype place : index->value(Text::foldCase(title)))
        out << &notes[place];
    return out;
}

const TaskItem *VaultSnapshot::taskWithID(QStringView id) const
{
    const auto index = m_indexCache->piece(notes, &IndexCache::Pieces::tasks, [](const QList<Note> &all) {
        QHash<QString, std::pair<qsizetype, qsizetype>> tasks;
        for (qsizetype i = 0; i < all.size(); ++i)
            for (qsizetype t = 0; t < all[i].tasks.size(); ++t)
            {
                const QString key = Text::normalizedNFC(all[i].tasks[t].id());
                if (!tasks.contains(key))
                    tasks.insert(key, {i, t});
            }
        return tasks;
    });
    const auto found = index->constFind(Text::normalizedNFC(id));
    return found == index->constEnd() ? nullptr : &notes[found->first].tasks[found->second];
}

namespace {

struct Hit
{
    qsizetype place;
    bool inTitle;
};

// Every match in scan order, the notes searched in parallel runs, each through its form where
// the forms hold it.
std::vector<Hit> hitsOf(const QList<Note> &notes, const SearchForms *forms, QStringView query)
{
    const QString trimmed = Text::trimBlanks(query);
    if (trimmed.isEmpty())
        return {};
    const SearchNeedle needle(trimmed);
    // A query UTF-8 cannot carry is matched by folding every text.
    if (!needle.hasUtf8)
        forms = nullptr;
    const bool allHeld = forms && forms->isFor(notes);
    constexpr qsizetype run = 256;
    const size_t runs = size_t((notes.size() + run - 1) / run);
    std::vector<std::vector<Hit>> found(runs);
    Parallel::forEach(runs, 4, [&](size_t r) {
        const qsizetype end = std::min(notes.size(), qsizetype(r + 1) * run);
        for (qsizetype i = qsizetype(r) * run; i < end; ++i) {
            const NoteSearch::Match match = forms && (allHeld || forms->holds(notes, i))
                ? forms->match(notes[i], i, needle)
                : NoteSearch::match(notes[i], needle);
            if (match != NoteSearch::Match::none)
                found[r].push_back(Hit{i, match == NoteSearch::Match::inTitle});
        }
    });
    std::vector<Hit> hits;
    size_t total = 0;
    for (const auto &part : found)
        total += part.size();
    hits.reserve(total);
    for (const auto &part : found)
        hits.insert(hits.end(), part.begin(), part.end());
    return hits;
}

// Title matches first, then newest first; scan order breaks ties (as a stable sort would).
auto hitOrder(const QList<Note> &notes)
{
    return [&notes](const Hit &a, const Hit &b) {
        if (a.inTitle != b.inTitle)
            return a.inTitle;
        const QDateTime &ma = notes[a.place].modified;
        const QDateTime &mb = notes[b.place].modified;
        if (ma != mb)
            return ma > mb;
        return a.place < b.place;
    };
}

} // namespace

QList<Note> VaultSnapshot::search(QStringView query) const
{
    std::vector<Hit> hits = hitsOf(notes, m_searchForms.get(), query);
    std::sort(hits.begin(), hits.end(), hitOrder(notes));
    QList<Note> out;
    out.reserve(qsizetype(hits.size()));
    for (const Hit &hit : hits)
        out << notes[hit.place];
    return out;
}

VaultSnapshot::SearchPage VaultSnapshot::searchPage(QStringView query, qsizetype offset, qsizetype limit) const
{
    std::vector<Hit> hits = hitsOf(notes, m_searchForms.get(), query);
    SearchPage page;
    page.total = qsizetype(hits.size());
    const qsizetype begin = std::clamp<qsizetype>(offset, 0, page.total);
    const qsizetype end = begin + std::clamp<qsizetype>(limit, 0, page.total - begin);
    if (begin == end)
        return page;
    // Only the places up to the page's end need their order.
    std::partial_sort(hits.begin(), hits.begin() + end, hits.end(), hitOrder(notes));
    page.notes.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i)
        page.notes << &notes[hits[size_t(i)].place];
    return page;
}

QList<TagCount> VaultSnapshot::tags() const
{
    return *m_indexCache->piece(notes, &IndexCache::Pieces::tagCounts, [](const QList<Note> &notes) {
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
    });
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
