// The meeting's waits (the suggestion check's minute, the screen picture's five seconds, the
// pause before a finished meeting is saved): the event loop's timers by default, a hand-driven
// list in tests, so no test waits for real time.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>

namespace zelk {

class Waits
{
public:
    virtual ~Waits() = default;
    // Calls `then` on `context`'s thread after `wait`, unless `context` is gone by then.
    virtual void after(std::chrono::milliseconds wait, QObject *context, std::function<void()> then) = 0;

    static Waits &timers()
    {
        struct Timers final : Waits
        {
            void after(std::chrono::milliseconds wait, QObject *context, std::function<void()> then) override
            {
                QTimer::singleShot(wait, context, std::move(then));
            }
        };
        static Timers timers;
        return timers;
    }
};

} // namespace zelk
