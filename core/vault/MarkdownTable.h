// Pipe tables in notes: the header, column alignments and rows of one block of lines, and
// the plain text of a cell. Parsing only; drawing and HTML belong to their callers.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zelk {

struct MarkdownTable
{
    enum class Alignment { left, center, right };

    struct Plain
    {
        QString text;
        bool isBold = false;
        bool operator==(const Plain &) const = default;
    };

    QStringList header;
    std::vector<Alignment> alignments;
    std::vector<QStringList> rows;

    bool operator==(const MarkdownTable &) const = default;

    // The table of `text` (its lines joined with LF); nothing when the lines are no table.
    static std::optional<MarkdownTable> parse(const QString &text);
    // One cell's Markdown as the text to draw, and whether the whole cell is bold.
    static Plain plain(const QString &cell);
    // The trimmed cells of one line; pipes in code spans, wiki links or after "\" stay in their cell.
    static QStringList cells(const QString &line);
};

} // namespace zelk
