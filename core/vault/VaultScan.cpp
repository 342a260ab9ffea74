// The scan of a vault into a snapshot, and the parse cache behind it.
#include "vault/Vault.h"

#include "support/Errors.h"
#include "support/FileMove.h"
#include "support/FileSystem.h"
#include "support/FinderOrder.h"
#include "support/Memory.h"
#include "support/Parallel.h"
#include "support/TextFile.h"
#include "vault/MarkdownFile.h"
#include "vault/NoteSearch.h"
#include "vault/NoteText_p.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <shared_mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zelk {

struct Vault::Stamp
{
    // The content-modification time to the nanosecond; two saves within a millisecond differ.
    qint64 seconds = 0;
    qint64 size = 0;
    // A save by replacement (as every atomic writer does) gives a new inode even when the
    // time and size come out the same.
    quint64 inode = 0;
    // The inode's change time, which no program can set back: a file rewritten in place with
    // its old modification time restored (cp -p, rsync --inplace -t), or whose permissions
    // changed, still differs here.
    qint64 changeSeconds = 0;
    qint32 nanoseconds = 0;
    qint32 changeNanoseconds = 0;
    Bucket bucket = Bucket::other;

    bool operator==(const Stamp &) const = default;
};

namespace {

// The hash of a note's id (FNV-1a over its units), from its folder's id and its name as from the
// whole id, so that a listed note is looked up without its id being made.
size_t idHash(size_t hash, QStringView units)
{
    for (QChar c : units)
        hash = (hash ^ c.unicode()) * 0x100000001b3ULL;
    return hash;
}

constexpr size_t idHashStart = 0xcbf29ce484222325ULL;

size_t idHash(QStringView id)
{
    return idHash(idHashStart, id);
}

size_t idHash(QStringView folder, QStringView name)
{
    if (folder.isEmpty())
        return idHash(name);
    return idHash(idHash(idHash(idHashStart, folder), u"/"), name);
}

// Whether `id` is the id of the note `name` in the folder `folder` ("" at the root).
bool isID(QStringView id, QStringView folder, QStringView name)
{
    if (folder.isEmpty())
        return id == name;
    return id.size() == folder.size() + 1 + name.size() && id.startsWith(folder) && id[folder.size()] == u'/'
        && id.endsWith(name);
}

// Storage for a cold scan's own short-lived records of a folder (its listing, its slots), handed
// back to the system the moment it is freed: a heap would keep it as free room among the notes
// it has just read until it is trimmed, and the first answer is given before that. A scan that
// takes its notes from the cache uses the heap, whose room the next scan takes up again (fresh
// mappings would cost it their pages anew each time).
template<typename T>
struct MappedStorage
{
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    static constexpr size_t mapped = 16 * 1024;

    MappedStorage() = default;
    explicit MappedStorage(bool map) : map(map) {}
    template<typename U>
    MappedStorage(const MappedStorage<U> &other) : map(other.map) {}

    T *allocate(size_t count)
    {
        const size_t bytes = count * sizeof(T);
        if (!map || bytes < mapped)
            return static_cast<T *>(::operator new(bytes));
        void *block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T *>(block);
    }
    void deallocate(T *block, size_t count)
    {
        const size_t bytes = count * sizeof(T);
        if (!map || bytes < mapped)
            ::operator delete(block);
        else
            ::munmap(block, bytes);
    }
    template<typename U>
    bool operator==(const MappedStorage<U> &other) const { return map == other.map; }

    bool map = false;
};

} // namespace

struct Vault::ParsedNotes
{
    // Lookups share the lock (scans list folders in parallel); stores take it alone.
    std::shared_mutex lock;
    // The notes of the last scan: only what that scan saw. The list is the snapshot's own
    // (shared, not copied), so the cache costs no second copy of any note.
    QList<Note> notes;
    // By the same places: each note's stamp, and whether it was read within the file system's
    // time granularity of its last change (a second save in the same clock tick would keep the
    // stamp, so the next scan reads it again).
    std::vector<Stamp> stamps;
    std::vector<char> racy;
    // Their search forms.
    std::shared_ptr<const SearchForms> forms;
    // The places of the notes by id: open addressing over the ids' hashes, each slot a place + 1
    // (0 is free), at most half the slots taken.
    std::vector<quint32> places;
    // The bytes of those notes' bodies.
    qint64 bodyBytes = 0;

    // The slots for the ids of the notes whose hashes (idHash) these are, in place order.
    static std::vector<quint32> placesOf(const std::vector<size_t> &hashes)
    {
        const size_t count = hashes.size();
        size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        std::vector<quint32> slots(size, 0);
        for (size_t i = 0; i < count; ++i) {
            size_t at = hashes[i] & (size - 1);
            while (slots[at] != 0)
                at = (at + 1) & (size - 1);
            slots[at] = quint32(i + 1);
        }
        return slots;
    }

    // The place of the note with exactly the id of `name` in `folder`, -1 when there is none.
    qsizetype find(QStringView folder, QStringView name) const
    {
        if (places.empty())
            return -1;
        const size_t mask = places.size() - 1;
        for (size_t at = idHash(folder, name) & mask; places[at] != 0; at = (at + 1) & mask) {
            const qsizetype place = qsizetype(places[at]) - 1;
            if (isID(notes[place].id, folder, name))
                return place;
        }
        return -1;
    }

    // The name order of each folder's last listing, so that an unchanged folder is not sorted
    // again: the names in listing order, joined by "/" (which no name holds), and for each
    // place in name order, the listing index.
    struct Order
    {
        QString listed;
        std::vector<quint32> sorted;
    };
    QHash<QString, Order> orders;
};

