/*
 * Keeps a plain-text editor, its highlighter and its completion popup in step. Changes to the
 * shown document pass through the contentsChange connection made in followDocument, where
 * m_loading tells the program's own loading from edits to report. Caret moves, edits and scrolling
 * lead to updateCompletion, which derives the token anew and hands it to the controller. A long
 * text may arrive with a rest, which fillSome appends over several turns of the event loop while
 * m_rest and m_restAt hold what is left. Mouse handling turns viewport points into document
 * positions and looks these up in the highlighter's result. The highlighter belongs to one
 * document, so a new document needs followDocument before anything else touches m_highlighter.
 */
#include "views/editor/RichEditor.h"
#include "design/UrlOpener.h"

#include "design/Appearance.h"
#include "design/DiagramSnapshot.h"
#include "design/MarkdownStyler.h"
#include "design/ScrollPage.h"
#include "design/Theme.h"
#include "model/LinkTitleFetcher.h"
#include "support/Regex.h"
#include "support/Text.h"
#include "vault/MailMessage.h"
#include "vault/LinkTitle.h"
#include "views/editor/CompletionPopup.h"
#include "views/editor/EditorDrawing.h"
#include "views/editor/LazyTextLayout.h"
#include "views/editor/MarkdownHighlighter.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace zelk {

// Looked up at each paste without a selection, so a changed setting takes effect with the next
// one.
const QString RichEditor::fetchLinkTitlesKey = QStringLiteral("fetchLinkTitles");

namespace {

// The longest a token may reach back from the caret: the trigger and 49 units typed after it.
constexpr qsizetype tokenReach = 50;

// A slice of a text going in: about this many characters, up to the end of a line. Slices go
// in for this long a turn, so that a key or a paint waits for one turn at most.
constexpr qsizetype fillSliceLength = qsizetype(1) << 14;
// The time is checked only after a slice went in, so a turn can run over by as long as its last
// slice takes.
constexpr qint64 fillTurnMs = 12;

// The kinds of token() rest on these three: "@" for a note, "#" for a tag, "/" for a command.
bool isTrigger(QChar c) { return c == u'@' || c == u'#' || c == u'/'; }

// An empty text gives false, so a caller looking for a single word has to test for emptiness
// itself.
bool holdsWhiteSpace(QStringView text)
{
    for (QChar c : text)
        if (Text::isWhiteSpace(c.unicode()))
            return true;
    return false;
}

} // namespace

// The order matters: the lazy layout is in place before a text is loaded, and followDocument makes
// the highlighter before the cursor and scroll signals are connected, because their slots use it.
RichEditor::RichEditor(EditorController *controller, bool editable, QWidget *parent)
    : QTextEdit(parent), m_controller(controller), m_titles{LinkTitle::isFetchable, LinkTitleFetcher::title}
{
    setObjectName(QStringLiteral("RichEditor"));
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setReadOnly(!editable);
    // setReadOnly chooses interaction flags of its own, so these go in after it; they keep
    // selection by keyboard possible in a read-only view.
    if (!editable)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollPage::styleIndicator(verticalScrollBar());
    // Without tracking, move events come only while a button is held, and mouseMoveEvent could not
    // change the pointer's shape over a link.
    viewport()->setMouseTracking(true);
    document()->setDocumentLayout(new LazyTextLayout(document()));
    document()->setDefaultFont(MarkdownStyler::baseFont(false));
    // A text typed from nothing (a new note) spaces its lines as a loaded one does.
    MarkdownHighlighter::load(*document(), QString());
    followDocument();
    applyColors();
    connect(&Appearance::shared(), &Appearance::changed, this, &RichEditor::applyColors);

    connect(this, &QTextEdit::cursorPositionChanged, this, &RichEditor::caretMoved);
    // Whole lines at the top: the text never shows a line cut in half under the title.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &RichEditor::snapToLine);
    // The popup hangs from the trigger where it is seen now.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &RichEditor::updateCompletion);

    // Embeds resolve against the diagrams as they are now.
    DiagramSnapshot::clearFiles();

    // Each resize starts the timer again, so a drag of the window's edge restyles once, when it
    // has paused for 150 ms.
    m_widthTimer.setSingleShot(true);
    m_widthTimer.setInterval(150);
    connect(&m_widthTimer, &QTimer::timeout, this, &RichEditor::restyleForWidth);

    // A read-only editor gets no popup even with a controller: m_popup stays null, which
    // resizeEvent checks.
    if (m_controller) {
        m_controller->setTextView(this);
        if (editable)
            m_popup = new CompletionPopup(m_controller, viewport());
    }
}

