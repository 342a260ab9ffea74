/*
 * Locates, reads and counts the rules in AGENTS.md. Nothing is cached: each read or count opens
 * the file again, so an edit shows at the next call.
 */
#include "ai/AIRules.h"

#include "support/FileSystem.h"
#include "support/Text.h"
#include "support/TextFile.h"

#include <QDir>

namespace zelk::AIRules {

QString url(const QString &vaultRoot)
{
    return QDir(vaultRoot).filePath(QLatin1StringView(fileName));
}

std::optional<QString> read(const QString &vaultRoot)
{
    try {
        return FileSystem::Tree(vaultRoot).tryReadText(QLatin1StringView(fileName), FileSystem::settingsLimit);
    } catch (const FileError &) {
        return std::nullopt;
    }
}

int count(const QString &vaultRoot)
{
    const QString text = read(vaultRoot).value_or(QString());
    int rules = 0;
    for (const QString &line : Text::splitLines(text)) {
        // Trimming strips a bare "- " down to "-", so a bullet without text isn't counted.
        if (Text::trimSpacesAndTabs(line).startsWith(QStringLiteral("- ")))
            ++rules;
    }
    return rules;
}

} // namespace zelk::AIRules
