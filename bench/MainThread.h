// What the benchmarks of the application's main thread share: the longest stretch it was held
// (the largest gap between the ticks of a 1 ms timer), waiting on its event loop, and the core's
// warm scan of a folder as the yardstick.
#pragma once

#include "vault/Vault.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace zelk::bench {

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of five scans after a first one.
inline double warmScanMs(const QString &root)
{
    // A note changed within the last two seconds is read again by every scan: let a vault
    // just written settle first.
    QThread::msleep(2100);
    Vault vault(root);
    vault.scan();
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        vault.scan();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return median(times);
}

// Runs the event loop until the condition holds; false when it did not within the time.
inline bool waitFor(const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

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
