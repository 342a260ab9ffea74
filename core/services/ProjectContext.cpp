/*
 * Builds, recognises and writes the Context note of a project folder. A page counts as the
 * application's own through its "zelk: true" front matter, and the same mark decides whether an
 * existing file may be replaced. writeContext gets its text from contextText, which makes that
 * check first, so a caller can preview the text and meet the same refusals without writing.
 */
#include "services/ProjectContext.h"

#include "support/FileMove.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include "vault/MarkdownFile.h"

#include <QStringList>

namespace zelk {

QString ProjectContext::template_(Guide::Language language)
{
    switch (language.value) {
    case Guide::Language::english:
        return QStringLiteral("## Goal\n\n\n## Where it stands\n\n\n## Decisions\n\n\n## Sources\n\n");
    case Guide::Language::portuguese:
        return QStringLiteral("## Objetivo\n\n\n## Como est\u00e1\n\n\n## Decis\u00f5es\n\n\n## Fontes\n\n");
    case Guide::Language::spanish:
        return QStringLiteral("## Objetivo\n\n\n## C\u00f3mo va\n\n\n## Decisiones\n\n\n## Fuentes\n\n");
    }
    // Reached only when the value is none of the three languages; the switch has no default, so
    // compilers can warn about an unhandled new one.
    return {};
}

std::optional<QString> ProjectContext::summary(const QString &body, int limit)
{
    for (const QString &line : Text::splitLines(body)) {
        const QString trimmed = Text::trimBlanks(line);
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // The limit applies after trimming, so leading blanks use up none of it.
        return Text::firstCharacters(trimmed, limit);
    }
    return std::nullopt;
}

bool ProjectContext::isProjectContext(const Note &note)
{
    // Both conditions are needed: a user's own note may be named Context, and other application
    // pages have other names.
    return note.isZelkPage && Text::exactlyEqual(note.fileName(), fileName);
}

std::optional<Note> ProjectContext::context(const FolderNode &folder)
{
    for (const Note &note : folder.notes)
        if (isProjectContext(note))
            return note;
    return std::nullopt;
}

namespace {

bool isApplicationPage(const QString &text)
{
    // Only the exact value "true" counts; a file without the key, or with another value such as
    // "yes", is treated as the user's note.
    return MarkdownFile::parse(text).value(u"zelk") == QStringLiteral("true");
}

} // namespace

QString ProjectContext::writeContext(const Vault &vault, const QString &body, const QString &folder)
{
    const QString id = folder + QLatin1Char('/') + fileName + QStringLiteral(".md");
    // Comes before the write because it throws when the file must not be replaced; the existing
    // note is then still untouched.
    const QString text = contextText(vault, body, folder);
    TextFile::write(vault.resolve(id), text);
    return id;
}

QString ProjectContext::contextText(const Vault &vault, const QString &body, const QString &folder)
{
    const QString id = folder + QLatin1Char('/') + fileName + QStringLiteral(".md");
    const QString text = MarkdownFile({QStringLiteral("zelk: true")}, body).serialized();
    const QString location = vault.resolve(id);

    // A note the user made under this name is theirs: replacing it would lose their text.
    if (FileMove::exists(location) && !FileMove::isFolder(location)) {
        // Stays empty when reading fails, and the test below then refuses: a file whose content is
        // unknown is treated as the user's own.
        std::optional<QString> existing;
        try {
            existing = vault.readText(location);
        } catch (const FileError &) {
        }
        if (!existing || !isApplicationPage(*existing))
            throw ProjectContextError(id);
    }
    return text;
}

} // namespace zelk
