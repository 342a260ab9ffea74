// Task edits: every change to a task is a change to one line of one note, found again by its
// raw text just before the note is written.
#include "vault/Vault.h"

#include "support/FileMove.h"
#include "support/FreshID.h"
#include "support/Text.h"
#include "support/TextFile.h"

#include <algorithm>

namespace zelk {

namespace {

// Wider than the line feed that notes are split on: carriage return, vertical tab, form feed,
// U+0085 and the Unicode line and paragraph separators count too.
bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// The text with every line break gone: the pieces between breaks joined by single spaces.
QString withoutLineBreaks(const QString &text)
{
    QStringList pieces;
    qsizetype start = 0;
    // Runs one step past the last character so that the final piece is flushed too; the size test
    // comes first, so text[i] is not read there. Empty pieces are skipped: "a\r\n\nb" gives "a b"
    // with one space.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineBreak(text[i])) {
            if (i > start)
                pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return pieces.join(QLatin1Char(' '));
}

// 8 lower-case hexadecimal digits cut from a random UUID.
QString newBlockID()
{
    return FreshID::uuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).toLower().left(8);
}

// The last path component without its extension: "x/a.b.md" gives "a.b". A name whose only dot
// comes first, such as ".md", stays whole.
QString stemOf(const QString &id)
{
    const QString name = id.mid(id.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? name : name.left(dot);
}

} // namespace

// Works on text alone and writes nothing. The text is parsed as an open task line, so details
// typed into it become parts; a given `due` replaces one found there. Throws when the line does
// not parse.
QString Vault::withTaskAdded(const std::optional<QString> &current, const QString &text,
                             const std::optional<QString> &due)
{
    auto parts = TaskLine::parse(QStringLiteral("- [ ] ") + withoutLineBreaks(text));
    if (!parts)
        throw VaultError::invalidName();
    if (due)
        parts->due = due;
    // A start can come only from the typed text here; together with a due day it needs a block id,
    // and one already present is kept.
    if (parts->start && parts->due && !parts->block)
        parts->block = newBlockID();
    const QString line = TaskLine::render(*parts);

    // No text at all means a new note, which gets front matter; an existing but empty note gets
    // just the task line.
    if (!current)
        return QStringLiteral("---\nzelk: true\n---\n") + line + QLatin1Char('\n');
    QString content = *current;
    // Without this, the task would be glued onto an unterminated last line.
    if (!content.isEmpty() && !content.endsWith(QLatin1Char('\n')))
        content += QLatin1Char('\n');
    return content + line + QLatin1Char('\n');
}

QString Vault::addTask(const QString &text, const std::optional<QString> &due, const QString &listName,
                       const QString &folder) const
{
    const QString noteID = folder + QLatin1Char('/') + fileName(listName) + QStringLiteral(".md");
    const QString location = resolve(noteID);
    if (FileMove::exists(location)) {
        TextFile::write(location, withTaskAdded(readText(location), text, due));
    } else {
        // Built before the folders are made, so a text that is refused leaves no empty folder
        // behind.
        const QString written = withTaskAdded(std::nullopt, text, due);
        FileMove::makeFolders(location.left(location.lastIndexOf(QLatin1Char('/'))));
        TextFile::write(location, written);
    }
    return relativePath(location);
}

// Tries the recorded line number first, then the first equal line from the top: a task recorded at
// 3 is still found at 4 after a line was inserted above it. `change` runs only once a line is
// found.
QString Vault::withTaskLine(const QString &current, const TaskItem &task,
                            const std::function<void(QStringList &, qsizetype)> &change)
{
    QStringList lines = current.split(QLatin1Char('\n'));
    // Lines compare as exactly equal text: a note stored again in another normal form still
    // holds the task's line.
    const auto isTaskLine = [&task](const QString &line) { return Text::exactlyEqual(line, task.rawLine); };
    qsizetype index = -1;
    // The note may have become shorter since the scan, so the recorded number is checked against
    // the current lines.
    if (task.line >= 0 && task.line < lines.size() && isTaskLine(lines[task.line]))
        index = qsizetype(task.line);
    else if (const auto found = std::find_if(lines.cbegin(), lines.cend(), isTaskLine); found != lines.cend())
        index = found - lines.cbegin();
    if (index < 0)
        throw VaultError::changedSince();
    change(lines, index);
    return lines.join(QLatin1Char('\n'));
}

void Vault::rewrite(const TaskItem &task, const std::function<QString(const QString &)> &edited) const
{
    const QString location = resolve(task.noteID);
    if (!FileMove::exists(location))
        throw VaultError::changedSince();
    // The new text is complete before the write starts; if `edited` throws, the note stays as it
    // was.
    TextFile::write(location, edited(readText(location)));
}

// Rebuilds the whole line from the edited copy of the task; only the indent comes from the line as
// it now stands in the note.
QString Vault::withTaskUpdated(const QString &current, const TaskItem &task,
                               const std::function<void(TaskEdit &)> &change)
{
    TaskEdit edit(task);
    change(edit);
    return withTaskLine(current, task, [&edit](QStringList &lines, qsizetype index) {
        const auto located = TaskLine::parse(lines[index]);
        if (!located)
            throw VaultError::changedSince();
        TaskLine::Parts parts;
        parts.indent = located->indent;
        parts.status = edit.status;
        parts.due = edit.due;
        parts.priority = edit.priority;
        parts.reminder = edit.reminder;
        parts.duration = edit.duration;
        // Start time and calendar block follow the due day.
        if (parts.due) {
            // Clearing the due day drops start and block, and clearing the start drops the block.
            // An existing block id is reused, so moving the task to another day keeps it.
            parts.start = edit.start;
            if (parts.start)
                parts.block = edit.m_block ? edit.m_block : std::optional<QString>(newBlockID());
        }
        // Line breaks must go, since the result replaces a single entry of `lines`.
        parts.text = TaskLine::stripMeta(withoutLineBreaks(edit.text));
        lines[index] = TaskLine::render(parts);
    });
}

void Vault::update(const TaskItem &task, const std::function<void(TaskEdit &)> &change) const
{
    rewrite(task, [&](const QString &current) { return withTaskUpdated(current, task, change); });
}

QString Vault::withoutTask(const QString &current, const TaskItem &task)
{
    // The line goes together with its break: "a\nb\nc" without "b" is "a\nc".
    return withTaskLine(current, task, [](QStringList &lines, qsizetype index) { lines.removeAt(index); });
}

void Vault::remove(const TaskItem &task) const
{
    rewrite(task, [&task](const QString &current) { return withoutTask(current, task); });
}

namespace {

QString folderOf(const TaskItem &task)
{
    return task.folderPath.isEmpty() ? QStringLiteral(".") : task.folderPath;
}

// The task's text as a link to its description note `name`, its tags kept.
QString linkedText(const TaskItem &task, const QString &name)
{
    // A "]" or "|" in the title would break the link syntax, and a title equal to the name needs
    // no alias; both cases give "[[name]]", others "[[name|title]]".
    const bool plain = Text::exactlyEqual(name, task.title) || task.title.contains(QLatin1Char(']'))
        || task.title.contains(QLatin1Char('|'));
    QString text = plain ? QStringLiteral("[[") + name + QStringLiteral("]]")
                         : QStringLiteral("[[") + name + QLatin1Char('|') + task.title + QStringLiteral("]]");
    // The result replaces the task's entire text, so tags not added here would be lost.
    for (const QString &tag : task.tags)
        text += QStringLiteral(" #") + tag;
    return text;
}

} // namespace

QString Vault::withTaskLinked(const QString &current, const TaskItem &task) const
{
    const QString text = linkedText(task, stemOf(noteFileName(task.title, folderOf(task))));
    return withTaskUpdated(current, task, [&text](TaskEdit &edit) { edit.text = text; });
}

// The note is created first because the link needs the name it actually received, taken from the
// returned id.
QString Vault::attachNote(const TaskItem &task) const
{
    const QString noteID = createNote(task.title, QString(), {}, folderOf(task));
    const QString text = linkedText(task, stemOf(noteID));
    try {
        update(task, [&text](TaskEdit &edit) { edit.text = text; });
    } catch (...) {
        // Leave no description note behind for a task that could not be linked to it.
        try {
            moveToTrash(noteID);
        } catch (...) {
        }
        // Rethrows the failure of the update; one from the clean-up is swallowed above so that it
        // cannot take its place.
        throw;
    }
    return noteID;
}

} // namespace zelk