Vault::Vault(const QString &root)
    : m_root(QDir::cleanPath(QDir::isAbsolutePath(root) ? root : QDir::current().absoluteFilePath(root))),
      m_parsed(std::make_shared<ParsedNotes>())
{
}

namespace {

const QDateTime &distantPast()
{
    static const QDateTime date(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

QDateTime dateOf(const struct statx_timestamp &time)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000, Qt::UTC);
}

bool isMarkdownName(const char *name, size_t length)
{
    return length > 3 && name[length - 3] == '.' && (name[length - 2] | 0x20) == 'm'
        && (name[length - 1] | 0x20) == 'd';
}

// Texts that repeat across notes (tags, link targets, task days), one string each for all the
// notes one thread parses in a scan: open addressing over the texts' hashes, looked up by view,
// so that a text met before is not copied at all.
class SharedTexts
{
public:
    QString operator()(QStringView text) { return *find(text, nullptr); }
    // The same for a text at hand, which becomes the shared one when it is new.
    void share(QString &text)
    {
        if (!text.isEmpty())
            text = *find(text, &text);
    }
    void share(std::optional<QString> &text)
    {
        if (text)
            share(*text);
    }
    void clear()
    {
        m_slots = {};
        m_count = 0;
    }

private:
    struct Slot
    {
        size_t hash = 0;
        QString text;
    };

    const QString *find(QStringView text, const QString *given)
    {
        if (text.isEmpty()) {
            m_empty = text.toString();
            return &m_empty;
        }
        if (2 * (m_count + 1) > m_slots.size())
            grow();
        const size_t hash = qHash(text);
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot &slot = m_slots[at];
            if (slot.text.isNull()) {
                slot.hash = hash;
                slot.text = given ? *given : text.toString();
                ++m_count;
                return &slot.text;
            }
            if (slot.hash == hash && slot.text == text)
                return &slot.text;
        }
    }

    void grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<size_t>(64, 2 * m_slots.size())));
        const size_t mask = m_slots.size() - 1;
        for (Slot &slot : old) {
            if (slot.text.isNull())
                continue;
            size_t at = slot.hash & mask;
            while (!m_slots[at].text.isNull())
                at = (at + 1) & mask;
            m_slots[at] = std::move(slot);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
    QString m_empty;
};

SharedTexts &sharedTexts()
{
    thread_local SharedTexts texts;
    return texts;
}

// The texts as a list of exactly their number, each the thread's shared string.
QStringList sharedList(const std::vector<QStringView> &texts)
{
    QStringList list;
    if (texts.empty())
        return list;
    list.reserve(qsizetype(texts.size()));
    SharedTexts &shared = sharedTexts();
    for (QStringView text : texts)
        list.append(shared(text));
    return list;
}

// The note's tags: the front matter's as written, then the inline tags of the prose that are
// new and are no task meta tags.
QStringList tagsOf(const MarkdownFile &file, QStringView prose, bool mayHoldTags, const NoteText::CharacterPlaces &hashes)
{
    const QStringList front = file.frontmatterTags();
    thread_local std::vector<QStringView> tags;
    tags.assign(front.begin(), front.end());
    if (mayHoldTags) {
        // Most notes have a few tags: the list itself is searched until it grows long.
        constexpr size_t fewTags = 16;
        QSet<QStringView> seen;
        auto isSeen = [&](QStringView tag) {
            if (tags.size() <= fewTags)
                return std::find(tags.begin(), tags.end(), tag) != tags.end();
            if (seen.isEmpty())
                seen = QSet<QStringView>(tags.begin(), tags.end());
            return seen.contains(tag);
        };
        NoteText::forEachInlineTag(prose, hashes, [&](QStringView tag) {
            if (isSeen(tag) || tag.startsWith(QLatin1String("remind/")))
                return;
            if (tag.startsWith(QLatin1String("at/"))) {
                bool numeric = true;
                for (char32_t c : tag.mid(3).toUcs4())
                    numeric = numeric && QChar::isNumber(c);
                if (numeric)
                    return;
            }
            // Every meta tag holds a "/": the others are spared the scan for one.
            if (tag.contains(QLatin1Char('/'))) {
                bool meta = false;
                thread_local QString marked; // its room kept: many tags hold a "/"
                marked.resize(0);
                marked += QLatin1Char('#');
                marked += tag;
                NoteText::forEachMeta(marked, [&](qsizetype, qsizetype) { meta = true; });
                if (meta)
                    return;
            }
            if (!seen.isEmpty())
                seen.insert(tag);
            tags.push_back(tag);
        });
    }
    return sharedList(tags);
}

// The wiki-link targets of the prose, in order, repeats kept.
QStringList linksOf(QStringView prose, const NoteText::CharacterPlaces &brackets)
{
    thread_local std::vector<QStringView> links;
    links.clear();
    NoteText::forEachLink(prose, brackets, [&](QStringView target) { links.push_back(target); });
    return sharedList(links);
}

// The body's own bytes in the file read: its text is the end of the file's, and a file that
// decoded without error holds exactly that text's UTF-8 form after a mark of byte order (which
// the decoding drops). Only what stands before the body is measured.
NoteBody bodyBytes(const QByteArray &file, const QString &text, const QString &body)
{
    qsizetype length = file.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype i = 0, n = text.size() - body.size(); i < n; ++i) {
        const char16_t c = units[i];
        if (c < 0x80)
            length += 1;
        else if (c < 0x800)
            length += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            length += 4;
            ++i;
        } else {
            length += 3;
        }
    }
    if (length > file.size())
        return NoteBody(body);
    // A copy of its own, exactly as long: the read buffer is the thread's, and reused.
    return NoteBody::fromUtf8(QByteArray(file.constData() + length, file.size() - length));
}

