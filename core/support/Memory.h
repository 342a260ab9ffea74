// Handing freed heap memory back to the system, for a long-running process after work that
// freed much at once (a cold scan's reads and parses, notes gone from the vault).
#pragma once

#include <cstddef>

namespace zelk::Memory {

// Returns the free pages of every heap of the process (each thread's included) to the system.
void returnFreed();

// For a long-running process: each heap gives back its free end once it passes 1 MB, rather
// than past a threshold glibc raises whenever a large block is freed (up to 64 MB per heap,
// which the trim above does not reach in threads' heaps).
void trimPromptly();

// Grows the calling thread's heap by about `bytes` (at most 48 MB) in large steps and keeps the
// room for what the thread allocates next. A heap grown a page at a time asks the system for
// each page, and each such request holds up the page faults of every other thread: many threads
// allocating at once (a cold scan's parses) then wait on each other.
void prepareThreadHeap(std::size_t bytes);

} // namespace zelk::Memory
