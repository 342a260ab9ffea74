/*
 * Maps the text of a saved start route to a `Route`. The text is looked up as a whole name in a
 * fixed table first. Failing that, it is matched against three prefixes, and what follows the
 * prefix becomes the payload. Text that fits neither gives `nullopt`, so the caller picks the
 * fallback.
 */
#include "model/Route.h"

namespace zelk {

const QHash<QString, Route> &Route::named()
{
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // between calls. Plain cases convert through the one-argument constructor and have no payload.
    static const QHash<QString, Route> table = {
        {QStringLiteral("today"), today},
        {QStringLiteral("home"), home},
        {QStringLiteral("inbox"), inbox},
        {QStringLiteral("projects"), projects},
        {QStringLiteral("areas"), areas},
        {QStringLiteral("resources"), resources},
        {QStringLiteral("allNotes"), allNotes},
        {QStringLiteral("archive"), archive},
        {QStringLiteral("review"), review},
        {QStringLiteral("guides"), guides},
        {QStringLiteral("map"), map},
        {QStringLiteral("tags"), tags},
        {QStringLiteral("settings"), settings},
        {QStringLiteral("newNote"), newNote},
        {QStringLiteral("chat"), chat},
        {QStringLiteral("ai"), ai},
        {QStringLiteral("sync"), sync},
        {QStringLiteral("tasks"), tasks},
        {QStringLiteral("meetings"), meetings},
        {QStringLiteral("mail"), mail},
        {QStringLiteral("diagrams"), diagrams},
        {QStringLiteral("proposals"), proposals},
        {QStringLiteral("organization"), organization},
        {QStringLiteral("health"), health},
        {QStringLiteral("sources"), sources},
        {QStringLiteral("marketplace"), marketplace},
        // A note and a project of the sample vault.
        {QStringLiteral("note"), Route(note, QStringLiteral("Projects/Website redesign/Homepage hero.md"))},
        {QStringLiteral("project"), Route(collection, QStringLiteral("Projects/Website redesign"))},
    };
    return table;
}

std::optional<Route> Route::fromStartText(const QString &text)
{
    if (const auto found = named().constFind(text); found != named().cend())
        return *found;
    struct Prefix
    {
        QLatin1String text;
        Kind kind;
    };
    for (const Prefix &prefix : {Prefix{QLatin1String("note:"), note}, Prefix{QLatin1String("diagram:"), diagram},
                                 Prefix{QLatin1String("guide:"), guide}}) {
        // The payload is passed on unchecked: "note:a.md" drops five characters and leaves "a.md",
        // while "guide:" alone gives a guide with an empty payload.
        if (text.startsWith(prefix.text))
            return Route(prefix.kind, text.mid(prefix.text.size()));
    }
    return std::nullopt;
}

} // namespace zelk
