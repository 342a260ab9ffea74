#include "views/editor/MarkdownHighlighter.h"

#include "design/Appearance.h"
#include "design/MarkdownStyler.h"
#include "design/MermaidRenderer.h"
#include "design/Theme.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <cmath>
#include <limits>

namespace zelk {

namespace {

QColor inkColor(TextStyle::Ink ink)
{
    switch (ink) {
    case TextStyle::Ink::ink: return Theme::ink.color();
    case TextStyle::Ink::ink2: return Theme::ink2.color();
    case TextStyle::Ink::ink3: return Theme::ink3.color();
    case TextStyle::Ink::link: return Theme::accentText().color();
    case TextStyle::Ink::clear: return Qt::transparent;
    case TextStyle::Ink::green: return Theme::green.color();
    case TextStyle::Ink::amber: return Theme::amber.color();
    case TextStyle::Ink::danger: return QColor(0xC8, 0x48, 0x3C);
    case TextStyle::Ink::accent: return Theme::accent();
    case TextStyle::Ink::inherit: break;
    }
    return {};
}

QColor fillColor(TextStyle::Fill fill)
{
    QColor color;
    switch (fill) {
    case TextStyle::Fill::code: return Theme::surface().color();
    case TextStyle::Fill::note: color = Theme::accent(); break;
    case TextStyle::Fill::tip: color = Theme::green.color(); break;
    case TextStyle::Fill::warning: color = Theme::amber.color(); break;
    case TextStyle::Fill::danger: color = QColor(0xC8, 0x48, 0x3C); break;
    case TextStyle::Fill::none: return {};
    }
    color.setAlphaF(0.12f);
    return color;
}

// Markup out of sight: one pixel high, each character advancing a hundredth of its width. (A
// font of a tenth of a point matches no outline font, and the colour emoji font it falls to
// decodes a picture for every character laid out.)
void hide(QFont &font)
{
    font.setPixelSize(1);
    font.setLetterSpacing(QFont::PercentageSpacing, 1);
}

// The opaque colour a text of this fill is drawn on.
QColor groundOf(TextStyle::Fill fill)
{
    const QColor panel = Theme::panel.color();
    const QColor wash = fillColor(fill);
    if (!wash.isValid())
        return panel;
    const qreal alpha = wash.alphaF();
    return QColor::fromRgbF(float(panel.redF() + (wash.redF() - panel.redF()) * alpha),
                            float(panel.greenF() + (wash.greenF() - panel.greenF()) * alpha),
                            float(panel.blueF() + (wash.blueF() - panel.blueF()) * alpha));
}

QFont fontOf(const TextStyle &style)
{
    QFont font = style.family == TextStyle::Family::mono ? MarkdownStyler::baseFont(true) : MarkdownStyler::baseFont(false);
    if (style.isHidden())
        hide(font);
    else if (style.size > 0)
        font.setPixelSize(std::max(1, qRound(style.size)));
    if (style.weight != 0)
        font.setWeight(QFont::Weight(style.weight));
    if (style.italic)
        font.setItalic(true);
    return font;
}

QTextCharFormat formatOf(const TextStyle &style)
{
    QTextCharFormat format;
    if (style.family != TextStyle::Family::inherit || style.size != 0 || style.weight != 0 || style.italic)
        format.setFont(fontOf(style), QTextCharFormat::FontPropertiesAll);
    if (style.ink != TextStyle::Ink::inherit) {
        const QColor ink = inkColor(style.ink);
        // On a wash (a callout's, a code span's) the colours meet a ground of their own.
        const bool washed = style.fill != TextStyle::Fill::none && ink.alpha() > 0;
        format.setForeground(washed ? Theme::readable(ink, groundOf(style.fill)) : ink);
    }
    if (style.fill != TextStyle::Fill::none)
        format.setBackground(fillColor(style.fill));
    if (style.underline)
        format.setFontUnderline(true);
    if (style.strike)
        format.setFontStrikeOut(true);
    return format;
}

// An invisible character whose font makes its line `height` tall without taking any width:
// the room a picture is drawn in.
QTextCharFormat roomFormat(qreal room, QChar character)
{
    QFont font = MarkdownStyler::baseFont(false);
    font.setPixelSize(100);
    const qreal perPixel = QFontMetricsF(font).height() / 100;
    font.setPixelSize(std::max(1, int(std::floor(room / perPixel))));
    font.setLetterSpacing(QFont::AbsoluteSpacing, -QFontMetricsF(font).horizontalAdvance(character));
    QTextCharFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    format.setForeground(QColor(Qt::transparent));
    return format;
}

// What the hidden lines of a picture's source above its last line take: their spacing, and
// the full height of empty lines, which no format reaches.
qreal hiddenHeight(const QTextDocument &document, const TextRange &source, qsizetype lastLine)
{
    qreal height = 0;
    QFont hidden = MarkdownStyler::baseFont(false);
    hide(hidden);
    const qreal hiddenLine = QFontMetricsF(hidden).height();
    const qreal emptyLine = QFontMetricsF(document.defaultFont()).height();
    for (QTextBlock block = document.findBlock(int(source.start)); block.isValid() && block.position() < lastLine;
         block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.lineHeightType() == QTextBlockFormat::LineDistanceHeight)
            height += format.lineHeight();
        height += format.topMargin() + format.bottomMargin() + (block.length() <= 1 ? emptyLine : hiddenLine);
    }
    return height;
}

bool sameDrawing(const StyleResult &a, const StyleResult &b)
{
    return a.badges == b.badges && a.marks == b.marks && a.images == b.images;
}

// [from, to) of the document's text as toPlainText() gives it, read from its blocks: a cursor
// placed there would have everything before it laid out.
QString plainText(const QTextDocument &document, qsizetype from, qsizetype to)
{
    // One selection walks the text's pieces in order, where asking block by block looks each up.
    QTextCursor range(const_cast<QTextDocument *>(&document));
    range.setPosition(int(std::min<qsizetype>(from, document.characterCount() - 1)));
    range.setPosition(int(std::min<qsizetype>(to, document.characterCount() - 1)), QTextCursor::KeepAnchor);
    QString text = range.selectedText();
    for (QChar &c : text) {
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QChar(0xfdd0) || c == QChar(0xfdd1))
            c = u'\n';
        else if (c == QChar::Nbsp)
            c = u' ';
    }
    return text;
}

