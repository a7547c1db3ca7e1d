/*
 * Returns the follower count as the next carry slot, or -1 once the count reaches the officer's
 * troop capacity, which is 0 without an officer.
 */
#include "engine/LinkList.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"

int32_t Troop::NextCarrySlot() {
    EnsureFollowers();
    const int32_t capacity = officer ? officer->Get(OfficerLayout::kTroopCapacity) : 0;
    const int32_t count = followers->GetCount();
    return count < capacity ? count : -1;
}
