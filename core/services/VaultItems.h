// Installed skills, note templates and colour themes: one Markdown file per item in the vault's
// hidden .zelk/skills, .zelk/templates and .zelk/themes folders, with the item file format both
// ways. `remove` deletes for good; `moveToTrash` keeps the file in the user's Trash. No gallery here.
#pragma once

#include "vault/Vault.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <vector>

namespace zelk {

struct VaultItem
{
    // The raw value is also the kind's folder inside .zelk.
    enum class Kind { skill, template_, theme };
    static constexpr std::array<Kind, 3> allKinds{Kind::skill, Kind::template_, Kind::theme};
    // The folder names below .zelk, indexed by kind.
    static constexpr std::array<QStringView, 3> rawValues{u"skills", u"templates", u"themes"};
    // "skills", "templates", "themes".
    static QString rawValue(Kind kind);
    // Exactly one of the three raw values; nothing otherwise.
    static std::optional<Kind> kindFromRawValue(QStringView rawValue);

    VaultItem(Kind kind, QString id, QString title, QString summary, QString body)
        : title(std::move(title)), summary(std::move(summary)), body(std::move(body)),
          m_kind(kind), m_id(std::move(id)) {}

    // The item in an item file's text; nothing when its first line does not begin with "# ".
    static std::optional<VaultItem> parse(Kind kind, const QString &id, const QString &text);
    // "# title\n\n> summary\n\nbody\n".
    QString fileText() const;

    Kind kind() const { return m_kind; }
    // For an installed item, its file name without ".md".
    const QString &id() const { return m_id; }

    QString title;
    QString summary;
    QString body;

    // Field by field, texts as exactly equal.
    bool operator==(const VaultItem &other) const;

private:
    Kind m_kind;
    QString m_id;
};

// The item files of a vault. Nothing is cached: every call reads the folder afresh.
struct VaultItems
{
    // The file an item names: the one the note name rule gives its id (a new item, a gallery
    // copy), or the one it was listed from, whose name its id is exactly ("a#b" is "a#b.md").
    enum class File { named, listed };

    // The installed items of `kind`, by title in Finder order (stable); unreadable files and
    // texts that are no item are left out, and a missing folder gives none. Never fails.
    static std::vector<VaultItem> list(const Vault &vault, VaultItem::Kind kind);
    // Writes the item's file atomically, creating .zelk and the kind's folder, replacing a file
    // of the same name. Throws VaultError::invalidName for an id without a file name, FileError.
    static void save(const Vault &vault, const VaultItem &item, File file = File::named);
    // Deletes the item's file for good. Throws VaultError::invalidName, or FileError when the
    // file is missing or cannot be deleted.
    static void remove(const Vault &vault, const VaultItem &item);
    // Moves the file the item was listed from into the user's Trash and returns where it now
    // lies. Throws VaultError::invalidName, or FileError when it is missing or cannot be moved.
    static QString moveToTrash(const Vault &vault, const VaultItem &item);

    // The kind's folder: <root>/.zelk/<raw value>.
    static QString folder(const Vault &vault, VaultItem::Kind kind);
    // The location of the item's file. Throws VaultError::invalidName: for a named file as the
    // name rule does, for a listed one when the id could not be a file's name (a "/", a NUL).
    static QString location(const Vault &vault, const VaultItem &item, File file = File::named);
};

} // namespace zelk
