/*
 * Turns quick-entry text into tagged task text, orders tasks for the backlog and for a day, and
 * compares timed tasks with calendar events. Days and start times are filtered and sorted as text,
 * which works because their tags are zero-padded; `start` turns them into an instant through
 * `clockTime` and `moment`. For the calendar, `blocks` builds the wanted blocks with `start`, then
 * `reconcile` weighs them against the calendar's blocks and those wanted last time. Its result is
 * a list of changes, none of them applied here.
 */
#include "vault/Planner.h"

#include "support/Text.h"

#include <QSet>
#include <algorithm>
#include <climits>

namespace zelk {

// The event id takes part, so two events that agree in all else still differ; `reconcile` relies
// on this to spot duplicates, and uses its own `sameBlock` where the event id must not count.
bool TaskBlock::operator==(const TaskBlock &other) const
{
    return id == other.id && Text::exactlyEqual(title, other.title) && start == other.start
        && minutes == other.minutes && eventID == other.eventID;
}

const Regex &Planner::length()
{
    // Groups 1 and 2 are hours and minutes, group 3 is minutes alone. A bare number counts only
    // after "h", so "Read 30" holds no length.
    static const Regex pattern(QStringLiteral(
        "\\s+(?:(\\d{1,2})h(?:(\\d{1,2})(?:m(?:in)?)?)?|(\\d{1,4})\\s?m(?:in)?)$"));
    return pattern;
}

QString Planner::entry(const QString &text)
{
    const QString trimmed = Text::trimWhiteSpace(text);
    const auto match = length().firstMatch(trimmed);
    // The pattern needs white space before the length, and the text is trimmed, so an entry of
    // just "1h30" stays as it is instead of becoming a tag without a title.
    if (!match)
        return trimmed;
    const auto group = [&](int n) -> qint64 {
        if (!match->matched(n))
            return 0;
        return Text::parseInteger(match->capturedView(n)).value_or(0);
    };
    // "Call 1h30" gives 1 * 60 + 30 + 0 = 90, hence "Call #dur/90". The largest sums, 6039 from
    // "99h99" and 9999 from minutes alone, still fit the four digits a duration tag may have.
    const qint64 total = group(1) * 60 + group(2) + group(3);
    if (total < 1)
        return trimmed;
    return trimmed.left(match->start()) + QStringLiteral(" #dur/") + QString::number(total);
}

namespace {

// A task with its title in NFC: titles compare as Unicode text, so canonically equivalent
// spellings are equal keys and keep their order.
struct Titled
{
    QString title;
    const TaskItem *task;
    qsizetype place;
};

// The places of `kept` in order of `compare`, then of title.
template<typename Compare>
QList<qsizetype> orderByTitleLast(const QList<const TaskItem *> &kept, Compare compare)
{
    // Titles are normalised once per task here rather than in every comparison of the sort.
    QList<Titled> keyed;
    keyed.reserve(kept.size());
    for (qsizetype place = 0; place < kept.size(); ++place)
        keyed.append({Text::normalizedNFC(kept[place]->title), kept[place], place});
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Titled &a, const Titled &b) {
        if (const int order = compare(*a.task, *b.task); order != 0)
            return order < 0;
        return Text::codePointLess(a.title, b.title);
    });
    QList<qsizetype> order;
    order.reserve(keyed.size());
    for (const Titled &entry : keyed)
        order << entry.place;
    return order;
}

} // namespace

TaskList Planner::backlog(const TaskList &tasks, const QString &today)
{
    QList<const TaskItem *> kept;
    QList<qsizetype> places;
    for (qsizetype place = 0; place < tasks.size(); ++place) {
        const TaskItem &task = tasks.at(place);
        // A missing due day compares as an empty text, which sorts before today, so undated tasks
        // pass the same test as overdue ones.
        if (task.status != TaskStatus::done && Text::codePointLess(task.due.value_or(QString()), today)) {
            kept << &task;
            places << place;
        }
    }
    // Sorts after due days such as "2025-01-31", because only the first character decides; undated
    // tasks thus follow the dated ones.
    const QString undated = QStringLiteral("9");
    const QList<qsizetype> order = orderByTitleLast(kept, [&](const TaskItem &a, const TaskItem &b) {
        return Text::compareCodePoints(a.due.value_or(undated), b.due.value_or(undated));
    });
    QList<qsizetype> taken;
    taken.reserve(order.size());
    // `order` indexes `kept`, not `tasks`. With task 0 done and tasks 1 and 2 kept, `places` is
    // {1, 2}, and an order of {1, 0} takes tasks 2 and 1.
    for (const qsizetype at : order)
        taken << places.at(at);
    return tasks.taking(taken);
}