// Runs once for each document the editor shows, from the constructor and from setDocumentText. It
// only configures the highlighter; without the caller's restyle() or load, a document handed in
// would stay without its first pass.
void RichEditor::followDocument()
{
    m_highlighter = new MarkdownHighlighter(document());
    // Before its first pass, which the caller asks for: nothing is styled twice.
    m_highlighter->configure(m_styledWidth, m_showsMarkdown);
    // Asked whenever the highlighter needs the caret. No value means there is no caret to reveal
    // markup for; since the answer depends on the focus, both focus events make the highlighter
    // ask again.
    m_highlighter->setCaret([this]() -> std::optional<qsizetype> {
        if (isReadOnly() || !hasFocus())
            return std::nullopt;
        return textCursor().position();
    });
    connect(m_highlighter, &MarkdownHighlighter::drawingChanged, viewport(), qOverload<>(&QWidget::update));
    connect(m_highlighter, &MarkdownHighlighter::stylingChanged, this, &RichEditor::stylingChanged);
    connect(m_highlighter, &MarkdownHighlighter::unstyledChanged, this, &RichEditor::unstyledChanged);
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
        // setText and fillSome change the document with m_loading set, so that what they put in is
        // not reported through textEdited as an edit.
        if (m_loading || (removed == 0 && added == 0))
            return;
        Q_EMIT textEdited(position, removed, added);
        updateCompletion();
    });
}

void RichEditor::setText(const QString &text)
{
    // While a rest is still going in, text() holds only the part that has arrived. Equality with
    // it does not mean that the whole text is the same, so the load goes on.
    if (text == this->text() && !isFilling())
        return;
    // Drops what is left of the earlier text, which would otherwise be appended to the new one.
    stopFilling();
    m_loading = true;
    // The caret waits at the start while the text goes in: moved there afterwards from the
    // old text's end, it would have all of the new text laid out at once.
    QTextCursor start(document());
    start.setKeepPositionOnInsert(true);
    setTextCursor(start);
    MarkdownHighlighter::load(*document(), text);
    start = textCursor();
    // Only the caret kept its place: the anchor went on to the new text's end, which left all
    // of it selected.
    start.clearSelection();
    start.setKeepPositionOnInsert(false);
    setTextCursor(start);
    m_loading = false;
    ensureCursorVisible();
    updateCompletion();
}

// The lazy layout is left to setDocumentText. The finished document has to be moved to the main
// thread before it gets there, because Qt allows no parent that lives in another thread.
std::unique_ptr<QTextDocument> RichEditor::prepare(const QString &text, const QFont &font)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(font);
    MarkdownHighlighter::load(*document, text);
    return document;
}

// Swaps the whole document instead of its contents. The old highlighter is still needed for
// stopFilling and for the state of wasUnstyled, so both come before followDocument replaces
// m_highlighter.
void RichEditor::setDocumentText(std::unique_ptr<QTextDocument> prepared, std::optional<QString> plain, QString rest)
{
    stopFilling();
    m_loading = true;
    prepared->setParent(this);
    // The document before (its first, or one handed in) and its highlighter live through the
    // switch, which reports the caret's move to them, and go after it.
    QTextDocument *before = document();
    // QTextEdit deletes the previous document when it is its child. Without a parent it outlives
    // setDocument and goes through deleteLater.
    before->setParent(nullptr);
    const bool wasUnstyled = m_highlighter->isUnstyled();
    // From here on the old highlighter's signals no longer reach the editor's own, so the switch
    // cannot announce a state of the document that is going.
    m_highlighter->disconnect(this);
    // Laid out only as far as it is shown, from the moment it is the editor's.
    prepared->setDocumentLayout(new LazyTextLayout(prepared.get()));
    // Ownership passes from the unique_ptr to the editor, which became the document's parent
    // above.
    setDocument(prepared.release());
    before->deleteLater();
    // The document may have been prepared for the other mode, rich or plain Markdown. The font is
    // set only when it differs, since setting it invalidates the layout.
    if (document()->defaultFont() != MarkdownStyler::baseFont(m_showsMarkdown))
        document()->setDefaultFont(MarkdownStyler::baseFont(m_showsMarkdown));
    followDocument();
    m_loading = false;
    // Handing over the text made beforehand spares the highlighter a conversion of the whole
    // document on the main thread.
    if (plain)
        m_highlighter->takeText(std::move(*plain));
    // m_restAt is 0 here: it moves only while there is a rest, and stopFilling sets it back
    // together with clearing the rest.
    m_rest = std::move(rest);
    if (isFilling()) {
        // Slices going in are no edits to undo; typing meanwhile starts no history either.
        document()->setUndoRedoEnabled(false);
        m_highlighter->setComing(comingLength());
        // A turn asked for by an earlier document may still be waiting. m_fillAsked keeps it to
        // one pending call, which then serves the new rest.
        if (!std::exchange(m_fillAsked, true))
            QTimer::singleShot(0, this, &RichEditor::fillSome);
    }
    // The first pass of the new highlighter, after it knows the text and how much is still to
    // come.
    m_highlighter->restyle();
    // The new highlighter tells only of a change from its own start, styled.
    if (wasUnstyled && !m_highlighter->isUnstyled())
        Q_EMIT unstyledChanged();
    updateCompletion();
}

