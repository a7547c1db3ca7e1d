// Storage kept for objects made in world steps: it waits after Reserve and after a delete, a
// derived class of another size goes to the heap, and storage that waits is poisoned for the
// address sanitizer past its link.
#include "engine/KeptObjects.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

struct Kept {
    static void* operator new(std::size_t size) { return KeptObjects<Kept>::Take(size); }
    static void operator delete(void* p, std::size_t size) noexcept { KeptObjects<Kept>::Give(p, size); }
    virtual ~Kept() = default;
    long values[6] = {1, 2, 3, 4, 5, 6};
};

struct Larger : Kept {
    long more[4] = {};
};

TEST(KeptObjects, ObjectsTakeReservedStorageAndGiveItBackOnDelete) {
    KeptObjects<Kept>::Reserve(5);
    const size_t made = KeptObjects<Kept>::Made();
    const size_t waiting = KeptObjects<Kept>::Waiting();
    ASSERT_GE(waiting, 5u);
    std::vector<Kept*> objects;
    std::set<Kept*> distinct;
    for (int i = 0; i < 5; ++i) {
        objects.push_back(new Kept);
        distinct.insert(objects.back());
        EXPECT_EQ(objects.back()->values[5], 6);
    }
    EXPECT_EQ(distinct.size(), 5u);
    EXPECT_EQ(KeptObjects<Kept>::Made(), made) << "reserved storage was not enough";
    EXPECT_EQ(KeptObjects<Kept>::Waiting(), waiting - 5);
    // A derived object of its own size neither takes nor gives kept storage.
    Kept* larger = new Larger;
    EXPECT_EQ(KeptObjects<Kept>::Waiting(), waiting - 5);
    delete larger;
    EXPECT_EQ(KeptObjects<Kept>::Waiting(), waiting - 5);
    for (Kept* k : objects)
        delete k;
    EXPECT_EQ(KeptObjects<Kept>::Waiting(), waiting);
    // More than waits: the storage grows, and all of it comes back.
    objects.clear();
    for (size_t i = 0; i < waiting + 3; ++i)
        objects.push_back(new Kept);
    EXPECT_GT(KeptObjects<Kept>::Made(), made);
    for (Kept* k : objects)
        delete k;
    EXPECT_EQ(KeptObjects<Kept>::Waiting(), KeptObjects<Kept>::Made());
}

#ifdef KEPT_OBJECTS_ASAN
TEST(KeptObjects, StorageThatWaitsIsPoisonedPastItsLink) {
    auto* k = new Kept;
    auto* bytes = reinterpret_cast<unsigned char*>(k);
    EXPECT_FALSE(__asan_address_is_poisoned(bytes + sizeof(Kept) - 1));
    delete k;
    EXPECT_FALSE(__asan_address_is_poisoned(bytes));
    EXPECT_TRUE(__asan_address_is_poisoned(bytes + sizeof(void*)));
    EXPECT_TRUE(__asan_address_is_poisoned(bytes + sizeof(Kept) - 1));
    // Taken again it is whole.
    auto* again = new Kept;
    EXPECT_FALSE(__asan_address_is_poisoned(reinterpret_cast<unsigned char*>(again) + sizeof(Kept) - 1));
    delete again;
}
#endif

} // namespace
