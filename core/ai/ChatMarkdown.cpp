/*
 * Turns an assistant's answer into display blocks and handles its wiki links in both directions.
 * linkingNotes writes a title into a link with percent escapes, and noteTitle takes it out again
 * when the link is clicked; citations uses the same pattern, so what is linked and what is cited
 * can't drift apart. The block parser goes line by line and looks only at the last block to decide
 * whether to extend it or open a new one. Blank lines live in the list as empty paragraphs until
 * the end, when they are swept out.
 */
#include "ai/ChatMarkdown.h"

#include "support/Regex.h"
#include "support/Text.h"

#include <QSet>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// Neither part may hold a square bracket, the title no vertical bar.
const Regex &wikiLink()
{
    // Group 1 is the title, group 2 the optional label: "[[Plan|the plan]]" gives "Plan" and "the
    // plan". Both need at least one character, so "[[]]" and "[[Plan|]]" stay plain text.
    static const Regex pattern(u"\\[\\[([^\\[\\]|]+)(?:\\|([^\\[\\]]+))?\\]\\]"_s);
    return pattern;
}

bool staysUnencoded(char32_t c)
{
    // Everything outside these categories is escaped, spaces, hyphens and brackets included. A ")"
    // left as it is could end the Markdown link too early.
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return false;
    }
}