QList<TaskItem> Planner::tasks(const TaskList &tasks, const QString &day, const QString &today)
{
    const bool past = Text::codePointLess(day, today);
    QList<const TaskItem *> kept;
    for (const TaskItem &task : tasks) {
        // Unfinished tasks of a past day are left out because `backlog` lists them; today and
        // later days show finished and unfinished alike.
        if (task.due == day && (!past || task.status == TaskStatus::done))
            kept << &task;
    }
    const auto rank = [](const TaskItem &task) {
        if (!task.priority)
            return 1;
        return *task.priority == TaskPriority::high ? 0 : 2;
    };
    // Greater than any start up to "23:59", so tasks without a time come last.
    const QString untimed = QStringLiteral("99");
    const QList<qsizetype> order = orderByTitleLast(kept, [&](const TaskItem &a, const TaskItem &b) {
        if (const int byStart = Text::compareCodePoints(a.start.value_or(untimed), b.start.value_or(untimed)))
            return byStart;
        return rank(a) - rank(b);
    });
    QList<TaskItem> result;
    result.reserve(order.size());
    for (const qsizetype at : order)
        result << *kept.at(at);
    return result;
}

std::optional<std::pair<int, int>> Planner::clockTime(const QString &text)
{
    QList<qint64> numbers;
    // Empty pieces and pieces that are no number are dropped before counting, so "9::30" also
    // reads as 9 and 30. The hour and minute ranges are left to `moment`, which refuses "25:10".
    for (const QString &piece : text.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (const auto n = Text::parseInteger(piece))
            numbers << *n;
    }
    if (numbers.size() != 2 || numbers[0] < INT_MIN || numbers[0] > INT_MAX || numbers[1] < INT_MIN
        || numbers[1] > INT_MAX)
        return std::nullopt;
    return std::pair{int(numbers[0]), int(numbers[1])};
}

