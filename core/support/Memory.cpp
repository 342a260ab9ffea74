#include "support/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zelk::Memory {

void returnFreed()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace zelk::Memory
