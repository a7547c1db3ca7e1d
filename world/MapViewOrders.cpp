#include "world/MapView.h"

#include "Program/GameController.h"
#include "Program/SoundEffects.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "net/TroopCommands.h"
#include "platform/CRand.h"
#include "platform/Window.h"
#include "records/City.h"
#include "records/OfficerRecord.h"
#include "records/SubCastle.h"
#include "troops/CastleGate.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "troops/TroopWorld.h"
#include "world/BattleMap.h"
#include "world/Zu_SkillEffect.h"

#include <vector>

namespace {

constexpr int32_t kEngagingTemplate = 441;

bool QuietKind(const Troop* t) {
    const int32_t k = t->OfficerKind();
    return k == 13 || k == 17 || k == 18 || k == 70;
}

int32_t UnitClassOf(const Troop* t) {
    const int32_t player = PlayerKingdom();
    const int32_t allegiance = t->officer ? t->officer->Get(OfficerLayout::kPolicy) : 0;
    if (t->owner == player || allegiance == player) return 1;
    return t->owner == 0 || KingdomRelation(player, t->owner) == 3 ? 2 : 5;
}

int8_t OrderState(const Troop* t) {
    return t->order ? t->order->orderState : 0;
}

// The city on whose formation the unit stands waiting; null for a unit out on the field.
City* WaitingIn(const Troop* t) {
    if (t->garrison == 0 || !TheBattleMap) return nullptr;
    City* city = TheBattleMap->CityById(t->homeCity);
    return city && city->unitsShown && city->units.ContainsPtr(uintptr_t(t)) ? city : nullptr;
}

// A waiting unit is not ordered on the spot: it is marked, and its city sends it out with the
// order on its next step, as it sends any marked unit.
void MarkToLeave(Troop* t, City* home, int16_t code, int32_t x, int32_t y) {
    t->goalX = int16_t(x);
    t->goalY = int16_t(y);
    if (t->officer) t->officer->deployMark = 1;
    home->markedMode = 3;
    home->deployOrder = code;
}

} // namespace

