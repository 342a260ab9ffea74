// Live styling of a QTextDocument holding a note's Markdown: after each change of the text, of
// the caret's line, the width or the raw switch, the styler's result is turned into QTextLayout
// formats per block, as a syntax highlighter applies them. Only blocks whose formats differ from
// the last pass are given new ones and laid out again; formats live outside the document, so
// neither the text nor its undo stack ever changes. Pictures and Mermaid renders that arrive and
// changes of appearance restyle too. Main thread only.
#pragma once

#include "views/editor/StyleResult.h"

#include <QObject>
#include <QPointer>
#include <QTextDocument>
#include <functional>
#include <optional>
#include <vector>

namespace zelk {

class MarkdownHighlighter : public QObject
{
    Q_OBJECT

public:
    explicit MarkdownHighlighter(QTextDocument *document);

    // Puts a note's text into the document with the editor's spacing between lines (7 points,
    // and 4 below each paragraph), which new lines take over from the line they split from.
    // Starts a new undo history, as loading any text does.
    static void load(QTextDocument &document, const QString &text);

    // Where the caret is while it counts (editable and focused), else none: its line shows its
    // markup and its embeds as source.
    void setCaret(std::function<std::optional<qsizetype>()> caret);
    // The width and the raw switch before the first pass, without one.
    void configure(qreal width, bool raw)
    {
        m_width = width;
        m_raw = raw;
    }
    // The room pictures may take, in points.
    void setWidth(qreal width);
    // The plain source: no styling at all.
    void setRaw(bool raw);
    bool isRaw() const { return m_raw; }

    // Restyles when the caret's line is no longer the one of the last pass.
    void caretMoved();
    // Runs the styler over the whole text and applies what changed. A text longer than
    // `slicedLength` is styled `partLength` characters at a time: the first at once, the others
    // one per turn of the event loop, so that a long note never holds the window. A text longer
    // than `styledLength` is not styled at all (`isUnstyled`): each edit would cost more than a
    // keystroke may.
    void restyle();
    static constexpr qsizetype slicedLength = qsizetype(1) << 19;
    static constexpr qsizetype partLength = qsizetype(1) << 16;
    static constexpr qsizetype styledLength = qsizetype(1) << 22;
    // A long text's parts are still being styled; it takes input all the while.
    bool isStyling() const { return m_isStyling; }
    // The text is too long to be styled as it is written: it shows in the base look.
    bool isUnstyled() const { return m_unstyled; }
    // Parts wanting styling after a restyle of a long text, in order.
    const std::vector<TextRange> &pendingParts() const { return m_pending; }
    // `text` cut into parts of at least `length` characters (but the last), each starting at a
    // line's start and ending where an empty line starts, outside fenced blocks: parts the styler
    // can style apart from the rest.
    static std::vector<TextRange> parts(QStringView text, qsizetype length);

    // The document's plain text (toPlainText()) made elsewhere, for the next pass to take
    // instead of reading it again.
    void takeText(QString text);
    // How many characters are still to come after the document's (a long text going in by
    // slices): whether it is styled at all is decided on the whole text.
    void setComing(qsizetype characters);
    // The document's text as the styling read it, the same as toPlainText() once `isCurrent`.
    const QString &text() const { return m_text; }
    bool isCurrent() const;

    const StyleResult &result() const { return m_result; }
    std::optional<TextRange> activeLine() const { return m_active; }
    // Blocks given new formats by the last pass.
    int changedBlocks() const { return m_changedBlocks; }

Q_SIGNALS:
    // After a pass whose badges, marks or pictures differ from the last one's.
    void drawingChanged();
    void stylingChanged();
    void unstyledChanged();

private:
    void contentsChanged(int position, int removed, int added);
    std::optional<TextRange> currentActiveLine(const QString &text) const;
    // Styles again only the parts around the given ranges (each widened to whole paragraphs
    // between empty lines, and to whole fenced blocks), and applies them.
    void restyleParts(std::vector<TextRange> ranges);
    TextRange section(TextRange range) const;
    // Gives the blocks of [from, to) the formats of the current result; returns how many changed.
    int apply(qsizetype from, qsizetype to);
    // Styles the first pending part and asks for the next turn while more wait.
    void styleNextPart();
    // After an edit of [position, position + removed) that now holds `added` characters.
    void movePending(qsizetype position, qsizetype removed, qsizetype added);
    void setStyling(bool styling);

    QPointer<QTextDocument> m_document;
    std::function<std::optional<qsizetype>()> m_caret;
    qreal m_width = 560;
    bool m_raw = false;
    bool m_applying = false;
    std::optional<TextRange> m_active;
    // The text the result belongs to; empty until the first pass.
    QString m_text;
    bool m_styled = false;
    StyleResult m_result;
    int m_changedBlocks = 0;
    std::vector<TextRange> m_pending;
    bool m_partAsked = false;
    bool m_isStyling = false;
    bool m_unstyled = false;
    bool m_textTaken = false;
    qsizetype m_coming = 0;
};

} // namespace zelk
