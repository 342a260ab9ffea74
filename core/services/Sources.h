// Sources intake: the special tags of imported conversations, weekly reviews and processed
// conversations, and the read-only queries of what still waits to be processed. A source stops
// waiting once another note links to it. Pure queries on a snapshot; nothing here writes.
#pragma once

#include "vault/VaultSnapshot.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace zelk {

// Answers "does any other note link to this one?" for a whole snapshot from one pass over its
// links, so that a check over every note stays linear. Agrees with VaultSnapshot::backlinks.
class BacklinkIndex
{
public:
    explicit BacklinkIndex(const VaultSnapshot &snapshot);
    bool hasBacklinks(const Note &note) const;

    // How a link text and a note's title or file name are compared: lower case, canonically
    // composed (so a decomposed accent meets its precomposed form).
    static QString key(const QString &name);

private:
    // Lower-cased (NFC) link target → the (NFC) ids of up to two notes that link to it: with
    // two, at least one of them is not the note asked about.
    QHash<QString, std::pair<QString, QString>> m_linkers;
};

struct Sources
{
    // Fixed tag names (case-sensitive, without "#"): an imported AI conversation; a finished
    // weekly review; a conversation processed without anything worth keeping.
    static inline const QString &conversationTag = VaultSnapshot::conversationTag;
    static inline const QString reviewTag = QStringLiteral("weekly-review");
    static inline const QString nothingToKeepTag = QStringLiteral("nothing-to-keep");

    // The source notes that nothing links to yet, newest change first (scan order on equal dates).
    static QList<Note> unprocessedSources(const VaultSnapshot &snapshot);
    // Imported conversations neither linked to nor marked as holding nothing to keep, newest first.
    static QList<Note> unprocessedConversations(const VaultSnapshot &snapshot);
    // The same with an index of the snapshot's links already built, for callers asking both.
    static QList<Note> unprocessedSources(const VaultSnapshot &snapshot, const BacklinkIndex &backlinks);
    static QList<Note> unprocessedConversations(const VaultSnapshot &snapshot, const BacklinkIndex &backlinks);
    // When the latest weekly review note was created; nothing when there is none.
    static std::optional<QDateTime> lastReview(const VaultSnapshot &snapshot);
};

} // namespace zelk
