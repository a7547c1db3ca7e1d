#pragma once

#include "engine/LinkList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The values of a list copied out for one walk, as ListValues gives them, into a buffer kept from
// walk to walk: the world step walks lists that change under it, and its walks must not ask the
// heap. Walks nested in one another each take a buffer of their own (by depth); Reserve gives them
// their room at a stage's start. The list's cursor is left where it was.
template <class T>
class KeptValues {
public:
    explicit KeptValues(LinkList& list) : KeptValues() { Fill(list); }
    // A missing list walks as an empty one.
    explicit KeptValues(LinkList* list) : KeptValues() {
        if (list) Fill(*list);
    }
    ~KeptValues() { --Depth(); }
    KeptValues(const KeptValues&) = delete;
    KeptValues& operator=(const KeptValues&) = delete;

    // By depth on each call: a deeper walk may move the outer vector when it adds a buffer (the
    // values themselves stay where they are).
    auto begin() const { return Buffers()[at_].cbegin(); }
    auto end() const { return Buffers()[at_].cend(); }
    size_t size() const { return Buffers()[at_].size(); }
    bool empty() const { return Buffers()[at_].empty(); }

    // Room for `n` values in each of `depths` nested walks.
    static void Reserve(size_t depths, size_t n) {
        auto& buffers = Buffers();
        if (buffers.size() < depths) buffers.resize(depths);
        for (auto& b : buffers)
            if (b.capacity() < n) b.reserve(n);
    }

protected:
    // An empty buffer of this depth, for a walk that fills it its own way.
    KeptValues() : at_(Depth()++) { Buffer().clear(); }
    std::vector<T*>& Buffer() {
        auto& buffers = Buffers();
        if (buffers.size() <= at_) buffers.resize(at_ + 1);
        return buffers[at_];
    }

private:
    void Fill(LinkList& list) {
        std::vector<T*>& out = Buffer();
        const uintptr_t cursor = list.Current();
        for (uintptr_t v = list.First(); v != 0; v = list.Next())
            out.push_back(reinterpret_cast<T*>(v));
        if (cursor) list.Find(cursor);
    }
    static std::vector<std::vector<T*>>& Buffers() {
        static thread_local std::vector<std::vector<T*>> buffers;
        return buffers;
    }
    static size_t& Depth() {
        static thread_local size_t depth = 0;
        return depth;
    }
    const size_t at_;
};
