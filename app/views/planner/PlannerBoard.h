// The day and week planner of the tasks screen: the period's title with the planner's buttons
// and the host's mode picker, the backlog at the left, one column per shown day. The focused
// day is the model's planner day, shared with the hours panel; the backlog, the hours panel,
// hidden weekends and the work hours are user defaults; the calendar events of the shown period
// are loaded when the board comes on screen and whenever the period or the agenda's revision
// changes. Weeks start on the locale's first weekday, and the weekend is the days the locale
// does not count as weekdays. Main thread only.
#pragma once

#include "model/CalendarAgenda.h"

#include <QDate>
#include <QFrame>
#include <QLocale>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QTimer;

namespace zelk {

class AppModel;
class Button;
class ElidedLabel;
class Label;
class PlannerBacklog;
class PlannerDay;
class SecondaryButton;
class SurfaceButton;
class ZelkToggle;

// A header button naming a setting: medium 12, 10 each side, 26 high, raised while on.
class PlannerToggle;

// An icon at 16 in ink2 centred on a square surface button of `side`, with its tooltip.
SurfaceButton *plannerIconButton(const QString &icon, const QString &tip, int side, QWidget *parent);

class PlannerSettingsPopup : public QFrame
{
    Q_OBJECT

public:
    explicit PlannerSettingsPopup(QWidget *parent = nullptr);

    ZelkToggle *weekendSwitch() const { return m_weekends; }
    Label *hoursLabel() const { return m_hours; }
    Button *fewer() const { return m_fewer; }
    Button *more() const { return m_more; }

    // "Work hours per day: %lld" with the stored value.
    static QString hoursText(int hours);

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void follow();

    ZelkToggle *m_weekends;
    Label *m_hours;
    Button *m_fewer;
    Button *m_more;
};

class PlannerBoard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int narrowestDay = 300;
    static constexpr int backlogWidth = 280;
    static constexpr int backlogGap = 12;
    static constexpr int daySpacing = 8;
    static constexpr qreal titleSize = 26;

    // `days` 1 or 7; the picker is the host's and goes into the header.
    PlannerBoard(AppModel *model, int days, QWidget *picker, QWidget *parent = nullptr);

    // The day itself for a day planner; else the start of the locale's week holding it.
    static QDate firstDay(const QDate &anchor, int days, const QLocale &locale = QLocale());
    // firstDay and the days after it, without weekend days in a week when they are hidden.
    static QList<QDate> shownDays(const QDate &first, int days, bool hidesWeekends, const QLocale &locale = QLocale());
    // "2 – Mar 6", "Mar 29 – Apr 4"; a day planner's "Thursday, Mar 5".
    static QString title(const QList<QDate> &shown, const QDate &anchor, int days, const QLocale &locale = QLocale());

    int days() const { return m_days; }
    QDate firstDay() const;
    QList<QDate> shownDays() const;
    ElidedLabel *titleLabel() const { return m_title; }
    // Null while the backlog is hidden.
    PlannerBacklog *backlog() const { return m_backlog; }
    QList<PlannerDay *> columns() const { return m_columns; }
    // The day columns' area: they share its width when they fit, else it scrolls sideways.
    QScrollArea *dayArea() const { return m_area; }
    bool fits() const { return m_fits; }
    const QList<AgendaEvent> &events() const { return m_events; }
    // How many loads have answered.
    int loads() const { return m_loads; }

    SurfaceButton *backlogButton() const;
    SurfaceButton *hoursButton() const;
    SecondaryButton *todayButton() const { return m_today; }
    SurfaceButton *previousButton() const { return m_previous; }
    SurfaceButton *nextButton() const { return m_next; }
    SurfaceButton *settingsButton() const { return m_settings; }
    // Null unless the settings are open.
    PlannerSettingsPopup *settingsPopup() const { return m_popup; }
    void openSettings();

    // Loads the shown period's events from the agenda; an older answer never replaces a newer.
    void load();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void step(int days);
    void follow();
    void rebuild();
    void layoutDays();
    void fitTitle();

    AppModel *m_model;
    int m_days;
    QLocale m_locale;
    ElidedLabel *m_title;
    PlannerToggle *m_backlogToggle;
    PlannerToggle *m_hoursToggle;
    SecondaryButton *m_today;
    SurfaceButton *m_previous;
    SurfaceButton *m_next;
    SurfaceButton *m_settings;
    QPointer<PlannerSettingsPopup> m_popup;
    QWidget *m_body;
    PlannerBacklog *m_backlog = nullptr;
    QScrollArea *m_area;
    QWidget *m_row;
    QList<PlannerDay *> m_columns;
    QList<AgendaEvent> m_events;
    QString m_loadKey;
    int m_loadGeneration = 0;
    int m_loads = 0;
    QDate m_laidOutFirst;
    bool m_fits = true;
    bool m_scrollPending = true;
    QString m_drawnToday;
    QTimer *m_minute;
};

} // namespace zelk