// Whether `joined` is `names` joined by "/" (which no name holds), compared without joining.
bool listsNames(QStringView joined, const QStringList &names)
{
    qsizetype at = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0) {
            if (at >= joined.size() || joined[at] != QLatin1Char('/'))
                return false;
            ++at;
        }
        const QString &name = names[i];
        if (joined.size() - at < name.size() || joined.mid(at, name.size()) != name)
            return false;
        at += name.size();
    }
    return at == joined.size();
}

} // namespace

struct Vault::Scan
{
    struct Folder;
    struct NoteSlot
    {
        // The listed name until the slot is looked up; then the note's id, and for a note to
        // parse its location (whose end the id is).
        QString name;
        QString id;
        QString location;
        Folder *folder = nullptr;
        Stamp stamp;
        QDateTime created;
        // The note was read (or taken from the cache) into its place in its folder's list.
        bool read = false;
        // The forms of a note parsed here; a note taken from the cache has its form at
        // `earlierPlace` of the cache's forms (which its folder holds).
        FoldedText titleForm;
        FoldedText bodyForm;
        const SearchForms *earlier = nullptr;
        qsizetype earlierPlace = -1;
        bool racy = false;
        qsizetype flatIndex = -1;
    };

    struct Folder
    {
        explicit Folder(bool mapped) : notes(MappedStorage<NoteSlot>(mapped)) {}

        QString location;
        QString id;
        Bucket bucket;
        // In name order: a subfolder's index (>= 0) or a note's index as -1 - index.
        std::vector<qsizetype> order;
        std::vector<std::unique_ptr<Folder>> folders;
        std::vector<NoteSlot, MappedStorage<NoteSlot>> notes;
        // The folder's own notes, one place for each slot (an empty note where none could be
        // read, taken out at the end): the node's list, written by the threads that read them.
        QList<Note> own;
        Note *ownNotes = nullptr;
        // The forms of the notes taken from the cache.
        std::shared_ptr<const SearchForms> earlierForms;
        // The notes not yet copied into the flat list.
        std::atomic<qsizetype> uncopied{0};
    };

    static Note &noteOf(NoteSlot &slot)
    {
        return slot.folder->ownNotes[&slot - slot.folder->notes.data()];
    }

    static constexpr unsigned stampMask =
        STATX_TYPE | STATX_MTIME | STATX_CTIME | STATX_SIZE | STATX_BTIME | STATX_INO;

    const Vault &vault;
    const Organization &organization;
    const FileSystem::Tree &tree;
    Vault::ScanObserver *observer = nullptr;
    QString realRoot;
    // The scan's work, shared by its threads: folders to list and the notes they hold to
    // parse. Notes are parsed while other folders are still listed, so that no thread waits for
    // the whole tree (one large folder listed alone would hold up all the others).
    std::mutex workLock;
    std::condition_variable workAdded;
    std::vector<Folder *> unlisted{};
    std::vector<NoteSlot *> pending{};
    size_t nextPending = 0;
    size_t working = 0;
    size_t waiting = 0;
    // Helpers started that have not taken the lock yet.
    size_t starting = 0;
    std::vector<std::thread> helpers{};
    std::exception_ptr failure{};
    // What the notes found so far will hold once parsed (about twice their bytes: the body's
    // own bytes, the records and texts beside it), for readying the threads' heaps.
    qint64 pendingBytes = 0;
    quint64 scanNumber = 0;
    static constexpr size_t run = 32;
    // The bytes read for the notes parsed.
    mutable std::atomic<qint64> bytesRead{0};
    // The bytes of the bodies taken from the cache.
    std::atomic<qint64> reusedBytes{0};
    // The cache was empty when the scan began: every note is read.
    bool nothingCached = false;

    // The id of `name` in the folder `folderID`: the end of its location, holding the
    // location's storage.
    static QString idIn(const QString &location, const QString &folderID, const QString &name)
    {
        const qsizetype size = folderID.isEmpty() ? name.size() : folderID.size() + 1 + name.size();
        if (size <= location.size() && isID(QStringView(location).right(size), folderID, name))
            return NoteText::sharedTail(location, location.size() - size);
        return folderID.isEmpty() ? name : folderID + QLatin1Char('/') + name;
    }