// Appends slices until the turn's time is up. A call that was asked for before the filling was
// stopped finds nothing left and returns.
void RichEditor::fillSome()
{
    m_fillAsked = false;
    if (!isFilling())
        return;
    QElapsedTimer turn;
    turn.start();
    // A caret at the end, where what arrives goes, stays before it: typing there goes on where
    // it was typed.
    QTextCursor caret = textCursor();
    // characterCount() includes the final block's separator, so the last place a caret can stand
    // is one less.
    const int end = document()->characterCount() - 1;
    const int anchor = caret.anchor(), position = caret.position();
    // Either end of a selection at the document's end would be carried along by the insertion, so
    // both are tested.
    const bool held = position == end || anchor == end;
    if (held) {
        caret.setKeepPositionOnInsert(true);
        setTextCursor(caret);
    }
    // The condition comes last, so that each turn puts in at least one slice and the filling
    // always moves on.
    do {
        // With m_restAt at 0 and 40000 characters, the search starts at 16384; a line break found
        // at 16400 makes the slice end at 16401, break included. The minimum keeps the search
        // inside the text near its end, and with no further break the slice takes everything left.
        // A line longer than a slice goes in whole.
        qsizetype end = m_rest.indexOf(u'\n', std::min(m_rest.size() - 1, m_restAt + fillSliceLength));
        end = end < 0 ? m_rest.size() : end + 1;
        const QString slice = m_rest.mid(m_restAt, end - m_restAt);
        m_restAt = end;
        // Counted before the insertion, so that whatever reacts to the change no longer finds this
        // slice among the text to come.
        m_highlighter->setComing(comingLength());
        QTextCursor at(document());
        at.movePosition(QTextCursor::End);
        const int position = at.position();
        // What arrives is the file's, not an edit.
        m_loading = true;
        at.insertText(slice);
        m_loading = false;
        // The inserting cursor ends up behind its text, so the difference of the positions is the
        // number of characters that went in.
        Q_EMIT arrived(position, at.position() - position);
    } while (isFilling() && turn.elapsed() < fillTurnMs);
    if (held) {
        // The anchor went on with the text (kept positions hold for the position only): both
        // back where they were, before what arrived.
        caret = textCursor();
        caret.setKeepPositionOnInsert(false);
        caret.setPosition(anchor);
        caret.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(caret);
    }
    // Back to the event loop between turns, where waiting keys and paints get handled before the
    // next slices.
    if (isFilling()) {
        m_fillAsked = true;
        QTimer::singleShot(0, this, &RichEditor::fillSome);
        return;
    }
    stopFilling();
    Q_EMIT filled();
}

void RichEditor::stopFilling()
{
    // Tests the string, not isFilling(): after the last slice isFilling() is already false, but
    // the rest still has to be released and the undo history switched on again.
    if (m_rest.isEmpty())
        return;
    m_rest.clear();
    m_restAt = 0;
    m_highlighter->setComing(0);
    // The history starts with the whole text.
    document()->setUndoRedoEnabled(true);
}

bool RichEditor::isStyling() const { return m_highlighter->isStyling(); }

bool RichEditor::isUnstyled() const { return m_highlighter->isUnstyled(); }

// The highlighter's copy is used only while it matches the document; otherwise the text is
// converted afresh. During a filling this is the part already in, without the rest.
QString RichEditor::text() const
{
    return m_highlighter->isCurrent() ? m_highlighter->text() : toPlainText();
}

