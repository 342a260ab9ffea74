// Task edits: every change to a task is a change to one line of one note, found again by its
// raw text just before the note is written.
#include "vault/Vault.h"

#include "support/FileMove.h"
#include "support/Text.h"
#include "support/TextFile.h"

#include <QUuid>

#include <algorithm>

namespace zelk {

namespace {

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
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).toLower().left(8);
}

QString stemOf(const QString &id)
{
    const QString name = id.mid(id.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? name : name.left(dot);
}

} // namespace

QString Vault::addTask(const QString &text, const std::optional<QString> &due, const QString &listName,
                       const QString &folder) const
{
    auto parts = TaskLine::parse(QStringLiteral("- [ ] ") + withoutLineBreaks(text));
    if (!parts)
        throw VaultError::invalidName();
    if (due)
        parts->due = due;
    if (parts->start && parts->due && !parts->block)
        parts->block = newBlockID();
    const QString line = TaskLine::render(*parts);

    const QString noteID = folder + QLatin1Char('/') + fileName(listName) + QStringLiteral(".md");
    const QString location = resolve(noteID);
    if (FileMove::exists(location)) {
        QString content = readText(location);
        if (!content.isEmpty() && !content.endsWith(QLatin1Char('\n')))
            content += QLatin1Char('\n');
        TextFile::write(location, content + line + QLatin1Char('\n'));
    } else {
        FileMove::makeFolders(location.left(location.lastIndexOf(QLatin1Char('/'))));
        TextFile::write(location, QStringLiteral("---\nzelk: true\n---\n") + line + QLatin1Char('\n'));
    }
    return relativePath(location);
}

void Vault::rewrite(const TaskItem &task, const std::function<void(QStringList &, qsizetype)> &change) const
{
    const QString location = resolve(task.noteID);
    if (!FileMove::exists(location))
        throw VaultError::changedSince();
    QStringList lines = readText(location).split(QLatin1Char('\n'));
    // Lines compare as exactly equal text: a note stored again in another normal form still
    // holds the task's line.
    const auto isTaskLine = [&task](const QString &line) { return Text::exactlyEqual(line, task.rawLine); };
    qsizetype index = -1;
    if (task.line >= 0 && task.line < lines.size() && isTaskLine(lines[task.line]))
        index = qsizetype(task.line);
    else if (const auto found = std::find_if(lines.cbegin(), lines.cend(), isTaskLine); found != lines.cend())
        index = found - lines.cbegin();
    if (index < 0)
        throw VaultError::changedSince();
    change(lines, index);
    TextFile::write(location, lines.join(QLatin1Char('\n')));
}

void Vault::update(const TaskItem &task, const std::function<void(TaskEdit &)> &change) const
{
    TaskEdit edit(task);
    change(edit);
    rewrite(task, [&edit](QStringList &lines, qsizetype index) {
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
            parts.start = edit.start;
            if (parts.start)
                parts.block = edit.m_block ? edit.m_block : std::optional<QString>(newBlockID());
        }
        parts.text = TaskLine::stripMeta(withoutLineBreaks(edit.text));
        lines[index] = TaskLine::render(parts);
    });
}

void Vault::remove(const TaskItem &task) const
{
    rewrite(task, [](QStringList &lines, qsizetype index) { lines.removeAt(index); });
}

QString Vault::attachNote(const TaskItem &task) const
{
    const QString folder = task.folderPath.isEmpty() ? QStringLiteral(".") : task.folderPath;
    const QString noteID = createNote(task.title, QString(), {}, folder);
    const QString name = stemOf(noteID);
    const bool plain = Text::exactlyEqual(name, task.title) || task.title.contains(QLatin1Char(']'))
        || task.title.contains(QLatin1Char('|'));
    QString text = plain ? QStringLiteral("[[") + name + QStringLiteral("]]")
                         : QStringLiteral("[[") + name + QLatin1Char('|') + task.title + QStringLiteral("]]");
    for (const QString &tag : task.tags)
        text += QStringLiteral(" #") + tag;
    try {
        update(task, [&text](TaskEdit &edit) { edit.text = text; });
    } catch (...) {
        // Leave no description note behind for a task that could not be linked to it.
        try {
            moveToTrash(noteID);
        } catch (...) {
        }
        throw;
    }
    return noteID;
}

} // namespace zelk
