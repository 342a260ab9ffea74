/*
 * Runs an indexed loop on short-lived threads that draw their indices from one shared counter,
 * with the caller working beside its helpers and joining them before it returns, so the locals
 * they share by reference outlive them.
 */
#include "support/Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace zelk::Parallel {

std::size_t threadCount()
{
    // Asked once: the library reads the answer from the system's files at every call.
    static const std::size_t count = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 16);
    return count;
}

void forEach(std::size_t count, std::size_t grain, const std::function<void(std::size_t)> &body)
{
    // Rounded up: 10 items at a grain of 4 give (10 + 3) / 4 = 3 threads, while 4 items give one
    // and run inline.
    const std::size_t threads = std::min(threadCount(), (count + grain - 1) / std::max<std::size_t>(1, grain));
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            body(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorLock;
    auto work = [&] {
        while (!failed.load(std::memory_order_relaxed)) {
            // Indices are drawn singly, so a slow item holds up no fixed share of the others.
            const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count)
                return;
            try {
                body(i);
            } catch (...) {
                std::lock_guard<std::mutex> guard(errorLock);
                if (!error)
                    error = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread &helper : helpers)
        helper.join();
    // Read without the lock: the joins above have ended every other writer.
    if (error)
        std::rethrow_exception(error);
}

} // namespace zelk::Parallel
