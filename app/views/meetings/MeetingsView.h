// The Meetings screen: on the left, 340 wide, the switch between the coming calendar events
// ("Upcoming") and the recorded meetings ("Past"), the "New meeting" button whose popup holds
// the new-meeting form, and the list of the span (with the calendar-access card when the
// calendar is not connected); on the right, in a scrolling column, the meeting model's notices
// and the current item's detail, or the sleeping mascot when there is none, and a brief that
// belongs to no event. The span ("meetingsSpan") and the language of new meetings
// ("meetingLanguage") are stored settings; the choice lives while the screen does and counts
// while its item exists. Lists and detail are drawn again from the model on every change of what
// they read; the recorded meetings are worked out once per snapshot. Main thread only.
#pragma once

#include "views/meetings/MeetingsLists.h"
#include "views/meetings/NewMeetingForm.h"
#include "views/today/TodayView.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

namespace zelk {

class AppModel;
class BriefCard;
class Label;
class MeetingEntryDetail;
class MeetingEventDetail;
class MeetingReviewCard;
class MeetingsListView;
class ScrollPage;
class SecondaryButton;

// The span switch: "Upcoming" and "Past", 2 apart, 2 inside a capsule of the shade at 6 %.
class MeetingsSpanSwitch : public QWidget
{
    Q_OBJECT

public:
    explicit MeetingsSpanSwitch(QWidget *parent = nullptr);
    SpanButton *button(MeetingsSpan span) const { return span == MeetingsSpan::past ? m_past : m_upcoming; }
    void setSpan(MeetingsSpan span);

Q_SIGNALS:
    void chosen(MeetingsSpan span);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SpanButton *m_upcoming;
    SpanButton *m_past;
};

class MeetingsView : public QWidget
{
    Q_OBJECT

public:
    explicit MeetingsView(AppModel *model, QWidget *parent = nullptr);
    ~MeetingsView() override;
    static void registerRoute();
    // The span the screen opens on next.
    static void storeSpan(MeetingsSpan span);

    MeetingsSpan span() const { return m_span; }
    // Stores the span and clears the choice, so the other list opens on its first item.
    void setSpan(MeetingsSpan span);
    const QString &language() const { return m_language; }
    // Stores the language of new meetings.
    void setLanguage(const QString &code);
    // The stored language's locale, else the system's.
    QLocale locale() const;

    const std::optional<MeetingsSelection> &selection() const { return m_selection; }
    void choose(const MeetingsSelection &selection);
    // The choice while its item exists, else the first item of the span's list.
    std::optional<MeetingsSelection> current() const;
    // The recorded meetings of the applied snapshot, newest first.
    const QList<MeetingEntry> &meetings() const { return m_meetings; }

    // Draws the list and the detail again from the model.
    void refresh();
    void drawList();
    void drawDetail();

    MeetingsSpanSwitch *spanSwitch() const { return m_switch; }
    // Null where meetings cannot be transcribed.
    Button *newMeetingButton() const { return m_newMeeting; }
    // Opens the popup under "New meeting" (only while the meeting model is idle).
    void openNewMeeting();
    // The open popup and its form, else null.
    QWidget *popup() const { return m_popup; }
    NewMeetingForm *form() const { return m_form; }

    MeetingsListView *list() const { return m_list; }
    // The access card of the upcoming list, shown without full calendar access.
    QWidget *accessCard() const { return m_access; }
    Label *accessText() const { return m_accessText; }
    SecondaryButton *connectButton() const { return m_connect; }
    // The line that stands for an empty list ("Nothing on your calendar …", "Meetings you
    // record …"), hidden otherwise.
    Label *emptyText() const { return m_empty; }

    // The detail column's parts as last drawn; null when absent.
    const QStringList &notices() const { return m_notices; }
    QWidget *nothingChosen() const { return m_nothing; }
    // "No meetings yet" or "Nothing coming up".
    QString nothingText() const;
    MeetingEventDetail *eventDetail() const { return m_eventDetail; }
    // The meeting model's review while it holds one, whatever is chosen.
    MeetingReviewCard *reviewCard() const { return m_reviewCard; }
    MeetingEntryDetail *entryDetail() const { return m_entryDetail; }
    // The review's unticked items, by text; emptied by "Add to Tasks" and "Dismiss".
    const QSet<QString> &removed() const { return m_removed; }
    // The brief of a title that no loaded event carries.
    BriefCard *orphanBrief() const { return m_orphan; }
    ScrollPage *detailPage() const { return m_page; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What the detail column shows: drawn again only when one of them changed.
    struct DetailInputs
    {
        QStringList notices;
        MeetingsSpan span = MeetingsSpan::upcoming;
        std::optional<MeetingsSelection> shown;
        std::optional<AgendaEvent> event;
        std::optional<MeetingEntry> recorded;
        std::optional<MeetingEntry> entry;
        // The meeting model's review's items.
        std::optional<QStringList> review;
        QDate today;
        QString status;
        bool canCapture = false;
        bool isIdle = true;
        std::optional<QString> briefTitle;
        std::optional<QString> brief;
        bool isPreparingBrief = false;
        bool canBrief = false;
        bool orphan = false;
        quint32 accent = 0;
        bool operator==(const DetailInputs &) const = default;
    };

    void takeSnapshot();
    // The agenda's events that have not ended, without Zelk's own time blocks.
    QList<AgendaEvent> upcomingMeetings() const;
    void clearDetail();
    QWidget *detailItem(QWidget *item);
    bool isIdle() const;

    AppModel *m_model;
    QString m_language;
    MeetingsSpan m_span;
    std::optional<MeetingsSelection> m_selection;
    QList<MeetingEntry> m_meetings;
    MeetingsLists::RecordedIndex m_recorded;
    std::optional<DetailInputs> m_drawn;

    MeetingsSpanSwitch *m_switch;
    Button *m_newMeeting = nullptr;
    QPointer<QWidget> m_popup;
    QPointer<NewMeetingForm> m_form;
    QWidget *m_access;
    Label *m_accessText;
    SecondaryButton *m_connect;
    Label *m_empty;
    MeetingsListView *m_list;

    ScrollPage *m_page;
    QWidget *m_column;
    QStringList m_notices;
    QWidget *m_nothing = nullptr;
    Label *m_nothingLabel = nullptr;
    MeetingEventDetail *m_eventDetail = nullptr;
    MeetingReviewCard *m_reviewCard = nullptr;
    MeetingEntryDetail *m_entryDetail = nullptr;
    QSet<QString> m_removed;
    BriefCard *m_orphan = nullptr;
};

} // namespace zelk
