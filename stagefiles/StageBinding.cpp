/*
 * Binds a freshly read stage's kingdoms and cities to the battle map and to each other.
 * BindStageKingdoms sets which sides the computer runs, finds the player's kingdom, applies the
 * relations of special nation kinds, links each city's leader, gate walls, sub-castles and map
 * area, and fills its castle gates. BindStageWorld then fills tower posts, sets relations and exit
 * cells, and retags areas on a fresh stage. It also drops half-finished units, refreshes friendly
 * sight, marks used general templates and shows cities. Both read the current stage set and the
 * global battle map and game controller.
 */
#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/StageSet.h"
#include "engine/ResourceStore.h"
#include "records/City.h"
#include "records/CityWorks.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "records/SubCastle.h"
#include "records/TemplateTables.h"
#include "troops/CastleGate.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"
#include "world/MapView.h"
#include "world/Zu_SkillEffect.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {
constexpr int32_t kWallKind = 13;
constexpr int32_t kTowerKind = 14;
// Officer template for the posts that MakePostTroop builds on a generated map.
constexpr int32_t kPostTemplate = 453;
// A temporary owner mark that RetagArea moves an area's cells through before giving them their
// final mark and tag.
constexpr int32_t kPassingMark = 123;

struct Offset {
    int32_t dx, dy;
};
// Offsets of a city's gate walls, added to the city's column and to half its row.
constexpr Offset kCastleGates[] = {{0, 4}, {-3, 6}, {0, 9}, {3, 6}};
constexpr Offset kFortGates[] = {{-2, 3}, {2, 3}, {0, 1}, {0, 5}};
constexpr Offset kPairGates[] = {{-1, 2}, {1, 2}};
constexpr Offset kCampGates[] = {{-2, 3}, {2, 3}};
// Indexed by city kind; AreaSize guards the index.
constexpr int32_t kAreaSize[11] = {12, 7, 6, 6, 7, 7, 7, 7, 5, 6, 6};

// Worked example: a castle (kind 0) at cell (20, 40) gives gate cells (20, 24), (17, 26), (20, 29)
// and (23, 26). Kinds with no entry give an empty span, so BindStageKingdoms looks up no gate
// walls for them.
std::span<const Offset> GateCells(int32_t kind) {
    switch (kind) {
    case 0:
        return kCastleGates;
    case 1:
        return kFortGates;
    case 2:
    case 3:
    case 7:
    case 10:
        return kPairGates;
    case 6:
        return kCampGates;
    default:
        return {};
    }
}

// Kind 0 covers 12 cells; a kind outside 0..10, such as 11 or -1, falls back to 6.
int32_t AreaSize(int32_t kind) {
    return kind >= 0 && kind <= 10 ? kAreaSize[kind] : 6;
}

// Yields -1 for a missing troop or officer, so such an object never matches the wall or tower
// kind.
int32_t OfficerKind(const Troop* t) {
    return t && t->officer ? t->officer->Get(OfficerLayout::kAttribute) : -1;
}

// The first object on the unit cell whose officer is of that kind.
Troop* FirstOfKind(int32_t x, int32_t y, int32_t kind) {
    if (!TheBattleMap) return nullptr;
    Troop* found = nullptr;
    for (uintptr_t v = TheBattleMap->FirstObjectAt(x, y); v != 0; v = TheBattleMap->NextObjectAt())
        if (OfficerKind(reinterpret_cast<Troop*>(v)) == kind) {
            found = reinterpret_cast<Troop*>(v);
            break;
        }
    // The cell walk leaves a cursor on the map, so it is cleared whether or not a match broke the
    // loop.
    TheBattleMap->occupancyCursor = nullptr;
    return found;
}

// The battle map's byte of whether the computer runs a side.
void SetComputerRun(int32_t side, uint8_t value) {
    if (BattleMap::ValidSide(side) && TheBattleMap) TheBattleMap->sideActive[side] = value;
}

// The kingdom of an id: the kingdom table's, else the stage's own list (extra kingdoms are only
// in the table).
Kingdom* SideKingdom(int32_t side) {
    if (!BattleMap::ValidSide(side) || !TheBattleMap) return nullptr;
    if (Kingdom* k = TheBattleMap->kingdomTable[side]) return k;
    return TheBattleMap->FindKingdom(side);
}