// A line that is empty but for a carriage return.
bool isEmptyLine(QStringView line) { return line.isEmpty() || line == u"\r"; }

} // namespace

MarkdownHighlighter::MarkdownHighlighter(QTextDocument *document) : QObject(document), m_document(document)
{
    // A document tells of its changes only once it has a layout.
    document->documentLayout();
    connect(document, &QTextDocument::contentsChange, this, &MarkdownHighlighter::contentsChanged);
    if (MarkdownStyler::drawsMermaid)
        connect(&MermaidRenderer::shared(), &MermaidRenderer::rendered, this, &MarkdownHighlighter::restyle);
    connect(&Appearance::shared(), &Appearance::changed, this, &MarkdownHighlighter::restyle);
}

void MarkdownHighlighter::load(QTextDocument &document, const QString &text)
{
    QTextBlockFormat spacing;
    spacing.setLineHeight(7, QTextBlockFormat::LineDistanceHeight);
    spacing.setBottomMargin(4);
    // One edit: the layout hears of a new text once and lays it out as it is shown, where a
    // format change after the text would lay out all of it at once.
    // The spacing first: each block the text makes takes it over from the one it splits, where
    // setting it afterwards would be a second pass over every block.
    QTextCursor edit(&document);
    edit.beginEditBlock();
    document.setPlainText(QString());
    document.setUndoRedoEnabled(false);
    edit.mergeBlockFormat(spacing);
    edit.insertText(text);
    document.setUndoRedoEnabled(true);
    edit.endEditBlock();
    document.setModified(false);
}

void MarkdownHighlighter::takeText(QString text)
{
    m_text = std::move(text);
    m_textTaken = true;
}

void MarkdownHighlighter::setComing(qsizetype characters)
{
    // Room for all of it at once: growing by doubling would copy the long text on the way.
    if (characters > m_coming && m_text.capacity() < m_text.size() + characters)
        m_text.reserve(m_text.size() + characters);
    m_coming = characters;
}

void MarkdownHighlighter::setCaret(std::function<std::optional<qsizetype>()> caret) { m_caret = std::move(caret); }

void MarkdownHighlighter::setWidth(qreal width)
{
    if (width == m_width)
        return;
    m_width = width;
    restyle();
}

void MarkdownHighlighter::setRaw(bool raw)
{
    if (raw == m_raw)
        return;
    m_raw = raw;
    restyle();
}

std::optional<TextRange> MarkdownHighlighter::currentActiveLine(const QString &text) const
{
    const std::optional<qsizetype> caret = m_caret ? m_caret() : std::nullopt;
    if (!caret)
        return std::nullopt;
    return MarkdownStyler::lineAt(text, *caret);
}

