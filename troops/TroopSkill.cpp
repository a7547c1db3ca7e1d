/*
 * Applies a skill when its effect lands on a troop. TakeSkillHit reads the skill's record through
 * SkillBlock, charges the cost and may use a belt item. It then either sends effects to the caster
 * or spreads the skill over the target cell and the rings around it, passing each cell to
 * ApplySkillAtCell. That method sorts the cell's occupants by spell kind into damage, ally
 * effects, heals, piece firing and chance effects, and every change goes out as a net command.
 */
#include "Program/GameController.h"
#include "engine/KeptValues.h"
#include "engine/LinkList.h"
#include "engine/Tools.h"
#include "net/StateCommands.h"
#include "net/SubCommands.h"
#include "net/TroopCommands.h"
#include "net/TroopFateCommands.h"
#include "net/TroopValueCommand.h"
#include "platform/CRand.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "troops/DiamondRing.h"
#include "troops/SoldierTypeColumns.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "troops/TroopSearch.h"
#include "troops/TroopWorld.h"
#include "windows/unit/Win05Window.h"
#include "world/Zu_SkillEffect.h"

#include <algorithm>
#include <cstring>

namespace {
using L = OfficerLayout;

// A heal worked out wide, kept to the 32 bits the strength command carries.
int32_t Narrow(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

constexpr int32_t kOccupantCap = 32;

// Skill block columns.
constexpr uint32_t kDamage = 20;             // "體力"; -1 takes the caster's attack
constexpr uint32_t kCost = 24;               // "法力"
constexpr uint32_t kAddedState = 28;         // "附加狀態"
constexpr uint32_t kChance = 32;             // "附加機率"
constexpr uint32_t kArea = 48;               // "影響範圍"
constexpr uint32_t kCastTarget = 56;         // "施法對象"
constexpr uint32_t kSpellKind = 60;          // "法術種類"
constexpr uint32_t kAttackPct = 100;         // "攻擊力+n%"
constexpr uint32_t kHealPct = 136;           // "補血+n%"
constexpr uint32_t kBelt2 = L::kCarried + 4; // "腰帶2"
constexpr uint32_t kBelt2Slot = 7;

int32_t Column(const uint8_t* block, uint32_t offset) {
    int32_t v = 0;
    // memcpy reads the 4-byte column at any alignment, in native byte order.
    std::memcpy(&v, block + offset, 4);
    return v;
}

bool IsPiece(int32_t kind) {
    return kind == 7 || kind == 8;
}
} // namespace

void Troop::TakeSkillHit(Zu_SkillEffect* effect) {
    // Set before any check, so even a hit that does nothing else leaves skill at -2.
    skill = -2;
    // Only the deciding station goes on past this point.
    if (!effect || !DecidesHere()) return;
    const int32_t number = effect->id;
    // A skill number that names no record spends nothing and does nothing.
    const uint8_t* s = SkillBlock(number);
    if (!s) return;
    const int32_t added = Column(s, kAddedState);
    // Casting added state 31 or 14 again on a troop that already carries its status bit charges
    // nothing and uses no item.
    const bool repeat = (added == 31 && (statusBits & 0x40000)) || (added == 14 && (statusBits & 0x2000));
    if (!repeat) {
        if (!TheGameController || TheGameController->skillsFree == 0)
            NetCmdAddTroopValue(this, -Column(s, kCost), 2);
        const int32_t belt = OfficerValue(kBelt2);
        // During an active order, with mana below half its maximum, a belt-2 value from 245 to 247
        // is used up.
        if (order && order->orderState != 0 && OfficerValue(L::kMp) < OfficerValue(L::kMaxMp) / 2 &&
            belt >= 245 && belt <= 247)
            NetCmdUseItem(this, kBelt2Slot);
    }
    const int32_t kind = Column(s, kSpellKind);
    const int32_t target = Column(s, kCastTarget);
    // Spell kind 7 sends mode 6 for added states 27 and 28 and mode 7 for state 30. Any other
    // added state does nothing.
    if (kind == 7) {
        if (added == 27 || added == 28) NetCmdSkillEffect(this, number, 6);
        if (added == 30) NetCmdSkillEffect(this, number, 7);
        return;
    }
    if (kind == 11) return;
    // Kinds 3 and 9 aimed at target 1 or 3 act on the caster. Target 1 also reaches each follower,
    // unless the state-14 guard is already up.
    if ((kind == 3 || kind == 9) && (target == 1 || target == 3)) {
        if (added == 31) {
            // With bit 0x40000 already set, state 31 sends -1 in place of the skill number.
            NetCmdSkillEffect(this, (statusBits & 0x40000) ? -1 : number, 3);
            return;
        }
        const bool guarded = added == 14 && (statusBits & 0x2000);
        NetCmdSkillEffect(this, number, 0);
        if (target == 1 && !guarded && followers)
            for (Troop* f : KeptValues<Troop>(followers))
                NetCmdSkillEffect(f, number, 0);
        return;
    }
    // The target is in pixels over 40-by-20 cells, so (130, 45) lands on cell (3, 2).
    const int32_t cx = effect->targetX / 40, cy = effect->targetY / 20;
    int32_t r = Column(s, kArea);
    // An area of 0 or 99 falls back to the caster's sight. The centre cell is applied first, then
    // rings 1..r.
    if (r == 0 || r == 99) r = SoldierTypeValue(currentType, SoldierColumn::kSight);
    ApplySkillAtCell(effect, number, 0, 0, cx, cy);
    for (int32_t ring = 1; ring <= r; ++ring)
        WalkRing(ring, [&](int32_t dx, int32_t dy) {
            ApplySkillAtCell(effect, number, dx, dy, cx, cy);
            return true;
        });
    NetSendUnitCounters(this);
    if (officer) officer->UpdateExperience(owner, homeCity, garrison, 0);
    if (selected) RefreshUnitPanel(this, 5);
}

void Troop::ApplySkillAtCell(Zu_SkillEffect*, int32_t skillNumber, int32_t dx, int32_t dy, int32_t cx,
                             int32_t cy) {
    const uint8_t* s = SkillBlock(skillNumber);
    if (!s) return;
    const int32_t added = Column(s, kAddedState);
    // Added state 15 acts only on the caster, bringing its hit points to 1 by adding the
    // difference, and touches no occupant.
    if (added == 15) {
        NetCmdAddTroopValue(this, 1 - OfficerValue(L::kHp), 1);
        return;
    }
    const int32_t x = cx + dx, y = cy + dy;
    Troop* here[kOccupantCap];
    const int32_t count = CollectOccupants(x, y, here, kOccupantCap);
    const int32_t kind = Column(s, kSpellKind);
    for (int32_t i = 0; i < count; ++i) {
        Troop* t = here[i];
        // Occupants must stand on this cell, carry an officer, be active and not be of kind 9.
        if (t->cellX != x || t->cellY != y || !t->officer || !TroopActive(t) || t->OfficerKind() == 9)
            continue;
        const int32_t tKind = t->OfficerKind();
        const bool war = KingdomRelation(owner, t->owner) == 3;
        switch (kind) {
        case 1:
        case 2:
        case 4: {
            if (!war || (t->flags & 0x44) || IsPiece(tKind)) break;
            if (added == 25) {
                Troop* on = TroopActive(t->leader) ? t->leader : t;
                NetCmdSkillEffect(on, 0x2000, 2);
                break;
            }
            // Taken wide: the blow lands as the 16-bit attack the hit takes.
            int64_t v = Column(s, kDamage);
            if (v == -1) {
                const int64_t attack = OfficerValue(L::kAttack);
                // Attack 80 with 25 percent gives 100.
                v = attack + attack * Column(s, kAttackPct) / 100;
            }
            if (v != 0) {
                // Targets other than kind 1 take half.
                if (tKind != 1) v /= 2;
                // The target's defence is added before TakeHit, and the sum is cut to 16 bits. The
                // amount dealt is added to activity[0], clamped to the 32-bit range.
                const int16_t dealt =
                    t->TakeHit(static_cast<int16_t>(v + t->OfficerValue(L::kDefence)), owner, this);
                if (officer)
                    officer->activity[0] =
                        Zu_Tools::AddClamped(officer->activity[0], dealt, INT32_MAX, INT32_MIN);
            }
            // The flash and the engage happen even when the damage column is 0.
            t->hitFlash = 1;
            t->flashColour = 0;
            Engage(t);
            NetCmdSkillEffect(t, skillNumber, 0);
            break;
        }
        case 3:
            if (t->owner != owner || (t->flags & 0x40) || IsPiece(tKind)) break;
            // Reaches only troops of the same owner; added state 21 uses mode 5.
            NetCmdSkillEffect(t, skillNumber, added == 21 ? 5 : 0);
            break;
        case 5:
            if (war || IsPiece(tKind) || (t->flags & 0x40)) break;
            // Heals any troop not at war, the caster included when it stands on the cell, by
            // intelligence times the percent: 60 with 150 gives 90.
            NetCmdAddTroopValue(
                t, Narrow(int64_t{OfficerValue(L::kIntelligence)} * Column(s, kHealPct) / 100), 1);
            break;
        case 8:
            // A spent piece (mode -1) has nothing left to fire.
            if (!war || !IsPiece(tKind) || int8_t(t->pieceMode) < 0) break;
            // This is the same firing as TriggerTrapsAround: the code is 124 plus the mode, and
            // the piece is marked spent.
            NetCmdEngage(t, nullptr, t->cellX, t->cellY, 124 + int8_t(t->pieceMode));
            t->pieceMode = 0xFF;
            break;
        case 10:
            if (!war || (t->flags & 0x40) || IsPiece(tKind) || tKind == 1) break;
            // Only the deciding station draws, so the draw stays out of the peers' shared sequence.
            if (platform::rand() % 100 < Column(s, kChance)) NetCmdSkillEffect(t, owner, 4);
            break;
        default:
            break;
        }
    }
}
