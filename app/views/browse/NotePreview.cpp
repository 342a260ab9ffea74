#include "views/browse/NotePreview.h"

#include "design/ScrollPage.h"
#include "design/MarkdownStyler.h"
#include "design/Theme.h"
#include "views/editor/EditorDrawing.h"
#include "views/editor/MarkdownHighlighter.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>

namespace zelk {

PreviewText::PreviewText(const QString &text, PreviewLinks links, QWidget *parent)
    : QTextEdit(parent), m_highlighter(new MarkdownHighlighter(document())), m_links(std::move(links))
{
    setReadOnly(true);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDefaultFont(MarkdownStyler::baseFont(false));
    document()->setDocumentMargin(0);
    viewport()->setMouseTracking(true);
    ScrollPage::styleIndicator(verticalScrollBar());
    applyColours();
    // Read-only: no caret line shows its source.
    m_highlighter->setCaret([] { return std::optional<qsizetype>(); });
    connect(m_highlighter, &MarkdownHighlighter::drawingChanged, viewport(), qOverload<>(&QWidget::update));
    MarkdownHighlighter::load(*document(), text);
    m_highlighter->restyle();
}

void PreviewText::applyColours()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Theme::panel.color());
    colours.setColor(QPalette::Text, Theme::ink.color());
    colours.setColor(QPalette::Window, Theme::panel.color());
    setPalette(colours);
}

bool PreviewText::event(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        viewport()->update();
    return QTextEdit::event(event);
}

QString PreviewText::linkAt(const QPoint &point) const
{
    const qsizetype position = cursorForPosition(point).position();
    // The character under the point, not the gap after it.
    const QRect caret = cursorRect(cursorForPosition(point));
    const qsizetype at = point.x() < caret.left() ? position - 1 : position;
    for (const StyleLink &link : m_highlighter->result().links)
        if (at >= link.range.start && at < link.range.end())
            return link.target;
    return {};
}

QString PreviewText::diagramAt(const QPoint &point) const
{
    const QPointF at = QPointF(point) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const StyleResult &result = m_highlighter->result();
    for (const StyleDiagram &diagram : result.diagrams)
        if (const std::optional<QRectF> rect = EditorDrawing::imageRect(*document(), result, diagram.index); rect && rect->contains(at))
            return diagram.name;
    return {};
}

bool PreviewText::follow(const QPoint &point)
{
    if (const QString diagram = diagramAt(point); !diagram.isEmpty() && m_links.openDiagram) {
        m_links.openDiagram(diagram);
        return true;
    }
    const QString target = linkAt(point);
    if (target.startsWith(QLatin1String("zelk-note:")) && m_links.openNote) {
        m_links.openNote(target.mid(10));
        return true;
    }
    if (target.startsWith(QLatin1String("zelk-tag:")) && m_links.openTag) {
        m_links.openTag(target.mid(9));
        return true;
    }
    return false;
}

void PreviewText::paintEvent(QPaintEvent *event)
{
    EditorDrawing::paintBehind(*this, m_highlighter->result(), event->rect());
    QTextEdit::paintEvent(event);
}

void PreviewText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    m_highlighter->setWidth(EditorDrawing::textWidth(*this));
}

void PreviewText::mouseMoveEvent(QMouseEvent *event)
{
    const QString target = linkAt(event->position().toPoint());
    const bool followable = target.startsWith(QLatin1String("zelk-note:")) || target.startsWith(QLatin1String("zelk-tag:"))
                            || !diagramAt(event->position().toPoint()).isEmpty();
    viewport()->setCursor(followable ? Qt::PointingHandCursor : Qt::IBeamCursor);
    QTextEdit::mouseMoveEvent(event);
}

void PreviewText::mouseReleaseEvent(QMouseEvent *event)
{
    // A click, not the end of a selection, follows a link.
    if (event->button() == Qt::LeftButton && !textCursor().hasSelection() && follow(event->position().toPoint())) {
        event->accept();
        return;
    }
    QTextEdit::mouseReleaseEvent(event);
}

QWidget *makePreviewText(const QString &text, PreviewLinks links, QWidget *parent)
{
    return new PreviewText(text, std::move(links), parent);
}

} // namespace zelk
