/*
 * Turns a text into HTML in one walk over its characters that builds a flat list of pieces:
 * finished HTML, plain text still to be escaped, and runs of * or _ whose meaning is open.
 * Brackets and runs wait on two stacks that point into that list by index, so a piece is rewritten
 * in place and none is inserted or removed in the middle. A closing bracket that completes a link
 * settles the emphasis inside its label; the remaining runs are settled after the walk, and only
 * then are the pieces joined.
 */
#include "design/InlineMarkdown.h"

#include <QList>
#include <vector>

namespace zelk::InlineMarkdown {

namespace {

bool isAsciiPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}

bool isPunctuation(QChar c) { return isAsciiPunctuation(c) || c.isPunct(); }

// Line ends and the edges of the text count as white space for delimiter runs.
bool isSpace(QChar c)
{
    return c.isNull() || c == u'\n' || c == u'\r' || c == u'\t' || c == u'\f' || c.category() == QChar::Separator_Space;
}

QString escaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

// The characters a link address keeps as they are; all others are percent-encoded as UTF-8.
bool isSafeInAddress(uchar b)
{
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9'))
        return true;
    // The percent sign is kept, so an address that is already encoded is not encoded twice: "%20"
    // stays "%20".
    return QByteArrayView("-_.+!*'(),%#@?=;:/&$~").contains(char(b));
}

QString address(const QString &url)
{
    // The scheme is compared on a trimmed, lower-case copy, so leading spaces or capitals do not
    // hide it; the output is built from the address as given.
    const QString lower = url.trimmed().toLower();
    for (const char *scheme : {"javascript:", "vbscript:", "file:", "data:"})
        if (lower.startsWith(QLatin1String(scheme)))
            return {};
    QString out;
    // Works byte by byte on the UTF-8 form, so "é" gives %C3%A9, and a tab, whose hex form is the
    // single digit 9, is padded to %09. A double quote becomes %22 and so cannot end the attribute
    // the address is put into.
    for (uchar b : url.toUtf8()) {
        if (b == '&')
            out += QLatin1String("&amp;");
        else if (b == '\'')
            out += QLatin1String("&#x27;");
        else if (isSafeInAddress(b))
            out += QLatin1Char(char(b));
        else
            out += QLatin1Char('%') + QString::number(b, 16).toUpper().rightJustified(2, u'0');
    }
    return out;
}

// Removes backslash escapes of ASCII punctuation.
QString unescaped(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Stepping over the backslash here and over the character after it in the loop means that
        // two backslashes give one, and the second does not start another escape. A backslash
        // before a letter, or at the very end, stays.
        if (text[i] == u'\\' && i + 1 < text.size() && isAsciiPunctuation(text[i + 1]))
            ++i;
        out += text[i];
    }
    return out;
}

struct Piece
{
    enum Kind { text, html, delimiter };
    Kind kind = text;
    QString content;

    static Piece of(Kind kind, const QString &content)
    {
        Piece piece;
        piece.kind = kind;
        piece.content = content;
        return piece;
    }
    // A delimiter run: its character, what is left of it, its first length.
    QChar character;
    // Pairing lowers this count, while the length below keeps its first value, which the rule of
    // three in processEmphasis() needs.
    int count = 0;
    int length = 0;
    bool canOpen = false;
    bool canClose = false;
    // The tags emphasis put on each side of what is left of the run.
    QString before;
    QString after;
    // A bracket's own piece: a link may replace it, so no text joins it.
    bool isBracket = false;
};

// An opening bracket that may still become a link. Its piece index stays valid because the list of
// pieces only grows at its end.
struct Bracket
{
    qsizetype piece;
    qsizetype delimiters; // the delimiter stack's size when the bracket was met
    // Cleared when a link closes after this bracket was opened; its own closing bracket then stays
    // plain text.
    bool active = true;
};

class Parser
{
public:
    // Keeps a reference to the text, which must outlive the parser.
    explicit Parser(const QString &text) : m_text(text) {}

