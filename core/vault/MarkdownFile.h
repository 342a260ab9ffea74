// The note file format: front matter split from the body and joined back unchanged in the
// lines the system does not own, the keys it reads (title, tags, zelk), and the read side of
// a body (prose without code, first heading, wiki links, inline tags). Pure text, no files.
#pragma once

#include "support/Regex.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace zelk {

struct MarkdownFile
{
    // The raw lines between the opening and the closing "---", untrimmed.
    QStringList frontmatter;
    // Everything after the closing "---" line, or the whole text without front matter.
    QString body;

    MarkdownFile() = default;
    MarkdownFile(QStringList frontmatter, QString body)
        : frontmatter(std::move(frontmatter)), body(std::move(body)) {}

    // Splits note file text into front matter and body.
    static MarkdownFile parse(const QString &text);
    // The number of front-matter lines of `text` (0 without front matter, also for an empty
    // block) and whether it has the block at all; cheaper than parse() when the body is not needed.
    struct Split { bool hasFrontmatter = false; qsizetype frontmatterLines = 0; qsizetype bodyStart = 0; };
    static Split locate(QStringView text);

    // The file text: the body alone when there is no front matter.
    QString serialized() const;
    // The value of the first front-matter line with exactly this key, trimmed and unquoted.
    std::optional<QString> value(QStringView key) const;
    // The front matter's tags as written (one-line bracketed form or a list of "-" lines).
    QStringList frontmatterTags() const;
    // Replaces the tags line (and its list items) with one "tags: [a, b]" line; an empty list
    // removes the key.
    void setTags(const QStringList &tags);

    struct HeadingSplit
    {
        std::optional<QString> heading;
        QString rest;
        bool operator==(const HeadingSplit &) const = default;
    };
    // The level-one heading on the body's first non-empty line, and the text after it.
    static HeadingSplit splitHeading(const QString &body);
    static QString joinHeading(const std::optional<QString> &heading, const QString &rest);

    bool operator==(const MarkdownFile &) const = default;
};

// The open task texts and the number of done task lines of a body (see TaskLine.h).
struct TaskCounts
{
    QStringList open;
    qint64 done = 0;
    bool operator==(const TaskCounts &) const = default;
};

// Reading a body as the scan does. Every operation is pure and never fails.
struct MarkdownScanner
{
    // The body without fenced code blocks (``` lines) and inline code spans.
    static QString prose(const QString &body);
    // The text of the first line that begins with "# ", trimmed.
    static std::optional<QString> firstHeading(const QString &text);
    // The wiki-link targets, trimmed, in order, repeats kept.
    static QStringList links(const QString &text);
    // The first capture group of every match of `pattern`, in order.
    static QStringList matches(const Regex &pattern, const QString &text);
    // The inline tags (without "#"), in order, repeats kept: the same as
    // matches(inlineTag(), text), scanned by hand.
    static QStringList inlineTags(QStringView text);
    // Open task texts (meta tags stripped, links shown plainly) and the done count.
    static TaskCounts tasks(const QString &text);

    // (?<![\w/#])#([\p{L}][\p{L}\p{N}_/-]*)
    static const Regex &inlineTag();
    // \[\[([^\]|#]+)(?:[#|][^\]]*)?\]\]
    static const Regex &wikilink();

    // The lines of a body: cut at LF, CR and CR LF (a CR LF pair is one break), as
    // Text::splitLinesAnyBreak cuts, but as views into the text.
    static QList<QStringView> bodyLines(QStringView text, bool keepEmpty);
};

} // namespace zelk
