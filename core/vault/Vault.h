// The vault: a folder of Markdown notes reached through vault-relative paths. Scans it into a
// snapshot through a parse cache shared by all copies of one value, and makes every change to
// its notes and folders with optimistic checks. It never keeps a snapshot of its own.
#pragma once

#include "support/FileSystem.h"
#include "vault/Appearance.h"
#include "vault/TaskEdit.h"
#include "vault/VaultError.h"
#include "vault/VaultSnapshot.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace zelk {

struct MailMessage;

class Vault
{
public:
    // Standardises the location ("." and ".." resolved, repeated and trailing "/" removed);
    // never touches the disk. The new value has an empty parse cache; copies share it.
    explicit Vault(const QString &root);

    const QString &root() const { return m_root; }
    // The root opened for safe reads of the vault's files (each resolved inside it, regular
    // files only, size-capped). Throws FileError when the root cannot be opened.
    FileSystem::Tree tree() const { return FileSystem::Tree(m_root); }

    // The file location of a vault-relative path. Throws VaultError::outsideVault when the path
    // leads out of the root, lexically or through a symbolic link inside the vault.
    QString resolve(const QString &path) const;
    // The text of the file at `location` (a resolved location inside the root) through the safe
    // open. Throws FileError when it cannot be read, is no regular file or is not UTF-8.
    QString readText(const QString &location) const;
    // The same, nothing where it would throw.
    std::optional<QString> tryReadText(const QString &location) const;
    // The vault-relative id of a location inside the root ("" for the root itself).
    QString relativePath(const QString &location) const;

    // Reads the whole tree into a snapshot. A note is read again only when its file's
    // modification time (to the nanosecond), size or role changed since the last scan of any
    // copy of this value. Throws FileError when a folder cannot be listed.
    VaultSnapshot scan() const;

    // Told, from the scan's threads, of each folder just before it is listed (its open
    // descriptor, ".zelk" included, before the settings in it are read), and of what it cannot
    // vouch for: anything read through a symbolic link, whose target a watch of the listed
    // folders would not see change.
    struct ScanObserver
    {
        virtual ~ScanObserver() = default;
        virtual void folderOpened(int fd) = 0;
        virtual void unwatchable() = 0;
    };
    VaultSnapshot scan(ScanObserver *observer) const;

    // ".zelk/appearance.json"; the empty record when it is missing or unreadable.
    VaultAppearance appearance() const;
    void save(const VaultAppearance &appearance) const;

    // Names and folders.
    static QString fileName(const QString &text);
    // The first name free in `folder` (a location): base + extension (".md", ".canvas", or none
    // for a folder), then base " 2", " 3"... before the extension; the base is cut at a
    // character boundary where name, number and extension would exceed 255 bytes. With
    // `companions` (".pdf"), the same name with each of those extensions must be free too.
    static QString freeName(const QString &folder, const QString &base, const QString &extension,
                            const QStringList &companions = {});
    void ensureFolder(const QString &path) const;
    QString createFolder(const QString &name, const QString &parent) const;
    void createStructure(const QStringList &projects, const QStringList &areas) const;
    QString renameFolder(const QString &path, const QString &newName) const;
    QString moveFolder(const QString &path, const QString &newParent) const;
    void moveFolderToTrash(const QString &path) const;

    // Notes.
    // `frontmatter`: further lines written after the tags line; `companions`: extensions of
    // files that will go beside the note under its name, which must be free as well.
    QString createNote(const QString &title, const QString &body, const QStringList &tags,
                       const QString &folder, const QStringList &frontmatter = {},
                       const QStringList &companions = {}) const;
    // The text createNote writes.
    static QString noteText(const QString &body, const QStringList &tags, const QStringList &frontmatter = {});
    // The file name createNote gives a note of that title in `folder` as the folder is now.
    QString noteFileName(const QString &title, const QString &folder, const QStringList &companions = {}) const;
    // Writes only when the file still holds `expecting` (else VaultError::conflict); returns
    // the text now in the file.
    QString save(const QString &noteID, const QString &body, const QStringList &tags,
                 const QString &expecting) const;
    void save(const QString &noteID, const QString &body, const QStringList &tags) const;
    // Adds appendedPiece(the note's text, `text`) at the end; returns that piece.
    QString append(const QString &text, const QString &noteID) const;
    // What an append adds to a note holding `current`: a line break before `text`, two when
    // `current` does not end with one (so a blank line comes between), and a final line break.
    static QString appendedPiece(const QString &current, const QString &text);
    QString rename(const QString &noteID, const QString &newTitle) const;
    QString move(const QString &noteID, const QString &folder) const;
    // Returns where the item landed in the Trash.
    std::optional<QString> trash(const QString &path) const;
    void moveToTrash(const QString &path) const;

    // Mail capture (MailMessage.cpp): a note for the mail in `folder`, its id recorded in the
    // ledger; nothing when the id is empty or already recorded. A failed ledger write is thrown
    // after the note was made.
    std::optional<QString> add(const MailMessage &mail, const QString &folder) const;
    // The ledger's ids; empty when it is missing or unreadable.
    QSet<QString> importedMail() const;

    // Undo operations: each refuses with changedSince unless the vault still holds what the
    // undone action left.
    void removeAppended(const QString &piece, const QString &noteID) const;
    void restore(const std::optional<QString> &earlier, const QString &expecting, const QString &noteID) const;
    void restore(const QString &trashedPath, const QString &destination) const;
    void movePath(const QString &source, const QString &destination) const;
    void moveEmptyFolderToTrash(const QString &path) const;

    // Task lines. Each re-reads the note just before writing it and finds the task's line by its
    // raw text, so a line changed elsewhere is refused (changedSince) and never overwritten.
    QString addTask(const QString &text, const std::optional<QString> &due, const QString &listName,
                    const QString &folder) const;
    void update(const TaskItem &task, const std::function<void(TaskEdit &)> &change) const;
    void remove(const TaskItem &task) const;
    // Creates a description note named after the task and turns the task into a link to it.
    QString attachNote(const TaskItem &task) const;

    // What each task write makes of the note's text `current` (nothing: no note yet), without
    // writing it; the writes above are these, applied to the note as they read it.
    static QString withTaskAdded(const std::optional<QString> &current, const QString &text,
                                 const std::optional<QString> &due);
    static QString withTaskUpdated(const QString &current, const TaskItem &task,
                                   const std::function<void(TaskEdit &)> &change);
    static QString withoutTask(const QString &current, const TaskItem &task);
    // Linked to the description note attachNote would create now.
    QString withTaskLinked(const QString &current, const TaskItem &task) const;

private:
    struct ParsedNotes;
    struct Stamp;
    struct Scan;

    // The note's text with `change` made to its lines at the task's line.
    static QString withTaskLine(const QString &current, const TaskItem &task,
                                const std::function<void(QStringList &, qsizetype)> &change);
    // The task's note written as `edited` makes it of its current text.
    void rewrite(const TaskItem &task, const std::function<QString(const QString &)> &edited) const;

    QString m_root;
    std::shared_ptr<ParsedNotes> m_parsed;
};

} // namespace zelk
