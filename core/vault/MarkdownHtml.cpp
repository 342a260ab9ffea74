/*
 * Builds the page as one growing HTML string: render() walks the body's lines with a single index
 * and hands finished pieces to a Page. Block kinds are tested in a fixed order, fenced code, then
 * tables, headings, bullets and numbered items, with quotes and paragraphs last. The title and
 * fenced code are only escaped; other text goes through inlineHTML(), which escapes before it adds
 * tags. A list stays open from item to item, so a branch that writes anything else must close it
 * first.
 */
#include "vault/MarkdownHtml.h"

#include "support/Regex.h"
#include "support/Text.h"
#include "vault/MarkdownTable.h"
#include "vault/TaskLine.h"

#include <unicode/uchar.h>

namespace zelk {

namespace {

// Accepts characters with a Unicode numeric value, not just 0 to 9, up to the first dot and the
// space after it. "12. Milk" has its dot at 2, so textStart becomes 4; on false textStart is left
// as it was.
bool beginsWithNumber(const QString &line, qsizetype &textStart)
{
    const qsizetype dot = line.indexOf(QLatin1Char('.'));
    // A dot below 1 covers both no dot at all (-1) and nothing before it (0).
    if (dot < 1 || dot + 1 >= line.size() || line[dot + 1] != QLatin1Char(' '))
        return false;
    for (qsizetype i = 0; i < dot; ++i) {
        char32_t c = line[i].unicode();
        // Numbers beyond U+FFFF take two units, which have a numeric value only when joined; the
        // extra step skips the second half.
        if (line[i].isHighSurrogate() && i + 1 < dot && line[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(line[i], line[i + 1]);
            ++i;
        }
        if (u_getNumericValue(UChar32(c)) == U_NO_NUMERIC_VALUE)
            return false;
    }
    textStart = dot + 2;
    return true;
}

class Page
{
public:
    void closeList()
    {
        if (!m_list.isEmpty()) {
            m_html += QLatin1String("</") + m_list + QLatin1Char('>');
            m_list.clear();
        }
    }
    // Successive items with the same tag share one list; a different tag ends the open list before
    // starting its own.
    void openList(QLatin1String tag)
    {
        if (!m_list.isEmpty() && m_list != tag)
            closeList();
        if (m_list.isEmpty()) {
            m_html += QLatin1Char('<') + tag + QLatin1Char('>');
            m_list = tag;
        }
    }
    // `inner` goes in as it is, so callers pass text that is already escaped or converted.
    void element(QLatin1String tag, const QString &inner)
    {
        m_html += QLatin1Char('<') + tag + QLatin1Char('>') + inner + QLatin1String("</") + tag + QLatin1Char('>');
    }
    // Appending here bypasses the list state, so call closeList() before writing a block this way.
    QString &html() { return m_html; }

private:
    QString m_html;
    // Tag of the open list, empty while none is open. One name is enough because lists are never
    // nested.
    QString m_list;
};

// Expects any open list to be closed already. Rows need no padding here, since
// MarkdownTable::parse() gives them the header's width.
void appendTable(Page &page, const MarkdownTable &table)
{
    QString &html = page.html();
    html += QLatin1String(R"(<table border="1" cellpadding="4" cellspacing="0"><tr>)");
    for (const QString &cell : table.header)
        html += QLatin1String("<th>") + MarkdownHTML::inlineHTML(cell) + QLatin1String("</th>");
    html += QLatin1String("</tr>");
    for (const QStringList &row : table.rows) {
        html += QLatin1String("<tr>");
        for (const QString &cell : row)
            html += QLatin1String("<td>") + MarkdownHTML::inlineHTML(cell) + QLatin1String("</td>");
        html += QLatin1String("</tr>");
    }
    html += QLatin1String("</table>");
}

} // namespace

QString MarkdownHTML::escape(const QString &text)
{
    QString out = text;
    // The ampersand goes first; otherwise "<" would become "&lt;" and then "&amp;lt;".
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

QString MarkdownHTML::inlineHTML(const QString &text)
{
    // The part before a pipe is matched but not captured: "[[a|b]]" shows "b", "[[a]]" shows "a".
    static const Regex wikiLink(QStringLiteral("\\[\\[(?:[^\\]|]*\\|)?([^\\]]*)\\]\\]"));
    static const Regex link(QStringLiteral("\\[([^\\]]+)\\]\\((https?://[^)\\s]+)\\)"));
    static const Regex bold(QStringLiteral("\\*\\*(.+?)\\*\\*"));
    // The stars may not touch a word character or another star on their outer side, so "2*3*4"
    // stays as typed.
    static const Regex italic(QStringLiteral("(?<![*\\w])\\*([^*\\n]+)\\*(?![*\\w])"));
    static const Regex code(QStringLiteral("`([^`]+)`"));
    // Addresses wait behind these marks while the emphasis and code steps run, so that an
    // address holding "*" or "`" keeps its characters instead of gaining tags.
    static const QChar openMark(0xFDD0);
    static const QChar closeMark(0xFDD1);

    // Escaping has to come before the steps below, or their own tags would be escaped too.
    QString html = escape(text);
    html = wikiLink.replaceAll(html, [](const RegexMatch &m) { return m.captured(1); });

    QStringList addresses;
    // If the text already holds the opening mark, the restoring loop could not tell it from its
    // own, so addresses are then put in directly.
    const bool protect = !html.contains(openMark);
    html = link.replaceAll(html, [&](const RegexMatch &m) {
        QString address = m.captured(2);
        // escape() leaves double quotes alone, but here one would end the href attribute.
        address.replace(QLatin1Char('"'), QLatin1String("&quot;"));
        if (protect) {
            addresses << address;
            // The mark carries the address's place in the list: the first link gets 0 between the
            // two marks.
            address = openMark + QString::number(addresses.size() - 1) + closeMark;
        }
        return QLatin1String("<a href=\"") + address + QLatin1String("\">") + m.captured(1) + QLatin1String("</a>");
    });
    html = bold.replaceAll(html, [](const RegexMatch &m) {
        return QLatin1String("<b>") + m.captured(1) + QLatin1String("</b>");
    });
    html = italic.replaceAll(html, [](const RegexMatch &m) {
        return QLatin1String("<i>") + m.captured(1) + QLatin1String("</i>");
    });
    html = code.replaceAll(html, [](const RegexMatch &m) {
        return QLatin1String("<code>") + m.captured(1) + QLatin1String("</code>");
    });

    // A filled list means the text had no opening mark of its own, so each one met here came from
    // the link step and has its closing mark.
    if (!addresses.isEmpty()) {
        QString restored;
        restored.reserve(html.size());
        for (qsizetype i = 0; i < html.size(); ++i) {
            if (html[i] == openMark) {
                const qsizetype end = html.indexOf(closeMark, i);
                restored += addresses.value(html.mid(i + 1, end - i - 1).toInt());
                // Stops on the closing mark; the loop's own increment then steps past it.
                i = end;
            } else {
                restored += html[i];
            }
        }
        html = restored;
    }
    return html;
}

QString MarkdownHTML::render(const QString &title, const QString &body)
{
    Page page;
    page.html() = QLatin1String(R"(<html><head><meta charset="utf-8"></head><body style="font-family: Helvetica; font-size: 12pt"><h1>)")
        + escape(title) + QLatin1String("</h1>");

    const QStringList lines = Text::splitLines(body);
    const QLatin1String fence("```");
    qsizetype i = 0;
    while (i < lines.size()) {
        // Refers into the constant `lines`, so it still names this line after `i` has moved on.
        const QString &line = lines[i];

        // Whatever follows the opening backticks is dropped. Without a closing fence the block
        // runs to the end of the body.
        if (line.startsWith(fence)) {
            page.closeList();
            QStringList code;
            ++i;
            while (i < lines.size() && !lines[i].startsWith(fence))
                code << escape(lines[i++]);
            ++i; // the closing fence, when there is one
            page.element(QLatin1String("pre"), code.join(QLatin1Char('\n')));
            continue;
        }

        // A table needs at least two lines, so a pipe line at the very end of the body falls
        // through and becomes a paragraph.
        if (line.startsWith(QLatin1Char('|')) && i + 1 < lines.size()) {
            QStringList block;
            while (i < lines.size() && lines[i].startsWith(QLatin1Char('|')))
                block << lines[i++];
            page.closeList();
            // The whole run of pipe lines is consumed by now, so a block that is no table is
            // written as one paragraph per line and not read again.
            if (const auto table = MarkdownTable::parse(block.join(QLatin1Char('\n')))) {
                appendTable(page, *table);
            } else {
                for (const QString &row : block)
                    page.element(QLatin1String("p"), inlineHTML(row));
            }
            continue;
        }

        // Advances before the single-line branches, so that each of them can simply continue.
        ++i;
        int level = 0;
        if (line.startsWith(QLatin1String("# ")))
            level = 2;
        else if (line.startsWith(QLatin1String("## ")))
            level = 3;
        else if (line.startsWith(QLatin1String("### ")))
            level = 4;
        // The title holds h1, so headings start one level lower. The level also equals the prefix
        // length: "## Plan" gives 3, and mid(3) leaves "Plan".
        if (level > 0) {
            page.closeList();
            const QString tag = QLatin1Char('h') + QString::number(level);
            page.html() += QLatin1Char('<') + tag + QLatin1Char('>') + inlineHTML(line.mid(level))
                + QLatin1String("</") + tag + QLatin1Char('>');
            continue;
        }

        if (line.startsWith(QLatin1String("- "))) {
            page.openList(QLatin1String("ul"));
            QString item = line.mid(2);
            // The box and a space replace the four characters of the marker. The new item starts
            // with the box, so the next test cannot match it again; that test lower-cases to
            // accept "[X] " too.
            if (item.startsWith(QLatin1String("[ ] ")))
                item = QStringLiteral("\u2610 ") + item.mid(4);
            if (item.toLower().startsWith(QLatin1String("[x] ")))
                item = QStringLiteral("\u2611 ") + item.mid(4);
            page.element(QLatin1String("li"), inlineHTML(TaskLine::stripMeta(item)));
            continue;
        }

        qsizetype textStart = 0;
        if (beginsWithNumber(line, textStart)) {
            page.openList(QLatin1String("ol"));
            // The typed number is dropped, as the ol element counts its items itself.
            page.element(QLatin1String("li"), inlineHTML(line.mid(textStart)));
            continue;
        }

        // Blank lines get here too: they write nothing but do end a list.
        page.closeList();
        if (line.startsWith(QLatin1String("> ")))
            page.element(QLatin1String("blockquote"), inlineHTML(line.mid(2)));
        else if (!Text::trimBlanks(line).isEmpty())
            page.element(QLatin1String("p"), inlineHTML(line));
    }
    // The body may end on a list item, with no later line to close its list.
    page.closeList();
    page.html() += QLatin1String("</body></html>");
    return page.html();
}

} // namespace zelk
