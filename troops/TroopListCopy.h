#pragma once

#include "engine/LinkList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class Troop;

// A copy of a troop list to walk while orders given on the way change the list. The copies are
// kept, one per depth of nesting, so that a walk made every frame allocates nothing.
class TroopListCopy {
public:
    explicit TroopListCopy(LinkList* list) : list_(depth_ < kKept ? kept_[depth_] : own_) {
        ++depth_;
        list_.clear();
        if (list)
            for (uintptr_t v = list->First(); v != 0; v = list->Next())
                list_.push_back(reinterpret_cast<Troop*>(v));
    }
    ~TroopListCopy() { --depth_; }
    TroopListCopy(const TroopListCopy&) = delete;
    TroopListCopy& operator=(const TroopListCopy&) = delete;
    // Room for `n` troops in each kept copy, at a stage's start.
    static void Reserve(size_t n) {
        for (auto& copy : kept_)
            copy.reserve(n);
    }
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }

private:
    static constexpr int kKept = 4;
    static inline std::array<std::vector<Troop*>, kKept> kept_;
    static inline int depth_ = 0;
    std::vector<Troop*> own_;
    std::vector<Troop*>& list_;
};
