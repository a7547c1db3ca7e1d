/*
 * Skill statuses on a troop are kept as bits in statusBits. The lowest set bit of each one picks a
 * StatusEffect slot holding a countdown timer and up to three signed-byte deltas. ApplySkillStatus
 * reads a skill's state, duration and percentages from a raw column block and clears the statuses
 * the new one replaces. It then adds the computed deltas to officer or troop values and records
 * them, so ClearStatus can subtract exactly those amounts before resetting the slot and the bit.
 * TickStatus runs only where the troop is decided; it counts timers down, turns the first four
 * bits' deltas into one hit, and sends ended statuses out as clears.
 */
#include "Program/GameController.h"
#include "engine/LinkList.h"
#include "net/StateCommands.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "troops/TroopEquipmentTables.h"
#include "troops/TroopWorld.h"
#include "windows/unit/Win05Window.h"
#include "world/Zu_SkillEffect.h"

#include <bit>
#include <cstring>

namespace {
using L = OfficerLayout;

// Reads a 4-byte int at a byte offset through memcpy, so the block needs no alignment; byte order
// is the host's.
int32_t Column(const uint8_t* block, uint32_t offset) {
    int32_t v = 0;
    std::memcpy(&v, block + offset, 4);
    return v;
}

// Slot index for a single-bit mask: 0x20 gives 5, 0x40000 gives 18.
int Bit(uint32_t mask) {
    return std::countr_zero(mask);
}

// A delta is kept as a signed byte; what does not fit wraps, and the wrapped value is what is added.
int8_t Delta(int32_t value, int32_t percent) {
    // Computed in 64 bits and truncated toward zero: attack 150 at 20 percent gives 30, while 200
    // at 100 percent gives 200, which wraps to -56.
    return static_cast<int8_t>(int64_t{value} * percent / 100);
}

void AddTo(OfficerRecord* o, uint32_t offset, int32_t v) {
    // Without an officer nothing changes; otherwise the sum is written back through Set.
    if (o) o->Set(offset, o->Get(offset) + v);
}

void DeleteEffect(Troop& t, int slot) {
    // The slot is nulled after the delete, so a second clear of the same status deletes nothing.
    delete t.attachedEffects[slot];
    t.attachedEffects[slot] = nullptr;
}

// Bits are undone in this order rather than by value, so 0x800 and 0x10000 come after 0x20000.
constexpr uint32_t kClearOrder[] = {0x1,   0x2,    0x4,     0x8,   0x20,    0x40,  0x80,   0x100,
                                    0x400, 0x1000, 0x20000, 0x800, 0x10000, 0x200, 0x2000, 0x40000};
// Timers that only run down; bits 0x1 to 0x8 are ticked apart because they also deal damage.
constexpr uint32_t kTickOrder[] = {0x20,    0x40,  0x80,    0x100, 0x400, 0x1000,
                                   0x20000, 0x800, 0x10000, 0x200, 0x2000};
} // namespace