    // Lists one folder: subfolders, and Markdown files with their stamps; cached notes are
    // taken at once, the others are given back to be parsed. A folder gone since its parent was
    // listed is skipped, as a vanished file is; one that exists and cannot be listed fails.
    std::vector<NoteSlot *> list(Folder &folder)
    {
        std::optional<FileSystem::DirectoryLister> lister;
        try {
            lister.emplace(tree.openFolder(folder.id), folder.location);
        } catch (const FileError &error) {
            // Gone, or replaced by a link (which the scan never enters) since its parent's listing.
            const int reason = error.systemError();
            if (!folder.id.isEmpty() && (reason == ENOENT || reason == ENOTDIR || reason == ELOOP || reason == EXDEV))
                return {};
            throw;
        }
        if (observer)
            observer->folderOpened(lister->fd());
        // A note's stamp is taken at once: the attributes read are ten times its size.
        struct Listed
        {
            QString name;
            bool isFolder;
            Stamp stamp{};
            QDateTime created{};
        };
        std::vector<Listed, MappedStorage<Listed>> listed{MappedStorage<Listed>(nothingCached)};
        auto listNote = [&](QString name, const struct statx &attributes) {
            Listed &entry = listed.emplace_back(Listed{std::move(name), false});
            stampFrom(attributes, folder.bucket, entry);
        };
        const bool atRoot = folder.id.isEmpty();
        while (const std::optional<FileSystem::DirectoryLister::Entry> entry = lister->next()) {
            const char *name = entry->name;
            if (name[0] == '.')
                continue; // hidden: neither note nor folder, and never entered
            if (atRoot && std::strcmp(name, "AGENTS.md") == 0)
                continue; // the rules file of the AI assistants
            const size_t length = entry->length;
            std::optional<QString> decoded = entry->decoded();
            if (!decoded)
                continue;
            unsigned char type = entry->type;
            if (type == DT_DIR) {
                listed.push_back(Listed{std::move(*decoded), true});
                continue;
            }
            // Other files are no part of the snapshot: spare them the attribute read.
            if (type != DT_UNKNOWN && type != DT_REG && type != DT_LNK)
                continue;
            if (type != DT_UNKNOWN && !isMarkdownName(name, length))
                continue;
            struct statx attributes {};
            // With nothing cached, a file the listing calls regular is read anyway, and its
            // stamp comes from the descriptor it is read through.
            if (type == DT_REG && nothingCached) {
                listNote(std::move(*decoded), attributes);
                continue;
            }
            if (const int error = lister->attributes(name, stampMask, attributes)) {
                if (error == ENOENT)
                    continue; // removed since the listing
                throw FileError::fromErrno(folder.location + QLatin1Char('/') + *decoded, error);
            }
            if (S_ISDIR(attributes.stx_mode)) {
                listed.push_back(Listed{std::move(*decoded), true});
                continue;
            }
            if (S_ISLNK(attributes.stx_mode)) {
                if (observer)
                    observer->unwatchable();
                // A linked note counts only when it leads to a file inside the vault (checked
                // again on the descriptor when it is read); linked folders are never entered
                // (no way out, no cycles).
                if (!isMarkdownName(name, length) || !linkStaysInside(folder.location, name)
                    || lister->attributes(name, stampMask, attributes, /*followLink=*/true) != 0
                    || !S_ISREG(attributes.stx_mode))
                    continue;
            }
            if (!S_ISREG(attributes.stx_mode) || !isMarkdownName(name, length))
                continue;
            listNote(std::move(*decoded), attributes);
        }
        lister.reset();

        // The Finder's order, files and folders mixed; taken from the last scan when the folder
        // lists the same names in the same order.
        QStringList names;
        names.reserve(qsizetype(listed.size()));
        for (const Listed &entry : listed)
            names.append(entry.name);
        std::vector<qsizetype> sorted;
        {
            std::shared_lock<std::shared_mutex> guard(vault.m_parsed->lock);
            const auto found = vault.m_parsed->orders.constFind(folder.id);
            if (found != vault.m_parsed->orders.constEnd() && listsNames(found->listed, names))
                sorted.assign(found->sorted.begin(), found->sorted.end());
        }
        if (sorted.size() != listed.size()) {
            sorted = FinderOrder::sortedOrder(names);
            ParsedNotes::Order order{names.join(QLatin1Char('/')), std::vector<quint32>(sorted.begin(), sorted.end())};
            std::unique_lock<std::shared_mutex> guard(vault.m_parsed->lock);
            vault.m_parsed->orders.insert(folder.id, std::move(order));
        }

        folder.order.reserve(listed.size());
        folder.notes.reserve(listed.size());
        for (qsizetype place : sorted) {
            Listed &entry = listed[size_t(place)];
            if (entry.isFolder) {
                auto sub = std::make_unique<Folder>(nothingCached);
                sub->location = NoteText::joinedPath(folder.location, entry.name);
                sub->id = idIn(sub->location, folder.id, entry.name);
                sub->bucket = atRoot ? organization.role(entry.name).value_or(Bucket::other) : folder.bucket;
                folder.order.push_back(qsizetype(folder.folders.size()));
                folder.folders.push_back(std::move(sub));
                continue;
            }
            NoteSlot slot;
            slot.name = std::move(entry.name);
            slot.folder = &folder;
            slot.stamp = entry.stamp;
            slot.created = entry.created;
            folder.order.push_back(-1 - qsizetype(folder.notes.size()));
            folder.notes.push_back(std::move(slot));
        }

        folder.own = QList<Note>(qsizetype(folder.notes.size()));
        folder.ownNotes = folder.own.data();

        // Cached notes whose stamp still matches, looked up under the lock; no file is opened.
        std::vector<NoteSlot *> missing;
        {
            qint64 reused = 0;
            std::shared_lock<std::shared_mutex> guard(vault.m_parsed->lock);
            const ParsedNotes &parsed = *vault.m_parsed;
            folder.earlierForms = parsed.forms;
            for (NoteSlot &slot : folder.notes) {
                const qsizetype found = parsed.find(folder.id, slot.name);
                if (found >= 0 && parsed.stamps[size_t(found)] == slot.stamp && !parsed.racy[size_t(found)]) {
                    const Note &cached = parsed.notes[found];
                    noteOf(slot) = cached;
                    slot.read = true;
                    slot.id = cached.id;
                    slot.earlier = parsed.forms.get();
                    slot.earlierPlace = found;
                    reused += cached.body.utf8().size();
                } else {
                    missing.push_back(&slot);
                }
            }
            reusedBytes += reused;
        }
        // A note to read gets its location, and its id as the location's end, now: what the
        // note keeps is made once, and the listed names all go together.
        for (NoteSlot *slot : missing) {
            slot->location = NoteText::joinedPath(folder.location, slot->name);
            slot->id = idIn(slot->location, folder.id, slot->name);
        }
        for (NoteSlot &slot : folder.notes)
            slot.name = QString();
        return missing;
    }

