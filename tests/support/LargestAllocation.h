#pragma once

#include <algorithm>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define KARDOL_WATCH_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KARDOL_WATCH_ALLOCATIONS 1
#endif
#endif

#ifdef KARDOL_WATCH_ALLOCATIONS
#include <pthread.h>
// The sanitizer runtime's allocation hooks (not every compiler ships their header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

namespace testsupport {

// The largest block the test's own thread asks for while the object lives, seen through the
// sanitizer runtime's allocation hooks: a reader that makes a block of a damaged file's claim shows.
// Only the sanitizer build watches (Watched()).
class LargestAllocation {
public:
    static bool Watched() {
#ifdef KARDOL_WATCH_ALLOCATIONS
        static const bool hooked = __sanitizer_install_malloc_and_free_hooks(Note, Ignore) != 0;
        return hooked;
#else
        return false;
#endif
    }

    LargestAllocation() {
#ifdef KARDOL_WATCH_ALLOCATIONS
        State& s = Shared();
        s.thread = pthread_self();
        s.largest = 0;
        s.watching = Watched();
#endif
    }
    ~LargestAllocation() {
        Stop();
    }
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    // The bytes of the largest block so far; watching stops.
    size_t Bytes() {
        Stop();
#ifdef KARDOL_WATCH_ALLOCATIONS
        return Shared().largest;
#else
        return 0;
#endif
    }

private:
    void Stop() {
#ifdef KARDOL_WATCH_ALLOCATIONS
        Shared().watching = false;
#endif
    }
#ifdef KARDOL_WATCH_ALLOCATIONS
    struct State {
        pthread_t thread{};
        bool watching = false;
        size_t largest = 0;
    };
    static State& Shared() {
        static State state;
        return state;
    }
    static void Note(const volatile void*, size_t size) {
        State& s = Shared();
        if (s.watching && pthread_equal(pthread_self(), s.thread)) s.largest = std::max(s.largest, size);
    }
    static void Ignore(const volatile void*) {}
#endif
};

} // namespace testsupport
