/*
 * Finds the notes that still wait to be processed, from one in-memory snapshot. A BacklinkIndex is
 * built first, in a single pass over the links, and each query then asks it about the candidates
 * left by its bucket and tag tests. The one-argument overloads build an index for a single call,
 * while the others borrow one, which has to come from the same snapshot for its answers to fit.
 */
#include "services/Sources.h"

#include <algorithm>

namespace zelk {

namespace {

bool carries(const Note &note, const QString &tag)
{
    return note.tags.contains(tag);
}


} // namespace

QString BacklinkIndex::key(const QString &name)
{
    return name.toLower().normalized(QString::NormalizationForm_C);
}

// Two slots per target are enough, since a question only excludes the note itself. If A and B both
// link to "Plan", the entry is (A, B), and asking about A still finds B. If only A links to it,
// even twice, the entry stays (A, null), which is no backlink for A.
BacklinkIndex::BacklinkIndex(const VaultSnapshot &snapshot)
{
    for (const Note &note : snapshot.notes) {
        if (note.links.isEmpty())
            continue;
        const QString id = note.id.normalized(QString::NormalizationForm_C);
        for (const QString &link : note.links) {
            auto &[first, second] = m_linkers[key(link)];
            if (first.isNull())
                first = id;
            else if (second.isNull() && first != id)
                second = id;
        }
    }
}

bool BacklinkIndex::hasBacklinks(const Note &note) const
{
    // Composed as in the constructor, or a note's link to itself could pass for another note's.
    const QString id = note.id.normalized(QString::NormalizationForm_C);
    const auto linkedBySomeoneElse = [&](const QString &name) {
        const auto found = m_linkers.constFind(name);
        return found != m_linkers.cend() && (found->first != id || !found->second.isNull());
    };
    return linkedBySomeoneElse(key(note.title)) || linkedBySomeoneElse(key(note.fileName()));
}

QList<Note> Sources::unprocessedSources(const VaultSnapshot &snapshot)
{
    return unprocessedSources(snapshot, BacklinkIndex(snapshot));
}

QList<Note> Sources::unprocessedConversations(const VaultSnapshot &snapshot)
{
    return unprocessedConversations(snapshot, BacklinkIndex(snapshot));
}

QList<Note> Sources::unprocessedSources(const VaultSnapshot &snapshot, const BacklinkIndex &backlinks)
{
    QList<Note> waiting;
    for (const Note &note : snapshot.notes) {
        // A conversation kept in the sources bucket is left to the other query, so no note appears
        // in both lists.
        if (note.bucket == Bucket::sources && !carries(note, conversationTag)
            && !backlinks.hasBacklinks(note))
            waiting.append(note);
    }
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const Note &a, const Note &b) { return a.modified > b.modified; });
    return waiting;
}

QList<Note> Sources::unprocessedConversations(const VaultSnapshot &snapshot, const BacklinkIndex &backlinks)
{
    QList<Note> waiting;
    for (const Note &note : snapshot.notes) {
        if (carries(note, conversationTag) && !carries(note, nothingToKeepTag)
            && !backlinks.hasBacklinks(note))
            waiting.append(note);
    }
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const Note &a, const Note &b) { return a.created > b.created; });
    return waiting;
}

std::optional<QDateTime> Sources::lastReview(const VaultSnapshot &snapshot)
{
    std::optional<QDateTime> latest;
    for (const Note &note : snapshot.notes) {
        if (carries(note, reviewTag) && (!latest || note.created > *latest))
            latest = note.created;
    }
    return latest;
}

} // namespace zelk
