/*
 * Finds a picture by the last component of the name a note gives, decodes it and keeps it in one
 * shared State. image() runs the whole path: it answers from the cache while the file's
 * modification time is unchanged, refuses names that already failed under the current snapshot,
 * and otherwise has find() search the vault and load() read the match. A failed walk, read or
 * decode comes out as an empty result, with FileError caught on the way.
 */
#include "views/editor/VaultImages.h"

#include "design/DiagramSnapshot.h"
#include "design/MarkdownStyler.h"
#include "support/FileSystem.h"
#include "views/editor/HeifImage.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <sys/stat.h>

namespace zelk::VaultImages {

namespace {

constexpr qint64 pictureLimit = qint64(64) << 20;

struct Entry
{
    // Path from the vault root, so a cached picture is checked with one stat instead of a walk.
    QString relative;
    timespec modified{};
    DrawnImage image;
};

struct State
{
    // By vault root and name as written (folders removed).
    QHash<QString, Entry> pictures;
    QSet<QString> failed;
    // The snapshot the failures were seen under: its note list's shared data.
    const void *failedUnder = nullptr;
    // Compared together with the pointer, since a new list may be allocated at a freed one's
    // address. No list has size -1, so the first comparison always differs.
    qsizetype failedNotes = -1;
    quint64 walks = 0;
};

State &state()
{
    static State shared;
    return shared;
}

std::optional<timespec> modifiedTime(const QString &path)
{
    struct stat attributes {};
    if (::stat(QFile::encodeName(path).constData(), &attributes) != 0)
        return std::nullopt;
    return attributes.st_mtim;
}

// Nanoseconds count too, so two saves within one second still differ.
bool same(const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Reads and decodes one file of the vault; none when it cannot be read or decoded.
std::optional<Entry> load(const FileSystem::Tree &tree, const QString &relative)
{
    try {
        struct stat attributes {};
        // The attributes are taken before the bytes: if the file is written during the read, the
        // entry keeps the older time and the next lookup reads again.
        const UniqueFd file = tree.openFile(relative, &attributes);
        const QByteArray bytes = FileSystem::readAll(file.get(), pictureLimit, relative);
        const std::optional<QImage> picture = decode(bytes);
        if (!picture)
            return std::nullopt;
        return Entry{relative, attributes.st_mtim,
                     DrawnImage::fromImage(*picture, QStringLiteral("file:") + QString::number(picture->cacheKey()))};
    } catch (const FileError &) {
        return std::nullopt;
    }
}

// The first file named `name` (ignoring case) in listing order, folders entered as they come;
// hidden entries skipped.
std::optional<QString> find(const FileSystem::Tree &tree, const QString &folder, const QString &name)
{
    std::optional<FileSystem::DirectoryLister> lister;
    try {
        lister.emplace(tree.openFolder(folder), folder);
        while (const auto entry = lister->next()) {
            if (entry->length == 0 || entry->name[0] == '.')
                continue;
            const std::optional<QString> decoded = entry->decoded();
            if (!decoded)
                continue;
            const QString relative = folder.isEmpty() ? *decoded : folder + u'/' + *decoded;
            unsigned char type = entry->type;
            // The listing may not know the type, and for a link the target's type decides, so both
            // are asked for. An entry whose attributes cannot be had is skipped.
            if (type == DT_UNKNOWN || type == DT_LNK) {
                struct statx attributes {};
                if (lister->attributes(entry->name, STATX_TYPE, attributes, type == DT_LNK) != 0)
                    continue;
                type = S_ISDIR(attributes.stx_mode) ? DT_DIR : S_ISREG(attributes.stx_mode) ? DT_REG : DT_UNKNOWN;
                // A link to a folder is not walked: it may lead out of the vault or round again.
                if (entry->type == DT_LNK && type == DT_DIR)
                    continue;
            }
            // Depth first: with folder "a" listed before "cat.png", "a/cat.png" wins over the
            // "cat.png" beside the folder.
            if (type == DT_DIR) {
                if (auto found = find(tree, relative, name))
                    return found;
            } else if (type == DT_REG && decoded->compare(name, Qt::CaseInsensitive) == 0) {
                return relative;
            }
        }
    } catch (const FileError &) {
    }
    // Also reached after a FileError, so an unreadable folder costs just the rest of its own
    // entries; the calling level goes on with its next one.
    return std::nullopt;
}

} // namespace

std::optional<QImage> decode(const QByteArray &bytes)
{
    if (HeifImage::looksLike(bytes))
        return HeifImage::decode(bytes);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, so a photo taken sideways comes out upright.
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull())
        return std::nullopt;
    return picture;
}

std::optional<DrawnImage> image(const QString &written)
{
    const std::optional<Vault> &vault = DiagramSnapshot::vault();
    if (!vault)
        return std::nullopt;
    const QString name = written.section(u'/', -1);
    if (name.isEmpty())
        return std::nullopt;
    State &s = state();
    // The name keeps its case here, so "Cat.png" and "cat.png" are two keys with a walk each,
    // though both may find the same file.
    const QString key = vault->root() + u'\n' + name;

    if (const auto cached = s.pictures.find(key); cached != s.pictures.end()) {
        const std::optional<timespec> modified = modifiedTime(vault->root() + u'/' + cached->relative);
        if (modified && same(*modified, cached->modified))
            return cached->image;
        // Changed or gone: read it again below.
        s.pictures.erase(cached);
    }

    // A new snapshot may bring the file a broken embed was waiting for.
    const VaultSnapshot &snapshot = MarkdownStyler::snapshot;
    if (snapshot.notes.constData() != s.failedUnder || snapshot.notes.size() != s.failedNotes) {
        s.failed.clear();
        s.failedUnder = snapshot.notes.constData();
        s.failedNotes = snapshot.notes.size();
    }
    if (s.failed.contains(key))
        return std::nullopt;

    ++s.walks;
    try {
        const FileSystem::Tree tree = vault->tree();
        if (const std::optional<QString> relative = find(tree, QString(), name)) {
            if (std::optional<Entry> entry = load(tree, *relative)) {
                s.pictures.insert(key, *entry);
                return entry->image;
            }
        }
    } catch (const FileError &) {
    }
    // Covers a missing file and one that would not load alike; find() offers its first match and
    // no second candidate.
    s.failed.insert(key);
    return std::nullopt;
}

quint64 walks() { return state().walks; }

// The walk count is left running.
void clearCache()
{
    State &s = state();
    s.pictures.clear();
    s.failed.clear();
    s.failedUnder = nullptr;
    s.failedNotes = -1;
}

} // namespace zelk::VaultImages