    // Lists and parses until nothing is left to do and no other thread can add more. More
    // threads join (up to the machine's) while tasks wait that no idle thread takes.
    void work(bool helper = false)
    {
        std::unique_lock<std::mutex> guard(workLock);
        if (helper)
            --starting;
        for (;;) {
            ++waiting;
            workAdded.wait(guard, [&] { return failure || !unlisted.empty() || nextPending < pending.size() || working == 0; });
            --waiting;
            if (failure || (unlisted.empty() && nextPending >= pending.size()))
                break;
            ++working;
            try {
                if (!unlisted.empty()) {
                    Folder *folder = unlisted.back();
                    unlisted.pop_back();
                    guard.unlock();
                    std::vector<NoteSlot *> missing = list(*folder);
                    qint64 bytes = 0;
                    // A note listed without its attributes counts as a common one: 2 kB of text.
                    for (const NoteSlot *slot : missing)
                        bytes += 2 * (slot->stamp.size > 0 ? slot->stamp.size : 2048);
                    guard.lock();
                    for (auto &sub : folder->folders)
                        unlisted.push_back(sub.get());
                    pending.insert(pending.end(), missing.begin(), missing.end());
                    pendingBytes += bytes;
                    const size_t tasks = unlisted.size() + (pending.size() - nextPending + run - 1) / run;
                    while (!failure && tasks > waiting + starting && helpers.size() + 1 < Parallel::threadCount()) {
                        helpers.emplace_back([this] { work(/*helper=*/true); });
                        ++starting;
                    }
                    workAdded.notify_all();
                } else {
                    NoteSlot *taken[run];
                    size_t count = 0;
                    while (count < run && nextPending < pending.size())
                        taken[count++] = pending[nextPending++];
                    const qint64 share = pendingBytes / qint64(Parallel::threadCount());
                    guard.unlock();
                    readyHeap(taken, count, share);
                    for (size_t i = 0; i < count; ++i)
                        parse(*taken[i]);
                    guard.lock();
                }
            } catch (...) {
                if (!guard.owns_lock())
                    guard.lock();
                if (!failure)
                    failure = std::current_exception();
            }
            if (--working == 0 || failure)
                workAdded.notify_all();
        }
        guard.unlock();
        // The notes keep the texts they share; the thread lets go of its table.
        sharedTexts().clear();
    }

    // One string for each text a note's tasks hold again: their tags and days among all the
    // thread's notes, and a task's text or title where its title or an open task's text is the
    // same.
    // With `openTexts`, the open tasks' texts are matched to the task lines' here; a note whose
    // lines were read once for both holds them shared already.
    static void shareTexts(Note &note, bool openTexts)
    {
        SharedTexts &shared = sharedTexts();
        for (TaskItem &task : note.tasks) {
            for (QString &tag : task.tags)
                shared.share(tag);
            shared.share(task.due);
            if (task.title == task.text)
                task.title = task.text;
        }
        if (!openTexts)
            return;
        // An open task's text is that of one of the task lines (or its title, where links show
        // as their words), mostly the next in line order (the done ones and those in code
        // between): a few are tried from there, and only a note where that fails looks its texts
        // up in a table, made once.
        const QList<TaskItem> &tasks = note.tasks;
        constexpr qsizetype tried = 4;
        qsizetype next = 0;
        QHash<QStringView, qsizetype> byText;
        for (QString &open : note.openTasks) {
            const QString *same = nullptr;
            for (qsizetype at = next, end = std::min(tasks.size(), next + tried); at < end && !same; ++at) {
                if (tasks[at].text == open)
                    same = &tasks[at].text;
                else if (tasks[at].title == open)
                    same = &tasks[at].title;
                if (same)
                    next = at + 1;
            }
            if (!same) {
                if (byText.isEmpty()) {
                    byText.reserve(tasks.size());
                    for (qsizetype at = tasks.size() - 1; at >= 0; --at)
                        byText.insert(tasks[at].text, at); // the first of equal texts stays
                }
                if (const qsizetype found = byText.value(open, -1); found >= 0) {
                    same = &tasks[found].text;
                    next = found + 1;
                }
            }
            if (same)
                open = *same;
        }
    }

    // Grows the thread's heap ahead of the notes it parses, in steps of a few megabytes, once
    // the scan is large enough for each thread's share to pass a megabyte. A step readied and
    // not used up stays resident in part (the allocator writes into each block readied), so the
    // steps are no larger than the room a note takes calls for.
    void readyHeap(NoteSlot *const *slots, size_t count, qint64 share) const
    {
        constexpr qint64 step = qint64(2) << 20;
        thread_local quint64 scanReadied = 0;
        thread_local qint64 room = 0;
        if (scanReadied != scanNumber) {
            scanReadied = scanNumber;
            room = 0;
        }
        if (share <= (qint64(1) << 20))
            return;
        for (size_t i = 0; i < count; ++i)
            room -= 2 * (slots[i]->stamp.size > 0 ? slots[i]->stamp.size : 2048);
        if (room < 0) {
            Memory::prepareThreadHeap(size_t(step));
            room += step;
        }
    }