std::optional<QDateTime> Planner::moment(const QDate &day, int hour, int minute, const QTimeZone &timeZone)
{
    if (!day.isValid() || !timeZone.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    // Qt 6.4 resolves neither gaps nor repeats the way we need, so walk the zone's offset
    // changes around the wall time and find the first instant that shows it.
    const qint64 wall = QDateTime(day, QTime(hour, minute), QTimeZone::utc()).toMSecsSinceEpoch();
    const qint64 margin = 2LL * 24 * 3600 * 1000;
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(wall - margin, QTimeZone::utc());
    const QDateTime to = QDateTime::fromMSecsSinceEpoch(wall + margin, QTimeZone::utc());

    qint64 spanStart = wall - margin;
    int offset = timeZone.offsetFromUtc(from);
    std::optional<qint64> skippedAt;
    // An offset holds only from `spanStart` up to the next change, so a candidate outside that
    // span is no real instant. For a repeated 02:30, when +2 h becomes +1 h at 01:00 UTC, the old
    // offset gives 00:30 UTC, inside its span, and is returned first.
    const auto inSpan = [&](qint64 spanEnd) -> std::optional<qint64> {
        const qint64 utc = wall - qint64(offset) * 1000;
        if (utc >= spanStart && utc < spanEnd)
            return utc;
        return std::nullopt;
    };
    for (const QTimeZone::OffsetData &change : timeZone.transitions(from, to)) {
        const qint64 at = change.atUtc.toMSecsSinceEpoch();
        if (const auto utc = inSpan(at))
            return QDateTime::fromMSecsSinceEpoch(*utc, timeZone);
        // Clocks jumping forward pass over the wall times between the old and the new offset.
        const qint64 wallBefore = at + qint64(offset) * 1000;
        const qint64 wallAfter = at + qint64(change.offsetFromUtc) * 1000;
        // When +1 h becomes +2 h at 01:00 UTC, the wall jumps from 02:00 to 03:00. A wall time of
        // 02:30 falls between, so the change itself is remembered. Where clocks go back, the range
        // is empty.
        if (!skippedAt && wall >= wallBefore && wall < wallAfter)
            skippedAt = at;
        spanStart = at;
        offset = change.offsetFromUtc;
    }
    if (skippedAt)
        return QDateTime::fromMSecsSinceEpoch(*skippedAt, timeZone);
    if (const auto utc = inSpan(wall + margin))
        return QDateTime::fromMSecsSinceEpoch(*utc, timeZone);
    return std::nullopt;
}

std::optional<QDateTime> Planner::start(const TaskItem &task, const QTimeZone &timeZone)
{
    if (!task.due || !task.start)
        return std::nullopt;
    const auto day = TaskDay::date(*task.due, timeZone);
    if (!day)
        return std::nullopt;
    const auto time = clockTime(*task.start);
    if (!time)
        return std::nullopt;
    // A day past the month's end rolls over in `TaskDay::date`, so "2025-02-30" means 2 March,
    // while a time out of range gives no instant.
    return moment(day->toTimeZone(timeZone).date(), time->first, time->second, timeZone);
}

qint64 Planner::minutes(const QList<TaskItem> &tasks)
{
    qint64 total = 0;
    for (const TaskItem &task : tasks) {
        if (task.status != TaskStatus::done)
            total += task.duration.value_or(defaultDuration);
    }
    return total;
}

QList<TaskBlock> Planner::blocks(const TaskList &tasks, const QString &first, const QString &last,
                                 const QTimeZone &timeZone)
{
    QList<TaskBlock> result;
    for (const TaskItem &task : tasks) {
        // Only a task that already carries a block id wants a block, and finished ones count too.
        if (!task.block || !task.due || Text::codePointLess(*task.due, first) || Text::codePointLess(last, *task.due))
            continue;
        const auto at = start(task, timeZone);
        if (!at)
            continue;
        result << TaskBlock{*task.block, task.title, *at, task.duration.value_or(defaultDuration), std::nullopt};
    }
    return result;
}

QList<BlockChange> Planner::reconcile(const QList<TaskBlock> &wanted, const QList<TaskBlock> &existing,
                                      const QHash<QString, TaskBlock> &known)
{
    const auto sameTime = [](const TaskBlock &a, const TaskBlock &b) {
        return a.start == b.start && a.minutes == b.minutes;
    };
    const auto sameBlock = [&](const TaskBlock &a, const TaskBlock &b) {
        return sameTime(a, b) && Text::exactlyEqual(a.title, b.title);
    };

    QList<BlockChange> changes;
    QHash<QString, TaskBlock> calendar;
    QStringList calendarOrder;
    for (const TaskBlock &block : existing) {
        const auto seen = calendar.constFind(block.id);
        if (seen == calendar.cend()) {
            calendar.insert(block.id, block);
            calendarOrder << block.id;
        } else if (!(*seen == block) && block.eventID) {
            changes << BlockChange::remove(*block.eventID);
        }
    }

    QSet<QString> wantedIDs;
    for (const TaskBlock &w : wanted) {
        // A copied line repeats its block id: only the first task of an id has the event.
        if (wantedIDs.contains(w.id))
            continue;
        wantedIDs.insert(w.id);
        const auto c = calendar.constFind(w.id);
        const auto k = known.constFind(w.id);
        if (c != calendar.cend()) {
            if (sameBlock(*c, w))
                continue;
            // With 09:00 known, a task now at 10:00 beats an event at 11:00. If the task still
            // says 09:00, the event's 11:00 is adopted, as it is when nothing is known.
            if ((k != known.cend() && !sameTime(*k, w)) || sameTime(*c, w)) {
                // The task moved since the last synchronisation (it wins), or only the title differs.
                if (c->eventID)
                    changes << BlockChange::update(*c->eventID, w);
            } else {
                changes << BlockChange::adopt(*c);
            }
        } else if (k != known.cend() && sameBlock(*k, w)) {
            changes << BlockChange::release(w.id);
        } else {
            changes << BlockChange::create(w);
        }
    }

    for (const QString &id : calendarOrder) {
        const TaskBlock &c = calendar[id];
        // An event whose id was not wanted last time is left alone. Walking `calendarOrder` keeps
        // the result in input order, which a hash would not.
        if (!wantedIDs.contains(id) && known.contains(id) && c.eventID)
            changes << BlockChange::remove(*c.eventID);
    }
    return changes;
}

} // namespace zelk
