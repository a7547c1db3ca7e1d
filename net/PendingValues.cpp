/*
 * Keeps, per key, a queue of values sent but not yet echoed by the host. Base reads the newest of
 * them, Sent appends, Echo settles everything up to the matching raw value, and ForgetObject drops
 * keys by family and object.
 */
#include "net/PendingValues.h"

int32_t PendingValues::Base(uint64_t key, int32_t current) const {
    auto it = pending_.find(key);
    if (it == pending_.end() || it->second.empty()) return current;
    return it->second.back().effective;
}

void PendingValues::Sent(uint64_t key, int32_t raw, int32_t effective) {
    std::deque<Entry>& q = pending_[key];
    q.push_back({raw, effective});
    // A host that never answers must not make the list grow without end.
    if (q.size() > 64) q.pop_front();
}

// With raws 5, 7, 9 queued, an echo of 7 leaves only 9. A raw that is not queued changes nothing.
void PendingValues::Echo(uint64_t key, int32_t raw) {
    auto it = pending_.find(key);
    if (it == pending_.end()) return;
    std::deque<Entry>& q = it->second;
    for (size_t i = 0; i < q.size(); ++i) {
        if (q[i].raw != raw) continue;
        q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        break;
    }
    if (q.empty()) pending_.erase(it);
}

void PendingValues::ForgetObject(uint32_t family, uint32_t object) {
    for (auto it = pending_.begin(); it != pending_.end();) {
        const uint64_t key = it->first;
        // Family is the top 8 bits of the key and object the low 32; the field bits between them
        // are ignored.
        if (key >> 56 == family && uint32_t(key) == object)
            it = pending_.erase(it);
        else
            ++it;
    }
}

PendingValues& ClientPendingValues() {
    static PendingValues values;
    return values;
}