    template<typename Stamped>
    static void stampFrom(const struct statx &a, Bucket bucket, Stamped &slot)
    {
        if (a.stx_mask & STATX_MTIME)
            slot.stamp = Stamp{qint64(a.stx_mtime.tv_sec), 0, 0, 0, qint32(a.stx_mtime.tv_nsec), 0, bucket};
        else
            slot.stamp = Stamp{distantPast().toSecsSinceEpoch(), 0, 0, 0, 0, 0, bucket};
        slot.stamp.size = (a.stx_mask & STATX_SIZE) ? qint64(a.stx_size) : 0;
        slot.stamp.inode = (a.stx_mask & STATX_INO) ? quint64(a.stx_ino) : 0;
        if (a.stx_mask & STATX_CTIME) {
            slot.stamp.changeSeconds = qint64(a.stx_ctime.tv_sec);
            slot.stamp.changeNanoseconds = qint32(a.stx_ctime.tv_nsec);
        }
        if (a.stx_mask & STATX_BTIME)
            slot.created = dateOf(a.stx_btime);
        else if (a.stx_mask & STATX_MTIME)
            slot.created = dateOf(a.stx_mtime);
        else
            slot.created = distantPast();
    }

    bool linkStaysInside(const QString &folder, const char *name) const
    {
        const QByteArray path = QFile::encodeName(folder) + '/' + name;
        char *resolved = ::realpath(path.constData(), nullptr);
        if (!resolved)
            return false;
        const QString real = QFile::decodeName(resolved);
        ::free(resolved);
        return !realRoot.isEmpty() && real.startsWith(realRoot + QLatin1Char('/'));
    }

    // Reads and parses one note; the caller stores it. An unreadable or non-UTF-8 file is no
    // note, and nothing is cached for it.
    void parse(NoteSlot &slot) const
    {
        const QStringView name = QStringView(slot.id).mid(slot.id.lastIndexOf(QLatin1Char('/')) + 1);
        const QString location = std::move(slot.location);
        // File times come from a coarse clock (a kernel tick here, two seconds on FAT): a change
        // this close to the read may be followed by another that leaves the same stamp.
        constexpr qint64 granularity = 2'000'000'000;
        const qint64 readStart = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
        // The note is read through the descriptor whose attributes are checked and stored: a file
        // swapped for a link out of the vault, or for a FIFO, after the listing is never read.
        // The text is decoded into storage the thread keeps: nothing of the note holds on to it.
        thread_local QString text;
        bool decoded = false;
        MarkdownFile file;
        NoteBody body;
        try {
            struct statx attributes {};
            const UniqueFd fd = tree.openFile(slot.id, attributes, stampMask);
            stampFrom(attributes, slot.stamp.bucket, slot);
            // One buffer per parsing thread, grown to the largest note it met.
            thread_local QByteArray buffer;
            // A large note is read and decoded into storage made at its size, in huge pages.
            constexpr qsizetype large = qsizetype(4) << 20;
            if ((attributes.stx_mask & STATX_SIZE) && qint64(attributes.stx_size) >= large
                && qint64(attributes.stx_size) <= FileSystem::noteLimit) {
                const qsizetype size = qsizetype(attributes.stx_size);
                if (buffer.capacity() < size + 1) {
                    buffer = QByteArray();
                    buffer.reserve(size + 1);
                    Memory::adviseHugePages(buffer.data(), size_t(size));
                }
                if (text.capacity() < size + 16) {
                    text = QString();
                    text.reserve(size + 16);
                    Memory::adviseHugePages(text.data(), size_t(size) * sizeof(QChar));
                }
            }
            FileSystem::readAllInto(fd.get(), FileSystem::noteLimit, location, buffer,
                                    (attributes.stx_mask & STATX_SIZE) ? qint64(attributes.stx_size) : -1);
            decoded = TextFile::decodeInto(buffer, text);
            bytesRead += buffer.size();
            if (decoded) {
                file = MarkdownFile::parse(text);
                body = bodyBytes(buffer, text, file.body);
            }
            if (buffer.capacity() > (qsizetype(1) << 20))
                buffer = QByteArray(); // a rare large note keeps no room behind
        } catch (const FileError &) {
            return;
        }
        if (!decoded)
            return;
        struct LargeTextDropped
        {
            ~LargeTextDropped()
            {
                if (text.capacity() > (qsizetype(1) << 20))
                    text = QString();
            }
        } dropped;
        // Seconds first, so that the far-past stamp of a file without times cannot overflow.
        slot.racy = slot.stamp.seconds >= readStart / 1'000'000'000 - 3
            && slot.stamp.seconds * 1'000'000'000 + slot.stamp.nanoseconds + granularity >= readStart;
        // One pass finds what the scanners start from: those that could find nothing are skipped
        // (the prose holds no character the body does not, and the body none the file does not).
        // ... and the places of its "#" and "[", which the tags and links of a prose that is the
        // body itself are read from.
        thread_local std::vector<qsizetype> hashes;
        thread_local std::vector<qsizetype> brackets;
        hashes.clear();
        brackets.clear();
        const NoteText::Marks marks = NoteText::marksOf(text, &hashes, &brackets);
        const bool proseIsBody = !marks.backtick && !marks.carriageReturn;
        const QString prose = proseIsBody ? file.body : MarkdownScanner::prose(file.body);
        const qsizetype bodyOffset = text.size() - file.body.size();
        const auto placesOf = [&](const std::vector<qsizetype> &places, char16_t character) {
            return proseIsBody ? NoteText::CharacterPlaces(places, bodyOffset) : NoteText::CharacterPlaces(prose, character);
        };
        // A body that is its own prose has its task lines read once, for its tasks and its counts.
        const bool tasksInOnePass = proseIsBody && marks.taskBox;
        TaskCounts counts = proseIsBody ? TaskCounts{} : MarkdownScanner::tasks(prose);

        Note note;
        note.id = slot.id;
        note.url = location;
        if (auto title = file.value(u"title"))
            note.title = *title;
        else if (auto heading = MarkdownScanner::firstHeading(file.body))
            note.title = *heading;
        else {
            note.title = name.left(name.lastIndexOf(QLatin1Char('.'))).toString();
        }
        note.body = std::move(body);
        note.tags = tagsOf(file, prose, marks.hash, placesOf(hashes, u'#'));
        if (marks.bracket)
            note.links = linksOf(prose, placesOf(brackets, u'['));
        note.modified = slot.stamp.seconds == distantPast().toSecsSinceEpoch() && slot.stamp.nanoseconds == 0
            ? distantPast()
            : QDateTime::fromMSecsSinceEpoch(slot.stamp.seconds * 1000 + slot.stamp.nanoseconds / 1000000, Qt::UTC);
        note.created = slot.created;
        note.bucket = slot.stamp.bucket;
        note.isZelkPage = file.value(u"zelk") == QStringLiteral("true");
        if (tasksInOnePass) {
            // Every task line holds "- [": room for as many tasks as there are.
            const qsizetype boxes = std::count_if(brackets.begin(), brackets.end(), [&](qsizetype at) {
                return at >= 2 && text[at - 1] == QLatin1Char(' ') && text[at - 2] == QLatin1Char('-');
            });
            note.tasks = TaskLine::tasks(text, note.id, note.title, slot.folder->id, note.bucket, boxes, counts);
        } else if (marks.taskBox) {
            note.tasks = TaskLine::tasks(text, note.id, note.title, slot.folder->id, note.bucket);
        }
        note.openTasks = std::move(counts.open);
        NoteText::squeeze(note.openTasks);
        note.doneTaskCount = counts.done;
        NoteText::squeeze(note.tasks);
        shareTexts(note, !tasksInOnePass);
        slot.titleForm = FoldedText(note.title);
        slot.bodyForm = FoldedText(file.body, note.body);

        noteOf(slot) = std::move(note);
        slot.read = true;
    }


