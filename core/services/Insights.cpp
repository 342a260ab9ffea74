#include "services/Insights.h"

namespace zelk {

qint64 Insights::wholeDays(const QDateTime &from, const QDateTime &to, const QTimeZone &zone)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    const QDateTime start = from.toTimeZone(zone);
    const QDateTime end = to.toTimeZone(zone);
    // The calendar-day distance is off by at most one from the complete days: adding days keeps
    // the wall-clock time, so a day shortened or lengthened by a clock change still counts as one.
    qint64 days = start.date().daysTo(end.date());
    if (end >= start) {
        if (days < 0)
            days = 0;
        while (days > 0 && start.addDays(days) > end)
            --days;
    } else {
        if (days > 0)
            days = 0;
        while (days < 0 && start.addDays(days) < end)
            ++days;
    }
    return days;
}

QDateTime Insights::nextReview(const QDateTime &after, const QTimeZone &calendar)
{
    const QDate day = after.toTimeZone(calendar).date();
    constexpr int sunday = 7; // Qt counts Monday = 1 ... Sunday = 7, whatever the locale
    const QDateTime review = day.addDays(sunday - day.dayOfWeek()).startOfDay(calendar);
    return review.isValid() ? review : day.startOfDay(calendar);
}

} // namespace zelk
