// Hands a note or folder of the vault to the Obsidian application through its "obsidian" link,
// when the desktop has a handler for that scheme (asked of xdg-mime, without blocking), and
// otherwise shows the item in the file manager. `reveal` is the one way the application shows
// a file or folder there (the settings' "Show" too): FileManager1.ShowItems on the session bus,
// else the folder opened by the desktop. No state, no failures reported. Main thread only.
#pragma once

#include "vault/Vault.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace zelk {

struct Obsidian
{
    // obsidian://open?vault=(the vault folder's name)&file=(path), every character of the
    // values but unreserved ones and "/" percent-encoded; "vault" has no value without a vault.
    static QUrl link(const QString &path, const std::optional<Vault> &vault);
    // `path` is vault-relative, `file` the item on disk.
    static void open(const QString &path, const QString &file, const std::optional<Vault> &vault);
    // Shows the file or folder selected in the file manager, else opens the folder that holds
    // a file (or the folder itself). With `unanswered`, the folder is opened only when the
    // desktop names a file manager for folders; otherwise `unanswered` runs.
    static void reveal(const QString &file, std::function<void()> unanswered = {});
};

} // namespace zelk
