// The note's Markdown text control: a plain-text QTextEdit over the live styling (the
// highlighter's layout formats, the drawing behind the text), laid out only as far as it is
// seen (LazyTextLayout) and scrolled to whole lines under the slim indicator. It tracks the completion token at
// the caret for the screen's EditorController and sends it the popup's keys, continues lists
// on Return, opens note links, tags and diagrams and toggles task boxes on click (hit-tested in
// the styler's tables, not in character formats), turns a pasted web address into a Markdown
// link with the page's title, and restyles for a new width 0.15 s after the last resize. Every
// edit it makes itself is one undoable step. A read-only view never reveals markup and changes
// nothing, but still opens links. Main thread only.
#pragma once

#include "views/editor/EditorController.h"

#include <QFuture>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace zelk {

class CompletionPopup;
class MarkdownHighlighter;

class RichEditor : public QTextEdit
{
    Q_OBJECT

public:
    // `controller` may be none (no completion, the format bar's edits unavailable).
    explicit RichEditor(EditorController *controller, bool editable = true, QWidget *parent = nullptr);

    // The user default that allows fetching a pasted address's page title (missing: allowed).
    static const QString fetchLinkTitlesKey;

    // The plain text (QTextEdit's toPlainText), as the highlighter keeps it after each change.
    QString text() const;
    // The text from outside (loading the note): the caret goes to the start, the history anew.
    // Nothing happens when the text is already the same.
    void setText(const QString &text);
    // A document holding `text` as setText puts it, for any thread: what setDocumentText takes
    // on the main thread, where it must be moved before.
    static std::unique_ptr<QTextDocument> prepare(const QString &text, const QFont &font);
    // The same as setText from such a document, which the editor takes over: a long text costs
    // the main thread only what is shown of it.
    // `plain`, when given, is its toPlainText(), made on that thread too. `rest`, the text
    // after the document's, goes in after it a slice at a time, one turn of the event loop after
    // another, while the editor takes input; what is typed meanwhile is no step to undo.
    void setDocumentText(std::unique_ptr<QTextDocument> prepared, std::optional<QString> plain = std::nullopt,
                         QString rest = {});
    // Part of the text is still to go in after the document's.
    bool isFilling() const { return m_restAt < m_rest.size(); }
    // How many characters of it, the end of the text given.
    qsizetype comingLength() const { return m_rest.size() - m_restAt; }

    bool showsMarkdown() const { return m_showsMarkdown; }
    // The plain monospaced source, without decoration and without completion.
    void setShowsMarkdown(bool shows);

    EditorController *controller() const { return m_controller; }
    CompletionPopup *popup() const { return m_popup; }
    MarkdownHighlighter *highlighter() const { return m_highlighter; }
    // The width the styling last used for pictures.
    qreal styledWidth() const { return m_styledWidth; }
    // A long text's parts are still being styled (it takes input meanwhile).
    bool isStyling() const;
    // The text is too long to be styled as it is written: it shows in the base look.
    bool isUnstyled() const;

    // Where page titles come from: the guard on the address and the fetch.
    struct TitleSource
    {
        std::function<bool(const QUrl &)> fetchable;
        std::function<QFuture<std::optional<QString>>(const QUrl &)> fetch;
    };
    void setTitleSource(TitleSource source) { m_titles = std::move(source); }

    // The completion token before `caret` in its line, which starts at `lineStart` and holds
    // `before` up to the caret.
    struct Token
    {
        EditorController::Kind kind;
        qsizetype start;
        qsizetype length;
        QString query;
    };
    static std::optional<Token> token(QStringView before, qsizetype lineStart);
    // A list line's prefix and the prefix its next line continues with.
    struct ListPrefix
    {
        QString prefix;
        QString next;
    };
    static std::optional<ListPrefix> listPrefix(QStringView line);

Q_SIGNALS:
    // The text changed, by the user or by an edit of the program.
    void textEdited(int position, int removed, int added);
    void openNote(const QString &title);
    void openTag(const QString &tag);
    // Ctrl+click on a captured mail's "message:" link: the Message-ID it names.
    void openMail(const QString &messageID);
    // Diagram embeds open only while something is connected here.
    void openDiagram(const QString &name);
    void stylingChanged();
    void unstyledChanged();
    // A slice of the rest went in at the document's end: `added` characters from `position`.
    void arrived(int position, int added);
    // The last of the rest went in.
    void filled();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Styling and change signals for the document it now shows.
    void followDocument();
    void applyColors();
    void caretMoved();
    void updateCompletion();
    bool continueList();
    void restyleForWidth();
    // Scrolled to `value`: moved on to the top of a whole line.
    void snapToLine(int value);
    // The top of the line at `y` in the document, or of the next one when `below`.
    std::optional<qreal> lineTopAt(qreal y, bool below) const;
    // The character under a point of the viewport, if the point lies on one.
    std::optional<qsizetype> characterAt(const QPoint &point) const;
    std::optional<QString> diagramAt(const QPoint &point) const;
    std::optional<QString> linkAt(const QPoint &point) const;
    // The Message-ID of the Markdown "message:" link under the point.
    std::optional<QString> mailLinkAt(const QPoint &point) const;
    void toggleTask(qsizetype dash);
    void pasteTitled(const QString &address);
    // Puts slices of the rest in for a turn, and asks for the next turn while more is left.
    void fillSome();
    void stopFilling();

    QPointer<EditorController> m_controller;
    MarkdownHighlighter *m_highlighter = nullptr;
    CompletionPopup *m_popup = nullptr;
    TitleSource m_titles;
    QTimer m_widthTimer;
    qreal m_styledWidth = 560;
    bool m_showsMarkdown = false;
    bool m_composing = false;
    bool m_loading = false;
    bool m_snapping = false;
    int m_scrolledTo = 0;
    QString m_rest;
    qsizetype m_restAt = 0;
    bool m_fillAsked = false;
};

} // namespace zelk
