// A leader's follower list takes kept storage, and gives it back when it is deleted as a plain
// list (as a troop's destructor deletes it); while it waits, the storage past its link is poisoned
// for the address sanitizer.
#include "troops/FollowerList.h"
#include "engine/KeptObjects.h"
#include "engine/LinkList.h"

#include <gtest/gtest.h>

namespace {

TEST(FollowerList, TakesKeptStorageAndGivesItBackWhenDeletedAsAList) {
    KeptObjects<FollowerList>::Reserve(4);
    const size_t made = KeptObjects<FollowerList>::Made();
    const size_t waiting = KeptObjects<FollowerList>::Waiting();
    LinkList* lists[4] = {};
    for (LinkList*& l : lists) {
        l = new FollowerList;
        l->Add(1);
        l->Add(2);
    }
    EXPECT_EQ(KeptObjects<FollowerList>::Waiting(), waiting - 4);
    EXPECT_EQ(KeptObjects<FollowerList>::Made(), made) << "the reserved storage was not enough";
    EXPECT_EQ(lists[3]->GetCount(), 2);
    auto* bytes = reinterpret_cast<unsigned char*>(lists[0]);
    for (LinkList* l : lists)
        delete l;
    EXPECT_EQ(KeptObjects<FollowerList>::Waiting(), waiting);
#ifdef KEPT_OBJECTS_ASAN
    EXPECT_TRUE(__asan_address_is_poisoned(bytes + sizeof(FollowerList) - 1));
#else
    (void)bytes;
#endif
}

} // namespace
