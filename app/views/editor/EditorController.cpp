/*
 * Keeps the state of an open completion and turns choices into edits of the text view's document.
 * Setters store a value and then signal, while items computes the rows on demand from the
 * completion and the candidate lists, so nothing has to be kept in step with them. A chosen row
 * goes through commit, which replaces the typed token and, for a command, passes on to run; that
 * and the formatting methods work at the view's current caret. Every edit ends in replace, and
 * positions are document offsets that hold only until the next edit.
 */
#include "views/editor/EditorController.h"

#include "support/Regex.h"
#include "support/Text.h"
#include "support/TimeStyle.h"

#include <QDate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace zelk {

namespace {

constexpr int rowLimit = 6;

// The whole lines the selection touches, without the last line's line feed.
std::pair<qsizetype, qsizetype> lineRange(const QTextCursor &cursor)
{
    const QTextDocument *document = cursor.document();
    const QTextBlock first = document->findBlock(cursor.selectionStart());
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    // A block's length counts its separator, hence the -1: a block at 10 holding "abc" has length
    // 4 and ends at 13. An empty line gives two equal positions.
    return {first.position(), last.position() + last.length() - 1};
}

} // namespace

EditorController::EditorController(QObject *parent) : QObject(parent) {}

// The value is stored before the signal, so a listener that reads completion() or items() in its
// slot sees the new state. The highlight and dismissedAt are left as they are; whoever opens a
// completion sets them.
void EditorController::setCompletion(const std::optional<Completion> &completion)
{
    if (completion == m_completion)
        return;
    m_completion = completion;
    Q_EMIT completionChanged();
}

// Takes any index: move keeps its result inside the rows, but other callers have to do so
// themselves.
void EditorController::setSelected(int selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    Q_EMIT selectedChanged();
}

// Like the other two list setters, signals even when the open completion draws on another list; a
// listener then simply computes its rows again.
void EditorController::setNoteTitles(const QStringList &titles)
{
    if (titles == m_noteTitles)
        return;
    m_noteTitles = titles;
    Q_EMIT listsChanged();
}

void EditorController::setDiagramTitles(const QStringList &titles)
{
    if (titles == m_diagramTitles)
        return;
    m_diagramTitles = titles;
    Q_EMIT listsChanged();
}

void EditorController::setTags(const QStringList &tags)
{
    if (tags == m_tags)
        return;
    m_tags = tags;
    Q_EMIT listsChanged();
}

std::vector<EditorController::Item> EditorController::items() const
{
    std::vector<Item> rows;
    if (!m_completion)
        return rows;
    // Commands are matched by SlashCommands on the raw query and are not cut to rowLimit, so this
    // list can grow longer than the others.
    if (m_completion->kind == Kind::command) {
        for (SlashCommand command : SlashCommands::matching(m_completion->query))
            rows.push_back({SlashCommands::title(command), false, command});
        return rows;
    }
    const QStringList &list = m_completion->kind == Kind::note  ? m_noteTitles
                              : m_completion->kind == Kind::tag ? m_tags
                                                                : m_diagramTitles;
    // Blanks around the query do not count, and a query of blanks alone lists the first entries as
    // an empty one does.
    const QString query = Text::trimSpacesAndTabs(m_completion->query);
    const QString folded = Text::foldCase(query);
    for (const QString &entry : list) {
        if (int(rows.size()) == rowLimit)
            break;
        if (query.isEmpty() || Text::foldCase(entry).contains(folded))
            rows.push_back({entry, false, std::nullopt});
    }
    // The offer to create comes last and on top of rowLimit, so there can be 7 rows. It looks
    // through the whole list, not just the rows shown: "pla" still offers a new note beside
    // "Plan", while "plan" does not. Diagrams cannot be created from here.
    if (!query.isEmpty() && m_completion->kind != Kind::diagram &&
        std::none_of(list.cbegin(), list.cend(), [&](const QString &e) { return Text::caseInsensitiveEqual(e, query); }))
        rows.push_back({query, true, std::nullopt});
    return rows;
}

