/*
 * Reads a block of pipe-separated lines into a header, alignments and rows. parse() splits lines
 * with cells() and takes the second non-empty line as the separator; it gives up unless that line
 * consists of dash marks, one for each header cell. plain() stands apart and reduces a single cell
 * to its drawable text.
 */
#include "vault/MarkdownTable.h"

#include "support/Regex.h"
#include "support/Text.h"

namespace zelk {

QStringList MarkdownTable::cells(const QString &line)
{
    QString text = Text::trimBlanks(line);
    if (text.startsWith(QLatin1Char('|')))
        text.remove(0, 1);

    QStringList result;
    QString current;
    bool inCode = false;
    int linkDepth = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // Tested before the code and link state, so an escaped pipe stays in its cell anywhere;
        // the backslash is dropped, and "a \| b" becomes "a | b".
        if (c == QLatin1Char('\\') && i + 1 < n && text[i + 1] == QLatin1Char('|')) {
            current += QLatin1Char('|');
            ++i;
            continue;
        }
        if (c == QLatin1Char('`'))
            inCode = !inCode;
        else if (c == QLatin1Char('[') && i + 1 < n && text[i + 1] == QLatin1Char('['))
            ++linkDepth;
        else if (c == QLatin1Char(']') && i + 1 < n && text[i + 1] == QLatin1Char(']') && linkDepth > 0)
            --linkDepth;
        // An unclosed backtick or "[[" keeps the rest of the line in one cell.
        if (c == QLatin1Char('|') && !inCode && linkDepth == 0) {
            result << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // A blank remainder is no cell, so the closing pipe adds none: "| a | b |" gives two. Empty
    // cells between pipes are kept.
    if (!Text::trimBlanks(current).isEmpty())
        result << current;
    for (QString &cell : result)
        cell = Text::trimBlanks(cell);
    return result;
}

std::optional<MarkdownTable> MarkdownTable::parse(const QString &text)
{
    static const Regex separator(QStringLiteral("^:?-+:?$"));

    QStringList lines;
    for (const QString &line : Text::splitLinesAnyBreak(text)) {
        if (!line.isEmpty())
            lines << line;
    }
    if (lines.size() < 2)
        return std::nullopt;

    const QStringList marks = cells(lines[1]);
    if (marks.isEmpty())
        return std::nullopt;
    for (const QString &mark : marks) {
        if (!separator.matchesWhole(mark))
            return std::nullopt;
    }
    MarkdownTable table;
    table.header = cells(lines[0]);
    if (table.header.isEmpty() || table.header.size() != marks.size())
        return std::nullopt;

    // "---" and ":--" both mean left, "--:" right and ":-:" center.
    for (const QString &mark : marks) {
        const bool leading = mark.startsWith(QLatin1Char(':'));
        const bool trailing = mark.endsWith(QLatin1Char(':'));
        if (leading && trailing)
            table.alignments.push_back(Alignment::center);
        else if (trailing)
            table.alignments.push_back(Alignment::right);
        else
            table.alignments.push_back(Alignment::left);
    }

    // Gives each row exactly one cell per header column. Under two headers, "| a | b | c |" loses
    // "c" and "| a |" gains an empty cell.
    const qsizetype width = table.header.size();
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QStringList row = cells(lines[i]);
        if (row.size() > width)
            row.erase(row.begin() + width, row.end());
        while (row.size() < width)
            row << QString();
        table.rows.push_back(std::move(row));
    }
    return table;
}

MarkdownTable::Plain MarkdownTable::plain(const QString &cell)
{
    static const Regex wikiLink(QStringLiteral("\\[\\[(?:[^\\]|]*\\|)?([^\\]]*)\\]\\]"));

    Plain result;
    // The length test asks for something between the stars; "****" alone would pass the other two.
    result.isBold = cell.startsWith(QLatin1String("**")) && cell.endsWith(QLatin1String("**"))
        && cell.size() > 4;
    QString text = cell;
    text.remove(QLatin1String("**"));
    text.remove(QLatin1Char('`'));
    result.text = wikiLink.replaceAll(text, [](const RegexMatch &m) { return m.captured(1); });
    return result;
}

} // namespace zelk
