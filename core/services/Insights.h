// Insights: small summaries over one snapshot (collection activity and tasks, stalled projects,
// quiet areas, notes saved per day, the next weekly review). Pure functions of their arguments:
// they never touch the disk, never fail and keep no state.
#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <limits>

namespace zelk {

struct Insights
{
    static constexpr int stalledAfterDays = 14;
    static constexpr int untouchedAfterDays = 30;

    // Complete days of elapsed wall-clock time from `from` to `to` in `zone`: 23 hours are 0 days
    // even across midnight, a 23- or 25-hour daylight-saving day is one day, negative when `from`
    // lies a day or more after `to`. 0 when either moment is invalid.
    static qint64 wholeDays(const QDateTime &from, const QDateTime &to,
                            const QTimeZone &zone = QTimeZone::systemTimeZone());

    // The start of the next weekly review (Sunday 00:00); on a Sunday the start of that day.
    static QDateTime nextReview(const QDateTime &after, const QTimeZone &calendar);
};

} // namespace zelk