QString percentEncoded(const QString &title)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(title.size());
    // Going by code points keeps a surrogate pair together; its halves couldn't be turned into
    // UTF-8 one by one. A space becomes "%20" and an en dash its three bytes, "%E2%80%93".
    for (char32_t c : title.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        if (staysUnencoded(c)) {
            out += character;
            continue;
        }
        for (const char byte : character.toUtf8()) {
            // Plain char may be signed: a byte such as 0xE2 would then be negative and index
            // outside hex.
            const auto b = static_cast<unsigned char>(byte);
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

} // namespace

namespace ChatLinks {

QString linkingNotes(const QString &text)
{
    return wikiLink().replaceAll(text, [](const RegexMatch &match) {
        const QString title = match.captured(1);
        const QString label = match.matched(2) ? match.captured(2) : title;
        return u"["_s + label + u"]("_s + scheme.toString() + u':' + percentEncoded(title) + u')';
    });
}

std::optional<QString> noteTitle(const QString &url)
{
    // The colon belongs to the prefix, so a longer scheme that merely begins with the same letters
    // is refused.
    const QString prefix = scheme.toString() + u':';
    if (!url.startsWith(prefix))
        return std::nullopt;
    // A title may begin with U+FEFF; it is part of the title.
    return Text::percentDecoded(url.mid(prefix.size()));
}

std::optional<QString> noteTitle(const QUrl &url)
{
    if (url.scheme() != scheme)
        return std::nullopt;
    // The escapes must survive until the other overload decodes them, once. The title "50%"
    // travels as "50%25"; decoded here already, it would reach the second decoding as a stray "%".
    return noteTitle(url.toString(QUrl::FullyEncoded));
}

} // namespace ChatLinks

namespace ChatMarkdown {

namespace {

// An empty paragraph is the mark that blocks() leaves for a blank line after a paragraph. It keeps
// the next text line from joining the paragraph before it.
bool isParagraphBreak(const QList<ChatBlock> &blocks)
{
    return !blocks.isEmpty() && blocks.last().kind == ChatBlock::Kind::paragraph
        && blocks.last().text.isEmpty();
}

bool lastIs(const QList<ChatBlock> &blocks, ChatBlock::Kind kind)
{
    return !blocks.isEmpty() && blocks.last().kind == kind;
}

void addItem(const ChatBlock::Item &item, QList<ChatBlock> &blocks)
{
    if (isParagraphBreak(blocks))
        blocks.removeLast();
    if (lastIs(blocks, ChatBlock::Kind::list))
        blocks.last().items.append(item);
    else
        blocks.append(ChatBlock::list({item}));
}

// One trimmed, non-empty line outside a fence.
void add(const QString &line, QList<ChatBlock> &blocks)
{
    static const Regex heading(u"^#{1,6}\\s+(.+)$"_s);
    static const Regex unordered(u"^[-*+]\\s+(.+)$"_s);
    static const Regex ordered(u"^(\\d+)[.)]\\s+(.+)$"_s);
    static const Regex quote(u"^>\\s?(.*)$"_s);

    // The patterns need white space after the marker, so "#tag" and "**bold** word" fall through
    // to ordinary text. An ordered item keeps its own number but gets a full stop: "3) Call" has
    // the marker "3.".
    if (auto match = heading.firstMatch(line)) {
        blocks.append(ChatBlock::heading(match->captured(1)));
        return;
    }
    if (auto match = unordered.firstMatch(line)) {
        addItem({u"•"_s, match->captured(1)}, blocks);
        return;
    }
    if (auto match = ordered.firstMatch(line)) {
        addItem({match->captured(1) + u'.', match->captured(2)}, blocks);
        return;
    }
    if (auto match = quote.firstMatch(line)) {
        if (lastIs(blocks, ChatBlock::Kind::quote))
            blocks.last().text += u'\n' + match->captured(1);
        else
            blocks.append(ChatBlock::quote(match->captured(1)));
        return;
    }
    if (line.startsWith(u'|')) {
        // Table rows are kept as typed, one below the other in a code block. The check for a
        // leading bar starts a new block when the code before it begins with something else.
        if (lastIs(blocks, ChatBlock::Kind::code) && blocks.last().text.startsWith(u'|'))
            blocks.last().text += u'\n' + line;
        else
            blocks.append(ChatBlock::code(line));
        return;
    }
    // A plain line after an item continues that item, joined by a space. Blank lines leave no mark
    // after a list, so this holds across them too. A list is created with its first item, so there
    // is always a last one.
    if (lastIs(blocks, ChatBlock::Kind::list)) {
        blocks.last().items.last().text += u' ' + line;
    } else if (lastIs(blocks, ChatBlock::Kind::paragraph) && !blocks.last().text.isEmpty()) {
        blocks.last().text += u'\n' + line;
    } else {
        if (isParagraphBreak(blocks))
            blocks.removeLast();
        blocks.append(ChatBlock::paragraph(line));
    }
}

} // namespace

QList<ChatBlock> blocks(const QString &text)
{
    QList<ChatBlock> blocks;
    // Holds a value only while inside a fence. An empty list is still an open fence, so two fence
    // lines in a row give an empty code block.
    std::optional<QStringList> fence;
    for (const QString &line : Text::splitLines(text)) {
        const QString trimmed = Text::trimBlanks(line);
        // The same test opens and closes a fence; whatever follows the backticks, such as a
        // language name, is dropped.
        if (trimmed.startsWith(u"```"_s)) {
            if (fence) {
                blocks.append(ChatBlock::code(fence->join(u'\n')));
                fence.reset();
            } else {
                fence.emplace();
            }
        } else if (fence) {
            // The untrimmed line, because indentation matters in code.
            fence->append(line);
        } else if (!trimmed.isEmpty()) {
            add(trimmed, blocks);
        } else if (lastIs(blocks, ChatBlock::Kind::paragraph)) {
            blocks.append(ChatBlock::paragraph(QString()));
        }
    }
    // Text that ends inside an open fence still shows the code gathered so far.
    if (fence)
        blocks.append(ChatBlock::code(fence->join(u'\n')));
    // Drops the blank-line marks, which may stand in a row or at the end; empty code and quote
    // blocks stay.
    blocks.removeIf([](const ChatBlock &block) {
        return block.kind == ChatBlock::Kind::paragraph && block.text.isEmpty();
    });
    return blocks;
}

QStringList citations(const QString &text)
{
    QStringList titles;
    QSet<QString> seen;
    wikiLink().forEachMatch(text, [&](const RegexMatch &match) {
        const QString title = match.captured(1);
        // Titles are compared exactly: "[[Plan]]" and "[[plan]]" are two citations, while a
        // different label on the same title adds none.
        if (!seen.contains(title)) {
            seen.insert(title);
            titles.append(title);
        }
        return true;
    });
    return titles;
}

} // namespace ChatMarkdown

} // namespace zelk
