// Handing freed heap memory back to the system, for a long-running process after work that
// freed much at once (a cold scan's reads and parses, notes gone from the vault).
#pragma once

#include <cstddef>

namespace zelk::Memory {

// Returns the free pages of every heap of the process (each thread's included) to the system,
// and from then on has each heap give back its free end past 1 MB.
void returnFreed();

// For a process that answers requests, at its start: from then on returnFreed() only notes that
// memory is owed back, and returnOwed() hands it back once the answer is out.
void deferReturns();
// Hands back what returnFreed() left owed, if anything.
void returnOwed();

// For a long-running process, at its start: blocks of 128 kB and more get mappings of their own,
// handed back the moment they are freed (glibc's default raises that threshold with every large
// block freed, and such blocks then stay in threads' heaps, where no trim reaches all of them);
// a heap keeps at most 32 MB free at its end until the first trim, 1 MB after it.
void settleForLongRun();

// Grows the calling thread's heap by about `bytes` (at most 48 MB) in large steps and keeps the
// room for what the thread allocates next. A heap grown a page at a time asks the system for
// each page, and each such request holds up the page faults of every other thread: many threads
// allocating at once (a cold scan's parses) then wait on each other.
void prepareThreadHeap(std::size_t bytes);

// Asks for huge pages over the whole 2 MB stretches of a large block not written yet: filled
// page by page, a block of many megabytes costs a page fault every 4 kB, more than reading it.
void adviseHugePages(void *block, std::size_t bytes);

} // namespace zelk::Memory
