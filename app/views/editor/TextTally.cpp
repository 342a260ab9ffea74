/*
 * Keeps word and heading counts for each text block, along with their totals, and updates them as
 * the document is edited. An edit subtracts the old counts of the blocks it touched, reads just
 * those blocks again and adds the new ones. This depends on there being one stored entry per
 * document block, in order; when an edit does not fit that picture, everything is counted again.
 * Following a document comes first, since it sets up both the counts and the connection.
 */
#include "TextTally.h"

#include <QTextBlock>
#include <QTextCursor>

namespace zelk {

namespace {

// The document's plain text shows a no-break space as a space and a line separator as a line
// break: the lines of a block as the plain text has them.
bool isHeading(QStringView line)
{
    // Accepts exactly two or three marks followed by a space: "## A" and "### A" are headings, "#
    // A", "#### A" and "##A" are not.
    auto space = [&](qsizetype at) { return line.size() > at && (line[at] == u' ' || line[at] == QChar::Nbsp); };
    if (line.startsWith(u"##") && space(2))
        return true;
    return line.startsWith(u"###") && space(3);
}

} // namespace

TextTally::TextTally(QObject *parent) : QObject(parent) {}

// A block can hold several lines, parted by line separators, and each of them may be a heading.
TextTally::Block TextTally::ofBlock(QStringView text)
{
    Block block;
    bool inWord = false;
    bool lineStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (lineStart) {
            if (isHeading(text.mid(i))) {
                ++block.headings;
                qsizetype end = text.indexOf(QChar::LineSeparator, i);
                QString line = text.mid(i, (end < 0 ? text.size() : end) - i).toString();
                // Stored as the plain text would show it, so heading lines from either source
                // compare equal.
                line.replace(QChar::Nbsp, u' ');
                block.lines.append(std::move(line));
            }
            lineStart = false;
        }
        if (c == QChar::LineSeparator)
            lineStart = true;
        // A line separator counts as space too, so words on neighbouring lines stay apart. Heading
        // marks count as a word: "## Two words" makes three.
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++block.words;
        inWord = !space;
    }
    return block;
}

std::vector<TextTally::Block> TextTally::of(QStringView plain, int blockCount)
{
    std::vector<Block> blocks;
    blocks.reserve(blockCount);
    qsizetype start = 0;
    for (;;) {
        // Text without a break, even empty text, gives one block, as an empty document has one. A
        // break at the very end adds an empty block.
        const qsizetype end = plain.indexOf(u'\n', start);
        blocks.push_back(ofBlock(plain.mid(start, (end < 0 ? plain.size() : end) - start)));
        if (end < 0)
            break;
        start = end + 1;
    }
    // A line separator inside a block reads as a line break in plain text and yields a piece too
    // many. The empty result then makes follow() count from the document itself.
    if (qsizetype(blocks.size()) != blockCount)
        return {};
    return blocks;
}

std::vector<TextTally::Block> TextTally::of(const QTextDocument &document)
{
    std::vector<Block> blocks;
    blocks.reserve(document.blockCount());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks.push_back(ofBlock(block.text()));
    return blocks;
}

void TextTally::follow(QTextDocument *document, std::vector<Block> blocks)
{
    // Without this, edits to the former document would still be applied to the new one's counts.
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    m_blocks.clear();
    m_words = 0;
    m_headings = 0;
    if (!document)
        return;
    connect(document, &QTextDocument::contentsChange, this, &TextTally::contentsChange);
    // Only the number of blocks is compared, so the caller must pass counts taken from this same
    // text.
    if (qsizetype(blocks.size()) != document->blockCount())
        blocks = of(*document);
    m_blocks = std::move(blocks);
    for (const Block &block : m_blocks) {
        m_words += block.words;
        m_headings += block.headings;
    }
}

void TextTally::recount()
{
    // Following the same document again resets the totals, so this may be called when they are
    // half updated.
    follow(m_document.data());
    Q_EMIT changed();
    Q_EMIT headingsChanged();
}

void TextTally::contentsChange(int position, int removed, int added)
{
    QTextDocument *document = m_document.data();
    const qsizetype before = qsizetype(m_blocks.size());
    // Pressing Return in block 2 of 5 gives grown = 1, from = 2 and to = 3, so oldTo is 2: one
    // stored entry makes way for two.
    const qsizetype grown = document->blockCount() - before;
    QTextBlock first = document->findBlock(position);
    QTextBlock last = document->findBlock(position + added);
    if (!first.isValid())
        first = document->lastBlock();
    // The reported end can lie past the last character, where no block is found; the last one
    // stands in.
    if (!last.isValid())
        last = document->lastBlock();
    const qsizetype from = first.blockNumber();
    const qsizetype to = last.blockNumber();
    // The blocks [from, to] now stand where [from, to - grown] stood.
    const qsizetype oldTo = to - grown;
    if (oldTo < from || oldTo >= before) {
        recount();
        return;
    }
    bool headingTouched = false;
    // The old counts must come off while their entries are still stored.
    for (qsizetype i = from; i <= oldTo; ++i) {
        m_words -= m_blocks[i].words;
        m_headings -= m_blocks[i].headings;
        headingTouched = headingTouched || m_blocks[i].headings > 0;
    }
    std::vector<Block> now;
    now.reserve(to - from + 1);
    // The blocks' text read in one selection, which walks its pieces in order, where asking
    // each block looks it up; blocks part at paragraph separators there.
    QTextCursor range(document);
    range.setPosition(first.position());
    // A block's length includes its closing separator. Leaving that out keeps the split below from
    // producing an extra empty piece.
    range.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    const QString text = range.selectedText();
    for (QStringView block : QStringView(text).split(QChar::ParagraphSeparator)) {
        now.push_back(ofBlock(block));
        m_words += now.back().words;
        m_headings += now.back().headings;
        headingTouched = headingTouched || now.back().headings > 0;
    }
    if (qsizetype(now.size()) != to - from + 1) {
        recount();
        return;
    }
    // With the number of blocks unchanged, the entries are overwritten in place and those behind
    // them need not move.
    if (grown == 0)
        std::copy(now.begin(), now.end(), m_blocks.begin() + from);
    else {
        m_blocks.erase(m_blocks.begin() + from, m_blocks.begin() + oldTo + 1);
        m_blocks.insert(m_blocks.begin() + from, now.begin(), now.end());
    }
    (void)removed;
    Q_EMIT changed();
    // Set when a touched block had a heading before or has one now, so removing a heading is
    // announced as well, while typing in ordinary blocks is not.
    if (headingTouched)
        Q_EMIT headingsChanged();
}

QStringList TextTally::headings() const
{
    QStringList found;
    if (!m_document || m_headings == 0)
        return found;
    found.reserve(m_headings);
    for (const Block &block : m_blocks)
        found.append(block.lines);
    return found;
}

} // namespace zelk
