// The Today screen's meeting cards. The next-meeting card: the start time and "Now" or how long
// until it, the accent bar, the title with its status chip and "With A, B, and C", then
// "Prepare brief" and "Join" (the event's meeting link) or, where the meeting model can capture,
// "Record". The meetings card: the span's events as a day timeline (today) or rows under day
// headings (week), the calendar's connect prompt without access, and a click that opens the
// event's meeting note or the Meetings screen. Both are laid out again only when what they show
// changed. Main thread only.
#pragma once

#include "views/today/TodayCards.h"
#include "views/today/TodayLists.h"

namespace zelk {

class AppModel;
class DayTimeline;
class ElidedLabel;
class PrimaryButton;
class SecondaryButton;

namespace TodayMeetings {
// What a click on an event does: its recorded meeting's note, else the Meetings screen.
void open(AppModel *model, const AgendaEvent &event, const QList<MeetingEntry> &entries);
// "With %1": the first three of the people joined by the locale's list; empty without people.
QString with(const QStringList &people, const QLocale &locale = QLocale());
} // namespace TodayMeetings

class TodayNextCard : public TodayCard
{
    Q_OBJECT

public:
    explicit TodayNextCard(AppModel *model, QWidget *parent = nullptr);

    void show(const AgendaEvent &event, const QList<MeetingEntry> &entries, const QDateTime &now);

    const AgendaEvent &event() const { return m_event; }
    Label *timeLabel() const { return m_time; }
    // "Now" or "in 5 min".
    Label *whenLabel() const { return m_when; }
    ElidedLabel *titleLabel() const { return m_title; }
    // Null without people.
    ElidedLabel *peopleLabel() const { return m_people; }
    // The status chip's text, empty without one.
    QString chipText() const { return m_chip ? m_chip->text : QString(); }
    SecondaryButton *briefButton() const { return m_brief; }
    // Null without a meeting link.
    PrimaryButton *joinButton() const { return m_join; }
    // Null with a link, or where the meeting model cannot capture.
    PrimaryButton *recordButton() const { return m_record; }

private:
    void follow();

    AppModel *m_model;
    QWidget *m_body;
    AgendaEvent m_event;
    std::optional<StatusChip> m_chip;
    QDateTime m_minute;
    bool m_built = false;
    Label *m_time = nullptr;
    Label *m_when = nullptr;
    ElidedLabel *m_title = nullptr;
    ElidedLabel *m_people = nullptr;
    SecondaryButton *m_brief = nullptr;
    PrimaryButton *m_join = nullptr;
    PrimaryButton *m_record = nullptr;
};

// One event of the week list: the start and the length, a bar (the accent for the next meeting,
// else the hairline colour), the title (ink2 once ended, two lines at most) and its chip.
class TodayMeetingRow : public Button
{
    Q_OBJECT

public:
    TodayMeetingRow(const AgendaEvent &event, bool isNext, const std::optional<StatusChip> &chip, const QDateTime &now,
                    QWidget *parent = nullptr);

    const AgendaEvent &event() const { return m_event; }
    bool isNext() const { return m_next; }
    Label *lengthLabel() const { return m_length; }
    ElidedLabel *titleLabel() const { return m_title; }
    // Null without a chip.
    QWidget *chip() const { return m_chip; }

private:
    AgendaEvent m_event;
    bool m_next;
    Label *m_length;
    ElidedLabel *m_title;
    QWidget *m_chip = nullptr;
    QWidget *m_bar;
};

class TodayMeetingsCard : public TodayCard
{
    Q_OBJECT

public:
    explicit TodayMeetingsCard(AppModel *model, QWidget *parent = nullptr);

    void show(const TodayLists &lists, TodaySpan span, const QList<MeetingEntry> &entries, const QDateTime &now);

    // Each is null unless it is what the card shows now.
    DayTimeline *timeline() const { return m_timeline; }
    Empty *emptyLine() const { return m_empty; }
    SecondaryButton *connectButton() const { return m_connect; }
    Label *connectText() const { return m_connectText; }
    QList<Label *> headings() const { return m_headings; }
    QList<TodayMeetingRow *> rows() const { return m_rows; }
    // How often the card's content was built anew.
    int builds() const { return m_builds; }

private:
    struct Shown
    {
        bool access = false;
        TodaySpan span = TodaySpan::today;
        QList<AgendaEvent> meetings;
        std::optional<QString> nextID;
        QList<MeetingEntry> entries;
        QDateTime minute;
        bool operator==(const Shown &) const = default;
    };
    void clear();

    AppModel *m_model;
    QWidget *m_body;
    std::optional<Shown> m_shown;
    int m_builds = 0;
    DayTimeline *m_timeline = nullptr;
    Empty *m_empty = nullptr;
    SecondaryButton *m_connect = nullptr;
    Label *m_connectText = nullptr;
    QList<Label *> m_headings;
    QList<TodayMeetingRow *> m_rows;
};

} // namespace zelk
