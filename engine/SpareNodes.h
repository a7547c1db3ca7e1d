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
        if (size != sizeof(T)) return ::operator new(size);
        if (!spare) {
            // A battle's high-water mark is reached a block at a time, not a node at a time.
            auto* block = static_cast<unsigned char*>(::operator new(kBlock * sizeof(T)));
            for (std::size_t i = kBlock - 1; i > 0; --i)
                Give(block + i * sizeof(T));
            return block;
        }
        Spare* s = spare;
        spare = s->next;
        return s;
    }
    // Makes spare nodes until `n` wait, so that a battle's high-water mark is there from its start.
    static void Reserve(std::size_t n) {
        std::size_t have = 0;
        for (Spare* s = spare; s && have < n; s = s->next)
            ++have;
        for (; have < n; have += kBlock) {
            auto* block = static_cast<unsigned char*>(::operator new(kBlock * sizeof(T)));
            for (std::size_t i = 0; i < kBlock; ++i)
                Give(block + i * sizeof(T));
        }
    }
    static void Give(void* p) noexcept {
        if (p) spare = new (p) Spare{spare};
    }

private:
    static constexpr std::size_t kBlock = 64;
    struct Spare {
        Spare* next;
    };
    static_assert(sizeof(Spare) <= sizeof(T));
    static inline Spare* spare = nullptr;
};