// The font goes with the mode, as baseFont gives one for each. The last call closes an open
// completion, because updateCompletion offers none in this mode.
void RichEditor::setShowsMarkdown(bool shows)
{
    if (shows == m_showsMarkdown)
        return;
    m_showsMarkdown = shows;
    document()->setDefaultFont(MarkdownStyler::baseFont(shows));
    m_highlighter->setRaw(shows);
    updateCompletion();
}

// Starts from the present palette and replaces only the roles named here. It runs again at each
// change of appearance, since the colours are stored in the palette as fixed values.
void RichEditor::applyColors()
{
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Theme::panel.color());
    colors.setColor(QPalette::Text, Theme::ink.color());
    colors.setColor(QPalette::Window, Theme::panel.color());
    colors.setColor(QPalette::Button, Theme::panel.color());
    colors.setColor(QPalette::Dark, Theme::ink3.color());
    colors.setColor(QPalette::Mid, Theme::ink3.color());
    // A quarter of full opacity lets what is painted behind the text show through a selection; the
    // selected text itself keeps the ink colour.
    QColor selection = Theme::accent();
    selection.setAlphaF(0.25f);
    colors.setColor(QPalette::Highlight, selection);
    colors.setColor(QPalette::HighlightedText, Theme::ink.color());
    setPalette(colors);
    // The indicator's shade is made for the appearance in force.
    ScrollPage::styleIndicator(verticalScrollBar());
}

// During a composition only the completion follows the caret; inputMethodEvent makes up for the
// styling when the composition ends.
void RichEditor::caretMoved()
{
    updateCompletion();
    // The input method's text is laid out over the block's formats: restyling now would take
    // its underline away.
    if (!m_composing)
        m_highlighter->caretMoved();
}

// Walks back from the caret to the nearest trigger. For "see #wor" in a line that starts at 100,
// "#" is found at 4 after a space, which gives a tag with start 104, length 4 and query "wor".
// Start is a document position, and length includes the trigger.
std::optional<RichEditor::Token> RichEditor::token(QStringView before, qsizetype lineStart)
{
    const qsizetype caret = before.size();
    if (caret == 0)
        return std::nullopt;
    // An embed with no "]" after it: its "![[" lies after the line's last "]".
    const qsizetype embed = before.indexOf(u"![[", before.lastIndexOf(u']') + 1);
    // In "![[a]] ![[dra" the last "]" is at 5, so the search from 6 finds the open embed at 7,
    // with length 6 and query "dra". An embed wins over the other triggers, may hold spaces and is
    // not bound by tokenReach.
    if (embed >= 0)
        return Token{EditorController::Kind::diagram, lineStart + embed, caret - embed, before.mid(embed + 3).toString()};
    for (qsizetype i = caret - 1; i >= 0 && caret - i <= tokenReach; --i) {
        const QChar c = before.at(i);
        if (!isTrigger(c))
            continue;
        // A trigger counts only at the start of the line or after a space or tab.
        const bool valid = i == 0 || before.at(i - 1) == u' ' || before.at(i - 1) == u'\t';
        if (!valid) {
            // A slash inside a word may belong to the query of an earlier trigger: in "@a/b" the
            // walk passes over it and finds the note query "a/b". An "@" or "#" inside a word, as
            // in "me@host", ends the search instead.
            if (c == u'/')
                continue;
            return std::nullopt;
        }
        const QStringView query = before.mid(i + 1);
        // Note titles may hold spaces, while tags and commands end at the first one. The search
        // ends here too: in "@a #b c" the finished tag hides the earlier "@".
        if (c != u'@' && query.contains(u' '))
            return std::nullopt;
        const EditorController::Kind kind = c == u'@'   ? EditorController::Kind::note
                                            : c == u'#' ? EditorController::Kind::tag
                                                        : EditorController::Kind::command;
        return Token{kind, lineStart + i, caret - i, query.toString()};
    }
    return std::nullopt;
}

