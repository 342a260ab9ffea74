#include "services/VaultItems.h"

#include "support/RawValue.h"
#include "support/Errors.h"
#include "support/FileMove.h"
#include "support/FinderOrder.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include "support/Trash.h"

#include "support/FileSystem.h"
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace zelk {

QString VaultItem::rawValue(Kind kind)
{
    return rawValues[std::size_t(kind)].toString();
}

std::optional<VaultItem::Kind> VaultItem::kindFromRawValue(QStringView rawValue)
{
    return caseWithRawValue<Kind>(rawValue, rawValues);
}

std::optional<VaultItem> VaultItem::parse(Kind kind, const QString &id, const QString &text)
{
    const QStringList lines = Text::splitLines(text);
    if (!lines.front().startsWith(QLatin1String("# ")))
        return std::nullopt;
    const QString title = lines.front().mid(2);

    qsizetype next = 1;
    while (next < lines.size() && lines[next].isEmpty())
        ++next;
    QString summary;
    if (next < lines.size() && lines[next].startsWith(QLatin1String("> ")))
        summary = lines[next++].mid(2);

    const QString body = Text::trimWhiteSpace(lines.mid(next).join(QLatin1Char('\n')));
    return VaultItem(kind, id, title, summary, body);
}

QString VaultItem::fileText() const
{
    return QStringLiteral("# ") + title + QStringLiteral("\n\n> ") + summary + QStringLiteral("\n\n") + body
        + QLatin1Char('\n');
}

bool VaultItem::operator==(const VaultItem &other) const
{
    return m_kind == other.m_kind && Text::exactlyEqual(m_id, other.m_id) && Text::exactlyEqual(title, other.title)
        && Text::exactlyEqual(summary, other.summary) && Text::exactlyEqual(body, other.body);
}

QString VaultItems::folder(const Vault &vault, VaultItem::Kind kind)
{
    return vault.root() + QStringLiteral("/.zelk/") + VaultItem::rawValue(kind);
}

QString VaultItems::location(const Vault &vault, const VaultItem &item, File file)
{
    if (file == File::listed) {
        // A listed name is one entry of the kind's folder: it holds no "/" and no NUL.
        if (item.id().contains(QLatin1Char('/')) || item.id().contains(QChar(0)))
            throw VaultError::invalidName();
        return folder(vault, item.kind()) + QLatin1Char('/') + item.id() + QStringLiteral(".md");
    }
    // The name rule leaves no "/" and no leading ".", so the file stays in the kind's folder.
    return folder(vault, item.kind()) + QLatin1Char('/') + Vault::fileName(item.id()) + QStringLiteral(".md");
}

std::vector<VaultItem> VaultItems::list(const Vault &vault, VaultItem::Kind kind)
{
    std::vector<VaultItem> items;
    // Through the vault's safe open: the kind's folder is no link, nothing read leads out of
    // the vault, and only regular files of a sane size are read.
    const QString relative = QStringLiteral(".zelk/") + VaultItem::rawValue(kind);
    try {
        const FileSystem::Tree tree = vault.tree();
        FileSystem::DirectoryLister lister(tree.openFolder(relative), folder(vault, kind));
        // Unsorted: the file system's own order, which equal titles keep.
        while (const auto entry = lister.next()) {
            const std::optional<QString> name = entry->decoded();
            if (!name || !name->endsWith(QLatin1String(".md"), Qt::CaseSensitive))
                continue;
            const auto text = tree.tryReadText(relative + QLatin1Char('/') + *name, FileSystem::settingsLimit);
            if (!text)
                continue;
            if (auto item = VaultItem::parse(kind, name->chopped(3), *text))
                items.push_back(std::move(*item));
        }
    } catch (const FileError &) {
        // No such folder, or none that may be read: no items.
    }
    std::stable_sort(items.begin(), items.end(), [](const VaultItem &a, const VaultItem &b) {
        return FinderOrder::compare(a.title, b.title) < 0;
    });
    return items;
}

void VaultItems::save(const Vault &vault, const VaultItem &item, File file)
{
    const QString path = location(vault, item, file);
    FileMove::makeFolders(folder(vault, item.kind()));
    TextFile::write(path, item.fileText());
}

void VaultItems::remove(const Vault &vault, const VaultItem &item)
{
    const QString path = location(vault, item);
    if (::unlink(QFile::encodeName(path).constData()) != 0)
        throw FileError::fromErrno(path, errno);
}

QString VaultItems::moveToTrash(const Vault &vault, const VaultItem &item)
{
    return Trash::moveToTrash(location(vault, item, File::listed));
}

} // namespace zelk
