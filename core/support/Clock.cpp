/*
 * Supplies one shared, stateless UTC clock, built at the first call and never replaced.
 */
#include "support/Clock.h"

namespace zelk {

namespace {

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

} // namespace

const Clock &Clock::system()
{
    static const SystemClock clock;
    return clock;
}

} // namespace zelk
