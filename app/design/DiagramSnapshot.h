// Pictures of the vault's diagrams for embeds in notes: a diagram found by name (its title, or
// its vault-relative path without ".canvas") and drawn as its miniature with labels, 560 by 240
// points at two pixels per point, on the surface colour. Pictures are kept per diagram and
// appearance until the file's modification date changes; the file list is read once and kept
// until it is cleared. Main thread only; nothing here is reported, a failure is just none.
#pragma once

#include "diagram/DiagramFiles.h"
#include "vault/Vault.h"

#include <QImage>
#include <QSize>
#include <optional>

namespace zelk::DiagramSnapshot {

inline constexpr QSize size{560, 240};

// The open vault (the application model sets it): forgets the file list and every picture.
void setVault(const std::optional<Vault> &vault);
const std::optional<Vault> &vault();
// Forgets the file list, so the next lookup sees diagrams created or renamed since.
void clearFiles();

// The newest diagram whose title is exactly the name, or whose path is the name and
// ".canvas"; none without a vault or a match.
std::optional<DiagramFile> file(const QString &name);
// The picture of that diagram in the current appearance; none when there is no such file or it
// cannot be read or parsed (tried again on the next call).
std::optional<QImage> image(const QString &name);

// The picture of a diagram: its miniature with labels on the surface colour of the appearance.
QImage draw(const Diagram &diagram, bool dark);

} // namespace zelk::DiagramSnapshot