// Derives the completion from the text and caret alone, so it can be called after any change. Each
// case without a token to complete closes the popup.
void RichEditor::updateCompletion()
{
    if (!m_controller)
        return;
    const QTextCursor cursor = textCursor();
    if (m_showsMarkdown || isReadOnly() || cursor.hasSelection()) {
        m_controller->setCompletion(std::nullopt);
        return;
    }
    const QTextBlock block = cursor.block();
    const qsizetype caret = cursor.position();
    const std::optional<Token> found =
        token(QStringView(block.text()).left(caret - block.position()), block.position());
    if (!found) {
        m_controller->setCompletion(std::nullopt);
        return;
    }
    // Escape stored where the token starts, so typing on in the same token does not bring the
    // popup back. A token that starts elsewhere clears the mark below.
    if (m_controller->dismissedAt == found->start) {
        m_controller->setCompletion(std::nullopt);
        return;
    }
    m_controller->dismissedAt.reset();
    // Measured at the trigger, not at the caret, so that the popup stays in place while the query
    // grows.
    QTextCursor trigger(document());
    trigger.setPosition(int(found->start));
    const QRect at = cursorRect(trigger);
    const std::optional<EditorController::Completion> &open = m_controller->completion();
    // Compared before setCompletion replaces the old one. A new query brings new rows, so the
    // selection returns to the first; a mere scroll keeps the selected row.
    if (!open || open->query != found->query)
        m_controller->setSelected(0);
    m_controller->setCompletion(
        EditorController::Completion{found->kind, found->start, found->length, found->query, QPoint(at.left(), at.bottom() + 1)});
}

// Gives the marker a line starts with and the one its successor gets: "9. milk" yields "9. " and
// "10. ". No value means that the line is no list item or quote.
std::optional<RichEditor::ListPrefix> RichEditor::listPrefix(QStringView line)
{
    // The task markers come before "- ", which they also begin with; the first match wins. A
    // ticked task is continued by an open one.
    static const std::pair<const char16_t *, const char16_t *> fixed[] = {
        {u"- [ ] ", u"- [ ] "}, {u"- [x] ", u"- [ ] "}, {u"- ", u"- "}, {u"> ", u"> "}};
    for (const auto &[prefix, next] : fixed)
        if (line.startsWith(QStringView(prefix)))
            return ListPrefix{QString::fromUtf16(prefix), QString::fromUtf16(next)};
    qsizetype digits = 0;
    while (digits < line.size() && line.at(digits).isDigit())
        ++digits;
    if (digits == 0 || !line.mid(digits).startsWith(u". "))
        return std::nullopt;
    // No value where the digits give no number, nor for the greatest one, where adding 1 would
    // overflow.
    const std::optional<qint64> number = Text::parseDigits(line.left(digits));
    if (!number || *number == std::numeric_limits<qint64>::max())
        return std::nullopt;
    return ListPrefix{line.left(digits + 2).toString(), QString::number(*number + 1) + QStringLiteral(". ")};
}

// Returns false without touching the text when the line has no prefix, and the caller then lets
// QTextEdit insert an ordinary break.
bool RichEditor::continueList()
{
    const QTextCursor cursor = textCursor();
    const QTextBlock first = document()->findBlock(cursor.selectionStart());
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    const qsizetype from = first.position();
    // A block's length counts its separator, hence the 1 taken off. A selection over several
    // blocks is taken as one text, whose first line decides the prefix.
    const QString line = Text::trimmedOf(
        document()->toPlainText().mid(from, last.position() + last.length() - 1 - from), u"\n");
    const std::optional<ListPrefix> prefix = listPrefix(line);
    if (!prefix)
        return false;
    // Return on an item with nothing after its marker ends the list: the marker is removed and no
    // line is added.
    if (line == prefix->prefix) {
        EditorController::replace(*this, from, line.size(), {});
        return true;
    }
    // With the caret after "3. milk" this inserts a break and "4. "; a selection is replaced, and
    // text after the caret moves into the new item.
    EditorController::replace(*this, cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), u'\n' + prefix->next);
    return true;
}

void RichEditor::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // The Enter key of the number pad carries the keypad modifier and is to count as plain too.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // An open completion takes these keys first, so Return does not reach continueList. Other keys
    // go on to QTextEdit, and the resulting change updates the query.
    if (m_controller && m_controller->completion() && plain) {
        // Kept as a copy, so the row handed to commit stays valid even if the controller's rows
        // change meanwhile.
        const std::vector<EditorController::Item> rows = m_controller->items();
        const int selected = m_controller->selected();
        switch (key) {
        case Qt::Key_Up: m_controller->move(-1); return;
        case Qt::Key_Down: m_controller->move(1); return;
        case Qt::Key_Escape:
            // Has to precede closing the completion, which is where the start is read from.
            m_controller->dismissedAt = m_controller->completion()->start;
            m_controller->setCompletion(std::nullopt);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            if (selected >= 0 && selected < int(rows.size())) {
                m_controller->commit(rows[std::size_t(selected)]);
                return;
            }
            // No row to take: the plain break or tab, never a list continuation.
            QTextEdit::keyPressEvent(event);
            return;
        default: break;
        }
    } else if (enter && plain && !isReadOnly() && continueList()) {
        return;
    }
    QTextEdit::keyPressEvent(event);
}

