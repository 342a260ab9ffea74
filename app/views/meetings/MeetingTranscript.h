// The live transcript of the floating meeting panel: a read-only text view in which each entry
// is the speaker ("Me", "Others") over the words. Final lines are appended to what is shown; the
// partial words of each speaker, "Me" first, form the tail, replaced in place at every change,
// so a long meeting costs only its newest words. It follows the end after every change. With no
// line and no partial words it shows "What's said shows up here as it's heard". Main thread only.
#pragma once

#include "ai/LiveMeeting.h"

#include <QHash>
#include <QList>
#include <QPlainTextEdit>
#include <QUuid>

namespace zelk {

class MeetingTranscriptView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit MeetingTranscriptView(QWidget *parent = nullptr);

    // Shows the lines (oldest first) and each speaker's partial words; then scrolls to the end.
    void showTranscript(const QList<TranscriptLine> &lines, const QHash<MeetingSpeaker, QString> &partial);

    // What the document holds, read back from it.
    struct Entry
    {
        QString speaker;
        QString text;
        bool isFinal = true;
        QColor color;
    };
    QList<Entry> entries() const;
    // The empty-state text shows: the document is empty.
    bool showsEmptyText() const { return document()->isEmpty(); }
    bool isAtEnd() const;
    void scrollToEnd();

private:
    void append(MeetingSpeaker speaker, const QString &text, bool isFinal);
    void removeTail();

    // The final lines shown and the last one's id: a list that does not go on from it is drawn anew.
    qsizetype m_finals = 0;
    QUuid m_last;
    // Where the partial tail starts in the document.
    int m_tailStart = 0;
    QHash<MeetingSpeaker, QString> m_partial;
};

} // namespace zelk
