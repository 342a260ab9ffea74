#include "services/TagRename.h"

#include "support/Regex.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include "vault/MarkdownFile.h"

namespace zelk {

namespace {

// "#old" in any case, not after a word character, "/" or "#", and not followed by more of a tag.
Regex tagPattern(const QString &oldTag)
{
    return Regex(QStringLiteral("(?<![\\w/#])#") + Regex::escape(oldTag) + QStringLiteral("(?![\\p{L}\\p{N}_/-])"),
                 Regex::CaseInsensitive);
}

std::optional<QString> renameIn(const QString &text, const Regex &pattern, const QString &oldTag, const QString &newTag)
{
    MarkdownFile file = MarkdownFile::parse(text);
    bool changed = false;

    // Body: lines cut at LF only (a CR stays with its line); a line that begins with ``` flips
    // the fence first, so the opening fence and the lines inside it stay as written.
    QStringList lines = Text::splitLines(file.body);
    const QString replacement = QLatin1Char('#') + newTag;
    bool inFence = false;
    for (QString &line : lines) {
        if (line.startsWith(QLatin1String("```")))
            inFence = !inFence;
        if (inFence || !line.contains(QLatin1Char('#')))
            continue;
        QString rewritten = pattern.replaceAll(line, [&](const RegexMatch &) { return replacement; });
        if (rewritten != line) {
            line = std::move(rewritten);
            changed = true;
        }
    }
    if (changed)
        file.body = lines.join(QLatin1Char('\n'));

    // Front matter: the new name takes the old one's place; where the note already had it, the
    // first occurrence stays and exact repeats go.
    const QStringList tags = file.frontmatterTags();
    if (std::any_of(tags.begin(), tags.end(), [&](const QString &t) { return Text::caseInsensitiveEqual(t, oldTag); })) {
        QStringList merged;
        for (const QString &tag : tags) {
            const QString &kept = Text::caseInsensitiveEqual(tag, oldTag) ? newTag : tag;
            if (std::none_of(merged.begin(), merged.end(), [&](const QString &m) { return Text::exactlyEqual(m, kept); }))
                merged << kept;
        }
        if (merged != tags) {
            file.setTags(merged);
            changed = true;
        }
    }

    if (!changed)
        return std::nullopt;
    return file.serialized();
}

} // namespace

bool TagRename::isValidName(QStringView tag)
{
    if (tag.isEmpty())
        return false;
    for (char32_t c : tag.toUcs4())
        if (Text::isWhiteSpace(c) || c == U',' || c == U'[' || c == U']')
            return false;
    return true;
}

std::optional<QString> TagRename::renamed(const QString &text, const QString &oldTag, const QString &newTag)
{
    return renameIn(text, tagPattern(oldTag), oldTag, newTag);
}

qsizetype TagRename::renameTag(const Vault &vault, const QString &oldTag, const QString &newTag,
                               const VaultSnapshot &snapshot)
{
    if (!isValidName(newTag))
        throw TagNameError();
    const Regex pattern = tagPattern(oldTag);
    const QList<Note> notes = snapshot.notesTagged(oldTag);
    for (const Note &note : notes) {
        const QString location = vault.resolve(note.id);
        const QString text = vault.readText(location);
        // A note that needs no change is not written, so its date and any open editor stay.
        if (const auto rewritten = renameIn(text, pattern, oldTag, newTag))
            TextFile::write(location, *rewritten);
    }
    return notes.size();
}

} // namespace zelk