void MapView::IssueRightClickOrder(int32_t px, int32_t py) {
    GameController* c = TheGameController;
    if (!c || c->workMode) return;
    c->dragging = 0;
    c->leftHeld = 0;
    if (c->moveOrderMode || c->secondOrderMode || c->mapLock || c->menuOpen) return;
    int32_t k = HitTest(px, py);
    if (CastleGate* gate = HoveredGate(); gate && gate->pieces[3]) {
        hoveredObject = gate->pieces[3];
        k = UnitClassOf(gate->pieces[3]);
    }
    if (hitCellX == c->lastOrderX && hitCellY == c->lastOrderY) return;
    c->lastOrderX = hitCellX;
    c->lastOrderY = hitCellY;
    if (!c->selectionActive || !c->selection || !TheBattleMap) return;
    Troop* hovered = static_cast<Troop*>(hoveredObject);
    const int32_t player = PlayerKingdom();
    const bool shift = (platform::GetKeyState(platform::VK_SHIFT) & 0x8000) != 0;
    // Commands may change the selection: walk a copy.
    std::vector<Troop*> units;
    for (uintptr_t v = c->selection->First(); v != 0; v = c->selection->Next())
        units.push_back(reinterpret_cast<Troop*>(v));
    if (units.empty()) return;
    // The order a waiting unit leaves its city with, by the class under the pointer as below.
    auto sendOut = [&](Troop* u, City* home) {
        int16_t code = 0;
        if (k == 2 && hovered && u->OfficerKind() != 1 && !(u->flags & 2) && hovered->state != 13 &&
            !hovered->selected) {
            code = 1;
            u->targetTroop = hovered;
        } else if ((k == 100 || k == 101 || k == 106 || k == 108 || k == 104 || k == 105) && currentCity) {
            RootObject* aim = currentCity;
            if (k == 104 || k == 105) aim = currentCity->FindSubCastleOfKind(k == 104 ? 4 : 5);
            if (aim) {
                code = 2;
                u->targetCity = currentCity;
                u->targetObject = aim;
                u->targetWord = aim != currentCity ? 0x10000u : 0u;
                u->targetIsSubCastle = aim != currentCity ? 1 : 0;
            }
        } else if (k >= 200 && k <= 210 && k != 204 && k != 205 && c->cityUnderCursor &&
                   u->OfficerKind() == 0 && KingdomRelation(player, c->cityUnderCursor->ownerSide) != 1) {
            City* city = c->cityUnderCursor;
            code = city->emptyFlag != 0 ? 2 : (u->flags & 2) ? 0 : 3;
            u->targetCity = city;
            u->targetObject = city;
            u->targetWord = 0;
            u->targetIsSubCastle = 0;
        }
        MarkToLeave(u, home, code, hitCellX, hitCellY);
    };
    // The order of one unit by the class under the pointer.
    auto order = [&](Troop* u) {
        if (City* home = WaitingIn(u)) return sendOut(u, home);
        auto move = [&] {
            // In group mode a unit of the chosen group moves by itself only in a formation of
            // kind 5 or when it follows its place in the formation.
            const bool groupHeld =
                c->groupCommandMode && c->currentGroup >= 0 && c->currentGroup < 10 &&
                u->hotKeyGroup == c->currentGroup && !u->formationFollow &&
                !(c->groupHeaders[c->currentGroup] && c->groupHeaders[c->currentGroup]->b1 == 5);
            if (!groupHeld) NetCmd02(u, hitCellX, hitCellY);
        };
        switch (k) {
        case 0:
        case 5:
            if (k == 0 && shift)
                NetCmdMoveTo(u, hitCellX, hitCellY, -1, -1);
            else
                move();
            break;
        case 1:
            if (hovered && hovered->state == 1 && u->officer &&
                u->officer->Get(OfficerLayout::kPersonNumber) == kEngagingTemplate) {
                NetCmdEngage(u, hovered, hitCellX, hitCellY, 23);
            } else if (City* keep = hovered ? WaitingIn(hovered) : nullptr;
                       keep && keep->ownerSide == player) {
                // A unit standing in its own city's yard stands for the city: the order goes in, as
                // one on the yard's ground does. A walk to his cell ends at the wall.
                NetCmdFollowTarget(u, keep, 0);
            } else {
                move();
            }
            break;
        case 2:
            if (u->OfficerKind() == 1 || !hovered || (u->flags & 2) || hovered->state == 13 ||
                hovered->selected)
                move();
            else
                NetCmdTargetTroop(u, hovered);
            break;
        case 100:
        case 101:
        case 106:
        case 108:
            NetCmdFollowTarget(u, currentCity, 0);
            break;
        case 104:
        case 105:
            // The order names the sub-castle by its kind: a market 4, a post 5.
            NetCmdFollowTarget(u, currentCity, k == 104 ? 4 : 5);
            break;
        case 200:
        case 201:
        case 202:
        case 203:
        case 206:
        case 207:
        case 208:
        case 209:
        case 210: {
            City* city = c->cityUnderCursor;
            if (!city || u->OfficerKind() != 0) {
                move();
            } else if (KingdomRelation(player, city->ownerSide) == 1) {
                if (c->networked && c->teamMode)
                    NetCmdFollowTarget(u, city, 0);
                else
                    move();
            } else if (city->emptyFlag == 0) {
                if (u->flags & 2)
                    move();
                else
                    NetCmd09(u, city, 0);
            } else {
                NetCmdFollowTarget(u, city, 0);
            }
            break;
        }
        default:
            move();
            break;
        }
    };
    if (TheBattleMap->alternateMode) {
        PlaySoundEffect(48 + platform::rand() % 4);
        const bool foreignFirst = units.front()->owner != player;
        for (Troop* u : units) {
            if (!u->selected) continue;
            const bool direct = foreignFirst && hovered &&
                                (k == 1 || ((k == 2 || k == 5) && units.front()->owner != hovered->owner));
            if (!direct) {
                order(u);
            } else if (u->flags & 2) {
                NetCmd02(u, hitCellX, hitCellY);
            } else {
                u->OrderTargetObject(hovered);
            }
        }
        return;
    }
    bool allQuiet = true;
    for (Troop* u : units) {
        allQuiet = allQuiet && QuietKind(u);
        if (OrderState(u) == 3 || OrderState(u) == 6) continue;
        order(u);
    }
    // The click marker belongs to the store's effect list, which retires it.
    if ((k == 0 || k == 1 || k == 5) && TheResourceStore && TheResourceStore->secondEffects)
        new Zu_SkillEffect(3, 12, viewX * 40 + px, viewY * 10 + py);
    PlaySoundEffect(allQuiet ? 4 + platform::rand() % 6 : 81 + platform::rand() % 8);
}
