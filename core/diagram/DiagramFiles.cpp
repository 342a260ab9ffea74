/*
 * Finds, reads and writes diagram files, with the vault turning relative paths into locations.
 * Listing walks the folders and collects files by name and time without opening their contents.
 * Creating and copying share writeCopy, which stages a hidden file and moves it to a free name;
 * renaming uses the same kind of move. Saving instead writes to the existing place, after
 * comparing the file with the text the caller last saw, so the text from readDiagram or the
 * previous save has to be handed back.
 */
#include "diagram/DiagramFiles.h"

#include "diagram/CanvasFormat.h"
#include "support/FileMove.h"
#include "support/FileSystem.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include "vault/VaultError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>

namespace zelk {

namespace {

// Includes the dot and is used for names made here; walk compares without the dot and also accepts
// other letter cases.
const QString kExtension = QStringLiteral(".canvas");

// Earlier than any real modification time, so in the newest-first order files without a time come
// last.
QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

// Ids are built from the relative path of each folder as the walk goes down, never by cutting
// a prefix off an absolute path, so the form of the root's own path cannot shift them.
void walk(const FileSystem::Tree &tree, const QString &relative, std::vector<DiagramFile> &found)
{
    struct Entry
    {
        QString name;
        bool isFolder;
        QDateTime modified;
    };
    std::vector<Entry> entries;
    {
        const QString location = relative.isEmpty() ? tree.root() : tree.root() + QLatin1Char('/') + relative;
        FileSystem::DirectoryLister lister(tree.openFolder(relative), location);
        while (const auto entry = lister.next()) {
            // Besides hidden files and folders, this keeps out the staged files of writeCopy,
            // whose names begin with a dot.
            if (entry->name[0] == '.')
                continue;
            std::optional<QString> name = entry->decoded();
            if (!name)
                continue;
            struct statx attributes {};
            // An entry can vanish between being listed and being looked at; it is then left out
            // and the walk goes on.
            if (lister.attributes(entry->name, STATX_TYPE | STATX_MTIME, attributes) != 0)
                continue;
            // The attributes describe the entry itself here, so a link to a folder is not taken
            // for a folder.
            if (S_ISDIR(attributes.stx_mode)) {
                entries.push_back({std::move(*name), true, {}});
                continue;
            }
            // Links to folders are not followed: they could lead out of the vault or in a circle.
            const bool isLink = S_ISLNK(attributes.stx_mode);
            // A second look, now at the link's target. If that fails, as for a broken link, the
            // cleared attributes carry no time, and a link with the right extension is still
            // listed, dated distantPast.
            if (isLink && lister.attributes(entry->name, STATX_TYPE | STATX_MTIME, attributes, true) != 0)
                attributes = {};
            if (isLink && S_ISDIR(attributes.stx_mode))
                continue;
            const qsizetype dot = name->lastIndexOf(QLatin1Char('.'));
            if (dot < 0 || name->mid(dot + 1).toLower() != QLatin1String("canvas"))
                continue;
            // The mask tells whether the system supplied the time at all. Seconds and nanoseconds
            // become milliseconds: 12 s and 345678901 ns give 12345.
            const QDateTime modified = (attributes.stx_mask & STATX_MTIME)
                ? QDateTime::fromMSecsSinceEpoch(qint64(attributes.stx_mtime.tv_sec) * 1000
                                                     + attributes.stx_mtime.tv_nsec / 1000000, Qt::UTC)
                : distantPast();
            entries.push_back({std::move(*name), false, modified});
        }
    }
    // Gives a fixed order whatever the file system returns. The stable sort in diagrams keeps it
    // among files with equal times.
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return Text::codePointLess(a.name, b.name); });
    for (const Entry &entry : entries) {
        const QString id = relative.isEmpty() ? entry.name : relative + QLatin1Char('/') + entry.name;
        if (entry.isFolder) {
            try {
                walk(tree, id, found);
            } catch (const FileError &) {
                // A folder that cannot be listed holds no diagram we can show.
            }
            continue;
        }
        // Cuts at the last dot, so "plan.v2.canvas" has the title "plan.v2".
        found.push_back({id, entry.name.left(entry.name.lastIndexOf(QLatin1Char('.'))), entry.modified});
    }
}

using FileSystem::parentOf;

// Name, then "Name 2", "Name 3"...; anything at the path, file, folder or link, is taken.
QString freeLocation(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + Vault::freeName(folder, name, kExtension);
}

