#include "diagram/DiagramFiles.h"

#include "diagram/CanvasFormat.h"
#include "support/FileMove.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include "vault/VaultError.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace zelk {

namespace {

const QString kExtension = QStringLiteral(".canvas");

QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

// Ids are built from the relative path of each folder as the walk goes down, never by cutting
// a prefix off an absolute path, so the form of the root's own path cannot shift them.
void walk(const QString &location, const QString &relative, std::vector<DiagramFile> &found)
{
    QDir dir(location);
    QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return Text::codePointLess(a.fileName(), b.fileName());
    });
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1Char('.')) || entry.isHidden())
            continue;
        const QString id = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
        if (entry.isDir()) {
            // Links to folders are not followed: they could lead out of the vault or in a circle.
            if (!entry.isSymLink())
                walk(entry.filePath(), id, found);
            continue;
        }
        const QString suffix = entry.suffix();
        if (suffix.toLower() != QLatin1String("canvas"))
            continue;
        QDateTime modified = entry.lastModified();
        modified = modified.isValid() ? modified.toUTC() : distantPast();
        found.push_back({id, name.left(name.size() - suffix.size() - 1), modified});
    }
}

QString parentOf(const QString &location)
{
    const qsizetype slash = location.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : location.left(slash);
}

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
    walk(vault.root(), QString(), found);
    std::stable_sort(found.begin(), found.end(),
                     [](const DiagramFile &a, const DiagramFile &b) { return a.modified > b.modified; });
    return found;
}

QString DiagramFiles::createDiagram(const Vault &vault, const QString &title, const QString &folder)
{
    vault.ensureFolder(folder);
    const QString name = Vault::fileName(title);
    const QString location = freeLocation(vault.resolve(folder), name);
    TextFile::write(location, CanvasFormat::serialized(Diagram()));
    return vault.relativePath(location);
}

DiagramRead DiagramFiles::readDiagram(const Vault &vault, const QString &path)
{
    const QString text = TextFile::read(vault.resolve(path));
    return {CanvasFormat::parse(text), text};
}

QString DiagramFiles::saveDiagram(const Vault &vault, const QString &path, const Diagram &diagram,
                                  const QString &expecting)
{
    const QString location = vault.resolve(path);
    const QString current = TextFile::read(location);
    if (!Text::exactlyEqual(current, expecting))
        throw VaultError::conflict();
    const QString text = CanvasFormat::serialized(diagram);
    TextFile::write(location, text);
    return text;
}

void DiagramFiles::saveDiagramCopy(const Vault &vault, const QString &path, const QString &text,
                                   const QString &title)
{
    const QString location = vault.resolve(path);
    const QString name = Vault::fileName(title);
    TextFile::write(freeLocation(containingFolder(vault, path, location), name), text);
}

QString DiagramFiles::renameDiagram(const Vault &vault, const QString &path, const QString &title)
{
    const QString location = vault.resolve(path);
    const QString name = Vault::fileName(title);
    const QString destination = freeLocation(containingFolder(vault, path, location), name);
    FileMove::withoutReplacing(location, destination);
    return vault.relativePath(destination);
}

} // namespace zelk
