// Work spread over the machine's cores for one call: the scan's reads and parses, the search of a
// snapshot. Threads live only for the call; nothing is queued behind other work.
#pragma once

#include <cstddef>
#include <functional>

namespace zelk::Parallel {

// The threads a call may use: the machine's cores, at most 16 (past that the disk and the
// allocator, not the cores, decide).
std::size_t threadCount();

// Runs body(i) for i in [0, count) on up to threadCount() threads, the caller's included, at
// least `grain` items per thread. The first exception stops the remaining work and is rethrown.
void forEach(std::size_t count, std::size_t grain, const std::function<void(std::size_t)> &body);

} // namespace zelk::Parallel