    // Gives every note its place in the flat list: depth first, a subfolder's notes at the
    // subfolder's place among the folder's names.
    static void number(Folder &folder, std::vector<NoteSlot *> &flat)
    {
        for (qsizetype index : folder.order) {
            if (index >= 0) {
                number(*folder.folders[size_t(index)], flat);
            } else if (NoteSlot &slot = folder.notes[size_t(-1 - index)]; slot.read) {
                slot.flatIndex = qsizetype(flat.size());
                flat.push_back(&slot);
                ++folder.uncopied;
            }
        }
    }

    // Once the folder's notes are copied into the flat list: its list holds only the notes that
    // were read, and its slots are let go.
    static void settle(Folder &folder)
    {
        if (std::any_of(folder.notes.begin(), folder.notes.end(), [](const NoteSlot &slot) { return !slot.read; })) {
            QList<Note> read;
            for (NoteSlot &slot : folder.notes)
                if (slot.read)
                    read.append(std::move(noteOf(slot)));
            folder.own = std::move(read);
        }
        folder.ownNotes = nullptr;
        folder.notes.clear();
        folder.notes.shrink_to_fit();
        folder.earlierForms.reset();
    }

    // The folder's node, from its own notes.
    static FolderNode assemble(Folder &folder, const QString &name)
    {
        FolderNode node;
        node.id = folder.id;
        node.name = name;
        node.bucket = folder.bucket;
        if (!folder.notes.empty())
            settle(folder); // a folder none of whose notes was read
        node.notes = std::move(folder.own);
        for (qsizetype index : folder.order) {
            if (index >= 0) {
                Folder &sub = *folder.folders[size_t(index)];
                node.folders.append(assemble(sub, NoteText::sharedTail(sub.location, sub.location.lastIndexOf(QLatin1Char('/')) + 1)));
            }
        }
        return node;
    }
};

VaultSnapshot Vault::scan() const
{
    return scan(nullptr);
}

