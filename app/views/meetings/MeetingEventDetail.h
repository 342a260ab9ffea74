// The detail of a calendar event on the Meetings screen: the title beside its coloured bar, the
// line of day, time range and status ("starts in …", "Happening now"), the call card (join the
// call, open the meeting's note or transcribe it), the brief section and the people. Built from
// one value and the moment it is drawn; the owner builds it again when what it reads changes.
// Main thread only.
#pragma once

#include "ai/MeetingNote.h"
#include "model/CalendarAgenda.h"
#include "views/meetings/MeetingBrief.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace zelk {

class Button;
class Label;
class MeetingPeople;

// The large title (28 semibold, selectable, wrapping) after a 4 by 22 bar of `color`.
class MeetingTitleRow : public QWidget
{
    Q_OBJECT

public:
    MeetingTitleRow(const QString &title, const QColor &color, QWidget *parent = nullptr);
    Label *title() const { return m_title; }

private:
    Label *m_title;
};

// The call card of an event: the join row when it has a link; then, under a divider when
// both are there, the note row of its recorded meeting or the transcribe row. Null when it
// would be empty.
class CallCard : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const QString &noteID)> openNote;
        std::function<void(const QString &title)> transcribe;
    };

    static CallCard *make(const AgendaEvent &event, const std::optional<MeetingEntry> &recorded, bool canCapture,
                          bool isIdle, const Actions &actions, QWidget *parent = nullptr);

    // Null when the row is not there.
    Button *joinButton() const { return m_join; }
    Button *noteButton() const { return m_note; }
    Button *transcribeButton() const { return m_transcribe; }
    bool hasDivider() const { return m_divider; }
    // The rows' titles and details, top to bottom.
    const QStringList &texts() const { return m_texts; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    explicit CallCard(QWidget *parent);
    void addRow(QWidget *mark, const QString &title, const QString &detail, bool monospaced, Button *trailing);

    Button *m_join = nullptr;
    Button *m_note = nullptr;
    Button *m_transcribe = nullptr;
    bool m_divider = false;
    int m_dividerY = -1;
    QStringList m_texts;
};

class MeetingEventDetail : public QWidget
{
    Q_OBJECT

public:
    struct State
    {
        QDateTime now;
        QLocale locale;
        std::optional<MeetingEntry> recorded;
        bool canCapture = false;
        bool isIdle = true;
        BriefState brief;
    };
    struct Actions
    {
        CallCard::Actions call;
        std::function<void(const QString &title)> prepareBrief;
    };

    MeetingEventDetail(const AgendaEvent &event, const State &state, const Actions &actions, QWidget *parent = nullptr);

    // The status of the meta line: "starts in …" before the start, "Happening now" until the
    // end, then nothing.
    static QString status(const AgendaEvent &event, const QDateTime &now);

    const AgendaEvent &event() const { return m_event; }
    MeetingTitleRow *titleRow() const { return m_titleRow; }
    // The meta line's day, time range and status, as shown.
    const QStringList &meta() const { return m_meta; }
    // Null when there is none.
    CallCard *callCard() const { return m_call; }
    MeetingBrief *brief() const { return m_brief; }
    MeetingPeople *people() const { return m_people; }

private:
    AgendaEvent m_event;
    QStringList m_meta;
    MeetingTitleRow *m_titleRow;
    CallCard *m_call;
    MeetingBrief *m_brief;
    MeetingPeople *m_people;
};

} // namespace zelk
