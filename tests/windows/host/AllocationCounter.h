#pragma once

// Counts the heap allocations that one thread makes between start and stop.
// host-tests links with the C allocator wrapped (--wrap=malloc, calloc,
// realloc), so operator new and the toolkit's heap blocks are counted too.

namespace test
{
    /** Starts counting the calling thread's allocations from zero. */
    void startCountingAllocations();

    /** Stops counting; returns the number of allocations since the start. */
    long stopCountingAllocations();
}