void Troop::ApplySkillStatus(const uint8_t* skill) {
    if (!skill) return;
    const int32_t state = Column(skill, SkillStatus::kAddedState);
    const auto timer = static_cast<uint16_t>(Column(skill, SkillStatus::kDuration));
    auto pct = [&](uint32_t offset) { return Column(skill, offset); };
    // Deltas are percentages of the officer's current attack and defence, added to the officer;
    // ClearStatus subtracts the same recorded bytes.
    auto attackDefence = [&](uint32_t bit) {
        StatusEffect& e = statusEffects[Bit(bit)];
        e.delta[0] = Delta(OfficerValue(L::kAttack), pct(SkillStatus::kAttackPct));
        e.delta[1] = Delta(OfficerValue(L::kDefence), pct(SkillStatus::kDefencePct));
        AddTo(officer, L::kAttack, e.delta[0]);
        AddTo(officer, L::kDefence, e.delta[1]);
    };
    switch (state) {
    case 1:
    case 2:
    case 3:
    case 4: {
        // States 1 to 4 exclude one another: all four bits are cleared before one is set, and
        // state 3 sets bit 0x4.
        ClearStatus(0xF, false);
        const uint32_t bit = 1u << (state - 1);
        StatusEffect& e = statusEffects[Bit(bit)];
        // A raw amount rather than a percentage; TickStatus sums the negated deltas of running
        // timers into one hit.
        e.delta[0] = static_cast<int8_t>(Column(skill, SkillStatus::kStepAmount));
        e.timer = timer;
        statusBits |= bit;
        break;
    }
    case 6:
        ClearStatus(0x20, false);
        attackDefence(0x20);
        statusEffects[Bit(0x20)].timer = timer;
        statusBits |= 0x20;
        break;
    case 7:
    case 8:
    case 9: {
        // Clearing 0xFC0 drops bits 0x40 through 0x800, so states 7 to 12 leave only one of these
        // standing; state 8 sets 0x80.
        ClearStatus(0xFC0, false);
        const uint32_t bit = 0x40u << (state - 7);
        attackDefence(bit);
        statusEffects[Bit(bit)].timer = timer;
        statusBits |= bit;
        break;
    }
    case 10:
        ClearStatus(0xFC0, false);
        // This bit carries no delta, so clearing it changes no value.
        statusEffects[Bit(0x200)].timer = timer;
        statusBits |= 0x200;
        break;
    case 11: {
        ClearStatus(0xFC0, false);
        StatusEffect& e = statusEffects[Bit(0x400)];
        e.delta[0] = Delta(attackSpeed, pct(SkillStatus::kAttackSpeedPct));
        attackSpeed = static_cast<int16_t>(attackSpeed + e.delta[0]);
        e.timer = timer;
        statusBits |= 0x400;
        break;
    }
    case 12: {
        ClearStatus(0xFC0, false);
        StatusEffect& e = statusEffects[Bit(0x800)];
        e.delta[0] = Delta(OfficerValue(L::kAgility), pct(SkillStatus::kAgilityPct));
        e.delta[1] = Delta(OfficerValue(L::kHitRate), pct(SkillStatus::kHitRatePct));
        e.delta[2] = Delta(OfficerValue(L::kEvasion), pct(SkillStatus::kEvasionPct));
        AddTo(officer, L::kAgility, e.delta[0]);
        AddTo(officer, L::kHitRate, e.delta[1]);
        AddTo(officer, L::kEvasion, e.delta[2]);
        e.timer = timer;
        statusBits |= 0x800;
        break;
    }
    case 13: {
        // Ignored while the 0x40000 status holds; a repeat replaces the earlier gain instead of
        // adding to it.
        if (statusBits & 0x40000) break;
        if (statusBits & 0x1000) ClearStatus(0x1000, false);
        StatusEffect& e = statusEffects[Bit(0x1000)];
        int8_t d = Delta(speed, pct(SkillStatus::kMoveSpeedPct));
        // Only a gain is kept: a negative percentage leaves speed as it is.
        if (d < 0) d = 0;
        e.delta[0] = d;
        speed = static_cast<int16_t>(speed + d);
        e.timer = timer;
        statusBits |= 0x1000;
        break;
    }
    case 14:
        if (!(statusBits & 0x2000)) {
            // Remember whether the sleep set the flag, so waking takes back only that.
            statusEffects[Bit(0x2000)].delta[0] = (flags & 0x08) ? 0 : 1;
            statusBits |= 0x2000;
            flags |= 0x08;
            // A sleeping troop leaves the selection; the unit panel then closes if nothing else is
            // selected, or else shows no troop.
            if (selected) {
                selected = 0;
                if (TheGameController && TheGameController->selection)
                    TheGameController->selection->RemoveValue(reinterpret_cast<uintptr_t>(this));
                if (Win05Window* panel = UnitPanel(); panel && panel->Shown()) {
                    if (TheGameController->selection && TheGameController->selection->GetCount() == 0)
                        panel->ClosePanel();
                    else
                        panel->UpdateTroop(nullptr, 0);
                }
            }
        } else if (!leader) {
            // Applying sleep again to a sleeping troop with no leader wakes it; a follower stays
            // asleep.
            ClearStatus(0x2000, false);
        }
        break;
    case 20: {
        // Sight is withdrawn before the radius changes and set again only if it was marked, so the
        // old circle goes before the new one is laid.
        const bool wasMarked = sightMark.marked != 0;
        WithdrawSight();
        ClearStatus(0x20000, false);
        StatusEffect& e = statusEffects[Bit(0x20000)];
        e.delta[0] = Delta(sightRadius, pct(SkillStatus::kSightPct));
        sightRadius = static_cast<int16_t>(sightRadius + e.delta[0]);
        rangeEnd = static_cast<int16_t>(rangeEnd + e.delta[0]);
        e.timer = timer;
        statusBits |= 0x20000;
        if (wasMarked) UpdateSight();
        break;
    }
    case 31: {
        // Drops the speed and sight statuses and any earlier 0x40000 first, so their deltas are
        // undone before this one is recorded.
        if (statusBits & 0x1000) ClearStatus(0x1000, false);
        if (statusBits & 0x20000) ClearStatus(0x20000, false);
        if (statusBits & 0x40000) ClearStatus(0x40000, false);
        statusBits |= 0x40000;
        attackDefence(0x40000);
        // Halving loses the odd unit; what was taken is given back exactly.
        transformSpeedTaken = static_cast<int16_t>(speed - speed / 2);
        // Speed 7: 4 is taken and 3 remains; clearing adds the 4 back to give 7.
        speed = static_cast<int16_t>(speed - transformSpeedTaken);
        // Both range ends move out by 3; ClearStatus takes the same 3 back.
        rangeStart = static_cast<int16_t>(rangeStart + 3);
        rangeEnd = static_cast<int16_t>(rangeEnd + 3);
        break;
    }
    default:
        // An unknown state returns before skill levels are recomputed or the panel is refreshed.
        return;
    }
    RecomputeSkillLevels();
    if (selected) RefreshUnitPanel(this, 5);
}

