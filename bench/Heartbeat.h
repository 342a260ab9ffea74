// The longest stretch the main thread was held: the largest gap between the ticks of a 1 ms
// timer while it runs.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace zelk::bench {

class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.nsecsElapsed() / 1e6);
            m_since.restart();
        });
    }
    void start()
    {
        m_longest = 0;
        m_since.start();
        m_timer.start();
    }
    double stop()
    {
        // The stretch since the last tick counts too: stop() may follow a long event directly.
        m_longest = std::max(m_longest, m_since.nsecsElapsed() / 1e6);
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_longest = 0;
};

} // namespace zelk::bench
