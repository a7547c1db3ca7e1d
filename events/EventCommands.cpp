/*
 * Carries out event-script steps for the runner. RunCommand reads the step's code and hands its id
 * fields and numbered params to a handler, which acts on the current stage's kingdoms, troops,
 * cities and battle map through the global controller, battle map and stage set. Troops are found
 * by person number through the event manager, and named generals that come into play get their
 * saved progress back from the battle map's carry list. Each code returns 1 so the script goes on,
 * except the two team-win codes, which return 0.
 */
#include "events/EventCommands.h"

#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "engine/KeptValues.h"
#include "engine/Tools.h"
#include "events/EventManager.h"
#include "events/EventRunner.h"
#include "events/EventStep.h"
#include "gui/MouseCursor.h"
#include "net/TroopCommands.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"
#include "world/FootprintPattern.h"
#include "world/MapCell.h"
#include "world/MapObject.h"
#include "world/MapView.h"
#include "world/RouteGraph.h"

#include <algorithm>
#include <array>

using L = OfficerLayout;

namespace events {

namespace {

// Ten item columns per officer, four bytes apart from kWeapon; ClearSlot and the confiscation walk
// both step through them this way.
constexpr int kItemSlots = 10;
// The OfficerKind value for which carry-list progress is restored.
constexpr int32_t kNamedGeneral = 1;
constexpr int32_t kTeamOne = 1, kTeamTwo = 2;

EventManager* Manager() {
    return TheGameController ? TheGameController->eventManager : nullptr;
}

// Person 0 names no general: it gives null without asking the manager.
Troop* FindTroop(int32_t person) {
    EventManager* m = Manager();
    return m && person != 0 ? m->FindTroop(person) : nullptr;
}

MapView* View() {
    return TheGameController ? TheGameController->gameScreen : nullptr;
}

// 0 for a null troop or one without an officer, so a search for a nonzero person never matches
// such a troop.
int32_t Person(const Troop* t) {
    return t && t->officer ? t->officer->Get(L::kPersonNumber) : 0;
}

bool Networked() {
    return TheGameController && TheGameController->networked;
}

// Every troop of the stage: field units, city garrisons and sub-castle troops.
template <class F>
void ForEveryTroop(F&& visit) {
    // Order of the walk: per kingdom, field units first, then each city's garrison followed by its
    // sub-castles' troops.
    for (Kingdom* k : Kingdoms()) {
        for (Troop* t : ListValues<Troop>(k->fieldUnits))
            visit(t);
        for (City* c : ListValues<City>(k->cities)) {
            for (Troop* t : ListValues<Troop>(c->units))
                visit(t);
            for (SubCastle* s : ListValues<SubCastle>(c->subCastles))
                for (Troop* t : ListValues<Troop>(s->units))
                    visit(t);
        }
    }
}

// The saved block is looked up by person number; with none saved, the officer is left as it is.
void RestoreFromCarryList(Troop* t) {
    if (!t || !t->officer || !TheBattleMap) return;
    if (OfficerRecord* saved = TheBattleMap->carryList.Find(Person(t)))
        RestoreCarriedOfficer(*t->officer, saved->block);
}

// Ending the stage from a script: single play only.
void EndStage(int32_t result) {
    // A networked game returns at once, leaving the result, the flags and the clock untouched.
    if (Networked()) return;
    if (TheMouseCursor) TheMouseCursor->SetShape(1);
    // RunCommand passes 2 for code 4, 1 for code 7 and 3 for code 25; once it is nonzero,
    // EventManager::CheckTriggers stops testing events.
    if (Zu_StageSet* stage = CurrentStageSet()) stage->result = result;
    if (TheScreenSettings) TheScreenSettings->battleEnded = 1;
    // Sets the clock going again, which FireCursor stopped when the script began.
    if (TheGameController) TheGameController->running = 1;
}

// Only the host of a networked game sends and applies the winner; single play and clients do
// nothing. The 0 tells RunCommand's caller that the script ends here.
int TeamWins(int32_t team) {
    Zu_StageSet* stage = CurrentStageSet();
    if (stage && Networked() && TheGameController->isHost) {
        stage->SendTeamWinner(team);
        stage->EndWithTeamWinner(team);
    }
    return 0;
}

void CmdRevealAmbush(const EventStep& step) {
    // kGeneral holds an ambush mark compared with each field unit's kAmbush value, across all
    // kingdoms, not a person number.
    const int32_t mark = step.Int(EventStepLayout::kGeneral);
    const int32_t targetPerson = step.Int(EventStepLayout::kWhat);
    Zu_StageSet* stage = CurrentStageSet();
    for (Kingdom* k : Kingdoms())
        for (Troop* t : ListValues<Troop>(k->fieldUnits)) {
            if (!t->officer || t->officer->Get(L::kAmbush) != mark) continue;
            t->ResetByKind();
            // Only the player kingdom's named generals get their carried progress back.
            if (t->OfficerKind() == kNamedGeneral && stage && k == stage->playerKingdom)
                RestoreFromCarryList(t);
            // kWhat optionally names a person; when that troop exists, each revealed troop is sent
            // a target command at it.
            if (targetPerson != 0)
                if (Troop* target = FindTroop(targetPerson)) NetCmdTargetTroop(t, target);
        }
}

// A city inside [x0, x1) and [2 y0, 2 y1), the way the play area compares city positions.
bool InPlayArea(const CellBounds& b, int32_t x, int32_t y) {
    // City rows are on a doubled scale: with top 10 and bottom 20, city y from 20 to 39 is inside.
    return x >= b.left && x < b.right && y >= 2 * b.top && y < 2 * b.bottom;
}

// A troop's unit cell inside the area, as the lookups test the active area.
bool TroopInArea(const CellBounds& b, const Troop* t) {
    // Troop rows are tested against half the bounds: top 10 and bottom 20 accept cellY 5 to 9.
    return t->cellX >= b.left && t->cellX < b.right && t->cellY >= b.top / 2 && t->cellY < b.bottom / 2;
}

bool SoldierTypeKnown(int32_t type) {
    return SoldierTypeBlock(type) != nullptr;
}

void CmdSetPlayArea(const EventStep& step) {
    BattleMap* map = TheBattleMap;
    MapView* view = View();
    Zu_StageSet* stage = CurrentStageSet();
    if (!map || !stage) return;
    // Left and top are held so at least 15 columns and 56 rows lie before the map edge: width 100
    // and param 95 give x0 85. A map smaller than that gives a negative value, which the max below
    // raises to 0.
    int32_t x0 = std::min(step.Param(1), map->width - 15);
    int32_t y0 = std::min(step.Param(2), map->rows - 56);
    int32_t x1 = std::min(step.Param(3), map->width);
    int32_t y1 = std::min(step.Param(4), map->rows);
    // A script's rectangle may come inverted or reach below 0.
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    // From here x0 <= x1 and y0 <= y1: x0 40 with x1 30 makes x1 40, an empty area.
    x1 = std::max(x0, x1);
    y1 = std::max(y0, y1);
    // Kept to tell which cities and troops only now came into the area.
    const CellBounds old = map->validBounds;
    if (view)
        view->SetView(x0, y0, x1, y1);
    else
        map->validBounds = {x0, y0, x1, y1};
    // Read back from the map after either branch, so the tests below use whatever bounds were
    // actually stored.
    const CellBounds now = map->validBounds;

    for (Kingdom* k : Kingdoms()) {
        // Only kingdoms on the player's side are checked.
        if (k->nationIndex != stage->playerSide) continue;
        for (City* c : ListValues<City>(k->cities)) {
            // Only cities outside the old area and inside the new one restore their generals, so a
            // city already in play is not restored again.
            if (InPlayArea(old, c->CellX(), c->CellY()) || !InPlayArea(now, c->CellX(), c->CellY())) continue;
            for (Troop* t : ListValues<Troop>(c->units))
                if (t->OfficerKind() == kNamedGeneral) RestoreFromCarryList(t);
        }
        for (Troop* t : ListValues<Troop>(k->fieldUnits))
            if (t->OfficerKind() == kNamedGeneral && !TroopInArea(old, t) && TroopInArea(now, t))
                RestoreFromCarryList(t);
    }

    // Every city of the player is marked and drawn whatever the area; the first one inside the new
    // area becomes the view's current city when none is set.
    Kingdom* player = stage->playerKingdom;
    if (!player) return;
    for (City* c : ListValues<City>(player->cities)) {
        if (view && !view->currentCity && InPlayArea(now, c->CellX(), c->CellY())) view->currentCity = c;
        c->markedCity = 1;
        c->DrawMapMarker(1);
    }
    for (Troop* t : ListValues<Troop>(player->fieldUnits)) {
        // Looked up through the view when there is one, otherwise straight from the map.
        const MapCell* cell = view ? view->GetCell(t->cellX, t->cellY) : map->GetCell(t->cellX, t->cellY);
        if (cell && cell->sightCount == 0 && !(t->flags & 0x10) && t->outOfPlay != 6 &&
            SoldierTypeKnown(t->currentType))
            t->UpdateSight();
    }
}

void CmdAdjustGeneral(const EventStep& step) {
    Troop* t = FindTroop(step.Int(EventStepLayout::kGeneral));
    if (!t || !t->officer) return;
    OfficerRecord& o = *t->officer;
    // Uncapped: a script may raise the values past their maximum, though not past what the game
    // counts with.
    o.bonusExperience = Zu_Tools::AddClamped(o.bonusExperience, step.Param(1), INT32_MAX, INT32_MIN);
    o.AddToValue(L::kHp, step.Param(2));
    o.AddToValue(L::kMp, step.Param(3));
    o.AddToValue(L::kStrength, step.Param(4));
    o.AddToValue(L::kIntelligence, step.Param(5));
    // Experience is recomputed after the four values change; state, status word, policy and flags
    // are then cleared before the action animation starts.
    o.UpdateExperience(0, 0, 0, 0);
    t->state = 0;
    o.StatusWord() = 0;
    o.Set(L::kPolicy, 0);
    t->flags = 0;
    t->StartActionAnimation();
}

void CmdMoveCamera(EventRunner& runner, const EventStep& step) {
    // Any open speech box is closed before the camera moves.
    runner.CloseSpeechBox();
    // The camera's corner lies 10 columns left and 28 rows above the point, the row first rounded
    // down to even: (25, 61) gives (15, 32), and (5, 20) gives (0, 0).
    const int32_t x = std::max(0, step.Param(1) - 10);
    const int32_t y = std::max(0, (step.Param(2) & ~1) - 28);
    runner.FocusCamera(x, y);
}

void CmdCameraToGeneral(EventRunner& runner, EventStep& step) {
    const int32_t person = step.Int(EventStepLayout::kGeneral);
    if (Troop* t = FindTroop(person)) {
        // Writes into the step itself, with the row doubled to the scale cities use; the step
        // keeps these params afterwards.
        step.SetParam(1, t->cellX);
        step.SetParam(2, t->cellY * 2);
        CmdMoveCamera(runner, step);
        return;
    }
    // A person not standing in the field is looked for in garrisons and in sub-castles of kind 5
    // only; the first city holding him gets the camera, and none found leaves it where it is.
    if (person == 0) return;
    for (Kingdom* k : Kingdoms())
        for (City* c : ListValues<City>(k->cities)) {
            bool found = false;
            for (Troop* t : ListValues<Troop>(c->units))
                found = found || Person(t) == person;
            for (SubCastle* s : ListValues<SubCastle>(c->subCastles))
                if (s->Kind() == 5)
                    for (Troop* t : ListValues<Troop>(s->units))
                        found = found || Person(t) == person;
            if (!found) continue;
            step.SetParam(1, c->CellX());
            step.SetParam(2, c->CellY());
            CmdMoveCamera(runner, step);
            return;
        }
}

void CmdStageTimer(const EventStep& step) {
    Zu_StageSet* stage = CurrentStageSet();
    if (!stage) return;
    int32_t target = 0;
    // The last nonzero of the three wins: 0, 30, 45 give 45, and all zeros give 0. The counter
    // restarts either way.
    for (const int32_t v :
         {step.Int(EventStepLayout::kGeneral), step.Param(1), step.Int(EventStepLayout::kTarget)})
        if (v != 0) target = v;
    stage->timerTarget = target;
    stage->timerCounter = 0;
}

bool CarriesInBelt(const OfficerRecord& o, int32_t item) {
    // Four belt columns from kCarried, four bytes apart.
    for (int s = 0; s < 4; ++s)
        if (o.Get(L::kCarried + 4u * uint32_t(s)) == item) return true;
    return false;
}

// Params 1 to 4 are item ids, zeros skipped. Without a giver troop each item is simply added to
// the receiver; with one, only items found in his belt move.
void CmdGiveItems(const EventStep& step) {
    Troop* giver = FindTroop(step.Int(EventStepLayout::kGeneral));
    Troop* receiver = FindTroop(step.Int(EventStepLayout::kTarget));
    if (!receiver || !receiver->officer) return;
    for (int n = 1; n <= 4; ++n) {
        const int32_t item = step.Param(n);
        if (item == 0) continue;
        if (!giver || !giver->officer) {
            receiver->officer->AddItem(item);
            continue;
        }
        if (!CarriesInBelt(*giver->officer, item)) continue;
        if (receiver->officer->HasFreeItemSlot()) {
            receiver->officer->AddItem(item);
        } else {
            // A full belt: the item lies down beside the giver. With no free cell around him it
            // stays in his belt rather than leave the game.
            BattleMap* map = TheBattleMap;
            if (!map || !map->mapItems || !map->HasCells() ||
                !map->FindFreeNeighbour(giver->cellX, giver->cellY))
                continue;
            // Dropped on the cell FindFreeNeighbour left in lastNeighbourX/Y, owned as the giver
            // is; the map item list receives the new object's pointer.
            map->mapItems->Add(reinterpret_cast<uintptr_t>(
                new MapObject(item, 1, giver->owner, map->lastNeighbourX, map->lastNeighbourY)));
        }
        // Reached both when the receiver took the item and when it was dropped; every continue
        // above leaves the belt as it was.
        giver->officer->RemoveItem(item);
    }
}

void CmdSetRelation(const EventStep& step) {
    Zu_StageSet* stage = CurrentStageSet();
    Kingdom* player = PlayerKingdomObject();
    Kingdom* other = StageKingdom(step.Int(EventStepLayout::kGeneral));
    const int32_t relation = step.Int(EventStepLayout::kTarget);
    // Only relations 0 to 3 are accepted, and both nation indexes are checked against kMaxNations
    // before indexing.
    if (!stage || !player || !other || relation < 0 || relation > 3) return;
    const int32_t mine = player->nationIndex, theirs = other->nationIndex;
    if (mine < 0 || mine > Kingdom::kMaxNations || theirs < 0 || theirs > Kingdom::kMaxNations) return;
    // Written both ways, so the two kingdoms always hold the same relation to each other.
    player->relations[theirs] = relation;
    other->relations[mine] = relation;
    if (relation == 1)
        for (Troop* t : ListValues<Troop>(player->fieldUnits))
            t->UpdateSight();
}

void CmdDisableGeneral(const EventStep& step) {
    Troop* t = FindTroop(step.Int(EventStepLayout::kGeneral));
    Zu_StageSet* stage = CurrentStageSet();
    if (!t || !t->officer || !stage) return;
    // Puts the general on the player's policy with no troop capacity and no HP before the flags
    // and status word are set.
    t->officer->Set(L::kPolicy, stage->playerSide);
    t->officer->Set(L::kTroopCapacity, 0);
    t->officer->Set(L::kHp, 0);
    t->flags |= 0x46;
    t->officer->StatusWord() = 1;
}

void CmdStageTally(const EventStep& step) {
    Zu_StageSet* stage = CurrentStageSet();
    if (!stage) return;
    // A zero param 1 keeps the previous target; the counter always restarts.
    if (step.Param(1) != 0) stage->tallyTarget = step.Param(1);
    stage->tallyCounter = 0;
}

RouteNode* NodeAt(int32_t x, int32_t y) {
    // The first node at exactly those coordinates in the route list; null when none.
    for (RouteNode* n = RouteGraphHead(); n; n = n->next)
        if (n->x == x && n->y == y) return n;
    return nullptr;
}

bool Linked(const RouteNode* a, const RouteNode* b) {
    // The links end at the first null slot, so the search stops there.
    for (const RouteNode* l : a->links) {
        if (!l) return false;
        if (l == b) return true;
    }
    return false;
}

void CmdOpenDoor(const EventStep& step) {
    BattleMap* map = TheBattleMap;
    const FootprintPattern* pattern = PatternAt(Footprints().door, step.Int(EventStepLayout::kGeneral));
    if (!map || !pattern) return;
    const int32_t x = step.Param(1), y = step.Param(2);
    // The pattern's cell must lie on the map; nothing is stamped or linked otherwise.
    if (x < 0 || y < 0 || x >= map->width || y >= map->rows) return;
    map->StampPattern(x, y, pattern);
    // Node rows are half the step's row values: param 4 of 41 gives row 20. The second node's row
    // comes from kWhat.
    const int32_t ax = step.Param(3), ay = step.Param(4) / 2;
    const int32_t bx = step.Param(5), by = step.Int(EventStepLayout::kWhat) / 2;
    RouteNode* a = NodeAt(ax, ay);
    RouteNode* b = NodeAt(bx, by);
    // A door opened again (a repeating event) does not link the same nodes twice.
    if (a && b && !Linked(a, b)) LinkRouteNodes(ax, ay, bx, by);
}

void ClearSlot(Troop* t, int slot) {
    // Slot s sits at kWeapon + 4 s.
    const uint32_t column = L::kWeapon + 4u * uint32_t(slot);
    // A worn item (slots 0-5) takes its bonuses with it, as every other slot write does.
    if (slot < 6) t->ApplyItemBonus(t->officer->Get(column), -1);
    t->officer->Set(column, 0);
}

void CmdStripEquipment(const EventStep& step) {
    std::vector<int32_t> persons;
    // Up to five persons from params 1 to 5; only field units are searched, and each one found
    // loses all ten slots.
    for (int n = 1; n <= 5; ++n)
        if (step.Param(n) != 0) persons.push_back(step.Param(n));
    for (Kingdom* k : Kingdoms())
        for (Troop* t : ListValues<Troop>(k->fieldUnits)) {
            if (!t->officer || std::find(persons.begin(), persons.end(), Person(t)) == persons.end())
                continue;
            for (int s = 0; s < kItemSlots; ++s)
                ClearSlot(t, s);
        }
}

void CmdConfiscateItems(const EventStep& step) {
    std::vector<int32_t> items;
    // Up to five item ids; every troop, garrisons and sub-castles included, loses only the slots
    // holding one of them.
    for (int n = 1; n <= 5; ++n)
        if (step.Param(n) != 0) items.push_back(step.Param(n));
    ForEveryTroop([&](Troop* t) {
        if (!t->officer) return;
        for (int s = 0; s < kItemSlots; ++s) {
            const int32_t item = t->officer->Get(L::kWeapon + 4u * uint32_t(s));
            if (item != 0 && std::find(items.begin(), items.end(), item) != items.end()) ClearSlot(t, s);
        }
    });
}

} // namespace

std::vector<int32_t> StepIds(const EventStep& step) {
    // Example: kGeneral 7, param 2 of 3 and all others 0 give {7, 3}.
    std::vector<int32_t> ids;
    for (const uint32_t offset : {EventStepLayout::kGeneral, EventStepLayout::kTarget})
        if (step.Int(offset) != 0) ids.push_back(step.Int(offset));
    for (int n = 1; n <= 5; ++n)
        if (step.Param(n) != 0) ids.push_back(step.Param(n));
    if (step.Int(EventStepLayout::kWhat) != 0) ids.push_back(step.Int(EventStepLayout::kWhat));
    return ids;
}

Kingdom* StageKingdom(int32_t id) {
    // The first kingdom in the stage's list whose nationIndex matches.
    for (Kingdom* k : Kingdoms())
        if (k->nationIndex == id) return k;
    return nullptr;
}

Kingdom* PlayerKingdomObject() {
    Zu_StageSet* stage = CurrentStageSet();
    return stage ? stage->playerKingdom : nullptr;
}

void Append(LinkList& list, void* value) {
    list.Last();
    list.Add(reinterpret_cast<uintptr_t>(value));
}

int RunCommand(EventRunner& runner, EventStep& step) {
    // Read once for the handlers that take plain ids rather than the whole step.
    const int32_t general = step.Int(EventStepLayout::kGeneral);
    const int32_t target = step.Int(EventStepLayout::kTarget);
    // Codes not listed here, such as 22 or 30 to 46, reach the default and let the script go on.
    switch (step.Int(EventStepLayout::kCode)) {
    case 1:
        CmdRevealAmbush(step);
        break;
    case 2:
        runner.OpenSpeechBox(&step);
        break;
    case 3:
        CmdSetPlayArea(step);
        break;
    case 4:
        EndStage(2);
        break;
    case 5:
        CmdTransferGeneral(general, target);
        break;
    case 6:
        CmdAdjustGeneral(step);
        break;
    case 7:
        EndStage(1);
        break;
    case 8:
        CmdMoveCamera(runner, step);
        break;
    case 9:
        CmdRemoveGenerals(step);
        break;
    case 10:
        CmdCameraToGeneral(runner, step);
        break;
    case 11:
        CmdStageTimer(step);
        break;
    case 12:
        // The speech opens only while the event named by kTarget is not ended; IsEventEnded also
        // gives 0 when no event has that id.
        if (Manager() && Manager()->IsEventEnded(target) == 0) runner.OpenSpeechBox(&step);
        break;
    case 13:
        CmdRemoveRebels(general);
        break;
    case 14:
        CmdTransferRebels(general, target);
        break;
    case 15:
        CmdClearAreaTroops(step);
        break;
    case 16:
        CmdAddGarrisonGeneral(general, target);
        break;
    case 17:
        CmdDestroyCities(step);
        break;
    case 18:
        CmdTransferCity(general, target);
        break;
    case 19:
        CmdGiveItems(step);
        break;
    case 20:
        CmdSetRelation(step);
        break;
    case 21:
        CmdDisableGeneral(step);
        break;
    case 23:
        CmdStageTally(step);
        break;
    case 24:
        CmdOpenDoor(step);
        break;
    case 25:
        EndStage(3);
        break;
    case 26:
        CmdAddAmbushGeneral(general);
        break;
    case 27:
        CmdKillGeneral(general);
        break;
    case 28:
        CmdStripEquipment(step);
        break;
    case 29:
        CmdConfiscateItems(step);
        break;
    case 47:
        // TeamWins always returns 0, so both team-win codes end the script.
        return TeamWins(kTeamOne);
    case 48:
        return TeamWins(kTeamTwo);
    default:
        break; // no operation
    }
    return 1;
}

KeptValues<Kingdom> Kingdoms() {
    // Read from the current stage set at each call; with no stage the walk is built from a null
    // list.
    Zu_StageSet* stage = CurrentStageSet();
    return KeptValues<Kingdom>(stage ? stage->kingdoms : nullptr);
}

} // namespace events