    QString run()
    {
        qsizetype i = 0;
        const qsizetype n = m_text.size();
        // Each branch consumes at least one character and leaves the index just after what it
        // handled, so the walk ends.
        while (i < n) {
            const QChar c = m_text[i];
            if (c == u'\\') {
                if (i + 1 < n && m_text[i + 1] == u'\n') {
                    addHtml(QStringLiteral("<br />"));
                    i += 2;
                } else if (i + 1 < n && isAsciiPunctuation(m_text[i + 1])) {
                    addText(QString(m_text[i + 1]));
                    i += 2;
                } else {
                    addText(QStringLiteral("\\"));
                    ++i;
                }
            } else if (c == u'`') {
                i = codeSpan(i);
            } else if (c == u'*' || c == u'_') {
                i = delimiterRun(i);
            } else if (c == u'[') {
                // The index is taken before the piece is added, so it is that of the bracket's own
                // piece.
                m_brackets.push_back({qsizetype(m_pieces.size()), qsizetype(m_delimiters.size()), true});
                Piece open = Piece::of(Piece::text, QStringLiteral("["));
                open.isBracket = true;
                m_pieces.push_back(open);
                ++i;
            } else if (c == u']') {
                i = closeBracket(i);
            } else if (c == u'<') {
                i = autolink(i);
            } else if (c == u'\n') {
                // Kept as a break; spaces before it go, as they would before any line end.
                trimTrailingSpaces();
                addHtml(QStringLiteral("<br />"));
                ++i;
            } else {
                qsizetype end = i + 1;
                // The stop characters are those the branches above handle. A character given a
                // branch of its own has to be added here too, or it would be swallowed in the
                // middle of a text.
                while (end < n && !QStringView(u"\\`*_[]<\n").contains(m_text[end]))
                    ++end;
                addText(m_text.mid(i, end - i));
                i = end;
            }
        }
        // By now the runs inside finished links are off the stack; this pairs the rest, over the
        // whole text.
        processEmphasis(0);
        trimTrailingSpaces();
        QString out;
        // Text is escaped only here, once. What is left of a run needs no escaping, as its
        // character is a * or a _. Closing tags come before the leftover characters and opening
        // tags after them, so one run can end one emphasis and start the next.
        for (const Piece &piece : m_pieces) {
            if (piece.kind == Piece::html)
                out += piece.content;
            else if (piece.kind == Piece::text)
                out += escaped(piece.content);
            else
                out += piece.before + QString(piece.count, piece.character) + piece.after;
        }
        return out;
    }

private:
    void addText(const QString &text)
    {
        // Joining text to a bracket's piece would lose that text when closeBracket() overwrites
        // the piece.
        if (!m_pieces.empty() && m_pieces.back().kind == Piece::text && !m_pieces.back().isBracket)
            m_pieces.back().content += text;
        else
            m_pieces.push_back(Piece::of(Piece::text, text));
    }
    void addHtml(const QString &html) { m_pieces.push_back(Piece::of(Piece::html, html)); }

    void trimTrailingSpaces()
    {
        // Looks at the last piece only and only if it is text, so spaces inside a code span just
        // before the line end survive.
        if (!m_pieces.empty() && m_pieces.back().kind == Piece::text) {
            QString &content = m_pieces.back().content;
            while (!content.isEmpty() && content.back() == u' ')
                content.chop(1);
        }
    }

    qsizetype codeSpan(qsizetype start)
    {
        const qsizetype n = m_text.size();
        qsizetype open = start;
        while (open < n && m_text[open] == u'`')
            ++open;
        const qsizetype length = open - start;
        // Only a run of the same length closes the span, and other runs are skipped whole: in
        // ``a`b`` the single backtick belongs to the code. Asterisks, brackets and backslashes
        // passed here never reach the branches of run(), so they are literal.
        for (qsizetype at = open; at < n;) {
            if (m_text[at] != u'`') {
                ++at;
                continue;
            }
            qsizetype close = at;
            while (close < n && m_text[close] == u'`')
                ++close;
            if (close - at == length) {
                QString code = m_text.mid(open, at - open);
                code.replace(u'\n', u' ');
                // One space is taken from each side, so that code can begin or end with a
                // backtick: "`` `a` ``" shows `a` with its backticks. Code made of spaces alone
                // keeps them.
                if (code.size() >= 2 && code.front() == u' ' && code.back() == u' ' && !code.trimmed().isEmpty())
                    code = code.mid(1, code.size() - 2);
                addHtml(QStringLiteral("<code>") + escaped(code) + QStringLiteral("</code>"));
                return close;
            }
            at = close;
        }
        // Without a matching run the whole opening run becomes text, and the walk goes on right
        // after it, so what follows is still read as Markdown.
        addText(m_text.mid(start, length));
        return open;
    }

