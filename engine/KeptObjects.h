#pragma once

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KEPT_OBJECTS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEPT_OBJECTS_ASAN 1
#endif
#endif
#ifdef KEPT_OBJECTS_ASAN
#include <sanitizer/asan_interface.h>
#endif

// Storage for the objects a world step may make (a captured camp's new guards and their
// generals): Reserve makes it at a stage's start, a deleted object's storage waits for the next,
// and only a step that needs more than waits asks the heap. Used as the class's own operator new
// and sized delete; a derived class of another size goes to the heap. Storage that waits is
// poisoned for the address sanitizer past its link, so a use after delete is still caught.
template <class T>
class KeptObjects {
public:
    static void* Take(std::size_t size) {
        if (size != sizeof(T)) return ::operator new(size);
        if (!spare) Grow(kBlock);
        Spare* s = spare;
        spare = s->next;
        --waiting;
        Unpoison(s, sizeof(T));
        return s;
    }
    static void Give(void* p, std::size_t size) noexcept {
        if (!p) return;
        if (size != sizeof(T)) {
            ::operator delete(p);
            return;
        }
        Keep(p);
    }
    // Makes storage until `n` objects' wait.
    static void Reserve(std::size_t n) {
        if (waiting < n) Grow(n - waiting);
    }
    static std::size_t Waiting() { return waiting; }
    // Objects' storage made so far: all of it waits once every object is gone.
    static std::size_t Made() { return made; }

private:
    static constexpr std::size_t kBlock = 16;
    struct Spare {
        Spare* next;
    };
    static_assert(sizeof(Spare) <= sizeof(T));
    static void Grow(std::size_t n) {
        auto* block = static_cast<unsigned char*>(::operator new(n * sizeof(T)));
        made += n;
        for (std::size_t i = n; i > 0; --i)
            Keep(block + (i - 1) * sizeof(T));
    }
    // The link stays readable: the leak checker follows it to the blocks.
    static void Keep(void* p) noexcept {
        Unpoison(p, sizeof(Spare));
        spare = new (p) Spare{spare};
        ++waiting;
        Poison(static_cast<unsigned char*>(p) + sizeof(Spare), sizeof(T) - sizeof(Spare));
    }
    static void Poison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#ifdef KEPT_OBJECTS_ASAN
        ASAN_POISON_MEMORY_REGION(p, n);
#endif
    }
    static void Unpoison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#ifdef KEPT_OBJECTS_ASAN
        ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
    }
    static inline Spare* spare = nullptr;
    static inline std::size_t waiting = 0;
    static inline std::size_t made = 0;
};