// m_composing is set before the base class handles the event, because that can move the caret and
// caretMoved looks at the flag.
void RichEditor::inputMethodEvent(QInputMethodEvent *event)
{
    const bool wasComposing = m_composing;
    m_composing = !event->preeditString().isEmpty();
    QTextEdit::inputMethodEvent(event);
    // A composition that ended without changing the text leaves its block without formats.
    if (wasComposing && !m_composing)
        m_highlighter->restyle();
}

// A web address pasted over selected words makes them its link: "docs" becomes "[docs](address)".
// Without a selection, a single address may be pasted with its page's title; everything else is
// inserted the usual way.
void RichEditor::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source->hasText()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    const QString address = Text::trimWhiteSpace(source->text());
    const bool oneWord = !address.isEmpty() && !holdsWhiteSpace(address);
    QTextCursor selection = textCursor();
    if (selection.hasSelection()) {
        if (oneWord && (address.startsWith(u"http://") || address.startsWith(u"https://"))) {
            const qsizetype start = selection.selectionStart();
            const QString words = toPlainText().mid(start, selection.selectionEnd() - start);
            EditorController::replace(*this, start, words.size(), u'[' + words + QStringLiteral("](") + address + u')');
            return;
        }
        QTextEdit::insertFromMimeData(source);
        return;
    }
    const bool allowed = QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).value(fetchLinkTitlesKey, true).toBool();
    const QUrl url(address, QUrl::StrictMode);
    // The source can be replaced through setTitleSource, and calling an empty std::function
    // throws, so both are tested before the guard on the address is asked.
    if (allowed && oneWord && url.isValid() && !url.scheme().isEmpty() && m_titles.fetchable && m_titles.fetch &&
        m_titles.fetchable(url)) {
        pasteTitled(address);
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

// Inserts a link with the address as its own title at once and exchanges it when the title
// arrives, so the editor never waits for the fetch.
void RichEditor::pasteTitled(const QString &address)
{
    const QString placeholder = LinkTitle::markdown(address, address);
    const qsizetype start = textCursor().position();
    EditorController::replace(*this, start, 0, placeholder);
    // The placeholder is found again by where it went, not by its text: an older identical
    // link elsewhere stays as it is. Text typed right before it moves this cursor along.
    QTextCursor tracked(document());
    // Placed after the insertion, which would otherwise have pushed the cursor behind the
    // placeholder.
    tracked.setPosition(int(start));
    // With the editor as context, the continuation runs in its thread and is dropped if the editor
    // is destroyed first.
    m_titles.fetch(QUrl(address, QUrl::StrictMode))
        .then(this, [this, tracked, placeholder, address](const std::optional<QString> &title) {
            // Without a title the placeholder stays as the link. The cursor is null once its
            // document is gone, as after setDocumentText.
            if (!title || tracked.isNull())
                return;
            const qsizetype at = tracked.position();
            // The user may have changed or removed the placeholder meanwhile; then the text is
            // left as it is.
            if (toPlainText().mid(at, placeholder.size()) != placeholder)
                return;
            EditorController::replace(*this, at, placeholder.size(), LinkTitle::markdown(*title, address), false);
        });
}

// A hit test answers with a caret position, which for the right half of a character is the one
// behind it. So a point on the right half of character 7 gives 8, and only the box of 7, tried
// second, contains it.
std::optional<qsizetype> RichEditor::characterAt(const QPoint &point) const
{
    // From the viewport's coordinates to the document's.
    const QPointF at = QPointF(point) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int hit = document()->documentLayout()->hitTest(at, Qt::ExactHit);
    if (hit < 0)
        return std::nullopt;
    for (int index : {hit, hit - 1}) {
        if (index < 0)
            continue;
        const QTextBlock block = document()->findBlock(index);
        const int inBlock = index - block.position();
        // The last place in a block is its separator: in "abc", of length 4, place 3 is no
        // character.
        if (!block.isValid() || inBlock >= block.length() - 1)
            continue;
        // Called only for its effect: it has the block laid out, so that the lines and the
        // position read below are real.
        document()->documentLayout()->blockBoundingRect(block);
        const QTextLayout *layout = block.layout();
        const QTextLine line = layout->lineForTextPosition(inBlock);
        if (!line.isValid())
            continue;
        const QPointF origin = layout->position();
        const qreal left = origin.x() + line.cursorToX(inBlock);
        const qreal right = origin.x() + line.cursorToX(inBlock + 1);
        // In right-to-left text the next position lies further left, hence the smaller edge and
        // the absolute width.
        const QRectF box(std::min(left, right), origin.y() + line.y(), std::abs(right - left), line.height());
        if (box.contains(at))
            return index;
    }
    return std::nullopt;
}

std::optional<QString> RichEditor::linkAt(const QPoint &point) const
{
    const std::optional<qsizetype> index = characterAt(point);
    if (!index)
        return std::nullopt;
    if (const StyleLink *link = m_highlighter->result().linkAt(*index))
        return link->target;
    return std::nullopt;
}

std::optional<QString> RichEditor::mailLinkAt(const QPoint &point) const
{
    // Not one of the styled links: the text shows as written, only the click knows it.
    static const Regex mailLink(QStringLiteral("(?<!!)\\[[^\\]\\n]*\\]\\((message:[^)\\s]+)\\)"));
    const std::optional<qsizetype> index = characterAt(point);
    if (!index)
        return std::nullopt;
    const QTextBlock block = document()->findBlock(int(*index));
    const QString text = block.text();
    const qsizetype at = *index - block.position();
    std::optional<QString> found;
    // The callback returns false once a match starts behind the character, as no later match could
    // hold it.
    mailLink.forEachMatch(text, [&](const RegexMatch &match) {
        if (match.start() <= at && at < match.end())
            found = MailMessage::idFromLink(match.captured(1));
        return match.start() <= at;
    });
    return found;
}

// Tests the picture's rectangle, not a character. With nothing connected to openDiagram there is
// no hit, so clicks and pointer treat the place like ordinary text.
std::optional<QString> RichEditor::diagramAt(const QPoint &point) const
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&RichEditor::openDiagram)))
        return std::nullopt;
    const QPointF at = QPointF(point) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const StyleResult &result = m_highlighter->result();
    for (const StyleDiagram &diagram : result.diagrams)
        if (const auto rect = EditorDrawing::imageRect(*document(), result, diagram.index); rect && rect->contains(at))
            return diagram.name;
    return std::nullopt;
}

