/*
 * A mutex-guarded mailbox of ten fixed slots. Post fills the lowest free slot, and Take empties
 * the lowest-numbered used slot whose key matches. So events with one key come out by slot
 * position, not by posting time.
 */
#include "net/room/NetEventBox.h"

#include <cstring>

bool NetEventBox::Post(uint32_t key, uint32_t messageId, uint32_t value) {
    std::lock_guard guard(lock_);
    for (size_t i = 0; i < kSlots; ++i) {
        if (inUse_[i]) continue;
        key_[i] = key;
        messageId_[i] = messageId;
        value_[i] = value;
        inUse_[i] = 1;
        return true;
    }
    return false;
}

bool NetEventBox::Take(uint32_t key, uint32_t& messageId, uint32_t& value) {
    std::lock_guard guard(lock_);
    // kSlots also serves as the not-found mark, and it ends the search at the first match.
    size_t found = kSlots;
    for (size_t i = 0; i < kSlots && found == kSlots; ++i)
        if (inUse_[i] && key_[i] == key) found = i;
    if (found == kSlots) return false;
    messageId = messageId_[found];
    value = value_[found];
    inUse_[found] = 0;
    return true;
}

void NetEventBox::Clear() {
    std::lock_guard guard(lock_);
    std::memset(inUse_, 0, sizeof inUse_);
    std::memset(key_, 0, sizeof key_);
    std::memset(messageId_, 0, sizeof messageId_);
    std::memset(value_, 0, sizeof value_);
}
