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
#include <cmath>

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

QFont fontOf(const TextStyle &style)
{
    QFont font = style.family == TextStyle::Family::mono ? MarkdownStyler::baseFont(true) : MarkdownStyler::baseFont(false);
    if (style.isHidden())
        font.setPointSizeF(0.1);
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
    if (style.ink != TextStyle::Ink::inherit)
        format.setForeground(inkColor(style.ink));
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
QTextCharFormat roomFormat(const TextStyle &style, QChar character)
{
    QFont font = MarkdownStyler::baseFont(false);
    font.setPixelSize(100);
    const qreal perPixel = QFontMetricsF(font).height() / 100;
    font.setPixelSize(std::max(1, int(std::floor(style.room / perPixel))));
    font.setLetterSpacing(QFont::AbsoluteSpacing, -QFontMetricsF(font).horizontalAdvance(character));
    QTextCharFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    format.setForeground(QColor(Qt::transparent));
    return format;
}

bool sameDrawing(const StyleResult &a, const StyleResult &b)
{
    return a.badges == b.badges && a.marks == b.marks && a.images == b.images;
}

} // namespace

MarkdownHighlighter::MarkdownHighlighter(QTextDocument *document) : QObject(document), m_document(document)
{
    connect(document, &QTextDocument::contentsChange, this, &MarkdownHighlighter::contentsChanged);
    if (MarkdownStyler::drawsMermaid)
        connect(&MermaidRenderer::shared(), &MermaidRenderer::rendered, this, &MarkdownHighlighter::restyle);
    connect(&Appearance::shared(), &Appearance::changed, this, &MarkdownHighlighter::restyle);
}

void MarkdownHighlighter::load(QTextDocument &document, const QString &text)
{
    document.setPlainText(text);
    QTextBlockFormat spacing;
    spacing.setLineHeight(7, QTextBlockFormat::LineDistanceHeight);
    spacing.setBottomMargin(4);
    // Loading already started a new history: the spacing is no step of it.
    document.setUndoRedoEnabled(false);
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(spacing);
    document.setUndoRedoEnabled(true);
    document.setModified(false);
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
    if (!same)
        restyle();
}

void MarkdownHighlighter::contentsChanged(int, int removed, int added)
{
    if (m_applying || (removed == 0 && added == 0))
        return;
    restyle();
}

void MarkdownHighlighter::restyle()
{
    if (!m_document || m_applying)
        return;
    const QString text = m_document->toPlainText();
    m_active = currentActiveLine(text);
    StyleResult result = m_raw ? StyleResult{} : MarkdownStyler::decorate(text, m_active, m_width);

    m_applying = true;
    m_changedBlocks = 0;
    // The formats of distinct styles, made once per pass.
    std::vector<std::pair<TextStyle, QTextCharFormat>> made;
    const auto format = [&](const TextStyle &style) -> const QTextCharFormat & {
        for (const auto &entry : made)
            if (entry.first == style)
                return entry.second;
        made.emplace_back(style, formatOf(style));
        return made.back().second;
    };
    auto run = result.runs.cbegin();
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const qsizetype start = block.position();
        const qsizetype end = start + block.length() - 1;
        QList<QTextLayout::FormatRange> formats;
        while (run != result.runs.cend() && run->range.end() <= start)
            ++run;
        for (auto r = run; r != result.runs.cend() && r->range.start < end; ++r) {
            const qsizetype from = std::max(r->range.start, start);
            const qsizetype to = std::min(r->range.end(), end);
            if (from >= to)
                continue;
            if (r->style.room > 0) {
                if (to - 1 > from)
                    formats.append({int(from - start), int(to - 1 - from), format(TextStyle::hidden())});
                formats.append({int(to - 1 - start), 1, roomFormat(r->style, text.at(to - 1))});
            } else {
                formats.append({int(from - start), int(to - from), format(r->style)});
            }
        }
        QTextLayout *layout = block.layout();
        if (layout->formats() != formats) {
            layout->setFormats(formats);
            m_document->markContentsDirty(int(start), block.length());
            ++m_changedBlocks;
        }
    }
    m_applying = false;
    const bool drawingChanged = !sameDrawing(result, m_result);
    m_result = std::move(result);
    if (drawingChanged || m_changedBlocks > 0)
        Q_EMIT this->drawingChanged();
}

} // namespace zelk