// The ids the relation tables run over: every id in the kingdom table or the stage's list.
int32_t SideCount(Zu_StageSet& stage) {
    // The largest of the map's side count and every kingdom's id, held to 0..kSides. With a side
    // count of 4 and a kingdom numbered 7, the loops run over ids 1 to 7.
    int32_t count = TheBattleMap ? TheBattleMap->sideCount : 0;
    for (Kingdom* k : ListValues<Kingdom>(*stage.kingdoms))
        count = std::max(count, k->nationIndex);
    return std::clamp(count, 0, BattleMap::kSides);
}

bool MarksTemplates() {
    const GameController* c = TheGameController;
    // Template marks are kept only outside game kind 0, and only for campaign stages 1 to 6.
    return c && c->gameKind != 0 && c->campaignStage >= 1 && c->campaignStage <= 6;
}

void MarkTemplatesOf(LinkList& units) {
    for (const Troop* t : ListValues<Troop>(units)) {
        if (!t->officer) continue;
        const int32_t number = t->officer->Get(OfficerLayout::kPersonNumber);
        // Person numbers outside the table are skipped rather than indexed.
        if (number >= 0 && number < kGeneralTemplateTableSize) GeneralTemplateUsed[number] = 1;
    }
}

void MarkKingdomTemplates(Kingdom& k) {
    MarkTemplatesOf(k.fieldUnits);
    for (City* n : ListValues<City>(k.cities)) {
        MarkTemplatesOf(n->units);
        for (SubCastle* sub : ListValues<SubCastle>(n->subCastles)) {
            MarkTemplatesOf(sub->units);
            MarkTemplatesOf(sub->secondUnits);
        }
    }
}

void ClearFocus() {
    if (TheGameController) TheGameController->selectedCity = nullptr;
}

void BindCityGates(Kingdom& k, City& n) {
    for (CastleGate* g : ListValues<CastleGate>(k.gates)) {
        if (k.GateCity(*g) != &n) continue;
        // The city's scale picks a row of the site table, held to rows 0..3. A scale of 6 uses row
        // 3, and a scale of 0 uses row 0.
        const int32_t row = std::clamp(n.Scale(), 1, 4) - 1;
        const int32_t strength = GameParams().siteRows[row][1];
        // Each gate's total is rebuilt from zero. Three pieces at a strength of 500 give 1500.
        g->strengthTotal = 0;
        for (Troop* piece : g->pieces) {
            if (!piece) continue;
            if (piece->officer) piece->officer->Set(OfficerLayout::kMaxHp, strength);
            piece->homeCity = static_cast<int16_t>(n.id);
            g->strengthTotal += strength;
        }
        n.gates.Add(reinterpret_cast<uintptr_t>(g));
    }
}

void PostCell(const City& n, int slot, int32_t& x, int32_t& y) {
    TowerCellOf(n, slot, x, y);
    // A post cell of (0, 0) means TowerCellOf found none, so the cell stored in the city's tower
    // record is used instead.
    if (x == 0 && y == 0) {
        x = n.towerRecords[slot][1];
        y = n.towerRecords[slot][2];
    }
}

void BlockPostCells(int32_t x, int32_t y) {
    if (!TheBattleMap) return;
    // Blocks four map cells around the post, with the row doubled onto the map's cells. A post at
    // (10, 5) blocks (10, 10), (10, 11), (9, 11) and (10, 12). Cells CellAt does not return are
    // skipped.
    for (auto [cx, cy] : {std::pair{x, 2 * y}, {x, 2 * y + 1}, {x - 1, 2 * y + 1}, {x, 2 * y + 2}})
        if (MapCell* cell = TheBattleMap->CellAt(cx, cy)) cell->obstacle = 255;
}

Troop* MakePostTroop(Kingdom& k, City& n, int32_t x, int32_t y) {
    // The post is created at full health for the city's owner, homed on the city, and added to the
    // kingdom's field units.
    auto* officer = new OfficerRecord(n.ownerSide, kPostTemplate);
    officer->Set(OfficerLayout::kHp, officer->Get(OfficerLayout::kMaxHp));
    auto* troop = new Troop(officer->Get(OfficerLayout::kSoldierType), 10, static_cast<int16_t>(x),
                            static_cast<int16_t>(y), static_cast<int8_t>(n.ownerSide),
                            static_cast<int16_t>(n.id), 0, officer);
    troop->ledUnit = 1;
    // Under the tower marker, the soldier file does not take the post for a lone head of a field
    // group.
    troop->towerMarker = 1;
    k.AddFieldUnit(troop);
    return troop;
}

