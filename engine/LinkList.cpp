#include "engine/LinkList.h"

#include <atomic>
#include <cstddef>
#include <new>

namespace {

// Lists gain and lose nodes on every shot and every fall in a battle: a freed node is kept for the
// next list that needs one, so a steady world step asks the heap for nothing. Lists are made on
// the loading and network threads too, hence the lock.
class SpareLinkNodes {
public:
    void* Take() {
        Lock();
        // A battle's high-water mark is reached a block at a time, not a node at a time.
        if (!spare_) AddBlock();
        Spare* s = spare_;
        spare_ = s->next;
        busy_.clear(std::memory_order_release);
        return s;
    }
    void Give(void* p) {
        Lock();
        spare_ = new (p) Spare{spare_};
        busy_.clear(std::memory_order_release);
    }
    // Makes blocks until `n` nodes wait.
    void Reserve(size_t n) {
        Lock();
        size_t have = 0;
        for (Spare* s = spare_; s && have < n; s = s->next)
            ++have;
        for (; have < n; have += kBlock)
            AddBlock();
        busy_.clear(std::memory_order_release);
    }

private:
    static constexpr size_t kBlock = 64;
    struct Spare {
        Spare* next;
    };
    static_assert(sizeof(Spare) <= sizeof(LinkNode));
    // Under the lock: kBlock more spare nodes, the block's first on top.
    void AddBlock() {
        auto* block = static_cast<unsigned char*>(::operator new(kBlock * sizeof(LinkNode)));
        for (size_t i = kBlock; i > 0; --i)
            spare_ = new (block + (i - 1) * sizeof(LinkNode)) Spare{spare_};
    }
    void Lock() {
        while (busy_.test_and_set(std::memory_order_acquire)) {
        }
    }
    std::atomic_flag busy_;
    Spare* spare_ = nullptr;
};

constinit SpareLinkNodes Spares;

LinkNode* MakeNode(uintptr_t value, LinkNode* prev, LinkNode* next) {
    return new (Spares.Take()) LinkNode(value, prev, next);
}

void FreeNode(LinkNode* node) {
    node->~LinkNode();
    Spares.Give(node);
}

} // namespace

void LinkList::ReserveNodes(size_t n) {
    Spares.Reserve(n);
}

LinkList::LinkList() {
    head = MakeNode(0, nullptr, nullptr);
    tail = MakeNode(0, nullptr, nullptr);
    head->prev = head;
    head->next = tail;
    tail->prev = head;
    tail->next = tail;
    cursor = head;
}

LinkList::~LinkList() {
    RemoveAll();
    FreeNode(head);
    FreeNode(tail);
}

int LinkList::Add(uintptr_t value) {
    LinkNode* node = MakeNode(value, cursor, cursor->next);
    cursor->next->prev = node;
    cursor->next = node;
    cursor = node;
    ++count;
    return 1;
}

int LinkList::Contains(uintptr_t value) {
    for (LinkNode* n = head->next; n != nullptr && n != tail; n = n->next) {
        if (n->value == value) return 1;
    }
    return 0;
}

uintptr_t LinkList::CurrentValue() {
    return Current();
}

void LinkList::RemoveAll() {
    LinkNode* n = head->next;
    while (n != nullptr && n != tail) {
        LinkNode* following = n->next;
        FreeNode(n);
        n = following;
    }
    head->next = tail;
    tail->prev = head;
    cursor = head;
    count = 0;
}

int LinkList::IsEmpty() {
    return head->next == tail ? 1 : 0;
}

uintptr_t LinkList::First() {
    cursor = head->next == tail ? head : head->next;
    return cursor->value;
}

uintptr_t LinkList::Next() {
    if (cursor->next == tail) return 0;
    cursor = cursor->next;
    return cursor->value;
}

uintptr_t LinkList::Last() {
    cursor = tail->prev;
    return cursor->value;
}

uintptr_t LinkList::Prev() {
    if (cursor == head || cursor->prev == head) {
        cursor = head;
        return 0;
    }
    cursor = cursor->prev;
    return cursor->value;
}

uintptr_t LinkList::Current() {
    return cursor->value;
}

uintptr_t LinkList::Find(uintptr_t value) {
    for (LinkNode* n = head; n != tail; n = n->next) {
        if (n->value == value) {
            cursor = n;
            return n->value;
        }
    }
    return 0;
}

uintptr_t LinkList::GetAt(int index) {
    if (index == -1) {
        cursor = head;
        return 0;
    }
    if (index < -1) return 0;
    LinkNode* n = head->next;
    for (int i = 0; i < index && n != tail; ++i)
        n = n->next;
    if (n == tail) return 0;
    cursor = n;
    return n->value;
}

void LinkList::Unlink(LinkNode* node) {
    node->prev->next = node->next;
    node->next->prev = node->prev;
    FreeNode(node);
    if (count > 0) --count;
}

int LinkList::RemoveCurrent() {
    if (cursor == head) return 0;
    LinkNode* pred = cursor->prev;
    Unlink(cursor);
    cursor = pred;
    return 1;
}

// Always searches from the first element, wherever the cursor rests: a caller that removes a
// value and then deletes its object must never leave the list holding it.
int LinkList::RemoveValue(uintptr_t value) {
    First();
    if (cursor == head) return 0;
    while (cursor != tail) {
        if (cursor->value == value) {
            LinkNode* pred = cursor->prev;
            Unlink(cursor);
            cursor = pred;
            if (cursor == head) First();
            return 1;
        }
        if (Next() == 0) return 0;
    }
    return 0;
}

int LinkList::ContainsPtr(uintptr_t value) {
    for (uintptr_t v = First(); v != 0; v = Next()) {
        if (v == value) return 1;
    }
    return 0;
}
