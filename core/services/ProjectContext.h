// The Context note of a project folder: its file name and form ("zelk: true" front matter, then
// the body), how a folder finds it, the heading template in the built-in languages, the writer
// and the one-line summary. Never overwrites a user's own note that happens to be named Context.
#pragma once

#include "support/Catalog.h"
#include "support/Errors.h"
#include "vault/Language.h"
#include "vault/Note.h"
#include "vault/Vault.h"

#include <QString>
#include <optional>

namespace zelk {

// Refusal to write over a note named Context that is not the application's page.
class ProjectContextError : public Error
{
public:
    explicit ProjectContextError(const QString &noteID)
        : Error(Catalog::tr("This project already has its own note named Context. Rename that note, then try again.")),
          m_noteID(noteID) {}
    const QString &noteID() const { return m_noteID; }

private:
    QString m_noteID;
};

struct ProjectContext
{
    // The note's file name without extension.
    static inline const QString fileName = QStringLiteral("Context");

    // Four second-level headings: goal, where it stands, decisions, sources.
    static QString template_(Guide::Language language);
    // The first line that is neither empty nor a heading (nor begins with a tag), trimmed of
    // blanks, cut to `limit` characters; nothing for a context that is still empty.
    static std::optional<QString> summary(const QString &body, int limit);

    // An application page whose file name is exactly "Context".
    static bool isProjectContext(const Note &note);
    // The folder's own context note (not one of a subfolder).
    static std::optional<Note> context(const FolderNode &folder);

    // Writes `body` under the application's front matter to <folder>/Context.md, atomically, and
    // returns that id. Replaces an earlier context note; refuses with ProjectContextError when a
    // file there is not one (no "zelk: true", or not readable as text), so a user's own note is
    // never lost. Throws VaultError::outsideVault, FileError (for example a missing folder).
    static QString writeContext(const Vault &vault, const QString &body, const QString &folder);
    // The text writeContext would write there now, with its refusals, writing nothing.
    static QString contextText(const Vault &vault, const QString &body, const QString &folder);
};

} // namespace zelk
