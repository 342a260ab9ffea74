// The Today screen, the window's first screen: the date and a line of what waits, the span
// picker ("Today" | "This week") and the two columns of cards. Its lists, title and summary are
// worked out once for each applied snapshot, proposal list, agenda change, span change and
// minute of the model's clock, and kept; a card is laid out again only when what it shows
// changed. Main thread only.
#pragma once

#include "design/PointerButton.h"
#include "views/today/TodayLists.h"

#include <QWidget>

class QTimer;

namespace zelk {

class AppModel;
class Label;
class ScrollPage;
class TodayColumns;
class TodayDailyNote;
class TodayInboxCard;
class TodayMailCard;
class TodayMeetingsCard;
class TodayNextCard;
class TodaySuggestionsCard;
class TodayTasksCard;

// One span on the picker: 12 medium, 26 high, 12 either side; the chosen one on a raised
// capsule of the panel colour.
class SpanButton : public Button
{
    Q_OBJECT

public:
    SpanButton(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The two spans side by side, 2 apart, in a capsule of the shade at 6 %, 3 inside.
class SpanPicker : public QWidget
{
    Q_OBJECT

public:
    explicit SpanPicker(QWidget *parent = nullptr);
    SpanButton *button(TodaySpan span) const { return span == TodaySpan::week ? m_week : m_today; }
    void setSpan(TodaySpan span);

Q_SIGNALS:
    void chosen(TodaySpan span);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SpanButton *m_today;
    SpanButton *m_week;
};

class TodayView : public QWidget
{
    Q_OBJECT

public:
    explicit TodayView(AppModel *model, QWidget *parent = nullptr);
    static void registerRoute();

    TodaySpan span() const { return m_span; }
    // Stores the span under "todaySpan" and shows it.
    void setSpan(TodaySpan span);

    const TodayLists &lists() const { return m_lists; }
    const QString &title() const { return m_title; }
    const QString &summary() const { return m_summary; }
    // Works the lists and texts out again from the model at its clock; lays out only what changed.
    void refresh();
    // How often the tasks card was laid out.
    int taskBuilds() const { return m_taskBuilds; }

    ScrollPage *page() const { return m_page; }
    Label *titleLabel() const { return m_titleLabel; }
    Label *summaryLabel() const { return m_summaryLabel; }
    SpanPicker *spanPicker() const { return m_picker; }
    TodayColumns *columns() const { return m_columns; }
    TodayTasksCard *tasksCard() const { return m_tasks; }
    // Hidden without a next meeting.
    TodayNextCard *nextCard() const { return m_next; }
    TodayMailCard *mailCard() const { return m_mail; }
    // Hidden without proposals.
    TodaySuggestionsCard *suggestionsCard() const { return m_suggestions; }
    TodayMeetingsCard *meetingsCard() const { return m_meetings; }
    TodayInboxCard *inboxCard() const { return m_inbox; }
    TodayDailyNote *dailyNote() const { return m_daily; }
    // Fires at the start of the next minute of the model's clock.
    QTimer *minuteTimer() const { return m_minute; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void armMinute();

    AppModel *m_model;
    TodaySpan m_span;
    TodayLists m_lists;
    bool m_drawn = false;
    QString m_title;
    QString m_summary;
    int m_taskBuilds = 0;
    ScrollPage *m_page;
    Label *m_titleLabel;
    Label *m_summaryLabel;
    SpanPicker *m_picker;
    TodayColumns *m_columns;
    TodayTasksCard *m_tasks;
    TodayNextCard *m_next;
    TodayMailCard *m_mail;
    TodaySuggestionsCard *m_suggestions;
    TodayMeetingsCard *m_meetings;
    TodayInboxCard *m_inbox;
    TodayDailyNote *m_daily;
    // The vault's recorded meetings, read again with each applied snapshot.
    QList<MeetingEntry> m_entries;
    QTimer *m_minute;
};

} // namespace zelk
