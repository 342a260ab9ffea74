// The pictures notes embed, found by file name anywhere in the open vault (the vault of
// DiagramSnapshot::vault()), without regard to case, hidden files and folders skipped; read
// through the vault's safe open and decoded by Qt's readers (webp through the image format
// plugins) or, for heic, by libheif. Pictures are kept per vault and name and read again when
// their file's modification time changes; a name that found nothing is not looked for again
// until the styler's snapshot is replaced. Main thread only.
#pragma once

#include "views/editor/DrawnImage.h"

#include <QString>
#include <optional>

namespace zelk::VaultImages {

// `name` as written in the note; only its last path component counts.
std::optional<DrawnImage> image(const QString &name);
// The picture of a file's bytes; none when no reader knows them.
std::optional<QImage> decode(const QByteArray &bytes);

// How many vault walks have run (each failed or first lookup is one).
quint64 walks();
void clearCache();

} // namespace zelk::VaultImages
