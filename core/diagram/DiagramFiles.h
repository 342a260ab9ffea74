// The .canvas files of a vault: listing them newest first, creating, reading, saving with the
// check that nobody changed the file since it was read, saving a copy, renaming. Every path is
// vault-relative and goes through the vault's resolution; nothing here keeps state.
#pragma once

#include "diagram/Diagram.h"
#include "vault/Vault.h"

#include <QDateTime>
#include <vector>

namespace zelk {

struct DiagramFile
{
    // Vault-relative path with the extension as it is on disk.
    QString id;
    // The file name without its extension.
    QString title;
    // The content modification time; the first day of year 1 when the system gives none.
    QDateTime modified;

    bool operator==(const DiagramFile &) const = default;
};

// Over all three fields, like equality.
inline size_t qHash(const DiagramFile &file, size_t seed = 0)
{
    return qHashMulti(seed, file.id, file.title, file.modified);
}

struct DiagramRead
{
    Diagram diagram;
    // The file's exact text, to pass back as `expecting` on the next save.
    QString text;
};

struct DiagramFiles
{
    // Every diagram outside hidden folders, newest first (stable). Never fails.
    static std::vector<DiagramFile> diagrams(const Vault &vault);
    // An empty diagram under a free name made from the title in `folder` ("" is the root),
    // created with its parents, never over a file that appears meanwhile. Returns its
    // vault-relative path.
    static QString createDiagram(const Vault &vault, const QString &title, const QString &folder);
    // Throws VaultError, FileError (missing, unreadable, not UTF-8) or CanvasFormatError.
    static DiagramRead readDiagram(const Vault &vault, const QString &path);
    // Writes the diagram only when the file still holds `expecting` (VaultError::conflict
    // otherwise; a missing file is a FileError and is never created). Returns the text written.
    static QString saveDiagram(const Vault &vault, const QString &path, const Diagram &diagram,
                               const QString &expecting);
    // Writes `text` unchanged under a free name made from the title, in the folder of `path`,
    // never over a file that appears meanwhile. Returns the copy's vault-relative path.
    static QString saveDiagramCopy(const Vault &vault, const QString &path, const QString &text,
                                   const QString &title);
    // The same into a resolved folder inside the vault.
    static QString writeCopy(const Vault &vault, const QString &folder, const QString &text, const QString &title);
    // Moves the file to a free name made from the title in its folder (the file itself counts
    // as taken). Returns the new vault-relative path.
    static QString renameDiagram(const Vault &vault, const QString &path, const QString &title);
    // Whether `title` is the file's own title, or makes the file name it already has: renaming
    // to it would only number the file after itself. Throws VaultError::invalidName for a title
    // that gives no file name.
    static bool isOwnName(const QString &path, const QString &title);
};

} // namespace zelk