void MarkdownHighlighter::caretMoved()
{
    if (!m_document || m_applying)
        return;
    const std::optional<qsizetype> caret = m_caret ? m_caret() : std::nullopt;
    const bool same = caret ? (m_active && m_document->findBlock(int(*caret)).position() == m_active->start)
                            : !m_active;
    if (same || m_unstyled)
        return;
    if (!m_styled || m_raw || m_text.size() != m_document->characterCount() - 1) {
        restyle();
        return;
    }
    std::vector<TextRange> ranges;
    if (m_active)
        ranges.push_back(*m_active);
    m_active = currentActiveLine(m_text);
    if (m_active)
        ranges.push_back(*m_active);
    restyleParts(std::move(ranges));
}

namespace {

// A line that opens or closes a fenced block lies in [from, to] of the text.
bool touchesFenceLine(QStringView text, qsizetype from, qsizetype to)
{
    qsizetype line = from > 0 ? text.lastIndexOf(u'\n', from - 1) + 1 : 0;
    while (line <= to && line <= text.size()) {
        if (text.mid(line).startsWith(u"```"))
            return true;
        const qsizetype feed = text.indexOf(u'\n', line);
        if (feed < 0)
            break;
        line = feed + 1;
    }
    return false;
}

} // namespace

bool MarkdownHighlighter::isCurrent() const
{
    return m_document && m_text.size() == m_document->characterCount() - 1;
}

void MarkdownHighlighter::contentsChanged(int position, int removed, int added)
{
    if (m_applying || (removed == 0 && added == 0))
        return;
    const bool plain = m_raw || m_unstyled;
    if (!m_styled && !plain) {
        restyle();
        return;
    }
    // A change of block formats only (the editor's spacing, a composition's block): the same
    // styles, but the room of pictures depends on the spacing. Such a change may count the
    // closing paragraph mark: compared up to the text's end.
    if (removed == added && position <= m_text.size() && m_text.size() == m_document->characterCount() - 1) {
        const qsizetype end = std::min<qsizetype>(position + added, m_text.size());
        if (QStringView(m_text).mid(position, end - position) == plainText(*m_document, position, end)) {
            if (!plain)
                m_changedBlocks = apply(position, position + added);
            return;
        }
    }
    // The document counts its closing paragraph mark in some changes: take the text's word.
    if (position + removed > m_text.size() || m_text.size() - removed + added != m_document->characterCount() - 1) {
        restyle();
        return;
    }
    // Only what changed is read again.
    const QString inserted = plainText(*m_document, position, position + added);
    if (plain) {
        // Nothing to style: the text is kept as it goes, never read whole again.
        m_text.replace(position, removed, inserted);
        if (m_unstyled && !m_raw && m_text.size() + m_coming <= styledLength)
            restyle();
        return;
    }
    if (m_text.size() - removed + added + m_coming > styledLength) {
        restyle();
        return;
    }
    if (touchesFenceLine(m_text, position, position + removed)) {
        restyle();
        return;
    }
    QString text = std::move(m_text);
    text.replace(position, removed, inserted);
    if (touchesFenceLine(text, position, position + added)) {
        m_text = std::move(text);
        restyle();
        return;
    }
    std::vector<TextRange> ranges{{position, added}};
    if (m_active) {
        // The old caret line, where it is now.
        TextRange old = *m_active;
        if (old.start >= position + removed)
            old.start += added - removed;
        else if (old.start > position)
            old.start = position;
        old.length = std::min<qsizetype>(std::max<qsizetype>(old.length, 1), text.size() - old.start);
        ranges.push_back(old);
    }
    m_result.edited(position, removed, added);
    movePending(position, removed, added);
    m_text = std::move(text);
    m_active = currentActiveLine(m_text);
    if (m_active)
        ranges.push_back(*m_active);
    restyleParts(std::move(ranges));
}

TextRange MarkdownHighlighter::section(TextRange range) const
{
    const QStringView text = m_text;
    const qsizetype size = text.size();
    qsizetype from = std::clamp<qsizetype>(range.start, 0, size);
    qsizetype to = std::clamp<qsizetype>(range.end(), from, size);
    for (;;) {
        // Back to the line after an empty one.
        qsizetype start = from > 0 ? text.lastIndexOf(u'\n', from - 1) + 1 : 0;
        while (start > 0) {
            const qsizetype previous = start - 1 > 0 ? text.lastIndexOf(u'\n', start - 2) + 1 : 0;
            if (previous == start - 1)
                break;
            start = previous;
        }
        // On to the end of the line before the next empty one, its line feed included.
        qsizetype end = to;
        for (;;) {
            const qsizetype feed = text.indexOf(u'\n', end);
            if (feed < 0) {
                end = size;
                break;
            }
            end = feed + 1;
            if (end >= size || text.at(end) == u'\n')
                break;
        }
        // Whole fenced blocks only.
        qsizetype wideStart = start, wideEnd = end;
        for (const TextRange &fence : m_result.fences)
            if (fence.meets(start, end) || (fence.start <= start && fence.end() >= end)) {
                wideStart = std::min(wideStart, fence.start);
                wideEnd = std::max(wideEnd, fence.end());
            }
        if (wideStart == start && wideEnd == end)
            return {start, end - start};
        from = wideStart;
        to = wideEnd;
    }
}

