// The user's calendars as Evolution Data Server keeps them. Every call into the service is a
// D-Bus call that can hang or fail when the calendar factory restarts, so each runs on one worker
// thread of this store, in the order asked, and its answer comes back on the main thread. The
// service's change signals reach the main thread through Qt's GLib dispatcher as one `changed()`
// a loop turn. Knows nothing of tasks or agendas; no GLib type appears here.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace zelk {

// One timed instance of an event (all-day and cancelled ones are never read).
struct CalendarEvent
{
    // The calendar's source UID, the event's UID and its RECURRENCE-ID (empty for a single
    // event), joined by U+001F: one id per instance.
    QString id;
    QString title;
    QDateTime start;
    QDateTime end;
    // The CN of each attendee, the empty text for one without a name.
    QStringList attendees;
    std::optional<QColor> color;
    QString location;
    // The URL property's text as stored.
    QString url;
    QString notes;

    bool operator==(const CalendarEvent &) const = default;
};

// What a new or rewritten event holds: nothing else is set.
struct CalendarDraft
{
    QString title;
    QDateTime start;
    QDateTime end;
    QString url;
};

// A read: the events, or why there are none to trust.
struct CalendarRead
{
    QList<CalendarEvent> events;
    std::optional<QString> failure;
};

class CalendarStore : public QObject
{
    Q_OBJECT

public:
    explicit CalendarStore(QObject *parent = nullptr);
    // Waits for the call under way; nothing asked later runs.
    ~CalendarStore() override;

    using Failure = std::optional<QString>;

    // Whether the source registry answers and the default calendar opens.
    void checkAccess(std::function<void(bool)> done);
    // The instances from `from` to `to` of every enabled calendar, then the events named by
    // `ids` wherever they lie (ids the service does not know are left out). A calendar that does
    // not open, or a call that fails, fails the whole read: it is never an empty calendar.
    void read(const QDateTime &from, const QDateTime &to, const QStringList &ids,
              std::function<void(const CalendarRead &)> done);
    // A new event in the registry's default calendar; hands back its id.
    void create(const CalendarDraft &draft, std::function<void(const std::optional<QString> &id, const Failure &)> done);
    // Rewrites title, start and end of that instance; an id the service does not know is no failure.
    void update(const QString &eventID, const CalendarDraft &draft, std::function<void(const Failure &)> done);
    void remove(const QString &eventID, std::function<void(const Failure &)> done);
    // Opens a change view on every enabled calendar that has none yet (also those that failed
    // before); `done` gets the number of calendars watched.
    void watch(std::function<void(int)> done = {});

    // The id separator and the pieces of an id.
    static constexpr QChar idSeparator = QChar(0x1f);
    static QString eventID(const QString &sourceUID, const QString &uid, const QString &recurrenceID);

Q_SIGNALS:
    // Something in a watched calendar or in the registry changed.
    void changed();

private:
    struct Service;
    struct Relay;
    // Posted by the service's signal handlers; emits `changed()` once a loop turn.
    Q_INVOKABLE void noteChange();

    std::shared_ptr<Service> m_service;
    std::shared_ptr<Relay> m_relay;
    QThreadPool *m_pool = nullptr;
    bool m_changePosted = false;
};

} // namespace zelk
