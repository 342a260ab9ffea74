// A note as one small self-contained HTML page, the first step of exporting it to PDF or
// DOCX. Handles the Markdown subset notes use, line by line; no styles beyond the page font.
#pragma once

#include <QString>

namespace zelk {

struct MarkdownHTML
{
    // The page of a note's title and its body (without front matter).
    static QString render(const QString &title, const QString &body);
    // The inline conversion of one line or table cell: links, bold, italic, code.
    static QString inlineHTML(const QString &text);
    // "&", "<" and ">" as entities.
    static QString escape(const QString &text);
};

} // namespace zelk
