#include "vault/TaskLine.h"

#include "support/Text.h"
#include "vault/MarkdownFile.h"
#include "vault/NoteText_p.h"

#include <QDate>
#include <QVarLengthArray>

namespace zelk {

QString TaskItem::id() const
{
    return noteID + QLatin1Char('#') + QString::number(line);
}

namespace {

template<typename T>
size_t hashOptional(size_t seed, const std::optional<T> &value)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}


} // namespace

size_t qHash(const TaskItem &t, size_t seed)
{
    seed = qHashMulti(seed, t.noteID, t.noteTitle, t.folderPath, t.bucket, t.line, t.rawLine,
                      int(t.status.value), t.text, t.title, t.tags);
    seed = hashOptional(seed, t.due);
    seed = t.priority ? qHashMulti(seed, true, int(t.priority->value)) : qHashMulti(seed, false);
    seed = hashOptional(seed, t.reminder);
    seed = hashOptional(seed, t.duration);
    seed = hashOptional(seed, t.start);
    seed = hashOptional(seed, t.block);
    return hashOptional(seed, t.linkedNote);
}

const Regex &TaskLine::box()
{
    static const Regex pattern(QStringLiteral("^(\\s*)- \\[([ xX])\\] (.*)$"));
    return pattern;
}

const Regex &TaskLine::link()
{
    static const Regex pattern(QStringLiteral("\\[\\[([^\\]|#]+)(?:\\|([^\\]]*))?\\]\\]"));
    return pattern;
}

const Regex &TaskLine::meta()
{
    // ASCII digits only: a value in other digits is no meta tag and stays in the text, rather
    // than vanishing from the line on the next rewrite as a value nothing can read.
    static const Regex pattern(QStringLiteral(
        "(?<![\\w/#])#(status/doing|due/[0-9]{4}-[0-9]{2}-[0-9]{2}|prio/(?:high|low)"
        "|remind/[0-9]{2}:[0-9]{2}|dur/[0-9]{1,4}|at/[0-9]{2}:[0-9]{2}|block/[0-9a-f]{8})(?![\\w/-])"));
    return pattern;
}

namespace {

using MetaRanges = QVarLengthArray<std::pair<qsizetype, qsizetype>, 8>;

// The text without the meta tags at `tags` (found by NoteText::forEachMeta), white space
// collapsed; made once, at its size.
QString withoutMeta(QStringView text, const MetaRanges &tags)
{
    if (tags.isEmpty())
        return NoteText::collapsed(text.toString());
    qsizetype size = text.size();
    for (const auto &[start, end] : tags)
        size -= end - start;
    QString stripped(size, Qt::Uninitialized);
    QChar *out = stripped.data();
    qsizetype copied = 0;
    for (const auto &[start, end] : tags) {
        out = std::copy(text.begin() + copied, text.begin() + start, out);
        copied = end;
    }
    std::copy(text.begin() + copied, text.end(), out);
    return NoteText::collapsed(std::move(stripped));
}

// The parts of a line the box pattern matched; the indent only when asked for. The meta tags
// are found once, for the text without them and for their values.
TaskLine::Parts partsOf(QStringView line, const NoteText::BoxMatch &match, bool withIndent)
{
    TaskLine::Parts parts;
    if (withIndent)
        parts.indent = line.left(match.indentEnd).toString();
    const QChar boxChar = match.box;
    const QStringView rest = line.mid(match.restStart, match.restEnd - match.restStart);
    MetaRanges tags;
    NoteText::forEachMeta(rest, [&](qsizetype start, qsizetype end) { tags.append({start, end}); });
    parts.text = withoutMeta(rest, tags);
    bool doing = false;
    for (const auto &[start, end] : tags) {
        // Each of the seven forms is told by its first letters (see forEachMeta).
        const QStringView tag = rest.mid(start + 1, end - start - 1);
        switch (tag[0].unicode()) {
        case u's':
            doing = true;
            break;
        case u'd':
            if (tag[2] == QLatin1Char('e'))
                parts.due = tag.mid(4).toString();
            else
                parts.duration = Text::parseDigits(tag.mid(4));
            break;
        case u'p':
            parts.priority = TaskPriority::fromRawValue(tag.mid(5));
            break;
        case u'r':
            parts.reminder = tag.mid(7).toString();
            break;
        case u'a':
            parts.start = tag.mid(3).toString();
            break;
        case u'b':
            parts.block = tag.mid(6).toString();
            break;
        default:
            break;
        }
    }
    if (boxChar == QLatin1Char('x') || boxChar == QLatin1Char('X'))
        parts.status = TaskStatus::done;
    else
        parts.status = doing ? TaskStatus::doing : TaskStatus::todo;
    return parts;
}

} // namespace

std::optional<TaskLine::Parts> TaskLine::parse(QStringView line)
{
    // The box pattern, matched by hand: it runs on every line of every note.
    const auto match = NoteText::matchBox(line);
    if (!match)
        return std::nullopt;
    return partsOf(line, *match, true);
}

