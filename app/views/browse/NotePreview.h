// The all-notes screen's read-only view of a note's text: the editor's live Markdown styling
// (badges, marks, pictures) over a text view the user cannot change; a click on a note link or
// a tag or on a diagram's picture hands its target on. Made by one function, so the screen depends on nothing else of it.
// Main thread only.
#pragma once

#include <QTextEdit>
#include <functional>

namespace zelk {

class MarkdownHighlighter;

struct PreviewLinks
{
    // A note link's title.
    std::function<void(const QString &title)> openNote;
    // A tag, without "#".
    std::function<void(const QString &tag)> openTag;
    // A diagram embed's name.
    std::function<void(const QString &name)> openDiagram;
};

class PreviewText : public QTextEdit
{
    Q_OBJECT

public:
    PreviewText(const QString &text, PreviewLinks links, QWidget *parent = nullptr);

    MarkdownHighlighter *highlighter() const { return m_highlighter; }
    // The link target at a point of the viewport ("zelk-note:…", "zelk-tag:…"), else empty.
    QString linkAt(const QPoint &point) const;
    // The name of the diagram whose picture lies under a point of the viewport, else empty.
    QString diagramAt(const QPoint &point) const;
    // Follows the link or diagram at the point, as a click does; false when there is none.
    bool follow(const QPoint &point);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void applyColours();

    MarkdownHighlighter *m_highlighter;
    PreviewLinks m_links;
};

// The preview of a note's text without its heading line.
QWidget *makePreviewText(const QString &text, PreviewLinks links, QWidget *parent);

} // namespace zelk
