#include "vault/VaultSnapshot.h"

#include "support/Parallel.h"
#include "support/Text.h"
#include "vault/NoteSearch.h"
#include "vault/TaskList.h"

#include <QHash>
#include <algorithm>
#include <array>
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

quint32 hashOf(QStringView key)
{
    const size_t hash = qHash(key);
    return quint32(hash ^ (quint64(hash) >> 32));
}

// The hash of the composed form, and whether a text's composed form is `key`, without a copy
// where the text is composed already: every character below U+0300 is a starter that the
// composed form keeps.
quint32 composedHash(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x300)
            return hashOf(Text::normalizedNFC(text));
    return hashOf(text);
}

bool composesTo(QStringView text, const QString &key)
{
    for (QChar c : text)
        if (c.unicode() >= 0x300)
            return Text::normalizedNFC(text) == key;
    return text == key;
}

// Notes by a key each derives (a link target, a tag, an id, a title, a task's id), kept
// compact: one entry of eight bytes (twelve for tasks) per key and note, the key's hash and the
// note's place (and the task's), in order. A lookup is a binary search on the hash; every
// place found is checked against the key itself, since other keys may share its hash.
template<int Width>
class PlacesByHash
{
public:
    using Entry = std::array<quint32, Width>;

    // keysOf(place, add) calls add(hash) or add(hash, task) for each key of the note at place.
    template<typename KeysOf>
    static PlacesByHash build(qsizetype count, KeysOf keysOf)
    {
        constexpr qsizetype run = 1024;
        const size_t runs = size_t((count + run - 1) / run);
        std::vector<std::vector<Entry>> found(runs);
        // The keys are made in parallel (folding and composing dominate), then sorted once.
        Parallel::forEach(runs, 1, [&](size_t r) {
            for (qsizetype i = qsizetype(r) * run, end = std::min(count, i + run); i < end; ++i)
                keysOf(i, [&](quint32 hash, quint32 task = 0) {
                    Entry entry{};
                    entry[0] = hash;
                    entry[1] = quint32(i);
                    if constexpr (Width > 2)
                        entry[2] = task;
                    found[r].push_back(entry);
                });
        });
        PlacesByHash index;
        size_t total = 0;
        for (const auto &part : found)
            total += part.size();
        index.m_entries.reserve(total);
        for (auto &part : found) {
            index.m_entries.insert(index.m_entries.end(), part.begin(), part.end());
            part = {};
        }
        std::sort(index.m_entries.begin(), index.m_entries.end());
        index.m_entries.erase(std::unique(index.m_entries.begin(), index.m_entries.end()), index.m_entries.end());
        return index;
    }

    // The entries with this hash, in place order.
    std::pair<const Entry *, const Entry *> withHash(quint32 hash) const
    {
        const auto range = std::equal_range(m_entries.begin(), m_entries.end(), Entry{hash},
                                            [](const Entry &a, const Entry &b) { return a[0] < b[0]; });
        return {m_entries.data() + (range.first - m_entries.begin()), m_entries.data() + (range.second - m_entries.begin())};
    }

private:
    std::vector<Entry> m_entries;
};

using Places = PlacesByHash<2>;
using TaskPlaces = PlacesByHash<3>;

} // namespace

struct VaultSnapshot::IndexCache
{
    struct Pieces
    {
        // The list the pieces were built from, held: a copy that changes its own notes detaches
        // from it (and then no longer matches), and references into it stay valid.
        QList<Note> notes;
        // By lower-cased link target: the notes linking to it.
        std::shared_ptr<const Places> links;
        // By composed tag: its notes.
        std::shared_ptr<const Places> tags;
        // By composed id.
        std::shared_ptr<const Places> ids;
        // By folded title.
        std::shared_ptr<const Places> titles;
        // By composed task id: the note and the task's place in it.
        std::shared_ptr<const TaskPlaces> tasks;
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
        return Places::build(all.size(), [&](qsizetype i, const auto &add) {
            for (const QString &link : all[i].links)
                add(hashOf(lowerKey(link)));
        });
    });
    const QString title = lowerKey(note.title);
    const QString name = lowerKey(note.fileName());
    std::vector<quint32> places;
    for (const QString *key : {&title, &name})
        for (auto [entry, end] = index->withHash(hashOf(*key)); entry != end; ++entry)
            places.push_back((*entry)[1]);
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    QList<Note> out;
    for (quint32 place : places) {
        const Note &other = notes[place];
        if (Text::exactlyEqual(other.id, note.id))
            continue;
        if (std::any_of(other.links.begin(), other.links.end(), [&](const QString &link) {
                const QString key = lowerKey(link);
                return key == title || key == name;
            }))
            out << other;
    }
    return out;
}