    qsizetype delimiterRun(qsizetype start)
    {
        const QChar c = m_text[start];
        qsizetype end = start;
        while (end < m_text.size() && m_text[end] == c)
            ++end;
        // A null character stands for the edge of the text, which isSpace() counts as white space.
        const QChar before = start > 0 ? m_text[start - 1] : QChar();
        const QChar after = end < m_text.size() ? m_text[end] : QChar();
        // A run can open when it leans on the text after it and close when it leans on the text
        // before it; inside a word it does both.
        const bool left = !isSpace(after) && (!isPunctuation(after) || isSpace(before) || isPunctuation(before));
        const bool right = !isSpace(before) && (!isPunctuation(before) || isSpace(after) || isPunctuation(after));
        Piece piece;
        piece.kind = Piece::delimiter;
        piece.character = c;
        piece.count = piece.length = int(end - start);
        if (c == u'*') {
            piece.canOpen = left;
            piece.canClose = right;
        } else {
            // An underscore inside a word does neither: in snake_case_name both runs have letters
            // on either side, so they stay literal, while asterisks in the same places would make
            // emphasis.
            piece.canOpen = left && (!right || isPunctuation(before));
            piece.canClose = right && (!left || isPunctuation(after));
        }
        m_delimiters.push_back(qsizetype(m_pieces.size()));
        m_pieces.push_back(piece);
        return end;
    }

    void skipSpaces(qsizetype &at) const
    {
        // One line end at most is passed in each call; a second one stops it, and the link then
        // fails on the character found there.
        bool newline = false;
        while (at < m_text.size() && (m_text[at] == u' ' || m_text[at] == u'\t' || (m_text[at] == u'\n' && !newline))) {
            newline = newline || m_text[at] == u'\n';
            ++at;
        }
    }

    // "(destination "title")" after a closing bracket: the end, the address and the title.
    bool inlineLink(qsizetype at, qsizetype &end, QString &destination, std::optional<QString> &title) const
    {
        // Changes nothing in the parser, so a failed attempt costs only the scan. The address may
        // already be filled in when this returns false, so the caller must use the results only on
        // success.
        const qsizetype n = m_text.size();
        if (at >= n || m_text[at] != u'(')
            return false;
        ++at;
        skipSpaces(at);
        if (at < n && m_text[at] == u'<') {
            qsizetype close = at + 1;
            while (close < n && m_text[close] != u'>' && m_text[close] != u'<' && m_text[close] != u'\n') {
                // The character after a backslash is passed unseen, so an escaped angle bracket
                // does not end the address.
                if (m_text[close] == u'\\' && close + 1 < n)
                    ++close;
                ++close;
            }
            if (close >= n || m_text[close] != u'>')
                return false;
            destination = unescaped(QStringView(m_text).mid(at + 1, close - at - 1));
            at = close + 1;
        } else {
            const qsizetype first = at;
            // Balanced parentheses belong to the address. In "(a(b)c)" the depth goes to 1 and
            // back to 0, and the last parenthesis, met at depth 0, ends the address a(b)c. With
            // "()" the scan stops at once, and the empty address is accepted.
            int depth = 0;
            while (at < n) {
                const QChar c = m_text[at];
                if (c == u'\\' && at + 1 < n && isAsciiPunctuation(m_text[at + 1])) {
                    at += 2;
                    continue;
                }
                if (c.unicode() <= 0x20 || c.unicode() == 0x7F)
                    break;
                if (c == u'(') {
                    if (++depth > 32)
                        return false;
                } else if (c == u')') {
                    if (depth == 0)
                        break;
                    --depth;
                }
                ++at;
            }
            if (depth != 0)
                return false;
            destination = unescaped(QStringView(m_text).mid(first, at - first));
        }
        const qsizetype afterDestination = at;
        skipSpaces(at);
        // A title must be set off from the address by white space, hence the comparison with where
        // the address ended.
        if (at < n && at > afterDestination && (m_text[at] == u'"' || m_text[at] == u'\'' || m_text[at] == u'(')) {
            const QChar close = m_text[at] == u'(' ? QChar(u')') : m_text[at];
            qsizetype stop = at + 1;
            while (stop < n && m_text[stop] != close) {
                if (m_text[stop] == u'\\' && stop + 1 < n)
                    ++stop;
                ++stop;
            }
            if (stop >= n)
                return false;
            title = unescaped(QStringView(m_text).mid(at + 1, stop - at - 1));
            at = stop + 1;
            skipSpaces(at);
        }
        if (at >= n || m_text[at] != u')')
            return false;
        end = at + 1;
        return true;
    }

