// Rings task reminders as desktop notifications. The pending set is replaced whole from the
// snapshot; where a systemd user manager answers and notify-send runs it lives as transient user
// timers (so reminders ring while Zelk is closed) and the scheduler itself stays silent;
// elsewhere it rings each reminder once, at its minute, over org.freedesktop.Notifications.
// It never reads the vault.
#pragma once

#include "vault/Reminders.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

class QSocketNotifier;

namespace zelk {

struct ReminderRequest
{
    // "zelk-" and the task id.
    QString id;
    QString title;
    QString body;
    QDateTime moment;

    bool operator==(const ReminderRequest &) const = default;
};

class ReminderScheduler : public QObject
{
    Q_OBJECT

public:
    static constexpr int limit = 60;

    using Clock = std::function<QDateTime()>;
    // Runs one command line (program first) without blocking; `finished` gets the exit code,
    // -1 when the program could not run.
    using CommandRunner = std::function<void(const QStringList &command, std::function<void(int)> finished)>;

    explicit ReminderScheduler(QObject *parent = nullptr);
    ~ReminderScheduler() override;

    void setClock(Clock clock);
    void setCommandRunner(CommandRunner runner);
    QDateTime now() const { return m_clock(); }

    // Replaces every pending reminder with the first `limit` of `upcoming` (earliest first).
    void schedule(const QList<UpcomingReminder> &upcoming);
    const QList<ReminderRequest> &pending() const { return m_pending; }
    // Whether the set lives as user timers; nothing until the user manager and notify-send have
    // answered.
    std::optional<bool> usesUserTimers() const { return m_userTimers; }

    // Rings every pending reminder whose moment has come and arms the wait for the next one.
    // The timer calls it; so does a clock change.
    void ringDue();

    // The command lines that replace the user timers with `requests`: one stop of every earlier
    // reminder timer, then one transient timer per request.
    static QList<QStringList> timerCommands(const QList<ReminderRequest> &requests);
    // The command line that tells whether notify-send runs here (exit code 0).
    static QStringList notifySendProbe();
    // The unit name of a request: its id escaped as systemd-escape does.
    static QString unitName(const QString &requestID);

private:
    void probe();
    void apply();
    void runCommands(QList<QStringList> commands);
    void runNextCommand();
    void arm();
    void watchClockChanges();

    Clock m_clock;
    CommandRunner m_runner;
    QList<ReminderRequest> m_pending;
    // The set the user timers were last made from.
    std::optional<QList<ReminderRequest>> m_timerSet;
    std::optional<bool> m_userTimers;
    bool m_probing = false;
    QList<QStringList> m_queuedCommands;
    bool m_runningCommands = false;
    // The notification server's id of what each request last showed, so a repeat replaces it.
    QHash<QString, uint> m_shown;
    QTimer m_timer;
    int m_clockFd = -1;
    QSocketNotifier *m_clockNotifier = nullptr;
};

} // namespace zelk
