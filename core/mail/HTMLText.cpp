#include "mail/HTMLText.h"

#include "support/Regex.h"
#include "support/Text.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace zelk::MIME {

namespace {

bool isASCIILetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Pieces of the result, appended in order.
struct Output
{
    const QString &source;
    QString text;
    qsizetype copied = 0;

    void replace(qsizetype start, qsizetype end, QStringView with)
    {
        text.append(QStringView(source).mid(copied, start - copied));
        text.append(with);
        copied = end;
    }
    QString finish()
    {
        if (copied == 0)
            return source;
        text.append(QStringView(source).mid(copied));
        return std::move(text);
    }
};

// <(style|script|head|title)\b.*?</\1\s*> (case-insensitive, dot matches all) by " ": each
// opening takes the first closing tag of its element after it, found from sorted lists of the
// closing tags instead of a scan to the end from every opening.
QString removeHiddenElements(const QString &html)
{
    static const Regex opening(QStringLiteral("<(style|script|head|title)\\b"), Regex::CaseInsensitive);
    static const Regex closing(QStringLiteral("</(style|script|head|title)\\s*>"), Regex::CaseInsensitive);
    const std::vector<RegexMatch> openings = opening.allMatches(html);
    if (openings.empty())
        return html;
    std::vector<std::pair<qsizetype, qsizetype>> closings[4];
    const auto kind = [](QStringView name) {
        const QChar second = name[1].toLower();
        const QChar first = name[0].toLower();
        return first == u'h' ? 2 : first == u't' ? 3 : second == u't' ? 0 : 1;
    };
    for (const RegexMatch &match : closing.allMatches(html))
        closings[kind(match.capturedView(1))].push_back({match.start(), match.end()});
    size_t next[4] = {0, 0, 0, 0};
    Output out{html, {}};
    qsizetype resume = 0;
    for (const RegexMatch &match : openings) {
        if (match.start() < resume)
            continue;
        const int k = kind(match.capturedView(1));
        auto &list = closings[k];
        while (next[k] < list.size() && list[next[k]].first < match.end())
            ++next[k];
        if (next[k] == list.size())
            continue; // no closing tag after this one, nor after any later opening of the element
        out.replace(match.start(), list[next[k]].second, u" ");
        resume = list[next[k]].second;
    }
    return out.finish();
}

// <!--.*?--> by " "; once an opening has no end, no later one has.
QString removeComments(const QString &html)
{
    Output out{html, {}};
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = html.indexOf(QStringLiteral("<!--"), from);
        if (start < 0)
            break;
        const qsizetype end = html.indexOf(QStringLiteral("-->"), start + 4);
        if (end < 0)
            break;
        out.replace(start, end + 3, u" ");
        from = end + 3;
    }
    return out.finish();
}

// <[^>]*> (dot matches all) by " "; once a "<" has no ">" after it, no later one has.
QString removeTags(const QString &html)
{
    Output out{html, {}};
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = html.indexOf(u'<', from);
        if (start < 0)
            break;
        const qsizetype end = html.indexOf(u'>', start + 1);
        if (end < 0)
            break;
        out.replace(start, end + 1, u" ");
        from = end + 1;
    }
    return out.finish();
}

// </?[a-zA-Z!][^>]{0,400}> by " ", with the position of the next ">" kept as the scan moves on.
QString removeShortTags(const QString &text)
{
    Output out{text, {}};
    const qsizetype n = text.size();
    qsizetype nextClose = text.indexOf(u'>');
    qsizetype i = text.indexOf(u'<');
    while (i >= 0 && nextClose >= 0) {
        qsizetype letter = i + 1;
        if (letter < n && text[letter] == u'/')
            ++letter;
        bool matched = false;
        // With "/" optional, "</x" may also be read with the "/" itself as the next character:
        // it never is a letter or "!", so only the first reading can match.
        if (letter < n && (isASCIILetter(text[letter]) || text[letter] == u'!')) {
            while (nextClose >= 0 && nextClose <= letter)
                nextClose = text.indexOf(u'>', nextClose + 1);
            if (nextClose >= 0 && nextClose - letter - 1 <= 400) {
                out.replace(i, nextClose + 1, u" ");
                matched = true;
                i = text.indexOf(u'<', nextClose + 1);
            }
        }
        if (!matched)
            i = text.indexOf(u'<', i + 1);
    }
    return out.finish();
}

