/*
 * Keeps a window of calendar events in memory and turns calendar entries into what the screens and
 * the task blocks need. Reading starts from a connection, an activation of the application or a
 * change reported by the store: checkStatus settles m_status, then refresh reads the window,
 * converts it through agendaEvents and replaces m_events together with m_ends. The range queries
 * events and blocks use the same store and conversion but leave the kept list alone. Reads are
 * gated by m_status and a failed one starts a new status check, while create, update and remove go
 * straight to the store.
 */
#include "model/CalendarAgenda.h"

#include "support/FinderOrder.h"
#include "support/Regex.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>
#include <limits>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

QSettings defaults() { return QSettings(u"Zelk"_s, u"Zelk"_s); }

const QString connectedKey = u"calendarConnected"_s;

// An invalid end lies before every time, as QDateTime orders them.
qint64 endOf(const AgendaEvent &event)
{
    // upcoming asks for an end later than now, so an event with an invalid end is never upcoming.
    return event.end.isValid() ? event.end.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

CalendarAgenda::CalendarAgenda(QObject *parent, const Clock &clock)
    : QObject(parent), m_store(new CalendarStore(this)), m_clock(&clock)
{
    // The cast gives null when no GUI application is running, and then there is no re-reading on
    // activation.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QObject::connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                reread();
        });
    }
    // Connected in an earlier run: the service is asked once, off the main thread.
    if (defaults().value(connectedKey).toBool())
        checkStatus([this] { refresh(); });
}

QDate CalendarAgenda::today() const { return m_clock->now().toLocalTime().date(); }

