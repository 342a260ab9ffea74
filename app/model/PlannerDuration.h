// The durations offered for a task, in minutes, and the short text of a duration ("45m",
// "1h30"), so every screen writes and reads durations in the same form. Pure; the letters are
// not translated.
#pragma once

#include <QList>
#include <QString>

namespace zelk {

struct PlannerDuration
{
    // 15 minutes to 4 hours, shortest first.
    static const QList<int> &options();
    // "45m" below an hour, else "2h" or "1h05" (minutes always two digits).
    static QString label(qint64 minutes);
};

} // namespace zelk