// `dash` is the document position of the "-" in "- [ ] ", so the character between the brackets is
// 3 further on: 13 for a dash at 10. Anything but a space there counts as ticked and becomes a
// space.
void RichEditor::toggleTask(qsizetype dash)
{
    const QString text = toPlainText();
    const qsizetype box = dash + 3;
    if (box >= text.size())
        return;
    EditorController::replace(*this, box, 1, text.at(box) == u' ' ? QStringLiteral("x") : QStringLiteral(" "), false);
}

// Tries the diagram, then the styled links, then the mail link. What none of them takes goes to
// QTextEdit, which sets the caret.
void RichEditor::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (const std::optional<QString> diagram = diagramAt(event->position().toPoint())) {
            Q_EMIT openDiagram(*diagram);
            event->accept();
            return;
        }
        if (const std::optional<QString> target = linkAt(event->position().toPoint())) {
            if (target->startsWith(u"zelk-task:")) {
                const std::optional<qint64> dash = Text::parseDigits(QStringView(*target).mid(10));
                // In a read-only view the click is still accepted, but the box stays as it is.
                if (!isReadOnly() && dash)
                    toggleTask(*dash);
                event->accept();
                return;
            }
            if (target->startsWith(u"zelk-note:")) {
                Q_EMIT openNote(target->mid(10));
                event->accept();
                return;
            }
            if (target->startsWith(u"zelk-tag:")) {
                Q_EMIT openTag(target->mid(9));
                event->accept();
                return;
            }
            const QUrl url(*target);
            // Web links need Ctrl, so that a plain click can put the caret into their text.
            if ((event->modifiers() & Qt::ControlModifier) && (url.scheme() == u"http" || url.scheme() == u"https")) {
                UrlOpener::open(url);
                event->accept();
                return;
            }
        }
        if (event->modifiers() & Qt::ControlModifier) {
            if (const std::optional<QString> messageID = mailLinkAt(event->position().toPoint())) {
                Q_EMIT openMail(*messageID);
                event->accept();
                return;
            }
        }
    }
    QTextEdit::mousePressEvent(event);
}

