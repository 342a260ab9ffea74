// The application's one window onto the user's calendars: the next two weeks' events for the
// screens, whether the calendar is connected, the outside changes that refresh them, and the
// time-block events that timed tasks keep in the calendar (recognised by their URL marker).
// Lives on the main thread; every call into the calendar service goes through CalendarStore,
// off the main thread, and answers arrive later as callbacks. Knows nothing of task lines.
#pragma once

#include "model/calendar/CalendarStore.h"
#include "support/Clock.h"
#include "vault/Planner.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zelk {

// One calendar event as the screens show it.
struct AgendaEvent
{
    QString id;
    QString title;
    QDateTime start;
    QDateTime end;
    // Attendees' names, nameless ones left out, in the file manager's order.
    QStringList people;
    std::optional<QColor> color;
    std::optional<QString> joinURL;
    std::optional<QString> blockID;

    bool operator==(const AgendaEvent &) const = default;
};

class CalendarAgenda : public QObject
{
    Q_OBJECT

public:
    // Linux asks no permission: only notDetermined (never connected), denied (no calendar
    // service) and fullAccess occur; the others keep their places for the screens.
    enum class Status { notDetermined, restricted, denied, fullAccess, writeOnly };

    // The agenda's days: today and the next 14.
    static constexpr int windowDays = 15;

    explicit CalendarAgenda(QObject *parent = nullptr, const Clock &clock = Clock::system());

    CalendarStore *store() const { return m_store; }
    const Clock &clock() const { return *m_clock; }
    void setClock(const Clock &clock) { m_clock = &clock; }
    // Today in the local calendar, by the agenda's clock.
    QDate today() const;

    const QList<AgendaEvent> &events() const { return m_events; }
    Status status() const { return m_status; }
    void setStatus(Status status);
    int revision() const { return m_revision; }
    // Called at the end of every refresh that ran with access.
    std::function<void()> onChange;
    // The events that have not ended yet.
    QList<AgendaEvent> upcoming() const;
    // Calendars with a change view, as the last refresh left them.
    int watchedCalendars() const { return m_watched; }

    // Remembers the connection ("calendarConnected"), then reads the status and refreshes.
    void connect();
    // A screen's re-reading of the status: checks the service again, then refreshes. Does
    // nothing before the first connect. Also run when the application becomes active.
    void reread();
    // Reloads the agenda's window; nothing without access. A failed read keeps the events
    // and the revision as they were.
    void refresh();

    using Failure = CalendarStore::Failure;
    // The range's events, filtered, sorted and converted as refresh does.
    void events(const QDateTime &from, const QDateTime &to,
                std::function<void(const QList<AgendaEvent> &, const Failure &)> done);
    // The time blocks among the range's events, then those of the events named by `ids`
    // wherever they lie. A failed read hands back the failure, never an empty calendar.
    void blocks(const QDateTime &from, const QDateTime &to, const QStringList &ids,
                std::function<void(const QList<TaskBlock> &, const Failure &)> done);
    // A new event in the default calendar for the block: its event id, or the failure.
    void create(const TaskBlock &block, std::function<void(const std::optional<QString> &, const Failure &)> done);
    // Rewrites title, start and end; an unknown event is no failure.
    void update(const QString &eventID, const TaskBlock &block, std::function<void(const Failure &)> done);
    void remove(const QString &eventID, std::function<void(const Failure &)> done);

    static bool canOpenSystemSettings();
    // The desktop's online accounts, where calendars are added.
    void openSystemSettings();

    // The time-block marker: "zelk://block/" and the block id.
    static QString marker(const QString &blockID);
    // The block id of an event's URL text: scheme "zelk" and host "block" exactly, the id the
    // last path component.
    static std::optional<QString> blockID(const QString &url);
    // The first meeting link of location, URL field and notes, in that order.
    static std::optional<QString> joinURL(const QString &location, const QString &url, const QString &notes);
    static AgendaEvent event(const CalendarEvent &event);
    static QList<AgendaEvent> agendaEvents(const QList<CalendarEvent> &events);

Q_SIGNALS:
    void eventsChanged();
    void statusChanged();
    void revisionChanged();

private:
    void checkStatus(std::function<void()> then);
    void noticeFailedRead();

    CalendarStore *m_store = nullptr;
    const Clock *m_clock = nullptr;
    QList<AgendaEvent> m_events;
    // The events' ends as milliseconds since the epoch, in their order.
    QList<qint64> m_ends;
    Status m_status = Status::notDetermined;
    int m_revision = 0;
    bool m_watching = false;
    int m_watched = 0;
};

} // namespace zelk
