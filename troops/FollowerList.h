#pragma once

#include "engine/KeptObjects.h"
#include "engine/LinkList.h"

// A leader's list of followers. Leaders are made in world steps too (a camp's new band, a general
// an event brings), so the list takes storage kept from the stage's start as the troop does; it is
// deleted as any list is, through LinkList's virtual destructor.
class FollowerList : public LinkList {
public:
    static void* operator new(std::size_t size) { return KeptObjects<FollowerList>::Take(size); }
    static void operator delete(void* p, std::size_t size) noexcept {
        KeptObjects<FollowerList>::Give(p, size);
    }
};