VaultSnapshot Vault::scan(ScanObserver *observer) const
{
    const FileSystem::Tree tree = this->tree();
    if (observer) {
        // The root first, so that a settings folder made from now on is seen being made.
        observer->folderOpened(tree.fd());
        try {
            const UniqueFd settings = tree.openFolder(Organization::fileName().section(QLatin1Char('/'), 0, 0));
            observer->folderOpened(settings.get());
        } catch (const FileError &error) {
            if (error.systemError() != ENOENT)
                observer->unwatchable();
        }
    }
    Organization organization = Organization::read(tree);

    Scan scan{*this, organization, tree, observer, {}, {}, {}};
    if (char *resolved = ::realpath(QFile::encodeName(m_root).constData(), nullptr)) {
        scan.realRoot = QFile::decodeName(resolved);
        ::free(resolved);
    }

    {
        std::shared_lock<std::shared_mutex> guard(m_parsed->lock);
        scan.nothingCached = m_parsed->notes.isEmpty();
    }
    Scan::Folder root(scan.nothingCached);
    root.location = m_root;
    root.bucket = Bucket::other;

    // The folders listed and their notes read, in parallel; where a note sits in the snapshot
    // does not depend on it.
    static std::atomic<quint64> scans{0};
    scan.scanNumber = ++scans;
    scan.unlisted.push_back(&root);
    scan.work();
    // Nothing starts a helper any more: the work is done, or failed.
    std::vector<std::thread> helpers;
    {
        std::lock_guard<std::mutex> guard(scan.workLock);
        helpers = std::move(scan.helpers);
    }
    for (std::thread &helper : helpers)
        helper.join();
    if (scan.failure)
        std::rethrow_exception(scan.failure);

    // The flat list: places first, then the copies in parallel; the tree's lists are filled.
    std::vector<Scan::Folder *> all{&root};
    for (size_t i = 0; i < all.size(); ++i)
        for (auto &sub : all[i]->folders)
            all.push_back(sub.get());
    std::vector<Scan::NoteSlot *> flat;
    Scan::number(root, flat);
    const qsizetype count = qsizetype(flat.size());
    // One pass over the flat list, in runs of it (not by folder: one large folder would be copied
    // on one thread): each note copied to its place, its search form and its cache stamp made;
    // the run that copies a folder's last note settles that folder's list and lets go of its
    // slots. The tree is then joined from whole lists.
    // Each note is copied into its place by the pass itself: a list of default notes made first
    // would cost this thread a pass of its own over all of them.
    QArrayDataPointer<Note> made(QTypedArrayData<Note>::allocate(count));
    std::vector<Vault::Stamp> stamps(static_cast<size_t>(count));
    std::vector<char> racy(static_cast<size_t>(count));
    std::vector<size_t> hashes(static_cast<size_t>(count));
    SearchForms::Builder formsMade(count, [&](qsizetype i) { return Scan::noteOf(*flat[size_t(i)]).tags.size(); });
    std::atomic<qint64> heldBytes{0};
    constexpr size_t copied = 512;
    const size_t runs = (flat.size() + copied - 1) / copied;
    // What a failure (running out of memory) leaves made is let go again: the runs made whole,
    // and the notes of the run that failed.
    std::vector<char> runMade(runs, 0);
    const auto unmake = [&](size_t from, size_t to) { std::destroy(made.data() + from, made.data() + to); };
    const auto copyRun = [&](size_t i) {
        const size_t first = i * copied, end = std::min(flat.size(), first + copied);
        size_t madeTo = first;
        qint64 bytes = 0;
        try {
            for (size_t at = first; at < end; ++at) {
                Scan::NoteSlot &slot = *flat[at];
                const Note &note = *new (made.data() + at) Note(Scan::noteOf(slot));
                madeTo = at + 1;
                bytes += note.body.utf8().size();
                stamps[at] = slot.stamp;
                racy[at] = slot.racy;
                hashes[at] = idHash(note.id);
                // A note taken again from the cache has its form in the cache's forms.
                formsMade.add(qsizetype(at), note,
                              slot.earlier ? SearchForms::Source{nullptr, nullptr, slot.earlier, slot.earlierPlace}
                                           : SearchForms::Source{&slot.titleForm, &slot.bodyForm, nullptr, -1});
                Scan::Folder &folder = *slot.folder;
                if (folder.uncopied.fetch_sub(1, std::memory_order_acq_rel) == 1)
                    Scan::settle(folder);
            }
        } catch (...) {
            unmake(first, madeTo);
            throw;
        }
        runMade[i] = 1;
        heldBytes += bytes;
    };
    try {
        Parallel::forEach(runs, 1, copyRun);
    } catch (...) {
        for (size_t i = 0; i < runs; ++i)
            if (runMade[i])
                unmake(i * copied, std::min(flat.size(), (i + 1) * copied));
        throw;
    }
    made.size = count;
    QList<Note> notes(std::move(made));
    flat.clear();
    flat.shrink_to_fit();
    std::shared_ptr<const SearchForms> forms = formsMade.finish(notes);
    // The cache becomes what this scan saw: a deleted note (or one that is no longer readable)
    // leaves it, so its memory does not outlive the file.
    qint64 released = 0;
    {
        std::vector<quint32> places = ParsedNotes::placesOf(hashes);
        std::unique_lock<std::shared_mutex> guard(m_parsed->lock);
        // Whatever of the last scan's notes this one did not take up again is let go.
        released = std::max<qint64>(0, m_parsed->bodyBytes - scan.reusedBytes);
        m_parsed->stamps = std::move(stamps);
        m_parsed->racy = std::move(racy);
        m_parsed->places = std::move(places);
        m_parsed->notes = notes;
        m_parsed->forms = forms;
        m_parsed->bodyBytes = heldBytes.load();
        QSet<QString> folders;
        for (Scan::Folder *folder : all)
            folders.insert(folder->id);
        if (m_parsed->orders.size() > qsizetype(all.size()))
            m_parsed->orders.removeIf([&](const auto &entry) { return !folders.contains(entry.key()); });
    }

    const QString rootName = m_root.mid(m_root.lastIndexOf(QLatin1Char('/')) + 1);
    FolderNode folders = Scan::assemble(root, rootName);

    // Reading and parsing many notes on many threads leaves their heaps grown with what was
    // freed; so do notes let go. Handed back, a long-running reader keeps only what it holds.
    constexpr qint64 worthReturning = qint64(16) << 20;
    if (scan.bytesRead + released > worthReturning)
        Memory::returnFreed();

    VaultAppearance appearance = VaultAppearance::read(tree);
    return VaultSnapshot(std::move(notes), std::move(folders), std::move(organization), std::move(appearance),
                         std::move(forms));
}

VaultAppearance Vault::appearance() const
{
    try {
        return VaultAppearance::read(tree());
    } catch (const FileError &) {
        return {};
    }
}

void Vault::save(const VaultAppearance &appearance) const
{
    const QString path = m_root + QLatin1Char('/') + VaultAppearance::fileName();
    FileMove::makeFolders(path.left(path.lastIndexOf(QLatin1Char('/'))));
    TextFile::writeBytes(path, appearance.encode());
}

} // namespace zelk
