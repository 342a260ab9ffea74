// What the detail area shows: one screen, or one folder, note, diagram or guide. Plain values,
// equal when the case and the payload text are equal; the table of names a saved start route
// is looked up in.
#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace zelk {

struct Route
{
    enum Kind : quint8 {
        today, home, inbox, projects, areas, resources, allNotes, archive, review, tasks, meetings,
        mail, diagrams, guides, map, tags, chat, ai, sync, settings, proposals, organization,
        health, sources, marketplace,
        collection, // a folder's vault-relative path
        note,       // a note's vault-relative path, with ".md"
        diagram,    // a ".canvas" file's vault-relative path
        guide,      // a built-in guide's id
        newNote,
    };

    Kind kind = today;
    // The folder, note, diagram or guide; empty for the other cases.
    QString payload;

    constexpr Route(Kind k = today) : kind(k) {}
    Route(Kind k, QString payload) : kind(k), payload(std::move(payload)) {}

    static Route folder(const QString &id) { return {collection, id}; }
    static Route noteWith(const QString &id) { return {note, id}; }
    static Route diagramAt(const QString &path) { return {diagram, path}; }
    static Route guideWith(const QString &id) { return {guide, id}; }

    bool hasPayload() const { return kind == collection || kind == note || kind == diagram || kind == guide; }

    // The 28 names a saved start route may hold.
    static const QHash<QString, Route> &named();
    // A name of the table, else "note:", "diagram:" or "guide:" and the rest (exact case).
    static std::optional<Route> fromStartText(const QString &text);

    friend bool operator==(const Route &a, const Route &b)
    {
        return a.kind == b.kind && (!a.hasPayload() || a.payload == b.payload);
    }
};

inline size_t qHash(const Route &route, size_t seed = 0)
{
    return route.hasPayload() ? qHashMulti(seed, int(route.kind), route.payload) : qHashMulti(seed, int(route.kind));
}

} // namespace zelk