void FillPosts(Kingdom& k, City& n) {
    const GameController* c = TheGameController;
    // New posts are built only in a game of kind 3 whose random-map option is set; otherwise a
    // tower already standing on the cell is taken.
    const bool build = c && c->gameKind == 3 && c->randomMap != 0;
    for (int i = 0; i < 6; ++i) {
        int32_t x = 0, y = 0;
        PostCell(n, i, x, y);
        Troop* filled = nullptr;
        // Only castles (kind 0) get posts, and only in a slot still empty whose cell is not (0,
        // 0).
        if (n.Kind() == 0 && !n.towers[i] && (x != 0 || y != 0)) {
            if (build) {
                filled = MakePostTroop(k, n, x, y);
            } else if (Troop* t = TheBattleMap ? reinterpret_cast<Troop*>(TheBattleMap->FirstObjectAt(x, y))
                                               : nullptr) {
                TheBattleMap->occupancyCursor = nullptr;
                if (OfficerKind(t) == kTowerKind) {
                    filled = t;
                    BlockPostCells(x, y);
                }
            }
        }
        n.towers[i] = filled;
    }
}

void SetAnchors(City& n) {
    const int32_t x = n.CellX(), row = n.CellY();
    switch (n.Kind()) {
    case 0:
        // Exit cells sit beside the city on the troop grid, with the city's row halved as in the
        // gate lookup. A castle at (20, 40) exits at (23, 29).
        n.exitX = x + 3;
        n.exitY = (row + 18) / 2;
        break;
    case 1:
    case 6:
        n.exitX = x + 2;
        n.exitY = (row + 10) / 2;
        break;
    default:
        n.exitX = x + 2;
        n.exitY = (row + 8) / 2;
        break;
    }
    for (SubCastle* sub : ListValues<SubCastle>(n.subCastles)) {
        sub->exitX = sub->Int(SubCastleLayout::kX) + 2;
        sub->exitY = (sub->Int(SubCastleLayout::kY) + 10) / 2;
    }
}

// The city's area carries its owner and its id again, whatever the cells held before.
void RetagArea(City& n, int32_t side, int32_t campaignStage) {
    // Nothing is done without map cells or a cell two rows below the city's own.
    if (!TheBattleMap || !TheBattleMap->HasCells()) return;
    MapCell* under = TheBattleMap->CellAt(n.CellX(), n.CellY() + 2);
    if (!under) return;
    // The owner mark is the side plus 100, so side 3 marks its cells 103.
    const auto own = static_cast<uint8_t>(side + 100);
    // The list's stages share one map, whose castles carry the marks of the stage it was drawn
    // for: a city another kingdom holds in this stage takes its whole area over, not only the cell
    // under it.
    if (campaignStage < 10 && under->ownerMark != own && under->ownerMark != 0)
        n.ReassignCellOwner(under->ownerMark, own);
    // At campaign stage 10 and above the mark found under the city is kept; below, the cell under
    // the city is also set to the owner's mark, as when it held 0.
    if (campaignStage < 10 && under->ownerMark != own) under->ownerMark = own;
    // Every cell carrying the mark under the city is moved through the passing mark, so it comes
    // out with the owner's mark and the city id as its tag, even when it already had the owner's
    // mark.
    n.ReassignCellOwner(under->ownerMark, kPassingMark);
    n.ReassignCellOwnerAndTag(kPassingMark, own, static_cast<uint8_t>(n.id));
}

bool InView(const City& n) {
    const MapView* v = TheGameController ? TheGameController->gameScreen : nullptr;
    // The bounds are half-open: a city on scrollMaxX or scrollMaxY is out of view.
    return v && n.CellX() >= v->scrollMinX && n.CellX() < v->scrollMaxX && n.CellY() >= v->scrollMinY &&
           n.CellY() < v->scrollMaxY;
}

void ShowCity(City& n) {
    n.markedCity = 1;
    if (TheGameController && TheGameController->gameScreen)
        TheGameController->gameScreen->MarkObjectCell(&n, 0);
}

