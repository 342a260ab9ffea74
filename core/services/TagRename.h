// Renaming a tag across the vault: inline tags in note bodies outside fenced code, and the
// front-matter tag list, where the new name merges with one the note already has. Only notes
// whose text changes are written; a new name that would break a note is refused first.
#pragma once

#include "support/Catalog.h"
#include "support/Errors.h"
#include "vault/Vault.h"
#include "vault/VaultSnapshot.h"

#include <QString>

namespace zelk {

// A new tag name that cannot stand as a tag: written as "#name" in a body and as an item of
// "tags: [a, b]" in front matter, it would split, end the list or break the line.
class TagNameError : public Error
{
public:
    TagNameError()
        : Error(Catalog::tr("A tag can't be empty or contain spaces, line breaks, commas or square brackets."))
    {}
};

struct TagRename
{
    // True when `tag` can be written as a tag: not empty, no white space or line break, no ",",
    // "[" or "]".
    static bool isValidName(QStringView tag);

    // The note's text with the tag renamed: every "#old" (any case, not part of a longer tag)
    // outside ``` fences becomes "#new" literally; front-matter tags equal to old ignoring case
    // become new, exact repeats dropped. Nothing when the text stays the same.
    static std::optional<QString> renamed(const QString &text, const QString &oldTag, const QString &newTag);

    // Renames the tag in every note of `snapshot` that carries it exactly (VaultSnapshot::
    // notesTagged order) and returns how many notes carry it. Throws TagNameError before any
    // write; stops at the first note that cannot be resolved (VaultError::outsideVault), read
    // or written (FileError), earlier notes staying renamed.
    static qsizetype renameTag(const Vault &vault, const QString &oldTag, const QString &newTag,
                               const VaultSnapshot &snapshot);
};

} // namespace zelk
