// The time of day as the core's dated records see it: the proposal queue, the action log, the
// Trash (and whatever else dates what it writes) take a Clock, the system's by default, so tests
// set the time instead of waiting for it.
#pragma once

#include <QDateTime>
#include <mutex>

namespace zelk {

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    // The system's clock, in UTC.
    static const Clock &system();
};

// A clock that stands still until set or moved on; safe to share across threads.
class ManualClock : public Clock
{
public:
    explicit ManualClock(const QDateTime &start) : m_now(start.toUTC()) {}
    QDateTime now() const override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_now;
    }
    void set(const QDateTime &time)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_now = time.toUTC();
    }
    void advance(qint64 milliseconds)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_now = m_now.addMSecs(milliseconds);
    }

private:
    mutable std::mutex m_lock;
    QDateTime m_now;
};

} // namespace zelk
