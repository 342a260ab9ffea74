// Note queries: a few "key: value" lines that select notes by folder, tag and text, with an
// order and a count. Parsing never fails (what it does not know is ignored); running reads
// only the snapshot.
#pragma once

#include "vault/VaultSnapshot.h"

#include <QList>
#include <QString>
#include <optional>

namespace zelk {

struct NoteQuery
{
    // Notes whose folder path contains this text (case and accents ignored).
    std::optional<QString> folder;
    // Notes that carry this tag (without "#").
    std::optional<QString> tag;
    // Notes that the snapshot's search finds for this text.
    std::optional<QString> text;
    // "title", "created", or anything else for last modified.
    QString sort = QStringLiteral("modified");
    // 1 to 200.
    qint64 limit = 20;

    bool operator==(const NoteQuery &) const = default;

    static NoteQuery parse(const QString &text);
    // The matching notes in the query's order, at most `limit`; application pages never.
    QList<Note> run(const VaultSnapshot &snapshot) const;
};

} // namespace zelk