    qsizetype closeBracket(qsizetype at)
    {
        if (m_brackets.empty()) {
            addText(QStringLiteral("]"));
            return at + 1;
        }
        // Copied, since the entry is popped next. It is popped whether or not a link follows, so a
        // failed pair leaves both brackets as text and the next closing bracket meets the one
        // before it.
        const Bracket bracket = m_brackets.back();
        m_brackets.pop_back();
        qsizetype end = 0;
        QString destination;
        std::optional<QString> title;
        if (!bracket.active || !inlineLink(at + 1, end, destination, title)) {
            addText(QStringLiteral("]"));
            return at + 1;
        }
        QString open = QStringLiteral("<a href=\"") + address(destination) + QLatin1Char('"');
        if (title)
            open += QStringLiteral(" title=\"") + escaped(*title) + QLatin1Char('"');
        // Overwriting the bracket's piece puts the opening tag in front of the label, whose pieces
        // are already in the list behind it.
        m_pieces[bracket.piece] = Piece::of(Piece::html, open + QLatin1Char('>'));
        // Only runs met after the bracket are paired, so emphasis cannot cross the link's edge: in
        // "*[a*](u)" both asterisks stay literal, and the outer one remains on the stack for a
        // later run.
        processEmphasis(bracket.delimiters);
        addHtml(QStringLiteral("</a>"));
        // No link inside a link.
        for (Bracket &earlier : m_brackets)
            earlier.active = false;
        return end;
    }