// The folder holding the file at `path`. The root has no folder inside the vault.
QString containingFolder(const Vault &vault, const QString &path, const QString &location)
{
    if (location == vault.root())
        throw VaultError::outsideVault(path);
    return parentOf(location);
}

} // namespace

std::vector<DiagramFile> DiagramFiles::diagrams(const Vault &vault)
{
    std::vector<DiagramFile> found;
    if (!QFileInfo(vault.root()).isDir())
        return found;
    // Subfolder failures are handled inside walk, so an error arriving here concerns the root, and
    // the list is still empty.
    try {
        walk(vault.tree(), QString(), found);
    } catch (const FileError &) {
        return found;
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const DiagramFile &a, const DiagramFile &b) { return a.modified > b.modified; });
    return found;
}

QString DiagramFiles::createDiagram(const Vault &vault, const QString &title, const QString &folder)
{
    // The folder has to exist before writeCopy stages a file in it.
    vault.ensureFolder(folder);
    return writeCopy(vault, vault.resolve(folder), CanvasFormat::serialized(Diagram()), title);
}

DiagramRead DiagramFiles::readDiagram(const Vault &vault, const QString &path)
{
    const QString text = vault.readText(vault.resolve(path));
    // Parsed and returned from the same single read, so the diagram and the text to compare on
    // saving cannot belong to different states of the file.
    return {CanvasFormat::parse(text), text};
}

QString DiagramFiles::saveDiagram(const Vault &vault, const QString &path, const Diagram &diagram,
                                  const QString &expecting)
{
    const QString location = vault.resolve(path);
    const QString current = vault.readText(location);
    if (!Text::exactlyEqual(current, expecting))
        throw VaultError::conflict();
    // Serialized before the file is touched, so an error at this step leaves the old content. The
    // result is also returned because the caller needs it as `expecting` next time.
    const QString text = CanvasFormat::serialized(diagram);
    TextFile::write(location, text);
    return text;
}

QString DiagramFiles::saveDiagramCopy(const Vault &vault, const QString &path, const QString &text,
                                      const QString &title)
{
    const QString location = vault.resolve(path);
    return writeCopy(vault, containingFolder(vault, path, location), text, title);
}

QString DiagramFiles::writeCopy(const Vault &vault, const QString &folder, const QString &text, const QString &title)
{
    // Comes before the staged file is written, so a title that gives no name fails without leaving
    // anything behind.
    const QString name = Vault::fileName(title);
    // Written whole beside its place, then moved in without replacing: a file that took the free
    // name meanwhile is never overwritten, the next number is taken instead.
    const QString staged = folder + QStringLiteral("/.") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
    TextFile::write(staged, text);
    for (int attempt = 0;; ++attempt) {
        // Worked out anew on each pass, since a failed move may mean that the previous name has
        // just been taken.
        const QString destination = freeLocation(folder, name);
        try {
            FileMove::withoutReplacing(staged, destination);
            return vault.relativePath(destination);
        } catch (const FileError &) {
            // Tries again only if the name is now occupied and the staged file is still there, up
            // to 101 attempts in all. Any other failure would repeat itself, so the staged file is
            // removed and the original error passed on.
            if (attempt < 100 && FileMove::exists(destination) && FileMove::exists(staged))
                continue;
            QFile::remove(staged);
            throw;
        }
    }
}

bool DiagramFiles::isOwnName(const QString &path, const QString &title)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place does not count as the start of an extension: "a/Plan.canvas" gives
    // "Plan", but ".canvas" stays whole.
    const QString own = dot > 0 ? name.left(dot) : name;
    // The plain comparison comes first, so the file's present title is accepted without asking
    // whether a file name can be made from it.
    return Text::exactlyEqual(title, own) || Text::exactlyEqual(Vault::fileName(title), own);
}

QString DiagramFiles::renameDiagram(const Vault &vault, const QString &path, const QString &title)
{
    const QString location = vault.resolve(path);
    const QString name = Vault::fileName(title);
    const QString destination = freeLocation(containingFolder(vault, path, location), name);
    // Tried once, unlike in writeCopy: if the name is taken in the meantime, the error goes to the
    // caller and the file keeps its old name.
    FileMove::withoutReplacing(location, destination);
    return vault.relativePath(destination);
}

} // namespace zelk
