// Counts the heap allocations and mutex locks of one thread between start
// and stop. The Windows test programs link with the C allocator and the POSIX
// mutex lock wrapped (--wrap=malloc, calloc, realloc, pthread_mutex_lock,
// pthread_mutex_trylock), so operator new, the toolkit's heap blocks and
// std::mutex are counted too.
#pragma once

#include <windows.h>

namespace test {

struct ThreadActivity {
    long allocations;
    long locks;
};

// Starts counting the given thread's allocations and locks from zero.
void startCounting(DWORD threadId);
// Stops counting; what the thread did since the start.
ThreadActivity stopCounting();

} // namespace test