// A unit left mid-way in an action that cannot survive a restart goes, with every reference.
void DropUnfinished(Kingdom& k) {
    for (Troop* t : ListValues<Troop>(k.fieldUnits)) {
        // Only action codes 115 to 118 count as unfinished. The unit is deselected and forgotten
        // by the map before it is deleted.
        if (t->actionCode < 115 || t->actionCode > 118) continue;
        k.fieldUnits.RemoveValue(reinterpret_cast<uintptr_t>(t));
        if (TheGameController) TheGameController->DeselectTroop(t);
        if (TheBattleMap) TheBattleMap->ForgetTroop(t);
        delete t;
    }
}
} // namespace

// Returns 0 only when there is no stage or kingdom list, and 1 otherwise.
int TemplateTables::BindStageKingdoms() {
    Zu_StageSet* stage = CurrentStageSet();
    if (!stage || !stage->kingdoms) return 0;
    ClearFocus();
    // Every side starts as run by the computer; the player's side is then handed back.
    for (int s = 1; s <= BattleMap::kSides; ++s)
        SetComputerRun(s, 1);
    SetComputerRun(stage->playerSide, 0);

    stage->playerKingdom = nullptr;
    // If no kingdom has the player's id, playerKingdom stays null and the relation steps for
    // nation kinds 4 and 5 are skipped.
    for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms))
        if (k->nationIndex == stage->playerSide) {
            stage->playerKingdom = k;
            stage->playerCities = &k->cities;
            stage->playerFirstCity = reinterpret_cast<City*>(k->cities.First());
            break;
        }
    Kingdom* player = stage->playerKingdom;

    for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms)) {
        const int32_t side = k->nationIndex;
        if (BattleMap::ValidSide(side)) {
            switch (k->NationKind()) {
            case 4:
            case 5:
                // Nation kind 4 puts the player at relation 2 to that side, and kind 5 at 1.
                // Neither kind is run by the computer.
                if (player) player->relations[side] = k->NationKind() == 4 ? 2 : 1;
                SetComputerRun(side, 0);
                break;
            case 6:
                // Kind 6 sets relation 2 both ways with every id, its own included, that
                // SideKingdom resolves.
                for (int s = 1; s <= SideCount(*stage); ++s)
                    if (Kingdom* other = SideKingdom(s)) {
                        other->relations[side] = 2;
                        k->relations[s] = 2;
                    }
                SetComputerRun(side, 0);
                break;
            default:
                break;
            }
        }
        for (City* n : ListValues<City>(k->cities)) {
            // A person number of 0 means no leader is looked up.
            if (n->leaderPersonNumber != 0)
                if (Troop* t = n->FindUnitByPersonId(n->leaderPersonNumber)) n->currentUnit = t;
            if (n->id == k->markedCityId) k->mainCity = n;
            const std::span<const Offset> gates = GateCells(n->Kind());
            for (size_t i = 0; i < gates.size(); ++i) {
                // City rows are halved onto the troop grid before the gate offsets are added; a
                // cell with a zero coordinate is skipped.
                const int32_t x = n->CellX() + gates[i].dx, y = n->CellY() / 2 + gates[i].dy;
                if (x == 0 || y == 0) continue;
                if (Troop* t = FirstOfKind(x, y, kWallKind)) n->garrison[i] = t;
            }
            if (n->Kind() == 0)
                for (SubCastle* sub : ListValues<SubCastle>(n->subCastles))
                    sub->SetOwner(side, n->id);
            if (TheBattleMap) {
                // Layer 4 of the area takes the owner mark (side + 100), and layer 5 the city id.
                TheBattleMap->MarkArea(n->CellX(), n->CellY(), AreaSize(n->Kind()), 4,
                                       static_cast<uint16_t>(side + 100));
                TheBattleMap->MarkArea(n->CellX(), n->CellY(), AreaSize(n->Kind()), 5,
                                       static_cast<uint16_t>(n->id));
            }
        }
        // Gates are bound in a second pass, after every city of the kingdom has been linked and
        // marked.
        for (City* n : ListValues<City>(k->cities))
            BindCityGates(*k, *n);
    }
    return 1;
}

