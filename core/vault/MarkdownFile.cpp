/*
 * Splits note text into front matter and body, edits the front matter by raw lines, and reads
 * headings, links, tags and tasks out of a body. locate() finds the block and parse() cuts it into
 * lines; value(), frontmatterTags() and setTags() work on those lines, and serialized() joins them
 * with the body again. The scanner half keeps no state beyond two compiled patterns and mostly
 * walks lines through NoteText callbacks. Only prose() removes code, and the other scanner
 * functions do not call it, so a caller who wants code ignored passes them its result.
 */
#include "vault/MarkdownFile.h"

#include "support/Text.h"
#include "vault/NoteText_p.h"
#include "vault/TaskLine.h"

#include <unicode/uchar.h>

namespace zelk {

namespace {

const QString delimiter = QStringLiteral("---");

using NoteText::trimmedBlanks;

// Blanks around the dashes are accepted on reading, but serialized() writes the bare delimiter.
bool isDelimiter(QStringView line)
{
    return trimmedBlanks(line) == delimiter;
}

// Trimmed from both ends of a tag, so work, "work" and #work all read as the same tag.
const QString tagTrimChars = QStringLiteral(" \"'#");

// The key must stand at the very start of the line, unlike in value(), which trims the key first.
// The first match counts; -1 means there is none.
qsizetype frontmatterTagsLine(const QStringList &frontmatter)
{
    for (qsizetype i = 0; i < frontmatter.size(); ++i)
        if (frontmatter[i].startsWith(QLatin1String("tags:")))
            return i;
    return -1;
}

bool isListItem(QStringView line)
{
    return trimmedBlanks(line).startsWith(QLatin1Char('-'));
}

using NoteText::codePointAt;
using NoteText::codePointBefore;
using NoteText::isWordCharacter;

// Skips leading line breaks: LF, CR and CR LF, as body lines are cut.
qsizetype skipLineBreaks(QStringView text, qsizetype i)
{
    while (i < text.size() && (text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r')))
        ++i;
    return i;
}

} // namespace

// The block must open on the first line. For "---\na: 1\n---\nHi" the result is one front-matter
// line and a bodyStart of 13, just after the closing line's line feed.
MarkdownFile::Split MarkdownFile::locate(QStringView text)
{
    Split split;
    qsizetype end = text.indexOf(QLatin1Char('\n'));
    // A text without a line feed has no front matter, even if it is just "---".
    if (end < 0 || !isDelimiter(text.left(end)))
        return split;
    qsizetype lines = 0;
    qsizetype start = end + 1;
    while (true) {
        end = text.indexOf(QLatin1Char('\n'), start);
        // The closing delimiter may be the last line and lack a line feed; the body is then empty.
        const qsizetype lineEnd = end < 0 ? text.size() : end;
        if (isDelimiter(text.mid(start, lineEnd - start))) {
            split.hasFrontmatter = true;
            split.frontmatterLines = lines;
            split.bodyStart = end < 0 ? text.size() : end + 1;
            return split;
        }
        // Without a closing delimiter the opening one is ordinary text, so a fresh Split is
        // returned and the whole text stays body.
        if (end < 0)
            return Split{};
        ++lines;
        start = end + 1;
    }
}

MarkdownFile MarkdownFile::parse(const QString &text)
{
    const Split split = locate(text);
    if (!split.hasFrontmatter)
        return MarkdownFile({}, text);
    QStringList frontmatter;
    frontmatter.reserve(split.frontmatterLines);
    qsizetype start = text.indexOf(QLatin1Char('\n')) + 1;
    for (qsizetype i = 0; i < split.frontmatterLines; ++i) {
        // The search cannot fail here: locate() counted only lines that end in a line feed, with
        // the closing delimiter after them.
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        frontmatter << text.mid(start, end - start);
        start = end + 1;
    }
    // The body is the end of the text: it holds the text's storage rather than a copy of it.
    return MarkdownFile(std::move(frontmatter), split.bodyStart < text.size() ? NoteText::sharedTail(text, split.bodyStart)
                                                                              : text.mid(split.bodyStart));
}

QString MarkdownFile::serialized() const
{
    // With no lines left the delimiters are not written either, so removing the last key also
    // removes the block.
    if (frontmatter.isEmpty())
        return body;
    // The 8 stands for two delimiters of three dashes with a line feed each, and every line adds
    // one for its own line feed.
    qsizetype size = 8 + body.size();
    for (const QString &line : frontmatter)
        size += line.size() + 1;
    QString out;
    out.reserve(size);
    out += delimiter;
    out += QLatin1Char('\n');
    for (const QString &line : frontmatter) {
        out += line;
        out += QLatin1Char('\n');
    }
    out += delimiter;
    out += QLatin1Char('\n');
    out += body;
    return out;
}

std::optional<QString> MarkdownFile::value(QStringView key) const
{
    for (const QString &line : frontmatter) {
        // Only the first colon separates key from value, so "zelk: a:b" gives "a:b". A key with
        // nothing after it gives an empty string, not a missing value.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        if (trimmedBlanks(QStringView(line).left(colon)) != key)
            continue;
        return Text::trimmedOf(trimmedBlanks(QStringView(line).mid(colon + 1)), u"\"'");
    }
    return std::nullopt;
}

QStringList MarkdownFile::frontmatterTags() const
{
    QStringList tags;
    const qsizetype at = frontmatterTagsLine(frontmatter);
    if (at < 0)
        return tags;
    const QString &line = frontmatter[at];
    const QStringView inlineValue = trimmedBlanks(QStringView(line).mid(line.indexOf(QLatin1Char(':')) + 1));
    // Text on the key's own line wins over a list below it. With tags: [work, "#home"] the
    // brackets go first, then the pieces lose blanks, quotes and "#", leaving work and home. The
    // brackets may also be absent.
    if (!inlineValue.isEmpty()) {
        const QString list = Text::trimmedOf(inlineValue, u"[]");
        for (QStringView piece : QStringView(list).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString tag = Text::trimmedOf(piece, tagTrimChars);
            if (!tag.isEmpty())
                tags << tag;
        }
        return tags;
    }
    for (qsizetype i = at + 1; i < frontmatter.size(); ++i) {
        const QStringView item = trimmedBlanks(frontmatter[i]);
        // The list ends at the first line that is not an item, which is normally the next key.
        if (!item.startsWith(QLatin1Char('-')))
            break;
        const QString tag = Text::trimmedOf(item.mid(1), tagTrimChars);
        if (!tag.isEmpty())
            tags << tag;
    }
    return tags;
}

void MarkdownFile::setTags(const QStringList &tags)
{
    const QString line = QStringLiteral("tags: [") + tags.join(QStringLiteral(", ")) + QLatin1Char(']');
    const qsizetype at = frontmatterTagsLine(frontmatter);
    if (at < 0) {
        if (!tags.isEmpty())
            frontmatter << line;
        return;
    }
    // Items below the key belong to it and must go as well, or they would be left behind under the
    // line before.
    qsizetype end = at + 1;
    while (end < frontmatter.size() && isListItem(frontmatter[end]))
        ++end;
    frontmatter.remove(at, end - at);
    // The new line takes the old one's place, so the order of the other keys does not change.
    if (!tags.isEmpty())
        frontmatter.insert(at, line);
}

MarkdownFile::HeadingSplit MarkdownFile::splitHeading(const QString &body)
{
    const QStringView text(body);
    const qsizetype start = skipLineBreaks(text, 0);
    // Without a heading the body is returned untouched, including any line breaks skipped while
    // looking.
    if (!text.mid(start).startsWith(QLatin1String("# ")))
        return {std::nullopt, body};
    // The heading line ends at the first LF or CR, as body lines are cut.
    qsizetype end = start;
    while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
        ++end;
    HeadingSplit split;
    split.heading = trimmedBlanks(text.mid(start + 2, end - start - 2)).toString();
    // All line breaks after the heading are dropped, and joinHeading() puts back one empty line:
    // "# A\n\n\nB" splits into "A" and "B" and joins as "# A\n\nB".
    split.rest = text.mid(skipLineBreaks(text, end)).toString();
    return split;
}

QString MarkdownFile::joinHeading(const std::optional<QString> &heading, const QString &rest)
{
    if (!heading)
        return rest;
    // One copy of a long body, not two.
    QString out;
    // The extra 4 covers "# " and at most two line feeds.
    out.reserve(heading->size() + rest.size() + 4);
    out += u"# ";
    out += *heading;
    out += rest.isEmpty() ? u"\n" : u"\n\n";
    out += rest;
    return out;
}

// --- MarkdownScanner ---

QList<QStringView> MarkdownScanner::bodyLines(QStringView text, bool keepEmpty)
{
    // The views point into the caller's text and are valid only as long as its storage is.
    QList<QStringView> lines;
    NoteText::forEachBodyLine(text, keepEmpty, [&](QStringView line) {
        lines << line;
        return true;
    });
    return lines;
}

QString MarkdownScanner::prose(const QString &body)
{
    // Most notes hold no code and no CR: then the prose is the body itself, shared.
    if (!body.contains(QLatin1Char('`')) && !body.contains(QLatin1Char('\r')))
        return body;

    QString joined;
    if (body.contains(QLatin1Char('\r'))) {
        joined.reserve(body.size());
        bool fenced = false;
        // A flag is needed because joined can still be empty after a kept empty line, which must
        // be followed by a line feed all the same.
        bool first = true;
        NoteText::forEachBodyLine(body, true, [&](QStringView line) {
            // Fence lines toggle the state and are dropped themselves. A fence that is never
            // closed drops everything to the end of the body.
            if (NoteText::startsWithAfterBlanks(line, QLatin1String("```")))
                fenced = !fenced;
            else if (!fenced) {
                if (!first)
                    joined += QLatin1Char('\n');
                joined += line;
                first = false;
            }
            return true;
        });
    } else {
        // LF lines only: copy the runs of kept lines whole rather than line by line.
        const QStringView text(body);
        bool fenced = false;
        bool first = true;
        // A run covers neighbouring kept lines, from the start of the first to the end of the last
        // without its line feed; -1 means no run is open.
        qsizetype runStart = -1, runEnd = -1;
        auto flush = [&] {
            if (runStart < 0)
                return;
            if (!first)
                joined += QLatin1Char('\n');
            joined += text.mid(runStart, runEnd - runStart);
            first = false;
        };
        qsizetype start = 0;
        while (true) {
            const qsizetype newline = text.indexOf(QLatin1Char('\n'), start);
            const qsizetype end = newline < 0 ? text.size() : newline;
            const QStringView line = text.mid(start, end - start);
            if (NoteText::startsWithAfterBlanks(line, QLatin1String("```"))) {
                fenced = !fenced;
            } else if (!fenced) {
                // The lines are neighbours when only one line feed lies between them. In
                // "a\n```\nx\n```\nb" the run for "a" ends at 1 and "b" starts at 12, so "a" is
                // flushed and a new run begins, giving "a\nb".
                if (runStart >= 0 && runEnd + 1 == start) {
                    runEnd = end;
                } else {
                    flush();
                    runStart = start;
                    runEnd = end;
                }
            }
            if (newline < 0)
                break;
            start = newline + 1;
        }
        // The last run has no later line to flush it.
        flush();
    }
    if (!joined.contains(QLatin1Char('`')))
        return joined;

    // Inline code spans: a backtick, a run without backtick or LF, a backtick.
    QString out;
    out.reserve(joined.size());
    const QStringView text(joined);
    // Everything before this position is already written or deliberately left out. For "a `b` c"
    // the backticks are at 2 and 4: "a " is copied, the position moves to 5, and the end adds "
    // c".
    qsizetype copied = 0;
    qsizetype i = text.indexOf(QLatin1Char('`'));
    while (i >= 0) {
        qsizetype j = i + 1;
        while (j < text.size() && text[j] != QLatin1Char('`') && text[j] != QLatin1Char('\n'))
            ++j;
        if (j < text.size() && text[j] == QLatin1Char('`')) {
            out += text.mid(copied, i - copied);
            copied = j + 1;
            i = text.indexOf(QLatin1Char('`'), j + 1);
        } else {
            // A backtick without a partner on its line stays in the text, and the search goes on
            // from the next one.
            i = text.indexOf(QLatin1Char('`'), i + 1);
        }
    }
    out += text.mid(copied);
    return out;
}

std::optional<QString> MarkdownScanner::firstHeading(const QString &text)
{
    std::optional<QString> heading;
    NoteText::forEachBodyLine(text, false, [&](QStringView line) {
        if (line.startsWith(QLatin1String("# ")))
            heading = trimmedBlanks(line.mid(2)).toString();
        // Returning false ends the walk, so a later heading cannot replace the first. Fenced lines
        // are visited too, and a "# " line in code counts unless the text went through prose().
        return !heading;
    });
    return heading;
}

QStringList MarkdownScanner::links(const QString &text)
{
    QStringList targets;
    NoteText::forEachLink(text, [&](QStringView target) { targets << target.toString(); });
    return targets;
}

QStringList MarkdownScanner::matches(const Regex &pattern, const QString &text)
{
    // Compares addresses, not patterns: only the object returned by inlineTag() takes the
    // hand-written scan, while an equal pattern built elsewhere runs through the regex.
    if (&pattern == &inlineTag())
        return inlineTags(text);
    QStringList out;
    pattern.forEachMatch(text, [&](const RegexMatch &m) {
        if (m.matched(1))
            out << m.captured(1);
        return true;
    });
    return out;
}

QStringList MarkdownScanner::inlineTags(QStringView text)
{
    QStringList tags;
    NoteText::forEachInlineTag(text, [&](QStringView tag) { tags << tag.toString(); });
    return tags;
}

TaskCounts MarkdownScanner::tasks(const QString &text)
{
    TaskCounts counts;
    if (!NoteText::mayHoldTask(text))
        return counts;
    NoteText::forEachBodyLine(text, false, [&](QStringView line) {
        const QStringView trimmed = trimmedBlanks(line);
        // The size check must come first, as it covers the indexes up to 5. Trimming beforehand
        // lets indented tasks count.
        if (trimmed.size() < 6 || trimmed[0] != QLatin1Char('-') || trimmed[1] != QLatin1Char(' ')
            || trimmed[2] != QLatin1Char('[') || trimmed[4] != QLatin1Char(']') || trimmed[5] != QLatin1Char(' '))
            return true;
        const QChar box = trimmed[3];
        // A box holding some other character, as in "- [-] ", counts neither as open nor as done.
        if (box == QLatin1Char(' '))
            counts.open << TaskLine::plainLinks(TaskLine::stripMeta(trimmed.mid(6)));
        else if (box == QLatin1Char('x') || box == QLatin1Char('X'))
            ++counts.done;
        return true;
    });
    return counts;
}

const Regex &MarkdownScanner::inlineTag()
{
    // The static keeps one object for all calls, which the address test in matches() needs.
    // "#work/a-1" matches whole; "a#b", "##x" and "#2024" do not match.
    static const Regex pattern(QStringLiteral("(?<![\\w/#])#([\\p{L}][\\p{L}\\p{N}_/-]*)"));
    return pattern;
}

const Regex &MarkdownScanner::wikilink()
{
    // The group stops at "#" or "|", so "[[Note#Part|shown]]" captures "Note". A link with no
    // target before the "#", such as "[[#Part]]", does not match.
    static const Regex pattern(QStringLiteral("\\[\\[([^\\]|#]+)(?:[#|][^\\]]*)?\\]\\]"));
    return pattern;
}

} // namespace zelk
