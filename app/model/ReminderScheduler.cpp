#include "model/ReminderScheduler.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QVariantMap>

#include <sys/timerfd.h>
#include <unistd.h>

#include <climits>

namespace zelk {

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr auto unitPrefix = "zelk-reminder-"_L1;
// Waits are cut into pieces of at most a minute: Qt's timers stop while the machine sleeps, so
// after a resume a reminder rings within a minute of its moment.
constexpr qint64 longestWait = 60'000;

void runProcess(QObject *owner, const QStringList &command, std::function<void(int)> finished)
{
    // Owned, so that a command still running when the scheduler goes is ended with it.
    auto *process = new QProcess(owner);
    // Only the exit code counts: a session without a user manager says so on its error output.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, finished](int code, QProcess::ExitStatus status) {
        finished(status == QProcess::NormalExit ? code : -1);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, finished](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        finished(-1);
        process->deleteLater();
    });
    process->start(command.first(), command.mid(1));
}

// The service manager expands "$NAME" in a command's arguments; "$$" stands for one "$".
QString literalForManager(QString text)
{
    return text.replace(u'$', "$$"_L1);
}

} // namespace

ReminderScheduler::ReminderScheduler(QObject *parent)
    : QObject(parent), m_clock([] { return QDateTime::currentDateTime(); })
{
    m_runner = [this](const QStringList &command, std::function<void(int)> finished) {
        runProcess(this, command, std::move(finished));
    };
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ReminderScheduler::ringDue);
    watchClockChanges();
}

ReminderScheduler::~ReminderScheduler()
{
    if (m_clockFd >= 0)
        ::close(m_clockFd);
}

void ReminderScheduler::setClock(Clock clock) { m_clock = std::move(clock); }
void ReminderScheduler::setCommandRunner(CommandRunner runner) { m_runner = std::move(runner); }

void ReminderScheduler::schedule(const QList<UpcomingReminder> &upcoming)
{
    m_pending.clear();
    for (const UpcomingReminder &reminder : upcoming.first(std::min<qsizetype>(limit, upcoming.size())))
        m_pending.append({u"zelk-"_s + reminder.task.id(), reminder.task.title, reminder.task.noteTitle, reminder.date});
    if (!m_userTimers)
        probe();
    else
        apply();
}

void ReminderScheduler::probe()
{
    if (m_probing)
        return;
    m_probing = true;
    QPointer<ReminderScheduler> self(this);
    const auto decided = [self](bool userTimers) {
        if (!self)
            return;
        self->m_probing = false;
        self->m_userTimers = userTimers;
        self->apply();
    };
    m_runner({u"systemctl"_s, u"--user"_s, u"show"_s, u"--property=Version"_s}, [self, decided](int code) {
        if (!self)
            return;
        if (code != 0) {
            decided(false);
            return;
        }
        // A timer runs notify-send (Debian's libnotify-bin); without it nothing would ring.
        self->m_runner(notifySendProbe(), [decided](int found) { decided(found == 0); });
    });
}

void ReminderScheduler::apply()
{
    if (*m_userTimers) {
        m_timer.stop();
        // Every applied scan asks again; the timers are only rewritten when the set changed.
        if (m_timerSet == m_pending)
            return;
        m_timerSet = m_pending;
        runCommands(timerCommands(m_pending));
    } else {
        arm();
    }
}

void ReminderScheduler::runCommands(QList<QStringList> commands)
{
    // A newer set replaces whatever of an older one has not started yet; commands run one by
    // one, so the stop always comes before the timers that follow it.
    m_queuedCommands = std::move(commands);
    if (m_runningCommands)
        return;
    runNextCommand();
}

void ReminderScheduler::runNextCommand()
{
    if (m_queuedCommands.isEmpty()) {
        m_runningCommands = false;
        return;
    }
    m_runningCommands = true;
    QPointer<ReminderScheduler> self(this);
    m_runner(m_queuedCommands.takeFirst(), [self](int) {
        if (self)
            self->runNextCommand();
    });
}

