/*
 * Stands between the program and the C allocator and POSIX mutex functions: each __wrap_ function
 * notes the call and then forwards it to its __real_ counterpart. A call is noted when the calling
 * thread's id equals countedThread, so other threads pass through uncounted. startCounting zeroes
 * both counters before it publishes the id, and stopCounting clears the id before it reads them.
 */
#include "allocation_counter.h"

#include <pthread.h>

#include <atomic>
#include <cstddef>

extern "C" {
void* __real_malloc(size_t);
void* __real_calloc(size_t, size_t);
void* __real_realloc(void*, size_t);
int __real_pthread_mutex_lock(pthread_mutex_t*);
int __real_pthread_mutex_trylock(pthread_mutex_t*);
}

namespace {

// A thread id rather than a thread_local: MinGW's emulated TLS may allocate.
std::atomic<DWORD> countedThread{0};
std::atomic<long> allocations{0};
std::atomic<long> locks{0};

bool counting()
{
    // While counting is off the id is 0, so a call costs one relaxed load and the thread's own id
    // is not asked for.
    const DWORD thread = countedThread.load(std::memory_order_relaxed);
    return thread != 0 && thread == GetCurrentThreadId();
}

void noteAllocation()
{
    if (counting())
        allocations.fetch_add(1, std::memory_order_relaxed);
}

void noteLock()
{
    if (counting())
        locks.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

extern "C" {
void* __wrap_malloc(size_t size)
{
    noteAllocation();
    return __real_malloc(size);
}

void* __wrap_calloc(size_t count, size_t size)
{
    noteAllocation();
    return __real_calloc(count, size);
}

void* __wrap_realloc(void* block, size_t size)
{
    noteAllocation();
    return __real_realloc(block, size);
}

int __wrap_pthread_mutex_lock(pthread_mutex_t* mutex)
{
    noteLock();
    return __real_pthread_mutex_lock(mutex);
}

int __wrap_pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    noteLock();
    return __real_pthread_mutex_trylock(mutex);
}
}

namespace test {

void startCounting(DWORD threadId)
{
    allocations = 0;
    locks = 0;
    countedThread = threadId;
}

ThreadActivity stopCounting()
{
    countedThread = 0;
    return {allocations.load(), locks.load()};
}

} // namespace test