QString TaskLine::render(const Parts &parts)
{
    QString out = parts.indent;
    out += parts.status == TaskStatus::done ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ");
    out += parts.text;
    if (parts.status == TaskStatus::doing)
        out += QStringLiteral(" #status/doing");
    if (parts.due)
        out += QStringLiteral(" #due/") + *parts.due;
    if (parts.reminder)
        out += QStringLiteral(" #remind/") + *parts.reminder;
    if (parts.priority)
        out += QStringLiteral(" #prio/") + parts.priority->rawValue();
    if (parts.duration)
        out += QStringLiteral(" #dur/") + QString::number(*parts.duration);
    if (parts.start)
        out += QStringLiteral(" #at/") + *parts.start;
    if (parts.block)
        out += QStringLiteral(" #block/") + *parts.block;
    return out;
}

QString TaskLine::stripMeta(QStringView text)
{
    // The tags found first: the text without them is made once, at its size.
    MetaRanges tags;
    NoteText::forEachMeta(text, [&](qsizetype start, qsizetype end) { tags.append({start, end}); });
    return withoutMeta(text, tags);
}

QString TaskLine::plainLinks(const QString &text)
{
    if (!NoteText::holdsDoubleBracket(text))
        return text;
    // Replacing front to back gives the same text as back to front: matches never overlap.
    const QStringView view(text);
    QString out;
    qsizetype copied = 0;
    NoteText::forEachTaskLink(view, [&](const NoteText::TaskLinkMatch &m) {
        out += view.mid(copied, m.start - copied);
        out += m.aliasStart >= 0 ? view.mid(m.aliasStart, m.aliasEnd - m.aliasStart)
                                 : view.mid(m.targetStart, m.targetEnd - m.targetStart);
        copied = m.end;
    });
    if (copied == 0)
        return text;
    out += view.mid(copied);
    return out;
}

namespace {

// The task of a line the box pattern matched, added to `items` where its text is not empty;
// whether it was. With `plainText`, also its text with links shown plainly.
bool addTask(QList<TaskItem> &items, QStringView line, const NoteText::BoxMatch &match, qsizetype lineIndex,
             const QString &noteID, const QString &noteTitle, const QString &folderPath, Bucket bucket,
             QString *plainText = nullptr)
{
    TaskLine::Parts parts = partsOf(line, match, false);
    if (parts.text.isEmpty())
        return false;
    // Made in its place: a task holds many texts, each moved again by a move of the task.
    TaskItem &item = items.emplaceBack();
    item.noteID = noteID;
    item.noteTitle = noteTitle;
    item.folderPath = folderPath;
    item.bucket = bucket;
    item.line = lineIndex;
    item.rawLine = line.toString();
    item.status = parts.status;
    item.due = std::move(parts.due);
    item.priority = parts.priority;
    item.reminder = std::move(parts.reminder);
    item.duration = parts.duration;
    item.start = std::move(parts.start);
    item.block = std::move(parts.block);
    item.text = std::move(parts.text);
    // A text that ends the line (no meta tags after it, as most are) is held as the line's end.
    if (item.rawLine.size() > item.text.size() && line.endsWith(item.text))
        item.text = NoteText::sharedTail(item.rawLine, item.rawLine.size() - item.text.size());
    item.tags = MarkdownScanner::inlineTags(item.text);

    QString stripped = item.text;
    // The text is collapsed already: only taking tags out can leave white space to collapse.
    if (!item.tags.isEmpty()) {
        for (const QString &tag : std::as_const(item.tags))
            stripped.replace(QLatin1Char('#') + tag, QString());
        stripped = NoteText::collapsed(std::move(stripped));
    }
    if (stripped.startsWith(QLatin1String("[["))) {
        bool first = true;
        NoteText::forEachTaskLink(stripped, [&](const NoteText::TaskLinkMatch &m) {
            if (first && m.start == 0 && m.end == stripped.size())
                item.linkedNote = Text::trimBlanks(QStringView(stripped).mid(m.targetStart, m.targetEnd - m.targetStart));
            first = false;
        });
    }
    item.title = TaskLine::plainLinks(stripped);
    if (plainText)
        *plainText = item.tags.isEmpty() ? item.title : TaskLine::plainLinks(item.text);
    if (item.title.isEmpty())
        item.title = item.text;
    return true;
}

// Calls visit(line, index) for each line of a file text outside its front matter and code
// fences (which a text without "`" holds none of: `fences` false skips the test), cut at LF.
template<typename Visit>
void forEachTaskCandidate(QStringView text, Visit visit, bool fences = true)
{
    const MarkdownFile::Split split = MarkdownFile::locate(text);
    const qsizetype firstLine = split.hasFrontmatter ? split.frontmatterLines + 2 : 0;
    bool fenced = false;
    qsizetype index = 0;
    qsizetype start = 0;
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    while (start <= text.size()) {
        const qsizetype end = NoteText::nextBreak(units, text.size(), start, false);
        const QStringView line = text.mid(start, end - start);
        const qsizetype lineIndex = index++;
        start = end + 1;
        if (lineIndex < firstLine)
            continue;
        if (fences && NoteText::startsWithAfterBlanks(line, QLatin1String("```"))) {
            fenced = !fenced;
            continue;
        }
        if (!fenced)
            visit(line, lineIndex);
    }
}

} // namespace

