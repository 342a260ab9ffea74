// Handing freed heap memory back to the system, for a long-running process after work that
// freed much at once (a cold scan's reads and parses, notes gone from the vault).
#pragma once

#include <cstddef>

namespace zelk::Memory {

// Returns the free pages of every heap of the process (each thread's included) to the system.
void returnFreed();

} // namespace zelk::Memory
