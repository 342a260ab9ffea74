/*
 * Draws a named diagram of the current vault as a still picture and keeps it until the file's
 * modification time changes. One shared state holds the vault, the list of its diagrams, read when
 * first needed, and the finished pictures. image() goes from name to listed file to kept picture,
 * and reads and draws only when none fits. setVault() has to come first; without a vault there are
 * no pictures.
 */
#include "design/DiagramSnapshot.h"

#include "design/Appearance.h"
#include "design/DiagramThumbnail.h"
#include "design/Theme.h"

#include <QHash>
#include <QPainter>

namespace zelk::DiagramSnapshot {

namespace {

struct Picture
{
    QDateTime modified;
    QImage image;
};

struct State
{
    std::optional<Vault> vault;
    std::optional<std::vector<DiagramFile>> files;
    // By the diagram's path, with "#dark" after it for the dark appearance.
    QHash<QString, Picture> cache;
};

State &state()
{
    static State shared;
    return shared;
}

} // namespace

void setVault(const std::optional<Vault> &vault)
{
    State &s = state();
    s.vault = vault;
    s.files.reset();
    s.cache.clear();
}

const std::optional<Vault> &vault()
{
    return state().vault;
}

void clearFiles()
{
    // The pictures stay: the modification times in the next list decide which still hold.
    state().files.reset();
}

std::optional<DiagramFile> file(const QString &name)
{
    State &s = state();
    // An empty list is kept as well, so it is not read again until the list is reset.
    if (!s.files)
        s.files = s.vault ? DiagramFiles::diagrams(*s.vault) : std::vector<DiagramFile>{};
    const QString path = name + QStringLiteral(".canvas");
    for (const DiagramFile &candidate : *s.files)
        if (candidate.title == name || candidate.id == path)
            return candidate;
    return std::nullopt;
}

std::optional<QImage> image(const QString &name)
{
    State &s = state();
    if (!s.vault)
        return std::nullopt;
    const std::optional<DiagramFile> found = file(name);
    if (!found)
        return std::nullopt;
    const bool dark = Appearance::isDark();
    const QString key = dark ? found->id + QStringLiteral("#dark") : found->id;
    // The time compared is the one in the kept list, so a changed file is noticed once
    // clearFiles() has made way for a new list.
    if (const auto kept = s.cache.constFind(key); kept != s.cache.cend() && kept->modified == found->modified)
        return kept->image;
    Diagram diagram;
    try {
        diagram = DiagramFiles::readDiagram(*s.vault, found->id).diagram;
    } catch (const Error &) {
        // Nothing is stored on failure, so the next call tries again.
        return std::nullopt;
    }
    QImage picture = draw(diagram, dark);
    if (picture.isNull())
        return std::nullopt;
    s.cache.insert(key, Picture{found->modified, picture});
    return picture;
}

QImage draw(const Diagram &diagram, bool dark)
{
    // Twice the pixels at a ratio of 2: the painter below still works in units of `size`, with
    // finer detail.
    QImage picture(size * 2, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    picture.setDevicePixelRatio(2);
    picture.fill(Theme::surface().resolved(dark));
    QPainter painter(&picture);
    DiagramThumbnail::paint(painter, diagram, QRectF(QPointF(), QSizeF(size)), true, dark);
    // Ended by hand so that no painter is active on the picture when it is returned.
    painter.end();
    return picture;
}

} // namespace zelk::DiagramSnapshot