// </?[a-zA-Z][^>]*$ by " ": the first such "<" after the last ">" (the match runs to the end).
QString removeUnclosedTag(const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = text.lastIndexOf(u'>') + 1; i < n; ++i) {
        if (text[i] != u'<')
            continue;
        qsizetype letter = i + 1;
        if (letter < n && text[letter] == u'/')
            ++letter;
        if (letter < n && isASCIILetter(text[letter]))
            return text.left(i) + u' ';
    }
    return text;
}

// \[([^\]]*)\]\((?:https?:|mailto:)[^)]*\)? by its label.
QString keepLinkLabels(const QString &text)
{
    Output out{text, {}};
    const qsizetype n = text.size();
    qsizetype i = text.indexOf(u'[');
    while (i >= 0) {
        const qsizetype close = text.indexOf(u']', i + 1);
        if (close < 0)
            break; // no later "[" has a "]" after it either
        const QStringView rest = QStringView(text).mid(close + 1);
        qsizetype scheme = 0;
        if (rest.startsWith(u"(http:"))
            scheme = 6;
        else if (rest.startsWith(u"(https:"))
            scheme = 7;
        else if (rest.startsWith(u"(mailto:"))
            scheme = 8;
        if (scheme == 0) {
            // Every "[" before the "]" meets the same "]": none of them can match.
            i = text.indexOf(u'[', close + 1);
            continue;
        }
        const qsizetype paren = text.indexOf(u')', close + 1 + scheme);
        const qsizetype end = paren < 0 ? n : paren + 1;
        out.replace(i, end, QStringView(text).mid(i + 1, close - i - 1));
        i = text.indexOf(u'[', end);
    }
    return out.finish();
}

QString replaced(const QString &text, const Regex &pattern, const QString &with)
{
    return pattern.replaceAll(text, [&](const RegexMatch &) { return with; });
}

} // namespace

QString decodeEntities(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    static const QHash<QString, QString> names{
        {QStringLiteral("amp"), QStringLiteral("&")},         {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},          {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},        {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("copy"), QString(QChar(0xA9))},       {QStringLiteral("reg"), QString(QChar(0xAE))},
        {QStringLiteral("ndash"), QString(QChar(0x2013))},    {QStringLiteral("mdash"), QString(QChar(0x2014))},
        {QStringLiteral("hellip"), QString(QChar(0x2026))},   {QStringLiteral("rsquo"), QString(QChar(0x2019))},
        {QStringLiteral("lsquo"), QString(QChar(0x2018))},    {QStringLiteral("rdquo"), QString(QChar(0x201D))},
        {QStringLiteral("ldquo"), QString(QChar(0x201C))},    {QStringLiteral("zwnj"), QString()},
        {QStringLiteral("zwj"), QString()},                   {QStringLiteral("shy"), QString()},
    };
    static const Regex reference(QStringLiteral("&(#[xX]?[0-9a-fA-F]+|[a-zA-Z]+);"));
    return reference.replaceAll(text, [](const RegexMatch &match) {
        const QStringView body = match.capturedView(1);
        if (!body.startsWith(u'#')) {
            const auto found = names.constFind(body.toString().toLower());
            return found == names.constEnd() ? match.captured(0) : *found;
        }
        QStringView digits = body.mid(1);
        int base = 10;
        if (digits.startsWith(u'x') || digits.startsWith(u'X')) {
            digits = digits.mid(1);
            base = 16;
        }
        if (digits.isEmpty())
            return match.captured(0);
        quint32 value = 0;
        for (const QChar c : digits) {
            const int digit = c.isDigit() ? c.unicode() - u'0' : base == 16 ? (c.toLower().unicode() - u'a' + 10) : -1;
            if (digit < 0 || digit >= base)
                return match.captured(0);
            value = value * base + quint32(digit);
            if (value > 0x10FFFF)
                return match.captured(0);
        }
        if (value >= 0xD800 && value <= 0xDFFF)
            return match.captured(0);
        const char32_t scalar = value;
        return QString::fromUcs4(&scalar, 1);
    });
}