void Troop::ClearStatus(uint32_t mask, bool all) {
    if (all) mask = statusBits;
    // Only what is set is taken back: a repeated or stale clear changes nothing.
    mask &= statusBits;
    for (uint32_t bit : kClearOrder) {
        if (!(mask & bit)) continue;
        StatusEffect& e = statusEffects[Bit(bit)];
        switch (bit) {
        case 0x20:
        case 0x40:
            // These two also delete the effect in slot 5, then undo attack and defence as 0x80 and
            // 0x100 do.
            DeleteEffect(*this, 5);
            [[fallthrough]];
        case 0x80:
        case 0x100:
            AddTo(officer, L::kAttack, -e.delta[0]);
            AddTo(officer, L::kDefence, -e.delta[1]);
            break;
        case 0x400:
            attackSpeed = static_cast<int16_t>(attackSpeed - e.delta[0]);
            break;
        case 0x1000:
            DeleteEffect(*this, 4);
            speed = static_cast<int16_t>(speed - e.delta[0]);
            break;
        case 0x20000: {
            DeleteEffect(*this, 3);
            const bool wasMarked = sightMark.marked != 0;
            WithdrawSight();
            sightRadius = static_cast<int16_t>(sightRadius - e.delta[0]);
            rangeEnd = static_cast<int16_t>(rangeEnd - e.delta[0]);
            if (wasMarked) UpdateSight();
            break;
        }
        case 0x800:
            AddTo(officer, L::kAgility, -e.delta[0]);
            AddTo(officer, L::kHitRate, -e.delta[1]);
            AddTo(officer, L::kEvasion, -e.delta[2]);
            break;
        case 0x10000:
            AddTo(officer, L::kMagicDefence, -e.delta[0]);
            break;
        case 0x2000:
            // Clears the flag only if this sleep set it, as recorded when it began.
            if (e.delta[0]) flags &= ~0x08u;
            hitFlash = 1;
            flashColour = 0;
            // Waking a troop wakes each sleeping follower through that follower's own ClearStatus.
            if (followers)
                for (uintptr_t v = followers->First(); v != 0; v = followers->Next()) {
                    auto* f = reinterpret_cast<Troop*>(v);
                    if (f != this && (f->statusBits & 0x2000)) f->ClearStatus(0x2000, false);
                }
            break;
        case 0x40000:
            AddTo(officer, L::kAttack, -e.delta[0]);
            AddTo(officer, L::kDefence, -e.delta[1]);
            speed = static_cast<int16_t>(speed + transformSpeedTaken);
            transformSpeedTaken = 0;
            rangeStart = static_cast<int16_t>(rangeStart - 3);
            rangeEnd = static_cast<int16_t>(rangeEnd - 3);
            break;
        default:
            break;
        }
        // The slot is reset only after its values are undone, and the bit is cleared with it.
        e = StatusEffect{};
        statusBits &= ~bit;
    }
    if (selected) RefreshUnitPanel(this, 5);
}

void Troop::CureAllStatus() {
    // 0x6F covers bits 0x1 to 0x8, 0x20 and 0x40.
    ClearStatus(0x6F, false);
}

void Troop::TickStatus() {
    if (!DecidesHere()) return;
    // An end goes to every station as the skill-effect command's clear.
    int32_t total = 0;
    for (uint32_t bit : {0x1u, 0x2u, 0x4u, 0x8u}) {
        StatusEffect& e = statusEffects[Bit(bit)];
        // A zero timer is not running.
        if (e.timer == 0) continue;
        // The tick that reaches zero sends the clear and adds no damage; other ticks add each
        // negated delta, so deltas of -3 and -2 give a total of 5.
        if (--e.timer == 0)
            NetCmdSkillEffect(this, int32_t(bit), 2);
        else
            total -= e.delta[0];
    }
    // One hit for all four bits, dealt by the owner, with the officer's defence added to the
    // total.
    if (total != 0) TakeHit(static_cast<int16_t>(total + OfficerValue(L::kDefence)), owner, this);
    for (uint32_t bit : kTickOrder) {
        StatusEffect& e = statusEffects[Bit(bit)];
        if (e.timer == 0) continue;
        if (--e.timer == 0) NetCmdSkillEffect(this, int32_t(bit), 2);
    }
}
