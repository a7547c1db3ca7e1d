#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

// Events that the network side hands to the session control: {key, message id, value}. Posted by
// the receive thread and the main thread, taken by the main thread. Ten slots, taken in slot order.
class NetEventBox {
public:
    static constexpr size_t kSlots = 10;

    NetEventBox() { Clear(); }

    // False (the event is dropped) when every slot is in use.
    bool Post(uint32_t key, uint32_t messageId, uint32_t value);
    // The waiting event with this key in the first slot; false when none.
    bool Take(uint32_t key, uint32_t& messageId, uint32_t& value);
    void Clear();

private:
    mutable std::mutex lock_;
    uint8_t inUse_[kSlots];
    uint32_t key_[kSlots];
    uint32_t messageId_[kSlots];
    uint32_t value_[kSlots];
};
