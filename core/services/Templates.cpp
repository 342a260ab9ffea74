/*
 * Fills note templates and finds or creates journal notes. For the daily note, openToday gathers
 * the day's name, the folder from the snapshot and the template body, then hands them to open,
 * which fills the placeholders only when the note has to be created.
 */
#include "services/Templates.h"

#include "services/VaultItems.h"
#include "support/FileMove.h"
#include "support/TimeStyle.h"
#include "vault/TaskLine.h"

namespace zelk {

QString TemplateFields::fill(const QString &template_, const QString &title, const QDateTime &date,
                             const QTimeZone &timeZone, const QLocale &locale)
{
    QString text = template_;
    text.replace(QStringLiteral("{{date}}"), TaskDay::string(date, timeZone));
    text.replace(QStringLiteral("{{time}}"), TimeStyle::shortTime(date.toTimeZone(timeZone).time(), locale));
    text.replace(QStringLiteral("{{title}}"), title);
    return text;
}

QString JournalNote::folderName(Guide::Language language)
{
    switch (language) {
    case Guide::Language::english: return QStringLiteral("Journal");
    case Guide::Language::portuguese: return QStringLiteral("Diário");
    case Guide::Language::spanish: return QStringLiteral("Diario");
    }
    // Reached only by a value that is none of the enumerators.
    return QStringLiteral("Journal");
}

QString JournalNote::folder(const VaultSnapshot &snapshot, Guide::Language language)
{
    const QString parent = snapshot.folder(Bucket::resources).value_or(snapshot.folder(Bucket::inbox).value_or(QStringLiteral("Inbox")));
    return parent + QLatin1Char('/') + folderName(language);
}

QString JournalNote::weekTitle(const QDateTime &date, const QTimeZone &timeZone)
{
    int year = 0;
    // The year comes from the week, not the calendar: 30 December 2024 gives "2025-W01". The zone
    // is applied first because it decides which day, and so which week, the moment falls in. Zero
    // padding makes W05 sort before W12 as text.
    const int week = date.toTimeZone(timeZone).date().weekNumber(&year);
    return QStringLiteral("%1-W%2").arg(year, 4, 10, QLatin1Char('0')).arg(week, 2, 10, QLatin1Char('0'));
}

QString JournalNote::open(const Vault &vault, const QString &name, const QString &folder, const QString &template_,
                          bool *created)
{
    const QString file = Vault::fileName(name) + QStringLiteral(".md");
    const QString id = folder.isEmpty() ? file : folder + QLatin1Char('/') + file;
    // The check comes before any filling, so reopening a note neither applies the template again
    // nor replaces what was written in it.
    const bool exists = FileMove::exists(vault.resolve(id));
    if (created)
        *created = !exists;
    if (exists)
        return id;
    const QString body = TemplateFields::fill(template_, name, QDateTime::currentDateTime());
    return vault.createNote(name, body, {}, folder);
}

QString JournalNote::dailyTemplate(const Vault &vault)
{
    for (const VaultItem &item : VaultItems::list(vault, VaultItem::Kind::template_))
        if (item.id() == QLatin1String("daily"))
            return item.body;
    return QString();
}

QString JournalNote::openToday(const Vault &vault, const VaultSnapshot &snapshot, Guide::Language language,
                               bool *created)
{
    return open(vault, TaskDay::string(QDateTime::currentDateTime()), folder(snapshot, language), dailyTemplate(vault),
                created);
}

} // namespace zelk
