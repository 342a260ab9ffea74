/*
 * Lists the fixed choices of duration and turns minutes into text by splitting them at 60.
 */
#include "model/PlannerDuration.h"

namespace zelk {

const QList<int> &PlannerDuration::options()
{
    static const QList<int> minutes{15, 30, 45, 60, 90, 120, 180, 240};
    return minutes;
}

QString PlannerDuration::label(qint64 minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + QLatin1Char('m');
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QString::number(hours) + QLatin1Char('h');
    // 125 splits into 2 and 5, padded to "2h05"; unpadded it would read "2h5".
    return QString::number(hours) + QLatin1Char('h') + QString::number(rest).rightJustified(2, QLatin1Char('0'));
}

} // namespace zelk