void EditorController::move(int step)
{
    const int count = int(items().size());
    if (count == 0)
        return;
    // The remainder of a negative number is negative in C++, so count is added and the remainder
    // taken again: from row 0 of 5, a step of -1 gives -1, then 4.
    setSelected(((m_selected + step) % count + count) % count);
}

void EditorController::commit(const Item &item)
{
    if (!m_completion || !m_textView)
        return;
    // A copy, since the branches below reset m_completion while the token's range is still in use.
    const Completion open = *m_completion;
    // This cursor edits nothing itself; it only holds the edit block open. The blocks opened
    // inside replace nest in it, so no path may leave before endEditBlock.
    QTextCursor block(m_textView->document());
    // The token's removal and the row's effect are one step of the undo history.
    block.beginEditBlock();
    if (item.command) {
        // Removing the token leaves the caret where it stood, which is where run then works.
        replace(*m_textView, open.start, open.length, {});
        // Closed before run, because some commands insert a trigger such as "@"; closing
        // afterwards would wipe out a completion opened by that text.
        setCompletion(std::nullopt);
        run(*item.command);
    } else if (open.kind == Kind::diagram) {
        insertEmbed(item.name, open.start, open.length);
        setCompletion(std::nullopt);
    } else if (open.kind == Kind::tag) {
        replace(*m_textView, open.start, open.length, u'#' + item.name + u' ');
        setCompletion(std::nullopt);
    } else {
        // The callback may have been set to an empty function, and calling one would throw.
        if (item.isNew && onCreateNote)
            onCreateNote(item.name);
        replace(*m_textView, open.start, open.length, QStringLiteral("[[") + item.name + QStringLiteral("]] "));
        setCompletion(std::nullopt);
    }
    block.endEditBlock();
}

// Maps a command to an edit at the caret. The number given to insertBlock is the caret's offset
// within the inserted text.
void EditorController::run(SlashCommand command)
{
    switch (command) {
    case SlashCommand::text: setLinePrefix({}); break;
    case SlashCommand::h1: setLinePrefix(QStringLiteral("# ")); break;
    case SlashCommand::h2: setLinePrefix(QStringLiteral("## ")); break;
    case SlashCommand::h3: setLinePrefix(QStringLiteral("### ")); break;
    case SlashCommand::bullet: setLinePrefix(QStringLiteral("- ")); break;
    case SlashCommand::numbered: setLinePrefix(QStringLiteral("1. ")); break;
    case SlashCommand::task: setLinePrefix(QStringLiteral("- [ ] ")); break;
    case SlashCommand::quote: setLinePrefix(QStringLiteral("> ")); break;
    case SlashCommand::callout: setLinePrefix(QStringLiteral("> [!note] ")); break;
    case SlashCommand::code: insertBlock(QStringLiteral("```\n\n```"), 4); break;
    case SlashCommand::query:
        // 17 is the 9 characters of the first line with its line feed plus the 8 of "folder: ", so
        // the caret waits for the folder's name.
        insertBlock(QStringLiteral("```query\nfolder: \ntag: \nsort: modified\nlimit: 10\n```"), 17);
        break;
    case SlashCommand::mermaid: insertBlock(QStringLiteral("```mermaid\nflowchart LR\n  A --> B\n```"), 11); break;
    case SlashCommand::diagram: insert(QStringLiteral("![[")); break;
    case SlashCommand::divider: insertBlock(QStringLiteral("---\n"), 4); break;
    case SlashCommand::bold: wrap(QStringLiteral("**")); break;
    case SlashCommand::italic: wrap(QStringLiteral("*")); break;
    case SlashCommand::link: insert(QStringLiteral("@")); break;
    case SlashCommand::tag: insert(QStringLiteral("#")); break;
    case SlashCommand::today: insert(TimeStyle::longDate(QDate::currentDate())); break;
    }
}

