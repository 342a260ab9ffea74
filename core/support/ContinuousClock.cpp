#include "support/ContinuousClock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <time.h>

namespace zelk {

namespace {

class BootClock final : public ContinuousClock
{
public:
    double now() const override
    {
        timespec t{};
        ::clock_gettime(CLOCK_BOOTTIME, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }

    bool pause(double seconds, std::stop_token stop) const override
    {
        // The standard waits run on the monotonic clock, which stops during a suspend: wait in
        // short slices and judge the end by the boot clock, so a suspend shortens the pause
        // instead of lengthening it.
        const double end = now() + std::max(0.0, seconds);
        std::mutex lock;
        std::condition_variable_any wake;
        std::unique_lock<std::mutex> guard(lock);
        for (double left = end - now(); left > 0; left = end - now()) {
            const auto slice = std::chrono::duration<double>(std::min(left, 1.0));
            wake.wait_for(guard, stop, slice, [] { return false; });
            if (stop.stop_requested())
                return false;
        }
        return !stop.stop_requested();
    }
};

} // namespace

const ContinuousClock &ContinuousClock::system()
{
    static const BootClock clock;
    return clock;
}

} // namespace zelk