void TemplateTables::BindStageWorld() {
    Zu_StageSet* stage = CurrentStageSet();
    if (!stage || !stage->kingdoms) return;
    const GameController* c = TheGameController;
    // With no game controller the stage counts as fresh.
    const bool fresh = !c || c->freshStage == 1;
    const int32_t campaignStage = c ? c->campaignStage : 0;
    const int32_t playerSide = stage->playerSide;

    stage->kind2Kingdom = nullptr;
    const bool marking = MarksTemplates();
    // Only the first kGeneralUsedMarksCleared entries are cleared before the kingdoms mark theirs
    // again.
    if (marking) std::fill_n(GeneralTemplateUsed, kGeneralUsedMarksCleared, 0u);

    std::vector<City*> castles, camps;
    for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms)) {
        const int32_t side = k->nationIndex;
        // If several kingdoms are of nation kind 2, the last in the list is kept.
        if (k->NationKind() == 2) stage->kind2Kingdom = k;
        for (City* n : ListValues<City>(k->cities)) {
            n->SumGarrison();
            // A city saved under repair shows its sign over it again; the resource store's effect
            // list keeps the sign.
            if (n->statusFlags != 0 && !n->statusEffect && TheResourceStore)
                n->statusEffect = new Zu_SkillEffect(3, 15, n->CellX() * 40, n->CellY() * 10 + 240);
            // castles is cleared after each kingdom, so a camp can link only to a castle of its
            // own kingdom.
            if (n->Kind() == 0) castles.push_back(n);
            if (n->Kind() == 6) camps.push_back(n);
            FillPosts(*k, *n);
        }
        // On a fresh stage a kingdom has relation 1 to itself and to kingdoms sharing its nonzero
        // alliance group, and 3 to all others. A kingdom in group 0 is at 3 with every other id.
        if (fresh && BattleMap::ValidSide(side))
            for (int s = 1; s <= SideCount(*stage); ++s) {
                const Kingdom* other = SideKingdom(s);
                const int32_t team = k->AllianceGroup();
                k->relations[s] =
                    s == side ? 1 : (team == 0 || !other || other->AllianceGroup() != team ? 3 : 1);
            }
        if (fresh && k->cities.GetCount() > 0) {
            k->mainCity = reinterpret_cast<City*>(k->cities.First());
            k->markedCityId = k->mainCity->id;
        }
        ClearFocus();
        for (City* n : ListValues<City>(k->cities)) {
            n->ownerSide = side;
            SetAnchors(*n);
            if (fresh) {
                n->CreateGenerals();
                // On a fresh stage, only the player's cities inside the view start marked.
                n->markedCity = side == playerSide && InView(*n) ? 1 : 0;
                RetagArea(*n, side, campaignStage);
            }
            if (n->Kind() == 6) {
                // A camp whose target cell is (0, 0) links to no castle.
                if (n->targetCellX != 0 || n->targetCellY != 0)
                    for (City* castle : castles)
                        if (castle->CellX() == n->targetCellX && castle->CellY() == n->targetCellY) {
                            n->recruitCity = castle;
                            break;
                        }
                n->PickFirstSoldierType();
            }
            if (n->markedCity) ShowCity(*n);
        }
        if (fresh) {
            DropUnfinished(*k);
            // Relation 1 is read as allied here. Units of such kingdoms, other than walls, towers
            // and units in ambush, refresh their sight. This uses the relations set above for this
            // kingdom.
            const bool friendly =
                side == playerSide || (BattleMap::ValidSide(playerSide) && k->relations[playerSide] == 1);
            for (Troop* t : ListValues<Troop>(k->fieldUnits)) {
                const int32_t kind = OfficerKind(t);
                if (kind != kWallKind && kind != kTowerKind && t->OfficerValue(OfficerLayout::kAmbush) == 0 &&
                    friendly)
                    t->UpdateSight();
            }
        }
        // After the posts and the cities' generals are made and the half-made units are gone.
        if (marking) MarkKingdomTemplates(*k);
        castles.clear();
        camps.clear();
    }

    Kingdom* player = stage->playerKingdom;
    if (!player) return;
    // Cities of every kingdom the player holds at relation 1 are shown. This includes the player's
    // own kingdom when its relation to itself is 1, as a fresh stage sets it.
    for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms)) {
        if (!BattleMap::ValidSide(k->nationIndex) || player->relations[k->nationIndex] != 1) continue;
        for (City* n : ListValues<City>(k->cities))
            if (!n->markedCity) ShowCity(*n);
    }
}