void ReminderScheduler::arm()
{
    m_timer.stop();
    if (m_pending.isEmpty() || m_userTimers.value_or(true))
        return;
    QDateTime next = m_pending.first().moment;
    for (const ReminderRequest &request : m_pending)
        next = std::min(next, request.moment);
    const qint64 wait = std::clamp<qint64>(m_clock().msecsTo(next), 0, longestWait);
    m_timer.start(std::chrono::milliseconds(wait));
}

void ReminderScheduler::ringDue()
{
    if (m_userTimers.value_or(true))
        return;
    const QDateTime now = m_clock();
    QList<ReminderRequest> due;
    for (auto request = m_pending.begin(); request != m_pending.end();) {
        if (request->moment <= now) {
            due.append(*request);
            request = m_pending.erase(request);
        } else {
            ++request;
        }
    }
    QPointer<ReminderScheduler> self(this);
    for (const ReminderRequest &request : due) {
        QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s,
                                                           u"/org/freedesktop/Notifications"_s,
                                                           u"org.freedesktop.Notifications"_s, u"Notify"_s);
        call << u"Zelk"_s << m_shown.value(request.id, 0u) << QString() << request.title << request.body
             << QStringList() << QVariantMap() << -1;
        auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [self, id = request.id](QDBusPendingCallWatcher *watcher) {
            const QDBusPendingReply<uint> reply = *watcher;
            if (self && reply.isValid())
                self->m_shown.insert(id, reply.value());
            watcher->deleteLater();
        });
    }
    arm();
}

void ReminderScheduler::watchClockChanges()
{
    // A timer on the wall clock set far ahead, cancelled by the kernel whenever the clock is set.
    m_clockFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_clockFd < 0)
        return;
    auto setFarAhead = [fd = m_clockFd] {
        itimerspec spec{};
        spec.it_value.tv_sec = INT_MAX;
        ::timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
    };
    setFarAhead();
    m_clockNotifier = new QSocketNotifier(m_clockFd, QSocketNotifier::Read, this);
    connect(m_clockNotifier, &QSocketNotifier::activated, this, [this, setFarAhead] {
        quint64 expirations = 0;
        [[maybe_unused]] const auto read = ::read(m_clockFd, &expirations, sizeof expirations);
        setFarAhead();
        ringDue();
    });
}

QString ReminderScheduler::unitName(const QString &requestID)
{
    const QByteArray id = requestID.startsWith("zelk-"_L1) ? requestID.mid(5).toUtf8() : requestID.toUtf8();
    QString escaped = unitPrefix;
    for (qsizetype i = 0; i < id.size(); ++i) {
        const char c = id[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':'
                           || c == '_' || (c == '.' && i > 0);
        if (c == '/')
            escaped += u'-';
        else if (plain)
            escaped += QLatin1Char(c);
        else
            escaped += u"\\x"_s + QString::number(uchar(c), 16).rightJustified(2, u'0');
    }
    // systemd refuses unit names past 255 bytes (with ".timer"): a deep note path gets a digest.
    if (escaped.size() + 6 > 255)
        return unitPrefix + QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex());
    return escaped;
}

QStringList ReminderScheduler::notifySendProbe()
{
    return {u"notify-send"_s, u"--version"_s};
}

QList<QStringList> ReminderScheduler::timerCommands(const QList<ReminderRequest> &requests)
{
    QList<QStringList> commands;
    commands.append({u"systemctl"_s, u"--user"_s, u"stop"_s, u"--"_s, unitPrefix + u"*.timer"_s});
    for (const ReminderRequest &request : requests) {
        const QString moment = request.moment.toUTC().toString(u"yyyy-MM-dd HH:mm:ss"_s) + u" UTC"_s;
        commands.append({u"systemd-run"_s, u"--user"_s, u"--quiet"_s, u"--collect"_s,
                         u"--unit="_s + unitName(request.id), u"--on-calendar="_s + moment,
                         u"--timer-property=AccuracySec=1s"_s, u"--"_s, u"notify-send"_s, u"-a"_s, u"Zelk"_s,
                         u"--"_s, literalForManager(request.title), literalForManager(request.body)});
    }
    return commands;
}

} // namespace zelk