QList<Note> VaultSnapshot::notesTagged(QStringView tag) const
{
    const auto index = m_indexCache->piece(notes, &IndexCache::Pieces::tags, [](const QList<Note> &all) {
        return Places::build(all.size(), [&](qsizetype i, const auto &add) {
            for (const QString &t : all[i].tags)
                add(composedHash(t));
        });
    });
    const QString key = Text::normalizedNFC(tag);
    QList<Note> out;
    for (auto [entry, end] = index->withHash(hashOf(key)); entry != end; ++entry) {
        const Note &note = notes[(*entry)[1]];
        if (std::any_of(note.tags.begin(), note.tags.end(), [&](const QString &t) { return composesTo(t, key); }))
            out << note;
    }
    sortNewestFirst(out);
    return out;
}

const Note *VaultSnapshot::noteWithID(QStringView id) const
{
    const auto index = m_indexCache->piece(notes, &IndexCache::Pieces::ids, [](const QList<Note> &all) {
        return Places::build(all.size(), [&](qsizetype i, const auto &add) { add(composedHash(all[i].id)); });
    });
    const QString key = Text::normalizedNFC(id);
    for (auto [entry, end] = index->withHash(hashOf(key)); entry != end; ++entry)
        if (composesTo(notes[(*entry)[1]].id, key))
            return &notes[(*entry)[1]];
    return nullptr;
}

QList<const Note *> VaultSnapshot::notesTitled(QStringView title) const
{
    const auto index = m_indexCache->piece(notes, &IndexCache::Pieces::titles, [](const QList<Note> &all) {
        return Places::build(all.size(), [&](qsizetype i, const auto &add) { add(hashOf(Text::foldCase(all[i].title))); });
    });
    const QString key = Text::foldCase(title);
    QList<const Note *> out;
    for (auto [entry, end] = index->withHash(hashOf(key)); entry != end; ++entry)
        if (Text::foldCase(notes[(*entry)[1]].title) == key)
            out << &notes[(*entry)[1]];
    return out;
}

const TaskItem *VaultSnapshot::taskWithID(QStringView id) const
{
    const auto index = m_indexCache->piece(notes, &IndexCache::Pieces::tasks, [](const QList<Note> &all) {
        return TaskPlaces::build(all.size(), [&](qsizetype i, const auto &add) {
            for (qsizetype t = 0; t < all[i].tasks.size(); ++t)
                add(composedHash(all[i].tasks[t].id()), quint32(t));
        });
    });
    const QString key = Text::normalizedNFC(id);
    for (auto [entry, end] = index->withHash(hashOf(key)); entry != end; ++entry) {
        const TaskItem &task = notes[(*entry)[1]].tasks[(*entry)[2]];
        if (composesTo(task.id(), key))
            return &task;
    }
    return nullptr;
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

namespace {

// Archived notes and stored AI conversations hold no tasks of the task list.
bool listsTasks(const Note &note)
{
    if (note.bucket == Bucket::archive)
        return false;
    return std::none_of(note.tags.begin(), note.tags.end(),
                        [](const QString &t) { return Text::exactlyEqual(t, VaultSnapshot::conversationTag); });
}

} // namespace

QList<TaskItem> VaultSnapshot::tasks() const
{
    QList<TaskItem> out;
    for (const Note &note : notes)
        if (listsTasks(note))
            out += note.tasks;
    return out;
}

TaskList TaskList::of(const VaultSnapshot &snapshot) { return ofNotes(snapshot.notes, listsTasks); }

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
