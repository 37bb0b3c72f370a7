/*
 * Counts C heap calls made by one chosen thread: the wrappers note each call, then pass it to the
 * real allocator. Starting zeroes the count before it sets the thread id, and stopping clears the
 * id before it reads the count. One id and one count serve the whole process, so a second start
 * replaces the first.
 */
#include "AllocationCounter.h"

#include <windows.h>

#include <atomic>
#include <cstddef>

extern "C"
{
    void* __real_malloc (size_t);
    void* __real_calloc (size_t, size_t);
    void* __real_realloc (void*, size_t);
}

namespace
{
    // A thread id rather than a thread_local: MinGW's emulated TLS may allocate.
    std::atomic<DWORD> countingThread { 0 };
    std::atomic<long> allocations { 0 };

    void noteAllocation()
    {
        const auto thread = countingThread.load (std::memory_order_relaxed);

        if (thread != 0 && thread == GetCurrentThreadId())
            allocations.fetch_add (1, std::memory_order_relaxed);
    }
}

extern "C"
{
    void* __wrap_malloc (size_t size)
    {
        noteAllocation();
        return __real_malloc (size);
    }

    void* __wrap_calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __real_calloc (count, size);
    }

    void* __wrap_realloc (void* block, size_t size)
    {
        // A realloc counts as one allocation whether or not the block moves.
        noteAllocation();
        return __real_realloc (block, size);
    }
}

namespace test
{
    void startCountingAllocations()
    {
        allocations = 0;
        countingThread = GetCurrentThreadId();
    }

    long stopCountingAllocations()
    {
        countingThread = 0;
        return allocations.load();
    }
}
