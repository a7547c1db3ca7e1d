#pragma once

#include "platform/Sockets.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

// The socket layer's own state: its handles and the limit of a blocking connect.
namespace platform {

struct SocketHandle {
    int fd = -1;
    bool stream = true;
};

// Socket handles to descriptors. Numbers only grow, so a handle is never reused.
class SocketHandleTable {
public:
    SOCKET Add(int fd, bool stream) {
        std::lock_guard guard(lock_);
        const SOCKET s = next_++;
        handles_[s] = SocketHandle{fd, stream};
        return s;
    }
    bool Find(SOCKET s, SocketHandle& out) {
        std::lock_guard guard(lock_);
        auto it = handles_.find(s);
        if (it == handles_.end()) return false;
        out = it->second;
        return true;
    }
    bool Remove(SOCKET s, SocketHandle& out) {
        std::lock_guard guard(lock_);
        auto it = handles_.find(s);
        if (it == handles_.end()) return false;
        out = it->second;
        handles_.erase(it);
        return true;
    }
    size_t Count() {
        std::lock_guard guard(lock_);
        return handles_.size();
    }

private:
    std::mutex lock_;
    std::map<SOCKET, SocketHandle> handles_;
    SOCKET next_ = 0x100;
};

SocketHandleTable& Handles();

// The limit of a blocking connect in milliseconds, 10000 unless changed.
std::atomic<uint32_t>& ConnectLimit();

} // namespace platform
