/*
 * Turns vault-relative paths into disk locations and creates, edits, moves and trashes the notes
 * and folders there. Public operations pass their paths through resolve before touching the disk,
 * and those that return a path turn the location back with relativePath. New names go through
 * fileName for cleaning and freeName for a number when taken. The undo operations at the end first
 * check that the disk still holds what the earlier step left, and throw changedSince otherwise.
 */
#include "vault/Vault.h"

#include "support/Errors.h"
#include "support/FileMove.h"
#include "support/FileSystem.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include "support/Trash.h"
#include "vault/MarkdownFile.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace zelk {

namespace {

// The longest name most Linux file systems take, in bytes.
constexpr qsizetype maxNameBytes = 255;
// Room kept in a cleaned name for a number suffix and ".md" ("Name 9999.md").
constexpr qsizetype suffixRoom = 8;

using FileSystem::parentOf;

QString lastComponent(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// The file name without its extension ("a.b.md" gives "a.b"; ".md" alone is no extension).
QString stem(const QString &name)
{
    // A result of -1 means no dot and 0 a leading one; both leave the name whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? name : name.left(dot);
}

// lstat does not follow links, so a symbolic link to a folder is no real folder here, and neither
// is a missing item.
bool isRealFolder(const QString &location)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(location).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Inode numbers are unique only within one device, so both values must match. If either item
// cannot be read the answer is false.
bool sameItem(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    return ::lstat(QFile::encodeName(a).constData(), &sa) == 0
        && ::lstat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

// The real (link-resolved) path, or nothing when it cannot be resolved.
std::optional<QString> realPath(const QString &location)
{
    // With a null buffer realpath allocates the result itself, so it has to be freed once it has
    // been decoded.
    char *resolved = ::realpath(QFile::encodeName(location).constData(), nullptr);
    if (!resolved)
        return std::nullopt;
    QString result = QFile::decodeName(resolved);
    ::free(resolved);
    return result;
}

// True for the folder itself and for what is below it. The character after the prefix must be a
// slash: "/notes/ab" starts with "/notes/a" but does not lie under it. The root "/" already ends
// in that slash and needs its own case.
bool lies(const QString &location, const QString &under)
{
    if (location == under)
        return true;
    if (under == QStringLiteral("/"))
        return location.startsWith(QLatin1Char('/'));
    return location.size() > under.size() && location.startsWith(under)
        && location.at(under.size()) == QLatin1Char('/');
}

} // namespace

QString Vault::resolve(const QString &path) const
{
    // cleanPath folds ".." and doubled slashes before the check. With the root "/v", "../x"
    // becomes "/x" and is refused, while "/Projects" becomes "/v/Projects". The comparisons count
    // on m_root being in clean form too.
    const QString location = QDir::cleanPath(m_root + QLatin1Char('/') + path);
    // The system's calls end a path at a NUL, so "Inbox/..\0x" would reach them as "Inbox/..",
    // a component the lexical check never saw.
    if (!lies(location, m_root) || path.contains(QChar(u'\0')))
        throw VaultError::outsideVault(path);
    if (location == m_root)
        return location;

    // A symbolic link inside the vault may point anywhere: the real place of what already
    // exists along the path must lie under the real root too.
    const auto realRoot = realPath(m_root);
    if (!realRoot)
        return location; // no root on disk, so nothing below it either
    // The target may not exist yet, so the walk climbs to the nearest item that does: for
    // "A/B/new.md" with only A on disk, A is checked. It ends at m_root at the latest, because the
    // location lies under it.
    QString existing = location;
    while (existing != m_root && !FileMove::exists(existing))
        existing = parentOf(existing);
    if (existing == m_root)
        return location;
    const auto real = realPath(existing);
    if (!real || !lies(*real, *realRoot))
        throw VaultError::outsideVault(path);
    // The location is returned with its links unresolved, so it still starts with m_root, which
    // relativePath relies on.
    return location;
}

// Takes a location, not a vault path. Text that cannot be decoded is reported as a FileError, so
// tryReadText gives nothing for it.
QString Vault::readText(const QString &location) const
{
    const std::optional<QString> text = TextFile::decode(tree().read(relativePath(location), FileSystem::noteLimit));
    if (!text)
        throw FileError(location, QStringLiteral("The file isn't valid UTF-8 text."));
    return *text;
}

std::optional<QString> Vault::tryReadText(const QString &location) const
{
    // Only a FileError turns into nothing; other exceptions reach the caller.
    try {
        return readText(location);
    } catch (const FileError &) {
        return std::nullopt;
    }
}

QString Vault::relativePath(const QString &location) const
{
    if (location == m_root)
        return QString();
    // Cuts the root and the slash after it, so with the root "/v" the location "/v/Inbox/a.md"
    // gives "Inbox/a.md". The root "/" is itself that slash, so one character goes. The location
    // must lie under the root, as nothing checks it here.
    return location.mid(m_root == QStringLiteral("/") ? 1 : m_root.size() + 1);
}

// ---- names and folders ----

QString Vault::fileName(const QString &text)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|#^[]") + QChar(u'\0');
    QString replaced = text;
    // A forbidden character becomes a space, so "a/b" gives "a b" and adds no folder level.
    for (QChar &c : replaced)
        if (forbidden.contains(c))
            c = QLatin1Char(' ');
    QString name = Text::collapseWhiteSpace(replaced);
    // Refusing a leading dot rules out hidden names and also "..", which would lead to the parent
    // folder.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        throw VaultError::invalidName();
    // The character limit comes first, then the byte limit of 255 - 8 = 247. A name of 120
    // characters at 3 bytes each takes 360 bytes and is cut to 82 characters, 246 bytes.
    name = Text::firstCharacters(name, 120);
    // 120 characters of CJK or emoji can exceed the file system's limit on a name's bytes.
    name = Text::firstCharactersFitting(name, maxNameBytes - suffixRoom);
    // A single character too long for any name (hundreds of combining marks) leaves nothing,
    // and an empty name would make a hidden ".md" file.
    if (name.isEmpty())
        throw VaultError::invalidName();
    return name;
}

// Tries "Plan", then "Plan 2", "Plan 3" and so on, until the extension and all companion endings
// are free under the same number. A note and its companions can thus share one stem. The folder is
// a disk location, and the name is only found free, not reserved.
QString Vault::freeName(const QString &folder, const QString &base, const QString &extension,
                        const QStringList &companions)
{
    qsizetype longest = extension.toUtf8().size();
    for (const QString &companion : companions)
        longest = std::max(longest, companion.toUtf8().size());
    for (qint64 number = 1;; ++number) {
        const QString suffix = number == 1 ? QString() : QLatin1Char(' ') + QString::number(number);
        // The base is cut again for each number so that the longest ending still fits. For " 2"
        // and ".md" there are 255 - 2 - 3 = 250 bytes left. Cutting the base before adding the
        // suffix keeps the number whole.
        const qsizetype room = maxNameBytes - suffix.toUtf8().size() - longest;
        const QString stem = Text::firstCharactersFitting(base, room) + suffix;
        const auto free = [&](const QString &ending) { return !FileMove::exists(folder + QLatin1Char('/') + stem + ending); };
        if (free(extension) && std::all_of(companions.begin(), companions.end(), free))
            return stem + extension;
    }
}

void Vault::ensureFolder(const QString &path) const
{
    FileMove::makeFolders(resolve(path));
}

QString Vault::createFolder(const QString &name, const QString &parent) const
{
    const QString cleaned = fileName(name);
    // An empty parent stands for the vault's root. Only the name is cleaned; the parent is taken
    // as a path and checked by resolve.
    const QString path = parent.isEmpty() ? cleaned : parent + QLatin1Char('/') + cleaned;
    ensureFolder(path);
    return relativePath(resolve(path));
}

QString Vault::renameFolder(const QString &path, const QString &newName) const
{
    const QString location = resolve(path);
    const QString cleaned = fileName(newName);
    if (location == m_root)
        throw VaultError::invalidMove();
    // An unchanged name ends here without touching the disk.
    if (Text::exactlyEqual(cleaned, lastComponent(location)))
        return relativePath(location);
    const QString destination = parentOf(location) + QLatin1Char('/') + cleaned;
    // On this case-sensitive file system another item may hold a name that differs only in
    // case; only the folder itself (a case-insensitive volume) may stand at the destination.
    if (FileMove::exists(destination) && !sameItem(destination, location))
        throw VaultError::nameTaken();
    FileMove::withoutReplacing(location, destination);
    return relativePath(destination);
}

QString Vault::moveFolder(const QString &path, const QString &newParent) const
{
    // Compare standardised locations, so that "/Projects" cannot pass for another folder.
    const QString location = resolve(path);
    const QString parent = resolve(newParent);
    // lies also holds for equal paths, so a folder can go neither into itself nor into a folder
    // below it.
    if (location == m_root || lies(parent, location))
        throw VaultError::invalidMove();
    if (parent == parentOf(location))
        return relativePath(location);
    // The new parent is made only after the checks, so a refused move leaves no new folder behind.
    ensureFolder(newParent);
    // A folder has no extension, so the whole last component is the base, and a taken "Plan"
    // becomes "Plan 2".
    const QString name = freeName(parent, lastComponent(location), QString());
    const QString destination = parent + QLatin1Char('/') + name;
    FileMove::withoutReplacing(location, destination);
    return relativePath(destination);
}

void Vault::createStructure(const QStringList &projects, const QStringList &areas) const
{
    // The roles' fixed English names, whatever the language of the organisation.
    for (Bucket role : Bucket::structure())
        createFolder(role.rawValue(), QString());
    for (const QString &project : projects)
        createFolder(project, QStringLiteral("Projects"));
    for (const QString &area : areas)
        createFolder(area, QStringLiteral("Areas"));
}

void Vault::moveFolderToTrash(const QString &path) const
{
    const QString location = resolve(path);
    // An empty path, or one such as "Projects/..", resolves to the root, which must not go to the
    // Trash.
    if (location == m_root)
        throw VaultError::invalidMove();
    Trash::moveToTrash(location);
}

// ---- notes ----

QString Vault::createNote(const QString &title, const QString &body, const QStringList &tags,
                          const QString &folder, const QStringList &frontmatter, const QStringList &companions) const
{
    // The folder has to exist before the note can be written into it.
    ensureFolder(folder);
    const QString location = resolve(folder) + QLatin1Char('/') + noteFileName(title, folder, companions);
    TextFile::write(location, noteText(body, tags, frontmatter));
    return relativePath(location);
}

QString Vault::noteText(const QString &body, const QStringList &tags, const QStringList &frontmatter)
{
    MarkdownFile file({}, body);
    file.setTags(tags);
    // These lines are added after setTags has run, so it does not see them.
    file.frontmatter << frontmatter;
    return file.serialized();
}

QString Vault::noteFileName(const QString &title, const QString &folder, const QStringList &companions) const
{
    // Only an empty title becomes "Untitled"; one that cleans to nothing makes fileName throw.
    const QString name = fileName(title.isEmpty() ? QStringLiteral("Untitled") : title);
    return freeName(resolve(folder), name, QStringLiteral(".md"), companions);
}

QString Vault::save(const QString &noteID, const QString &body, const QStringList &tags,
                    const QString &expecting) const
{
    const QString location = resolve(noteID);
    const QString current = readText(location);
    // The whole file is compared, front matter included, so a change made elsewhere since the
    // caller read it raises a conflict and nothing is written. The returned text is what was
    // written and can serve as the next expected text.
    if (!Text::exactlyEqual(current, expecting))
        throw VaultError::conflict();
    MarkdownFile file = MarkdownFile::parse(current);
    file.body = body;
    file.setTags(tags);
    const QString text = file.serialized();
    TextFile::write(location, text);
    return text;
}

void Vault::save(const QString &noteID, const QString &body, const QStringList &tags) const
{
    const QString location = resolve(noteID);
    // Nothing is compared here: the body is replaced whatever the file holds now, while the front
    // matter comes from the file as it stands.
    MarkdownFile file = MarkdownFile::parse(readText(location));
    file.body = body;
    file.setTags(tags);
    TextFile::write(location, file.serialized());
}

QString Vault::append(const QString &text, const QString &noteID) const
{
    const QString location = resolve(noteID);
    const QString current = readText(location);
    const QString piece = appendedPiece(current, text);
    TextFile::write(location, current + piece);
    // The piece includes its separator and final line break, because removeAppended needs the
    // exact characters to take them off again.
    return piece;
}

QString Vault::appendedPiece(const QString &current, const QString &text)
{
    // Either way a blank line stands before the new text: "a" gets two line breaks and "a\n" one.
    const QString separator = current.isEmpty() || current.endsWith(QLatin1Char('\n'))
        ? QStringLiteral("\n") : QStringLiteral("\n\n");
    return separator + text + QLatin1Char('\n');
}

QString Vault::rename(const QString &noteID, const QString &newTitle) const
{
    const QString location = resolve(noteID);
    const QString cleaned = fileName(newTitle);
    // Without this early return freeName would find the note's own file in the way and give "Plan
    // 2.md" for an unchanged "Plan".
    if (Text::exactlyEqual(cleaned, stem(lastComponent(location))))
        return relativePath(location);
    const QString folder = parentOf(location);
    const QString destination = folder + QLatin1Char('/') + freeName(folder, cleaned, QStringLiteral(".md"));
    FileMove::withoutReplacing(location, destination);
    return relativePath(destination);
}

QString Vault::move(const QString &noteID, const QString &folder) const
{
    const QString location = resolve(noteID);
    ensureFolder(folder);
    const QString target = resolve(folder);
    // A name already taken in the target folder gets a number, so the returned path may differ in
    // more than its folder.
    const QString destination = target + QLatin1Char('/')
        + freeName(target, stem(lastComponent(location)), QStringLiteral(".md"));
    FileMove::withoutReplacing(location, destination);
    return relativePath(destination);
}

std::optional<QString> Vault::trash(const QString &path) const
{
    const QString location = resolve(path);
    if (location == m_root)
        throw VaultError::invalidMove();
    // A missing item is reported as a change on disk before the Trash is involved.
    if (!FileMove::exists(location))
        throw VaultError::changedSince();
    return Trash::moveToTrash(location);
}

void Vault::moveToTrash(const QString &path) const
{
    const QString location = resolve(path);
    if (location == m_root)
        throw VaultError::invalidMove();
    if (!FileMove::exists(location))
        throw VaultError::changedSince();
    Trash::moveToTrash(location);
}

// ---- undo ----

void Vault::removeAppended(const QString &piece, const QString &noteID) const
{
    const QString location = resolve(noteID);
    if (!FileMove::exists(location))
        throw VaultError::changedSince();
    const QString current = readText(location);
    // The size is checked first because right must not be asked for more than the text holds. Only
    // the end has to match, so edits further up survive: with 120 characters and a piece of 20,
    // the first 100 are kept.
    if (current.size() < piece.size()
        || !Text::exactlyEqual(QStringView(current).right(piece.size()), piece))
        throw VaultError::changedSince();
    TextFile::write(location, current.left(current.size() - piece.size()));
}

void Vault::restore(const std::optional<QString> &earlier, const QString &expecting, const QString &noteID) const
{
    const QString location = resolve(noteID);
    if (!FileMove::exists(location))
        throw VaultError::changedSince();
    const QString current = readText(location);
    if (!Text::exactlyEqual(current, expecting))
        throw VaultError::changedSince();
    // No earlier text means the note is to be gone again, so it moves to the Trash instead of
    // being emptied.
    if (earlier)
        TextFile::write(location, *earlier);
    else
        Trash::moveToTrash(location);
}

void Vault::restore(const QString &trashedPath, const QString &destination) const
{
    const QString target = resolve(destination);
    // The trashed path is a disk path outside resolve's check, so it must prove to be an item in
    // the Trash before it is moved.
    if (!Trash::isTrashedItem(trashedPath))
        throw FileError(trashedPath, QStringLiteral("It isn't an item in the Trash."));
    if (!FileMove::exists(trashedPath) || FileMove::exists(target) || target == m_root)
        throw VaultError::changedSince();
    // The folder the item came from may be gone by now.
    FileMove::makeFolders(parentOf(target));
    Trash::restore(trashedPath, target);
}

void Vault::movePath(const QString &source, const QString &destination) const
{
    const QString from = resolve(source);
    const QString to = resolve(destination);
    // Equal paths pass this check, but the next one stops them, since the destination then exists.
    if (from == m_root || (to != from && lies(to, from)))
        throw VaultError::invalidMove();
    if (!FileMove::exists(from) || FileMove::exists(to))
        throw VaultError::changedSince();
    FileMove::makeFolders(parentOf(to));
    FileMove::withoutReplacing(from, to);
}

void Vault::moveEmptyFolderToTrash(const QString &path) const
{
    const QString location = resolve(path);
    if (location == m_root)
        throw VaultError::invalidMove();
    if (!isRealFolder(location))
        throw VaultError::changedSince();
    bool empty = true;
    try {
        FileSystem::DirectoryLister lister(location);
        while (const auto entry = lister.next())
            if (entry->name[0] != '.') {
                empty = false;
                break;
            }
    } catch (const FileError &) {
        empty = false; // a listing that failed part way proves nothing
    }
    if (!empty)
        throw VaultError::changedSince();
    Trash::moveToTrash(location);
}

} // namespace zelk