void CalendarAgenda::setStatus(Status status)
{
    // Status checks run again and again, so an unchanged answer must not announce a change.
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

QList<AgendaEvent> CalendarAgenda::upcoming() const
{
    // Compared as instants worked out once: comparing local times works out their offsets
    // from UTC again at each comparison.
    const qint64 now = m_clock->now().toMSecsSinceEpoch();
    QList<AgendaEvent> result;
    // An event that ends exactly now is already left out. The bounds check on m_ends falls back to
    // working out the end from the event itself.
    for (qsizetype at = 0; at < m_events.size(); ++at)
        if ((at < m_ends.size() ? m_ends.at(at) : endOf(m_events.at(at))) > now)
            result << m_events.at(at);
    return result;
}

void CalendarAgenda::checkStatus(std::function<void()> then)
{
    // `then` runs whatever the answer was, but after the status is set, so a continuation such as
    // refresh tests the new status and not the old one.
    m_store->checkAccess([this, then = std::move(then)](bool answers) {
        setStatus(answers ? Status::fullAccess : Status::denied);
        then();
    });
}

void CalendarAgenda::connect()
{
    QSettings settings = defaults();
    // Stored before the service is asked: even when the answer is denied, the next start and the
    // next activation ask again.
    settings.setValue(connectedKey, true);
    settings.sync();
    checkStatus([this] { refresh(); });
}

void CalendarAgenda::reread()
{
    if (m_status == Status::notDetermined && !defaults().value(connectedKey).toBool())
        return;
    checkStatus([this] { refresh(); });
}

void CalendarAgenda::noticeFailedRead()
{
    // A read that fails because the service went away turns the status to denied.
    checkStatus([] {});
}

void CalendarAgenda::refresh()
{
    if (m_status != Status::fullAccess)
        return;
    // refresh runs many times, and a second connection to the same signal would make every outside
    // change refresh twice. The flag keeps it to one.
    if (!m_watching) {
        m_watching = true;
        QObject::connect(m_store, &CalendarStore::changed, this, &CalendarAgenda::refresh);
    }
    // Calendars added since, or that failed to open before, get their view now.
    m_store->watch([this](int watched) { m_watched = watched; });
    // Days are added to the date and not to the time, so a daylight-saving change inside the
    // window does not shift its edge. With windowDays 15 and today 1 March, the range runs from 1
    // March 00:00 to 16 March 00:00, local time.
    const QDateTime from = today().startOfDay();
    const QDateTime to = today().addDays(windowDays).startOfDay();
    m_store->read(from, to, {}, [this](const CalendarRead &read) {
        if (read.failure) {
            noticeFailedRead();
            return;
        }
        QList<AgendaEvent> events = agendaEvents(read.events);
        // An unchanged read, common after an activation, emits no eventsChanged. The ends are
        // rebuilt here and nowhere else, so whatever replaces m_events must rebuild m_ends too,
        // before the signal lets a slot call upcoming.
        if (events != m_events) {
            m_events = std::move(events);
            m_ends.clear();
            m_ends.reserve(m_events.size());
            for (const AgendaEvent &event : std::as_const(m_events))
                m_ends << endOf(event);
            Q_EMIT eventsChanged();
        }
        // The revision counts successful refreshes, not differences: it grows even when the events
        // stayed equal.
        ++m_revision;
        Q_EMIT revisionChanged();
        if (onChange)
            onChange();
    });
}

void CalendarAgenda::events(const QDateTime &from, const QDateTime &to,
                            std::function<void(const QList<AgendaEvent> &, const Failure &)> done)
{
    // Without access `done` is called before this method returns, with an empty list and no
    // failure. A caller that must tell this from an empty calendar has to look at status().
    if (m_status != Status::fullAccess) {
        done({}, std::nullopt);
        return;
    }
    m_store->read(from, to, {}, [this, done = std::move(done)](const CalendarRead &read) {
        // The status check only starts here; `done` gets the failure without waiting for its
        // answer.
        if (read.failure)
            noticeFailedRead();
        done(read.failure ? QList<AgendaEvent>() : agendaEvents(read.events), read.failure);
    });
}

void CalendarAgenda::blocks(const QDateTime &from, const QDateTime &to, const QStringList &ids,
                            std::function<void(const QList<TaskBlock> &, const Failure &)> done)
{
    if (m_status != Status::fullAccess) {
        done({}, std::nullopt);
        return;
    }
    m_store->read(from, to, ids, [this, done = std::move(done)](const CalendarRead &read) {
        if (read.failure) {
            noticeFailedRead();
            done({}, read.failure);
            return;
        }
        QList<TaskBlock> blocks;
        // Events found by range and by id come back in one read, and agendaEvents sorts them
        // together by start.
        for (const AgendaEvent &event : agendaEvents(read.events)) {
            if (!event.blockID)
                continue;
            // Whole minutes, the rest dropped: 09:00 to 10:30 is 5400 seconds and gives 90.
            blocks << TaskBlock{*event.blockID, event.title, event.start, event.start.secsTo(event.end) / 60, event.id};
        }
        done(blocks, std::nullopt);
    });
}

namespace {

CalendarDraft draftOf(const TaskBlock &block)
{
    // The way back from blocks: 90 minutes become an end 5400 seconds after the start. The marker
    // is what lets a later read recognise the event as this block.
    return {block.title, block.start, block.start.addSecs(block.minutes * 60), CalendarAgenda::marker(block.id)};
}

} // namespace

void CalendarAgenda::create(const TaskBlock &block, std::function<void(const std::optional<QString> &, const Failure &)> done)
{
    // No status check here or in update and remove: a failure reaches the caller through `done`
    // alone, and m_status stays as it is.
    m_store->create(draftOf(block), std::move(done));
}

void CalendarAgenda::update(const QString &eventID, const TaskBlock &block, std::function<void(const Failure &)> done)
{
    m_store->update(eventID, draftOf(block), std::move(done));
}

void CalendarAgenda::remove(const QString &eventID, std::function<void(const Failure &)> done)
{
    m_store->remove(eventID, std::move(done));
}

bool CalendarAgenda::canOpenSystemSettings()
{
    return !QStandardPaths::findExecutable(u"gnome-control-center"_s).isEmpty();
}

void CalendarAgenda::openSystemSettings()
{
    const QString program = QStandardPaths::findExecutable(u"gnome-control-center"_s);
    // Started detached, so the settings window outlives this application.
    if (!program.isEmpty())
        QProcess::startDetached(program, {u"online-accounts"_s});
}

// blockID reverses this only for ids without "/", "?" or "#": it cuts at the last two and keeps
// the part after the last slash.
QString CalendarAgenda::marker(const QString &blockID) { return u"zelk://block/"_s + blockID; }

std::optional<QString> CalendarAgenda::blockID(const QString &url)
{
    static const QString scheme = u"zelk://"_s;
    if (!url.startsWith(scheme))
        return std::nullopt;
    QStringView rest = QStringView(url).mid(scheme.size());
    // Cuts off query and fragment, whichever comes first. In "block/abc?x=1#y" the marks stand at
    // 9 and 13, so 9 characters remain: "block/abc".
    const qsizetype cut = std::min(rest.indexOf(u'?') < 0 ? rest.size() : rest.indexOf(u'?'),
                                   rest.indexOf(u'#') < 0 ? rest.size() : rest.indexOf(u'#'));
    rest = rest.left(cut);
    const qsizetype slash = rest.indexOf(u'/');
    if ((slash < 0 ? rest : rest.left(slash)) != u"block")
        return std::nullopt;
    // The path after the host: "block" and "block/" leave no pieces and so no id, while
    // "block/a/b/" gives "b".
    const QList<QStringView> pieces = rest.mid(slash < 0 ? rest.size() : slash).split(u'/', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.last().toString();
}

std::optional<QString> CalendarAgenda::joinURL(const QString &location, const QString &url, const QString &notes)
{
    // At most one label may stand before the listed hosts. The link ends at white space, a quote,
    // an angle bracket or a closing parenthesis, so a link written in parentheses or as an HTML
    // attribute comes out without them.
    static const Regex link(
        uR"(https://(?:[A-Za-z0-9_-]+\.)?(?:meet\.google\.com|zoom\.us|teams\.microsoft\.com|teams\.live\.com)/[^\s"<>)]+)"_s);
    for (const QString *text : {&location, &url, &notes}) {
        if (const auto match = link.firstMatch(*text))
            return match->captured();
    }
    return std::nullopt;
}

AgendaEvent CalendarAgenda::event(const CalendarEvent &event)
{
    QStringList people;
    for (const QString &name : event.attendees)
        if (!name.isEmpty())
            people << name;
    std::stable_sort(people.begin(), people.end(), [](const QString &a, const QString &b) { return FinderOrder::less(a, b); });
    // A made-up id differs at each conversion, so it cannot be used to find the event again.
    return {event.id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : event.id,
            event.title,
            event.start,
            event.end,
            people,
            event.color,
            joinURL(event.location, event.url, event.notes),
            blockID(event.url)};
}

QList<AgendaEvent> CalendarAgenda::agendaEvents(const QList<CalendarEvent> &events)
{
    QList<AgendaEvent> result;
    result.reserve(events.size());
    for (const CalendarEvent &calendarEvent : events)
        result << event(calendarEvent);
    // Stable, so events with the same start keep the order in which they were read, and an equal
    // read compares equal in refresh.
    std::stable_sort(result.begin(), result.end(), [](const AgendaEvent &a, const AgendaEvent &b) { return a.start < b.start; });
    return result;
}

} // namespace zelk
