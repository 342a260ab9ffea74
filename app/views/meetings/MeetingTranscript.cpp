/*
 * Keeps a text document in step with a growing list of spoken lines by changing only its end where
 * it can. showTranscript compares its input with what it noted last time, takes off the partial
 * tail, appends the new final lines, notes where they end and writes the new tail there. Each
 * block carries a state telling labels, final words and partial words apart, and entries() reads
 * the document back by it.
 */
#include "views/meetings/MeetingTranscript.h"

#include "design/Catalog.h"
#include "views/meetings/MeetingPanelParts.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace zelk {

namespace {

// The block states that tell the entries' parts apart.
enum BlockState : int { labelBlock = 1, finalBlock = 2, partialBlock = 3 };

QString speakerName(MeetingSpeaker speaker)
{
    return speaker == MeetingSpeaker::me ? Catalog::tr("Me") : Catalog::tr("Others");
}

} // namespace

MeetingTranscriptView::MeetingTranscriptView(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    // Without this each appended or replaced piece would also be kept for undoing.
    setUndoRedoEnabled(false);
    PanelText::style(this);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setPlaceholderText(Catalog::tr("What's said shows up here as it's heard"));
}

void MeetingTranscriptView::showTranscript(const QList<TranscriptLine> &lines,
                                           const QHash<MeetingSpeaker, QString> &partial)
{
    // The list goes on if the line at the last shown place still has the noted id. With 3 shown
    // and 5 given, only 2 are appended; with 2 given, all is drawn anew. The size test comes first
    // to keep at() in range.
    const bool goesOn = lines.size() >= m_finals && (m_finals == 0 || lines.at(m_finals - 1).id == m_last);
    const bool finalsChanged = !goesOn || lines.size() != m_finals;
    if (!finalsChanged && partial == m_partial)
        return;
    // Must run before new finals are appended, which belong above the tail, and while m_partial
    // and m_tailStart still describe the old one.
    removeTail();
    if (!goesOn) {
        clear();
        m_finals = 0;
    }
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    for (qsizetype i = m_finals; i < lines.size(); ++i)
        append(lines.at(i).speaker, lines.at(i).text, true);
    m_finals = lines.size();
    m_last = lines.isEmpty() ? QUuid() : lines.constLast().id;
    // The count includes the closing block separator, so one less is the end of the last final's
    // words; an empty document counts 1 and gives 0.
    m_tailStart = document()->characterCount() - 1;
    m_partial = partial;
    // A fixed order, since a QHash has none of its own.
    for (const MeetingSpeaker speaker : {MeetingSpeaker::me, MeetingSpeaker::others})
        if (const auto found = partial.constFind(speaker); found != partial.constEnd() && !found->isEmpty())
            append(speaker, *found, false);
    scrollToEnd();
}

void MeetingTranscriptView::append(MeetingSpeaker speaker, const QString &text, bool isFinal)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const bool first = document()->isEmpty();
    QTextBlockFormat labelFormat;
    QTextCharFormat label;
    label.setFont(Theme::font(11, QFont::DemiBold));
    label.setForeground(Dark::muted.color());
    // An empty document already has one block; it is reused, or a blank line would stay on top.
    if (first) {
        cursor.setBlockFormat(labelFormat);
        cursor.setBlockCharFormat(label);
    } else {
        cursor.insertBlock(labelFormat, label);
    }
    cursor.block().setUserState(labelBlock);
    if (!first) {
        // The plain text layout has no paragraph spacing: a short first line sets the entries apart.
        QTextCharFormat gap;
        gap.setFont(Theme::font(4));
        cursor.insertText(QString(QChar::LineSeparator), gap);
    }
    cursor.insertText(speakerName(speaker), label);

    QTextBlockFormat wordsFormat;
    QTextCharFormat words;
    words.setFont(Theme::font(13));
    words.setForeground((isFinal ? Dark::text : Dark::muted).color());
    cursor.insertBlock(wordsFormat, words);
    cursor.block().setUserState(isFinal ? finalBlock : partialBlock);
    cursor.insertText(text, words);
}

void MeetingTranscriptView::removeTail()
{
    if (m_partial.isEmpty())
        return;
    m_partial.clear();
    // No final line stands above the tail, so the whole document goes.
    if (m_tailStart == 0) {
        clear();
        return;
    }
    QTextCursor cursor(document());
    cursor.setPosition(m_tailStart);
    // The selection starts at the end of the last final's words, so it takes the separator along
    // and leaves no empty block.
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The last final's block took the removed tail's state with the separator: give it back.
    cursor.movePosition(QTextCursor::End);
    cursor.block().setUserState(finalBlock);
}

void MeetingTranscriptView::scrollToEnd()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

bool MeetingTranscriptView::isAtEnd() const
{
    const QScrollBar *bar = verticalScrollBar();
    return bar->value() == bar->maximum();
}

QList<MeetingTranscriptView::Entry> MeetingTranscriptView::entries() const
{
    QList<Entry> out;
    // A label opens an entry and the words after it fill it in. The separator that only makes the
    // gap is dropped from the speaker's name.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const int state = block.userState();
        if (state == labelBlock) {
            out.append(Entry{block.text().remove(QChar::LineSeparator), {}, true, {}});
        } else if ((state == finalBlock || state == partialBlock) && !out.isEmpty()) {
            out.last().text = block.text();
            out.last().isFinal = state == finalBlock;
            out.last().color = block.begin().fragment().charFormat().foreground().color();
        }
    }
    return out;
}

} // namespace zelk