QList<TaskItem> TaskLine::tasks(const QString &fileText, const QString &noteID,
                                const QString &noteTitle, const QString &folderPath, Bucket bucket)
{
    QList<TaskItem> items;
    if (!NoteText::mayHoldTask(fileText))
        return items;
    // The boxes counted first: a list of many tasks is made once, not grown and copied again.
    qsizetype boxes = 0;
    forEachTaskCandidate(fileText, [&](QStringView line, qsizetype) { boxes += NoteText::matchBox(line) ? 1 : 0; });
    items.reserve(boxes);
    forEachTaskCandidate(fileText, [&](QStringView line, qsizetype lineIndex) {
        if (const auto match = NoteText::matchBox(line))
            addTask(items, line, *match, lineIndex, noteID, noteTitle, folderPath, bucket);
    });
    return items;
}

QList<TaskItem> TaskLine::tasks(const QString &fileText, const QString &noteID, const QString &noteTitle,
                                const QString &folderPath, Bucket bucket, qsizetype boxes, TaskCounts &bodyCounts)
{
    QList<TaskItem> items;
    bodyCounts = TaskCounts();
    if (boxes == 0)
        return items;
    items.reserve(boxes);
    bodyCounts.open.reserve(boxes);
    // Without CR and "`", the body's lines are the lines after the front matter and no fence
    // hides any: a line is read once for both. Where the box pattern matches a line the body
    // scanner takes for an open task, both find the box at the same place (the blanks the one
    // trims are white space to the other) and read texts that differ at most by white space at
    // the end, which the text's collapsing drops: the open text is the task's own, links shown
    // plainly. A line the pattern refuses (a line terminator within) gets the scanner's reading.
    forEachTaskCandidate(fileText, [&](QStringView line, qsizetype lineIndex) {
        const QStringView trimmed = NoteText::trimmedBlanks(line);
        const bool bodyBox = trimmed.size() >= 6 && trimmed[0] == QLatin1Char('-') && trimmed[1] == QLatin1Char(' ')
            && trimmed[2] == QLatin1Char('[') && trimmed[4] == QLatin1Char(']') && trimmed[5] == QLatin1Char(' ');
        const QChar bodyBoxChar = bodyBox ? trimmed[3] : QChar();
        const auto match = NoteText::matchBox(line);
        QString plainText;
        const TaskItem *item = nullptr;
        if (match && addTask(items, line, *match, lineIndex, noteID, noteTitle, folderPath, bucket, &plainText))
            item = &items.constLast();
        if (bodyBoxChar == QLatin1Char('x') || bodyBoxChar == QLatin1Char('X')) {
            ++bodyCounts.done;
        } else if (bodyBoxChar == QLatin1Char(' ')) {
            if (!match) {
                bodyCounts.open << plainLinks(stripMeta(trimmed.mid(6)));
            } else if (!item) {
                bodyCounts.open << QString(); // a task line of meta tags alone
            } else {
                // Held once: the task's text (which a text without links gives back), or its
                // title where links show as their words.
                if (plainText.constData() != item->text.constData() && plainText == item->title)
                    plainText = item->title;
                bodyCounts.open << std::move(plainText);
            }
        }
    }, /*fences=*/false);
    return items;
}

std::optional<QDateTime> TaskDay::date(QStringView text, const QTimeZone &timeZone)
{
    QList<qint64> numbers;
    for (QStringView piece : text.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        // A leading "+" is accepted; a "-" cannot remain in a piece.
        if (const auto number = Text::parseInteger(piece))
            numbers << *number;
    }
    if (numbers.size() != 3)
        return std::nullopt;
    // Keep far outside any calendar's reach from overflowing the day arithmetic.
    constexpr qint64 limit = 1'000'000;
    const qint64 year = numbers[0], month = numbers[1], day = numbers[2];
    if (std::abs(year) > limit || std::abs(month) > 12 * limit || std::abs(day) > 366 * limit)
        return std::nullopt;
    // Gregorian year 0 is 1 BC, which QDate numbers -1.
    const int qtYear = year <= 0 ? int(year) - 1 : int(year);
    const QDate result = QDate(qtYear, 1, 1).addMonths(int(month - 1)).addDays(day - 1);
    if (!result.isValid())
        return std::nullopt;
    // No start without a usable time zone: an invalid date-time is no day.
    const QDateTime start = result.startOfDay(timeZone);
    if (!start.isValid())
        return std::nullopt;
    return start;
}

QString TaskDay::string(const QDateTime &date, const QTimeZone &timeZone)
{
    const QDate day = date.isValid() ? date.toTimeZone(timeZone).date() : QDate();
    int year = 0, month = 0, dayOfMonth = 0;
    if (day.isValid()) {
        year = day.year() < 0 ? day.year() + 1 : day.year();
        month = day.month();
        dayOfMonth = day.day();
    }
    return QString::asprintf("%04d-%02d-%02d", year, month, dayOfMonth);
}

} // namespace zelk
