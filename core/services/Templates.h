// Note templates and journal notes: the {{date}}, {{time}} and {{title}} placeholders, the
// journal folder's name in each built-in language, week titles, and the journal note that is
// created from a template once and afterwards only found.
#pragma once

#include "vault/Language.h"
#include "vault/Vault.h"
#include "vault/VaultSnapshot.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace zelk {

struct TemplateFields
{
    // Replaces "{{date}}" (YYYY-MM-DD), then "{{time}}" (the locale's short time), then
    // "{{title}}", each literally and case-sensitively; the title goes in last, so placeholders
    // inside it stay as they are. Never fails.
    static QString fill(const QString &template_, const QString &title, const QDateTime &date,
                        const QTimeZone &timeZone = QTimeZone::systemTimeZone(),
                        const QLocale &locale = QLocale::system());
};

struct JournalNote
{
    // "Journal", "Diário", "Diario".
    static QString folderName(Guide::Language language);
    // Where both programs keep journal notes: the Resources folder (the organisation's place
    // for it when the folder is not there yet), else the Inbox, then the journal folder's name.
    static QString folder(const VaultSnapshot &snapshot, Guide::Language language);
    // "YYYY-Www" from the ISO 8601 week-numbering year and week of the moment's day.
    static QString weekTitle(const QDateTime &date, const QTimeZone &timeZone = QTimeZone::systemTimeZone());

    // The note id of <folder>/<file name of name>.md. When nothing exists there yet, the note is
    // created with the name as title and the template filled for now; an existing file or
    // folder is returned untouched. Throws VaultError::invalidName, VaultError::outsideVault,
    // and the errors of Vault::createNote. `created`, when given, tells whether it was made now.
    static QString open(const Vault &vault, const QString &name, const QString &folder, const QString &template_,
                        bool *created = nullptr);

    // The body of the installed template "daily"; empty when there is none.
    static QString dailyTemplate(const Vault &vault);
    // Today's daily note, as the Today screen and the server open it: named by today's day
    // text, in folder(snapshot, language), from the daily template. Throws as open() does.
    static QString openToday(const Vault &vault, const VaultSnapshot &snapshot, Guide::Language language,
                             bool *created = nullptr);
};

} // namespace zelk
