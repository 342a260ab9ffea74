// Which task reminders still lie ahead, and the moment each one falls on, for the
// application's local notifications. Reads only the snapshot; schedules nothing.
#pragma once

#include "vault/VaultSnapshot.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

namespace zelk {

struct UpcomingReminder
{
    TaskItem task;
    QDateTime date;

    bool operator==(const UpcomingReminder &) const = default;
};

struct Reminders
{
    // The unfinished tasks whose reminder (due day at the reminder time) is later than
    // `after`, earliest first; tasks at the same moment keep the snapshot's order.
    static QList<UpcomingReminder> upcoming(const VaultSnapshot &snapshot, const QDateTime &after,
                                            const QTimeZone &timeZone = QTimeZone::systemTimeZone());
};

} // namespace zelk