QString plainTextFromHTML(const QString &source)
{
    static const Regex lineBreak(QStringLiteral("<br\\s*/?>"), Regex::CaseInsensitive);
    static const Regex blockEnd(QStringLiteral("</(p|div|tr|li|h[1-6])\\s*>"), Regex::CaseInsensitive);
    static const Regex spaces(QStringLiteral("[ \\t\\u00A0]+"));
    static const Regex aroundBreaks(QStringLiteral("[ ]*\\n[ ]*"));
    static const Regex manyBreaks(QStringLiteral("\\n{3,}"));
    // A CR LF of the source is one line end, like the ones the chain writes.
    QString text = source;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text = removeHiddenElements(text);
    text = removeComments(text);
    text = replaced(text, lineBreak, QStringLiteral("\n"));
    text = replaced(text, blockEnd, QStringLiteral("\n"));
    text = removeTags(text);
    text = decodeEntities(text);
    text = replaced(text, spaces, QStringLiteral(" "));
    text = replaced(text, aroundBreaks, QStringLiteral("\n"));
    text = replaced(text, manyBreaks, QStringLiteral("\n\n"));
    return Text::trimWhiteSpace(text);
}

namespace {

// A space, tab or line end: no step of the snippet's chain matches across one.
bool isCut(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Web addresses, then the invisible characters.
QString withoutAddresses(const QString &source)
{
    static const Regex webAddress(QStringLiteral("<?(?:https?://|www\\.)\\S+>?"));
    QString text = replaced(source, webAddress, QStringLiteral(" "));
    for (const char16_t invisible : {u'\u200B', u'\u200C', u'\u200D', u'\u200E', u'\u200F', u'\u2060', u'\uFEFF',
                                     u'\u034F', u'\u00AD'})
        text.remove(QChar(invisible));
    return text;
}

QString withoutEmptyBrackets(const QString &text)
{
    static const Regex emptyBrackets(QStringLiteral("\\[\\s*\\]|\\(\\s*\\)"));
    return replaced(text, emptyBrackets, QStringLiteral(" "));
}

QString wholeSnippet(const QString &source, int length)
{
    static const Regex looksLikeHTML(QStringLiteral("<(table|div|td|tr|p|span|html|body|style|a)\\b"),
                                     Regex::CaseInsensitive);
    QString text = looksLikeHTML.contains(source) ? plainTextFromHTML(source) : source;
    text = removeShortTags(text);
    text = removeUnclosedTag(text);
    text = keepLinkLabels(decodeEntities(text));
    text = withoutEmptyBrackets(withoutAddresses(text));
    return Text::firstCharacters(Text::collapseWhiteSpace(text), length);
}

} // namespace

QString snippet(const QString &source, int length)
{
    if (length <= 0)
        return {};
    // A "<" anywhere may make the text HTML or run a tag to its end: such text is cleaned whole.
    // Without one, the chain is cleaned on a growing prefix cut at a space, tab or line end, so a
    // long body costs about the characters the snippet needs.
    if (source.contains(u'<'))
        return wholeSnippet(source, length);
    for (qsizetype want = std::max<qsizetype>(qsizetype(length) * 2, 256); want < source.size(); want *= 2) {
        qsizetype cut = want;
        while (cut < source.size() && !isCut(source[cut]))
            ++cut;
        if (cut >= source.size())
            break;
        QString text = decodeEntities(source.left(cut));
        if (text.contains(u'['))
            break; // a link's label may run past the cut
        text = withoutAddresses(text);
        // Empty brackets may hold a run of spaces across the cut: cut again at a space that
        // follows a letter or digit (the character after the text is the first cut's space).
        qsizetype second = text.size();
        while (second > 0 && !((second == text.size() || isCut(text[second])) && text[second - 1].isLetterOrNumber()))
            --second;
        if (second == 0)
            continue;
        text = withoutEmptyBrackets(text.left(second));
        const QString line = Text::collapseWhiteSpace(text);
        const QString first = Text::firstCharacters(line, length);
        // A character's end before the line's own is one the rest of the text cannot move.
        if (first.size() < line.size())
            return first;
    }
    return wholeSnippet(source, length);
}

} // namespace zelk::MIME
