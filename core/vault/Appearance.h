// The vault's appearance: folder icons and tag colours, stored as ".zelk/appearance.json".
// Icon and colour names are opaque here; screens choose and interpret them.
#pragma once

#include "support/FileSystem.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace zelk {

struct VaultAppearance
{
    // Folder id (vault-relative path) to icon name.
    QMap<QString, QString> folderIcons;
    // Tag to colour name.
    QMap<QString, QString> tagColors;

    // ".zelk/appearance.json", relative to the vault root.
    static QString fileName();

    // Compact JSON with exactly the two keys.
    QByteArray encode() const;
    // Nothing unless both keys hold objects of strings.
    static std::optional<VaultAppearance> decode(const QByteArray &json);
    // The appearance a file holds; empty when it is missing or unreadable in any way.
    static VaultAppearance read(const QString &path);
    // The vault's own file (fileName() inside `vault`), read through the vault's safe open.
    static VaultAppearance read(const FileSystem::Tree &vault);

    bool operator==(const VaultAppearance &) const = default;
};

} // namespace zelk