    qsizetype autolink(qsizetype at)
    {
        const qsizetype n = m_text.size();
        // Reads the raw text, so a backslash here is no escape. White space or another opening
        // angle bracket ends the attempt.
        qsizetype close = at + 1;
        while (close < n && m_text[close] != u'>' && m_text[close] != u'<' && m_text[close].unicode() > 0x20)
            ++close;
        if (close < n && m_text[close] == u'>') {
            const QString inside = m_text.mid(at + 1, close - at - 1);
            const qsizetype colon = inside.indexOf(u':');
            // The scheme must have 2 to 32 characters, so "a:b" is no address. The test of the
            // colon comes first and also guards the access to the first character when there is
            // nothing inside.
            bool uri = colon >= 2 && colon <= 32 && inside[0].isLetter() && inside[0].unicode() < 0x80;
            for (qsizetype i = 1; uri && i < colon; ++i) {
                const QChar c = inside[i];
                uri = c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'+' || c == u'.' || c == u'-');
            }
            if (uri) {
                // If address() refuses the scheme the link's address is empty, but its text still
                // shows what was written.
                addHtml(QStringLiteral("<a href=\"") + address(inside) + QStringLiteral("\">") + escaped(inside)
                        + QStringLiteral("</a>"));
                return close + 1;
            }
            const qsizetype atSign = inside.indexOf(u'@');
            // Exactly one at sign, neither first nor last; no dot is required, so "a@b" passes.
            bool email = atSign > 0 && atSign < inside.size() - 1 && inside.indexOf(u'@', atSign + 1) < 0;
            for (QChar c : inside)
                email = email && c.unicode() < 0x80 && (c.isLetterOrNumber() || QStringView(u".!#$%&'*+/=?^_`{|}~-@").contains(c));
            if (email) {
                addHtml(QStringLiteral("<a href=\"mailto:") + address(inside) + QStringLiteral("\">") + escaped(inside)
                        + QStringLiteral("</a>"));
                return close + 1;
            }
        }
        // Only the angle bracket is consumed, so the characters behind it are still parsed.
        addText(QStringLiteral("<"));
        return at + 1;
    }

    // Pairs the runs on the stack from index bottom upwards and then drops them; those below
    // bottom are neither used nor changed. Each closer looks back for the nearest run of its
    // character that can open.
    void processEmphasis(qsizetype bottom)
    {
        qsizetype current = bottom;
        while (current < qsizetype(m_delimiters.size())) {
            // The references into the pieces stay valid throughout, because only the stack changes
            // its size here.
            Piece &closer = m_pieces[m_delimiters[current]];
            if (!closer.canClose) {
                ++current;
                continue;
            }
            qsizetype opener = current - 1;
            for (; opener >= bottom; --opener) {
                const Piece &candidate = m_pieces[m_delimiters[opener]];
                if (candidate.character != closer.character || !candidate.canOpen)
                    continue;
                // When either run could both open and close, lengths that add up to a multiple of
                // 3 do not pair unless both are multiples themselves. In *foo**bar* the middle run
                // gets 1 + 2 = 3 on either side and stays literal, so the outer two pair.
                const bool both = candidate.canClose || closer.canOpen;
                if (both && (candidate.length + closer.length) % 3 == 0
                    && !(candidate.length % 3 == 0 && closer.length % 3 == 0))
                    continue;
                break;
            }
            if (opener < bottom) {
                // A run that cannot open either is of no use to later closers. Erasing it moves
                // the next run into its place, so the index stays.
                if (!closer.canOpen)
                    m_delimiters.erase(m_delimiters.begin() + current);
                else
                    ++current;
                continue;
            }
            Piece &open = m_pieces[m_delimiters[opener]];
            // Two characters are used when both runs still have them. Three against three gives
            // strong first, then em from the one left on each side.
            const int use = open.count >= 2 && closer.count >= 2 ? 2 : 1;
            const QLatin1String tag = use == 2 ? QLatin1String("strong") : QLatin1String("em");
            open.count -= use;
            closer.count -= use;
            // Later pairs lie further out: their opening tag goes in front of the earlier ones and
            // their closing tag behind, so the tags nest properly.
            open.after.prepend(QLatin1Char('<') + tag + QLatin1Char('>'));
            closer.before.append(QStringLiteral("</") + tag + QLatin1Char('>'));
            // Runs between the pair are now inside the emphasis and may not pair across its edge;
            // their characters stay as text.
            m_delimiters.erase(m_delimiters.begin() + opener + 1, m_delimiters.begin() + current);
            // The closer has moved to just behind its opener. If it has characters left it stays
            // current and looks for another opener.
            current = opener + 1;
            if (open.count == 0) {
                m_delimiters.erase(m_delimiters.begin() + opener);
                --current;
            }
            if (m_pieces[m_delimiters[current]].count == 0)
                m_delimiters.erase(m_delimiters.begin() + current);
        }
        m_delimiters.resize(bottom);
    }

    const QString &m_text;
    std::vector<Piece> m_pieces;
    // Indexes into the pieces, in text order, of the runs that may still pair.
    std::vector<qsizetype> m_delimiters;
    std::vector<Bracket> m_brackets;
};

} // namespace

QString html(const QString &markdown) { return Parser(markdown).run(); }

QString labelText(const QString &markdown)
{
    // Rich text would otherwise collapse runs of spaces into one; lines can still wrap.
    return QStringLiteral("<span style=\"white-space: pre-wrap\">") + html(markdown) + QStringLiteral("</span>");
}

} // namespace zelk::InlineMarkdown
