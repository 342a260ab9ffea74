/*
 * Works from the strongest sign to the weakest and stops at the first match, so a folder named
 * "Trash" that carries \sent becomes sent.
 */
#include "mail/MailFolder.h"

#include "support/Text.h"

#include <initializer_list>

namespace zelk {

namespace {

struct RoleNames
{
    MailFolderRole::Value role;
    std::initializer_list<const char *> names;
};

bool inList(const QString &level, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (Text::exactlyEqual(level, QString::fromUtf8(name)))
            return true;
    return false;
}

} // namespace

MailFolderRole MailFolderRole::from(const QStringList &flags, const QString &path)
{
    const QString lower = path.toLower();
    if (lower == u"inbox")
        return inbox;
    // When a folder carries two of these flags, the order of this table decides, not the order of
    // the flags; \all shares the archive role.
    static const std::pair<const char *, Value> attributes[] = {
        {"\\sent", sent}, {"\\drafts", drafts}, {"\\trash", trash},
        {"\\junk", spam}, {"\\archive", archive}, {"\\all", archive}};
    for (const auto &[attribute, role] : attributes)
        if (flags.contains(QLatin1String(attribute)))
            return role;

    // "Work/Sent Items" gives "sent items" and so the role sent. A path made of slashes alone has
    // no levels and is compared whole, ending as other.
    const QStringList levels = lower.split(u'/', Qt::SkipEmptyParts);
    const QString level = levels.isEmpty() ? lower : levels.last();
    static const RoleNames lists[] = {
        {sent, {"sent", "sent items", "sent messages", "enviados", "enviadas", "itens enviados"}},
        {drafts, {"drafts", "rascunhos", "borradores"}},
        {trash, {"trash", "deleted", "deleted items", "deleted messages", "lixeira", "lixo", "papelera"}},
        {spam, {"spam", "junk", "junk e-mail", "bulk mail", "lixo eletrônico"}},
        {archive, {"archive", "archives", "arquivo", "arquivados", "archivo"}},
    };
    // Names are compared whole, so "lixo" is trash while "lixo eletrônico" is spam.
    for (const RoleNames &list : lists)
        if (inList(level, list.names))
            return list.role;
    return other;
}

} // namespace zelk
