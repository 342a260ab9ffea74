// The day planner's rules that no screen owns: quick-entry durations, the backlog and a day's
// tasks in display order, planned minutes, and the time blocks that timed tasks want in the
// calendar with the changes that bring both in step. Pure functions; no file, no calendar.
#pragma once

#include "vault/TaskLine.h"
#include "vault/TaskList.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>
#include <variant>

namespace zelk {

// One time block: wanted by a task, or read from a calendar event carrying its marker.
struct TaskBlock
{
    QString id;
    QString title;
    QDateTime start;
    qint64 minutes = 0;
    std::optional<QString> eventID;

    bool operator==(const TaskBlock &other) const;
};

// One step that brings tasks and calendar together.
struct BlockChange
{
    // Make a new calendar event for this wanted block.
    struct Create { TaskBlock block; bool operator==(const Create &) const = default; };
    // Change the event to the block's title, start and length.
    struct Update { QString eventID; TaskBlock block; bool operator==(const Update &) const = default; };
    // Delete the event.
    struct Remove { QString eventID; bool operator==(const Remove &) const = default; };
    // The calendar moved or resized the block: the task takes over its day, start and length.
    struct Adopt { TaskBlock block; bool operator==(const Adopt &) const = default; };
    // The event was deleted in the calendar: the task gives up its block.
    struct Release { QString id; bool operator==(const Release &) const = default; };

    std::variant<Create, Update, Remove, Adopt, Release> change;

    static BlockChange create(TaskBlock block) { return {Create{std::move(block)}}; }
    static BlockChange update(QString eventID, TaskBlock block) { return {Update{std::move(eventID), std::move(block)}}; }
    static BlockChange remove(QString eventID) { return {Remove{std::move(eventID)}}; }
    static BlockChange adopt(TaskBlock block) { return {Adopt{std::move(block)}}; }
    static BlockChange release(QString id) { return {Release{std::move(id)}}; }

    bool operator==(const BlockChange &) const = default;
};

struct Planner
{
    // The length assumed for a task without a duration.
    static constexpr qint64 defaultDuration = 30;

    // \s+(?:(\d{1,2})h(?:(\d{1,2})(?:m(?:in)?)?)?|(\d{1,4})\s?m(?:in)?)$
    static const Regex &length();

    // The task text of a quick entry: a trailing "1h30" or "45 min" becomes a #dur/ tag.
    static QString entry(const QString &text);
    // Unfinished tasks without a due day or due before today: by due day, then title.
    // Read where `tasks` reads them.
    static TaskList backlog(const TaskList &tasks, const QString &today);
    // The tasks of a day (only done ones on past days): by start, priority, then title.
    static QList<TaskItem> tasks(const TaskList &tasks, const QString &day, const QString &today);
    // The instant a task starts (due day at its start time), or nothing.
    static std::optional<QDateTime> start(const TaskItem &task, const QTimeZone &timeZone = QTimeZone::systemTimeZone());
    // Minutes planned for the unfinished tasks.
    static qint64 minutes(const QList<TaskItem> &tasks);
    // The blocks that timed tasks due from `first` to `last` (both included) want.
    static QList<TaskBlock> blocks(const TaskList &tasks, const QString &first, const QString &last,
                                   const QTimeZone &timeZone = QTimeZone::systemTimeZone());
    // The changes that bring the calendar's blocks and the wanted ones together; `known` holds
    // the wanted blocks of the previous synchronisation by id (empty when there was none).
    static QList<BlockChange> reconcile(const QList<TaskBlock> &wanted, const QList<TaskBlock> &existing,
                                        const QHash<QString, TaskBlock> &known);

    // The instant of a wall-clock time on a day: a time skipped by a clock change gives the
    // next existing one (the instant of the change), a time that occurs twice the first.
    static std::optional<QDateTime> moment(const QDate &day, int hour, int minute, const QTimeZone &timeZone);
    // Hour and minute of an "HH:MM" text read as the time tags are: exactly two numbers.
    static std::optional<std::pair<int, int>> clockTime(const QString &text);
};

} // namespace zelk
