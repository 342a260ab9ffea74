// A plain QTextEdit wired to the live styling the way the note editor uses it: the highlighter
// over its document, the caret's line while it is editable and focused (or while `caretShown`
// says so, for pictures of a focused view), the text width as the pictures' room, and the
// drawing painted behind the text.
#pragma once

#include "design/MarkdownStyler.h"
#include "design/Theme.h"
#include "views/editor/EditorDrawing.h"
#include "views/editor/MarkdownHighlighter.h"

#include <QPaintEvent>
#include <QTextEdit>

namespace zelk::test {

class StyledEditHost : public QTextEdit
{
public:
    explicit StyledEditHost(QWidget *parent = nullptr) : QTextEdit(parent), highlighter(new MarkdownHighlighter(document()))
    {
        setAcceptRichText(false);
        setFrameShape(QFrame::NoFrame);
        document()->setDefaultFont(MarkdownStyler::baseFont(false));
        applyColors();
        highlighter->setCaret([this]() -> std::optional<qsizetype> {
            if (isReadOnly() || !(hasFocus() || caretShown))
                return std::nullopt;
            return textCursor().position();
        });
        connect(this, &QTextEdit::cursorPositionChanged, highlighter, &MarkdownHighlighter::caretMoved);
        connect(highlighter, &MarkdownHighlighter::drawingChanged, viewport(), qOverload<>(&QWidget::update));
    }

    void load(const QString &text)
    {
        MarkdownHighlighter::load(*document(), text);
        moveCursor(QTextCursor::Start);
    }

    void applyColors()
    {
        QPalette colors = palette();
        colors.setColor(QPalette::Base, Theme::panel.color());
        colors.setColor(QPalette::Text, Theme::ink.color());
        // The scroll bar in the same appearance.
        colors.setColor(QPalette::Window, Theme::panel.color());
        colors.setColor(QPalette::Button, Theme::panel.color());
        colors.setColor(QPalette::Dark, Theme::ink3.color());
        colors.setColor(QPalette::Mid, Theme::ink3.color());
        setPalette(colors);
    }

    void showCaretLine(bool shown)
    {
        caretShown = shown;
        highlighter->restyle();
    }

    MarkdownHighlighter *const highlighter;
    bool caretShown = false;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        EditorDrawing::paintBehind(*this, highlighter->result(), event->rect());
        QTextEdit::paintEvent(event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QTextEdit::resizeEvent(event);
        highlighter->setWidth(EditorDrawing::textWidth(*this));
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QTextEdit::focusInEvent(event);
        highlighter->restyle();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QTextEdit::focusOutEvent(event);
        highlighter->restyle();
    }
};

} // namespace zelk::test
