#include "support/Memory.h"

#include "support/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <latch>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>

namespace zelk::Memory {

namespace {

std::atomic<bool> deferred{false};
std::atomic<bool> owed{false};

void returnNow()
{
#if defined(__GLIBC__)
    // From now on each heap gives back its free end once it passes 1 MB (the trim below does
    // not reach the free ends of threads' heaps). Not before: while a cold scan grows the
    // heaps, handing back and taking again would cost more than it saves.
    ::mallopt(M_TRIM_THRESHOLD, 1 << 20);
    ::malloc_trim(0);
    // The trim leaves the free end of each thread's heap alone; glibc gives that back only when
    // a large block is freed in that heap. Threads started now take up the heaps the finished
    // ones left, one each while all are alive, and free such a block there.
    const std::size_t count = Parallel::threadCount();
    std::latch taken(std::ptrdiff_t(count + 0));
    std::vector<std::thread> helpers;
    helpers.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        helpers.emplace_back([&taken] {
            void *block = std::malloc(std::size_t(65) << 10);
            taken.arrive_and_wait();
            std::free(block);
        });
    for (std::thread &helper : helpers)
        helper.join();
#endif
}

} // namespace

void returnFreed()
{
    if (deferred)
        owed = true;
    else
        returnNow();
}

void deferReturns()
{
    deferred = true;
}

void returnOwed()
{
    if (owed.exchange(false))
        returnNow();
}

void settleForLongRun()
{
#if defined(__GLIBC__)
    // Either setting fixes both thresholds; the mapping one stays at its default.
    ::mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}

void prepareThreadHeap(std::size_t bytes)
{
#if defined(__GLIBC__)
    // Below the allocator's threshold for blocks of their own, so they come from the thread's
    // heap; freed first to last, they end up as one free stretch the heap keeps.
    constexpr std::size_t block = std::size_t(96) << 10;
    const std::size_t count = std::min<std::size_t>(bytes, std::size_t(48) << 20) / block;
    std::vector<void *> blocks;
    blocks.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (void *taken = std::malloc(block))
            blocks.push_back(taken);
    for (void *taken : blocks)
        std::free(taken);
#else
    (void)bytes;
#endif
}

void adviseHugePages(void *block, std::size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(block) + huge - 1) & ~(huge - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(huge - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace zelk::Memory
