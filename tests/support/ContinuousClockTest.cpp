// The boot clock: it counts at least the monotonic clock's time (suspend only adds to it), and a
// pause ends at once when it is stopped, before or while it waits.
#include "support/ContinuousClock.h"

#include <gtest/gtest.h>
#include <thread>
#include <time.h>

using namespace zelk;

TEST(ContinuousClock, CountsAtLeastTheMonotonicClock)
{
    timespec monotonic{};
    ::clock_gettime(CLOCK_MONOTONIC, &monotonic);
    const double before = double(monotonic.tv_sec) + double(monotonic.tv_nsec) / 1e9;
    const double now = ContinuousClock::system().now();
    EXPECT_GE(now, before);
    EXPECT_GE(ContinuousClock::system().now(), now);
}

TEST(ContinuousClock, AStoppedPauseEndsAtOnce)
{
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_FALSE(ContinuousClock::system().pause(3600, stopped.get_token()));

    std::stop_source later;
    std::thread stopper([&] { later.request_stop(); });
    EXPECT_FALSE(ContinuousClock::system().pause(3600, later.get_token()));
    stopper.join();

    EXPECT_TRUE(ContinuousClock::system().pause(0));
}
