// Time that keeps counting while the computer sleeps (CLOCK_BOOTTIME), for waits measured in
// minutes: a pause of one minute ends one minute after it began, even across a suspend. Tests
// give their own clock, so nothing waits for real time.
#pragma once

#include <stop_token>

namespace zelk {

class ContinuousClock
{
public:
    virtual ~ContinuousClock() = default;
    // Seconds since an arbitrary start, suspended time included.
    virtual double now() const = 0;
    // Returns once `seconds` passed on this clock (true), or earlier when `stop` is requested
    // (false). Safe to call from any thread.
    virtual bool pause(double seconds, std::stop_token stop = {}) const = 0;

    static const ContinuousClock &system();
};

} // namespace zelk