void MarkdownHighlighter::restyleParts(std::vector<TextRange> ranges)
{
    std::vector<TextRange> parts;
    for (const TextRange &range : ranges)
        parts.push_back(section(range));
    std::sort(parts.begin(), parts.end(), [](const TextRange &a, const TextRange &b) { return a.start < b.start; });
    std::vector<TextRange> merged;
    for (const TextRange &part : parts) {
        if (!merged.empty() && part.start <= merged.back().end())
            merged.back().length = std::max(merged.back().end(), part.end()) - merged.back().start;
        else
            merged.push_back(part);
    }
    m_changedBlocks = 0;
    for (const TextRange &part : merged) {
        m_result.replacePart(part, MarkdownStyler::decorate(m_text, m_active, m_width, part));
        m_changedBlocks += apply(part.start, part.end());
    }
    Q_EMIT drawingChanged();
}

void MarkdownHighlighter::restyle()
{
    if (!m_document || m_applying)
        return;
    // Plain and never styled: the text kept as it went needs no second reading.
    if ((m_raw || m_unstyled) && !m_styled && isCurrent() && (m_raw || m_text.size() + m_coming > styledLength))
        return;
    if (!std::exchange(m_textTaken, false) || !isCurrent())
        m_text = m_document->toPlainText();
    m_active = currentActiveLine(m_text);
    m_pending.clear();
    const bool wasUnstyled = m_unstyled;
    m_unstyled = !m_raw && m_text.size() + m_coming > styledLength;
    if (m_unstyled != wasUnstyled)
        Q_EMIT unstyledChanged();
    if (!m_raw && !m_unstyled && m_text.size() > slicedLength) {
        // The parts replace what the last pass left there as they come, the first (the top,
        // where a note opens) at once.
        m_styled = true;
        m_pending = parts(m_text, partLength);
        setStyling(true);
        styleNextPart();
        return;
    }
    setStyling(false);
    if ((m_raw || m_unstyled) && !m_styled) {
        // Never styled: no block holds formats to take away.
        m_result = StyleResult{};
        return;
    }
    StyleResult result = (m_raw || m_unstyled) ? StyleResult{} : MarkdownStyler::decorate(m_text, m_active, m_width);
    const bool drawingChanged = !sameDrawing(result, m_result);
    m_result = std::move(result);
    m_changedBlocks = apply(0, m_text.size() + 1);
    m_styled = !m_raw && !m_unstyled;
    if (drawingChanged || m_changedBlocks > 0)
        Q_EMIT this->drawingChanged();
}

void MarkdownHighlighter::styleNextPart()
{
    if (!m_document || m_pending.empty())
        return;
    const TextRange part = m_pending.front();
    m_pending.erase(m_pending.begin());
    m_result.replacePart(part, MarkdownStyler::decorate(m_text, m_active, m_width, part));
    m_changedBlocks = apply(part.start, part.end());
    if (m_pending.empty())
        setStyling(false);
    Q_EMIT drawingChanged();
    if (m_pending.empty() || m_partAsked)
        return;
    m_partAsked = true;
    QTimer::singleShot(0, this, [this] {
        m_partAsked = false;
        styleNextPart();
    });
}

void MarkdownHighlighter::movePending(qsizetype position, qsizetype removed, qsizetype added)
{
    const qsizetype by = added - removed;
    std::vector<TextRange> moved;
    for (const TextRange &part : m_pending) {
        TextRange now = part;
        if (part.start >= position + removed)
            now.start += by;
        else if (part.end() > position)
            // The edit lies in this part (or runs into it): the part holds what is there now.
            now = {std::min(part.start, qsizetype(position)), std::max(part.end() + by, qsizetype(position) + added) - std::min(part.start, qsizetype(position))};
        if (!moved.empty() && now.start < moved.back().end()) {
            const qsizetype end = std::max(moved.back().end(), now.end());
            moved.back().length = end - moved.back().start;
        } else if (now.length > 0) {
            moved.push_back(now);
        }
    }
    m_pending = std::move(moved);
}

