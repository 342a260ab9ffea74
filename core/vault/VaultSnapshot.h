// The immutable result of one scan and the read-only questions asked of it (role folders,
// backlinks, notes by tag, search, tags, notes to sort, tasks). No query touches the disk or
// fails. The lookups by link, tag, path and title use indexes built on first use and shared by
// copies (a copy whose notes were changed builds its own). The scan itself lives elsewhere.
#pragma once

#include "vault/Appearance.h"
#include "vault/Note.h"
#include "vault/Organization.h"

#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace zelk {

class SearchForms;

struct VaultSnapshot
{
    // Notes of imported AI conversations carry this tag; the task list leaves them out.
    static inline const QString conversationTag = QStringLiteral("ai-conversation");

    // Every note, flat, in scan order.
    QList<Note> notes;
    // The folder tree; the root has id "".
    FolderNode root;
    Organization organization = Organization::para();
    VaultAppearance appearance;

    VaultSnapshot() : m_indexCache(newIndexCache()) {}
    // `searchForms`: the forms made for `notes` by the scan (vault/NoteSearch.h); without them
    // the search folds every text it reads.
    VaultSnapshot(QList<Note> notes, FolderNode root, Organization organization,
                  VaultAppearance appearance, std::shared_ptr<const SearchForms> searchForms = {})
        : notes(std::move(notes)), root(std::move(root)), organization(std::move(organization)),
          appearance(std::move(appearance)), m_indexCache(newIndexCache()), m_searchForms(std::move(searchForms)) {}

    // The snapshot before the first scan and when no vault is open.
    static const VaultSnapshot &empty();

    // The top-level folder that plays the role (the first in the root's order).
    std::optional<FolderNode> bucket(Bucket role) const;
    // Its path, else the organisation's place for the role (which may not exist yet).
    std::optional<QString> folder(Bucket role) const;
    // The other notes whose links name the note's title or file name (case-insensitive).
    QList<Note> backlinks(const Note &note) const;
    // The notes with a tag exactly equal to `tag`, newest first.
    QList<Note> notesTagged(QStringView tag) const;
    // Notes whose title, body or a tag contains the query ignoring case (Unicode case folding);
    // title matches first, then newest first, then in scan order.
    QList<Note> search(QStringView query) const;
    // The same order, only the page [offset, offset + limit) of it, and the number of matches.
    struct SearchPage
    {
        qsizetype total = 0;
        QList<const Note *> notes;
    };
    SearchPage searchPage(QStringView query, qsizetype offset, qsizetype limit) const;
    // The note with this id (canonically equivalent spellings equal), first in scan order.
    const Note *noteWithID(QStringView id) const;
    // The notes whose title equals `title` ignoring case, in scan order.
    QList<const Note *> notesTitled(QStringView title) const;
    // The task with this id (note id + "#" + line), first in scan order.
    const TaskItem *taskWithID(QStringView id) const;
    // Every distinct tag with its number of uses, most used first.
    QList<TagCount> tags() const;
    // Inbox and root notes not yet filed, newest first.
    QList<Note> unsorted() const;
    // Every task outside archived notes and stored AI conversations, in note order.
    QList<TaskItem> tasks() const;
    // The lower-cased (NFC) names of the notes that tasks link to.
    QSet<QString> taskNoteNames() const;

    // The search forms the scan made for the notes, if any.
    const SearchForms *searchForms() const { return m_searchForms.get(); }

    // The indexes of these notes, built on first use; shared by copies.
    struct IndexCache;

private:
    static std::shared_ptr<IndexCache> newIndexCache();
    std::shared_ptr<IndexCache> m_indexCache;
    std::shared_ptr<const SearchForms> m_searchForms;
};

} // namespace zelk
