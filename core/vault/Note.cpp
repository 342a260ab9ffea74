/*
 * Derives names, previews, folder totals and hashes from the value records. Folder methods recurse
 * through the subfolders, and the hashes cover the same fields that equality compares, so a field
 * added to a record belongs in its hash as well.
 */
#include "vault/Note.h"

#include "support/Text.h"
#include "vault/MarkdownFile.h"

namespace zelk {

NoteBody NoteBody::fromUtf8(QByteArray utf8)
{
    NoteBody body;
    body.m_utf8 = std::move(utf8);
    return body;
}

size_t qHash(const NoteBody &body, size_t seed)
{
    return qHash(body.utf8(), seed);
}

QString Note::fileName() const
{
    // Without a slash lastIndexOf() gives -1, so the name starts at 0 and is the whole id.
    const QStringView name = QStringView(id).mid(id.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? name.left(dot) : name).toString();
}

QString Note::folderPath() const
{
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : id.left(slash);
}

QString Note::preview() const
{
    // text() decodes a new string on each call; the name keeps it alive for the views the loop
    // reads.
    const QString text = body.text();
    for (QStringView line : MarkdownScanner::bodyLines(text, false)) {
        QString trimmed = Text::trimBlanks(line);
        // Any line starting with "#" is passed over, with or without a space after it.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        trimmed.remove(QStringLiteral("**"));
        return Text::firstCharacters(trimmed, 160);
    }
    return QString();
}

size_t qHash(const Note &n, size_t seed)
{
    seed = qHashMulti(seed, n.id, n.url, n.title, n.body, n.tags, n.links, n.openTasks,
                      n.doneTaskCount, n.modified, n.created, n.bucket, n.isZelkPage);
    return qHashRange(n.tasks.begin(), n.tasks.end(), seed);
}

QList<Note> FolderNode::allNotes() const
{
    QList<Note> out = notes;
    for (const FolderNode &folder : folders)
        out += folder.allNotes();
    return out;
}

qsizetype FolderNode::noteCount() const
{
    qsizetype count = notes.size();
    for (const FolderNode &folder : folders)
        count += folder.noteCount();
    return count;
}

size_t qHash(const FolderNode &f, size_t seed)
{
    seed = qHashMulti(seed, f.id, f.name, f.bucket);
    seed = qHashRange(f.folders.begin(), f.folders.end(), seed);
    return qHashRange(f.notes.begin(), f.notes.end(), seed);
}

size_t qHash(const TagCount &tag, size_t seed)
{
    return qHashMulti(seed, tag.name, tag.count);
}

} // namespace zelk
