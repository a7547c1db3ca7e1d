#pragma once

#include <cstddef>
#include <new>

// Small nodes made and freed every frame (path points, cell occupants): a freed node is kept for
// the next one of its type instead of going back to the heap, so a steady world step allocates
// nothing. Used as the class's own operator new and delete.
template <class T>
class SpareNodes {
public:
    static void* Take(std::size_t size) {
        if (size != sizeof(T) || !spare) return ::operator new(size);
        Spare* s = spare;
        spare = s->next;
        return s;
    }
    static void Give(void* p) noexcept {
        if (p) spare = new (p) Spare{spare};
    }

private:
    struct Spare {
        Spare* next;
    };
    static_assert(sizeof(Spare) <= sizeof(T));
    static inline Spare* spare = nullptr;
};