void EditorController::wrap(const QString &marker)
{
    if (!m_textView)
        return;
    const QTextCursor selection = m_textView->textCursor();
    const qsizetype start = selection.selectionStart();
    const qsizetype length = selection.selectionEnd() - start;
    // Document positions index the plain text directly, as a block break counts as one character
    // in both.
    const QString text = m_textView->document()->toPlainText().mid(start, length);
    replace(*m_textView, start, length, marker + text + marker);
    // With no selection replace leaves the caret after both markers: "**" at 10 inserts "****" and
    // ends at 14, and this sets it back to 12.
    if (length == 0) {
        QTextCursor caret = m_textView->textCursor();
        caret.setPosition(int(start + marker.size()));
        m_textView->setTextCursor(caret);
    }
    focusView();
}

void EditorController::setLinePrefix(const QString &prefix)
{
    if (!m_textView)
        return;
    // The order of the alternatives matters: the task box is tried before the plain "- ", which
    // would otherwise match first and leave "[ ] " in the text.
    static const Regex blockPrefix(QStringLiteral("^(#{1,6} |- \\[[ xX]\\] |- |\\d+\\. |> )"));
    const auto [from, to] = lineRange(m_textView->textCursor());
    QString lines = m_textView->document()->toPlainText().mid(from, to - from);
    if (const auto match = blockPrefix.firstMatch(lines))
        lines.remove(0, match->end());
    // "## Plan" with the prefix "- " becomes "- Plan", and with an empty prefix "Plan".
    replace(*m_textView, from, to - from, prefix + lines);
    focusView();
}

void EditorController::insertBlock(const QString &block, int caret)
{
    if (!m_textView)
        return;
    const QTextCursor selection = m_textView->textCursor();
    // Kept as a number, because a QTextCursor shifts with edits to its document and would no
    // longer mark this place after replace.
    const qsizetype start = selection.selectionStart();
    const auto [from, to] = lineRange(selection);
    const QString line = Text::trimWhiteSpace(m_textView->document()->toPlainText().mid(from, to - from));
    // A block has to begin on its own line, so a line that holds more than white space gets a line
    // feed first.
    const QString lead = line.isEmpty() ? QString() : QStringLiteral("\n");
    replace(*m_textView, start, selection.selectionEnd() - start, lead + block);
    QTextCursor at = m_textView->textCursor();
    // For a code block after "abc" at 3, this gives 3 + 1 + 4 = 8, the empty line between the
    // fences.
    at.setPosition(int(start + lead.size() + caret));
    m_textView->setTextCursor(at);
    focusView();
}

// Needs a text view, which commit has checked. A token in the middle of a line moves the embed to
// a line of its own, and the closing line feed puts the caret on the next.
void EditorController::insertEmbed(const QString &name, qsizetype start, qsizetype length)
{
    const qsizetype lineStart = m_textView->document()->findBlock(int(start)).position();
    const QString lead = start != lineStart ? QStringLiteral("\n") : QString();
    replace(*m_textView, start, length, lead + QStringLiteral("![[") + name + QStringLiteral(".canvas]]\n"));
}

void EditorController::insert(const QString &text)
{
    if (!m_textView)
        return;
    const QTextCursor selection = m_textView->textCursor();
    replace(*m_textView, selection.selectionStart(), selection.selectionEnd() - selection.selectionStart(), text);
    focusView();
}

// Selects the range and types over it, so an empty text deletes and a zero length inserts. The
// range must lie within the document.
void EditorController::replace(QTextEdit &view, qsizetype start, qsizetype length, const QString &text, bool moveCaret)
{
    QTextCursor cursor(view.document());
    cursor.setPosition(int(start));
    cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
    // A step of its own: Qt would merge an insertion next to the last one into it.
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    if (moveCaret)
        view.setTextCursor(cursor);
}

// Has no null check of its own; each caller returns early without a view.
void EditorController::focusView() { m_textView->setFocus(Qt::OtherFocusReason); }

} // namespace zelk