std::vector<TextRange> MarkdownHighlighter::parts(QStringView text, qsizetype length)
{
    // The fenced blocks, found as the fence pattern finds them: a line opening with three
    // backquotes, to the next line that is exactly three backquotes.
    std::vector<TextRange> fences;
    qsizetype open = -1;
    for (qsizetype line = 0; line < text.size();) {
        const qsizetype feed = text.indexOf(u'\n', line);
        const qsizetype end = feed < 0 ? text.size() : feed;
        const QStringView content = text.mid(line, end - line);
        if (open >= 0 && (content == u"```" || content == u"```\r")) {
            fences.push_back({open, end - open});
            open = -1;
        } else if (open < 0 && feed >= 0 && content.startsWith(u"```")) {
            open = line;
        }
        if (feed < 0)
            break;
        line = feed + 1;
    }

    std::vector<TextRange> found;
    auto fence = fences.cbegin();
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype cut = start + length;
        // On to the start of the next empty line that lies in no fenced block.
        for (;;) {
            if (cut >= text.size()) {
                cut = text.size();
                break;
            }
            while (fence != fences.cend() && fence->end() <= cut)
                ++fence;
            if (fence != fences.cend() && fence->start < cut) {
                cut = fence->end();
                continue;
            }
            const qsizetype lineStart = cut > 0 && text[cut - 1] != u'\n' ? text.indexOf(u'\n', cut) + 1 : cut;
            if (lineStart <= 0) {
                cut = text.size();
                break;
            }
            const qsizetype feed = text.indexOf(u'\n', lineStart);
            if (feed < 0) {
                cut = text.size();
                break;
            }
            if (isEmptyLine(text.mid(lineStart, feed - lineStart)) && !(fence != fences.cend() && fence->start < lineStart)) {
                cut = lineStart;
                break;
            }
            cut = feed + 1;
        }
        found.push_back({start, cut - start});
        start = cut;
    }
    return found;
}

int MarkdownHighlighter::apply(qsizetype from, qsizetype to)
{
    m_applying = true;
    int changed = 0;
    qsizetype dirtyFrom = std::numeric_limits<qsizetype>::max(), dirtyTo = 0;
    // The formats of distinct styles, made once per pass.
    std::vector<std::pair<TextStyle, QTextCharFormat>> made;
    const auto format = [&](const TextStyle &style) {
        for (const auto &entry : made)
            if (entry.first == style)
                return entry.second;
        made.emplace_back(style, formatOf(style));
        return made.back().second;
    };
    const std::vector<StyleRun> &runs = m_result.runs;
    QTextBlock block = m_document->findBlock(int(std::min<qsizetype>(from, m_text.size())));
    auto run = std::lower_bound(runs.cbegin(), runs.cend(), block.position(),
                                [](const StyleRun &r, qsizetype at) { return r.range.end() <= at; });
    for (; block.isValid() && block.position() < to; block = block.next()) {
        const qsizetype start = block.position();
        const qsizetype end = start + block.length() - 1;
        QList<QTextLayout::FormatRange> formats;
        while (run != runs.cend() && run->range.end() <= start)
            ++run;
        for (auto r = run; r != runs.cend() && r->range.start < end; ++r) {
            const qsizetype first = std::max(r->range.start, start);
            const qsizetype last = std::min(r->range.end(), end);
            if (first >= last)
                continue;
            if (r->style.room > 0) {
                if (last - 1 > first)
                    formats.append({int(first - start), int(last - 1 - first), format(TextStyle::hidden())});
                // The picture's room less what the source's hidden lines above already take.
                qreal room = r->style.room;
                if (const StyleImage *image = m_result.imageAt(first))
                    room = std::max<qreal>(1, room - hiddenHeight(*m_document, image->range, start));
                formats.append({int(last - 1 - start), 1, roomFormat(room, m_text.at(last - 1))});
            } else {
                formats.append({int(first - start), int(last - first), format(r->style)});
            }
        }
        QTextLayout *layout = block.layout();
        if (layout->formats() != formats) {
            layout->setFormats(formats);
            dirtyFrom = std::min(dirtyFrom, start);
            dirtyTo = std::max(dirtyTo, start + block.length());
            ++changed;
        }
    }
    // One mark for all: the layout lays out again only the marked blocks that are shown.
    if (dirtyFrom < dirtyTo)
        m_document->markContentsDirty(int(dirtyFrom), int(std::min<qsizetype>(dirtyTo, m_document->characterCount()) - dirtyFrom));
    m_applying = false;
    return changed;
}

void MarkdownHighlighter::setStyling(bool styling)
{
    if (styling == m_isStyling)
        return;
    m_isStyling = styling;
    Q_EMIT stylingChanged();
}

} // namespace zelk