void RichEditor::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    // No hit tests during a drag, as when a selection is being made. Mail links are not asked
    // about here, so the pointer does not change over them.
    if (event->buttons() != Qt::NoButton)
        return;
    const QPoint point = event->position().toPoint();
    if (diagramAt(point) || linkAt(point))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->setCursor(isReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor);
}

void RichEditor::paintEvent(QPaintEvent *event)
{
    // Painted first, so that the text drawn by the base class lies on top.
    EditorDrawing::paintBehind(*this, m_highlighter->result(), event->rect());
    QTextEdit::paintEvent(event);
}

void RichEditor::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    m_widthTimer.start();
    if (m_popup)
        m_popup->place();
}

// With tops at 0, 20 and 40 and y at 27, `below` gives 40 and otherwise 20. Half a pixel of
// tolerance lets a line whose fractional top was rounded for the scroll bar count as standing at
// y.
std::optional<qreal> RichEditor::lineTopAt(qreal y, bool below) const
{
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    int hit = layout->hitTest(QPointF(0, y), Qt::FuzzyHit);
    if (hit < 0)
        return std::nullopt;
    // Laid out there (and above), a block may stand elsewhere than its estimate had it: asked
    // again.
    layout->blockBoundingRect(document()->findBlock(hit));
    hit = layout->hitTest(QPointF(0, y), Qt::FuzzyHit);
    // The tops of the lines of the block there and of those beside it.
    std::vector<qreal> tops;
    const QTextBlock block = document()->findBlock(hit);
    // The neighbours are needed because the next top may belong to the following block, and y may
    // lie above the first line of its own.
    for (QTextBlock each : {block.previous(), block, block.next()}) {
        if (!each.isValid())
            continue;
        layout->blockBoundingRect(each);
        const QTextLayout *lines = each.layout();
        for (int i = 0; i < lines->lineCount(); ++i)
            tops.push_back(lines->position().y() + lines->lineAt(i).y());
    }
    std::sort(tops.begin(), tops.end());
    std::optional<qreal> found;
    for (qreal top : tops) {
        if (below && top >= y - 0.5)
            return top;
        if (!below && top <= y + 0.5)
            found = top;
    }
    return found;
}

void RichEditor::snapToLine(int value)
{
    // Recorded before the early returns, so that the next call compares with the true last
    // position and gets the direction right.
    const int before = std::exchange(m_scrolledTo, value);
    QScrollBar *bar = verticalScrollBar();
    // setValue below comes back here through valueChanged, which m_snapping stops. The two ends
    // are left alone, so that the very top and bottom stay reachable.
    if (m_snapping || value <= 0 || value >= bar->maximum())
        return;
    // Down to the next whole line when going down, up to the line's own top when going up.
    const std::optional<qreal> top = lineTopAt(value, value > before);
    if (!top || std::abs(*top - value) < 0.5)
        return;
    m_snapping = true;
    // Rounds to the nearest whole pixel, halves downwards: 20.4 and 20.5 give 20, 20.6 gives 21.
    // The result is within the half pixel that counts as snapped.
    bar->setValue(std::min(bar->maximum(), int(std::ceil(*top - 0.5))));
    m_snapping = false;
    m_scrolledTo = bar->value();
}

// Skips a document that is very narrow or has no width yet (textWidth() is then -1), and changes
// of half a pixel or less. m_styledWidth is kept for the highlighter of the next document too.
void RichEditor::restyleForWidth()
{
    const qreal width = EditorDrawing::textWidth(*this);
    if (document()->textWidth() - 2 * document()->documentMargin() <= 100 || std::abs(width - m_styledWidth) <= 0.5)
        return;
    m_styledWidth = width;
    m_highlighter->setWidth(width);
}

void RichEditor::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    // Gaining the focus moves no cursor, so no signal tells the highlighter that there is now a
    // caret to style for.
    m_highlighter->caretMoved();
}

void RichEditor::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    // Without the focus the caret callback gives no value, and the highlighter has to be told to
    // ask again.
    m_highlighter->caretMoved();
}

} // namespace zelk
