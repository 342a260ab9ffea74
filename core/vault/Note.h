// The value records of the vault: one Note per Markdown file, one FolderNode per folder and
// the tag tally. They are filled by the scan; nothing here reads files.
#pragma once

#include "vault/Bucket.h"
#include "vault/TaskLine.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace zelk {

// A note's text after the front matter. Held as UTF-8, half the room of UTF-16 for most texts
// (the bodies are most of what a snapshot holds), and decoded whenever it is asked for as text.
// A text given as UTF-16 is kept as its UTF-8 form, which is what the note's file holds.
class NoteBody
{
public:
    NoteBody() = default;
    NoteBody(const QString &text) : m_utf8(text.toUtf8()) {}
    // Bytes that are valid UTF-8 (as a read note's are), taken as they are.
    static NoteBody fromUtf8(QByteArray utf8);

    QString text() const { return QString::fromUtf8(m_utf8); }
    operator QString() const { return text(); }
    const QByteArray &utf8() const { return m_utf8; }
    bool isEmpty() const { return m_utf8.isEmpty(); }

    bool operator==(const NoteBody &) const = default;
    friend bool operator==(const NoteBody &body, const QString &text) { return body.text() == text; }
    friend bool operator==(const NoteBody &body, QStringView text) { return body.text() == text; }
    friend bool operator==(const NoteBody &body, QLatin1String text) { return body.text() == text; }

private:
    QByteArray m_utf8;
};

size_t qHash(const NoteBody &body, size_t seed = 0);

struct Note
{
    // Vault-relative path including ".md"; the note's identity.
    QString id;
    // Absolute path of the file.
    QString url;
    QString title;
    // The text after the front matter.
    NoteBody body;
    QStringList tags;
    // Wiki-link targets of the body, without alias or heading.
    QStringList links;
    QStringList openTasks;
    qint64 doneTaskCount = 0;
    QDateTime modified;
    QDateTime created;
    Bucket bucket = Bucket::other;
    // One of the application's own pages (front matter "zelk: true").
    bool isZelkPage = false;
    QList<TaskItem> tasks;

    // The last path component without its extension ("a.b" for "a.b.md").
    QString fileName() const;
    // The id without its last component ("" at the root).
    QString folderPath() const;
    // A one-line teaser of the body (first line that is no heading, "**" removed, 160 characters).
    QString preview() const;

    bool operator==(const Note &) const = default;
};

size_t qHash(const Note &note, size_t seed = 0);

struct FolderNode
{
    // Vault-relative folder path; "" for the root.
    QString id;
    // The folder's own name: for the root of a scanned vault the vault folder's name, "" for
    // the root of the empty snapshot.
    QString name;
    Bucket bucket = Bucket::other;
    QList<FolderNode> folders;
    QList<Note> notes;

    // Own notes first, then each subfolder's, depth first.
    QList<Note> allNotes() const;
    qsizetype noteCount() const;

    bool operator==(const FolderNode &) const = default;
};

size_t qHash(const FolderNode &folder, size_t seed = 0);

struct TagCount
{
    // The tag as written in the notes.
    QString name;
    qint64 count = 0;

    const QString &id() const { return name; }
    bool operator==(const TagCount &) const = default;
};

size_t qHash(const TagCount &tag, size_t seed = 0);

} // namespace zelk
