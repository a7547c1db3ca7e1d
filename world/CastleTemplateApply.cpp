/*
 * Rebuilds the edited stage's cities from the scenario's city records and a loaded castle
 * template, then stamps the template's castle drawings onto the editing map. ApplyTemplateCities
 * empties each kingdom's field units, gates and cities and recreates the cities from scenario
 * records that match the stage index and nation. ApplyTemplateCityMembers keeps the cities but
 * refreshes their record blocks, generals, sub-castles and sites. StampCastleTemplates copies
 * drawn frames and gates for each city that has a template match, then clears the template, so the
 * template must be loaded again before the next stamping. PruneCityPlotLists and ClearCastleTiles
 * tidy the city sites and the castle overlays on the editing map.
 */
#include "world/CastleTemplate.h"

#include "Program/GameController.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/ScenarioData.h"
#include "records/SubCastle.h"
#include "stagefiles/SavedRecord.h"
#include "troops/CastleGate.h"
#include "troops/Troop.h"
#include "windows/city/CityPanelRelease.h"
#include "world/BattleMap.h"
#include "world/GeneratorCell.h"
#include "world/MapView.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kCopyCity = 108;      // "複製城"
constexpr uint32_t kScenarioStage = 112; // "劇本關卡"
constexpr uint32_t kRulingNation = 116;  // "支配 國"
constexpr uint32_t kOfficerCity1 = 288;  // "城1"; "城2".."城6" follow
constexpr int32_t kOfficerTemplateKind = 14;
constexpr uint16_t kSiteTile = 14004;

// The stage the editor builds: the scenario's first stage record.
Zu_StageSet* EditedStage() {
    if (!TheBattleMap || !TheBattleMap->scenario) return nullptr;
    // Lists hold pointers as integer values, which is why records are cast going in and coming
    // out.
    return reinterpret_cast<Zu_StageSet*>(TheBattleMap->scenario->stageRecords.First());
}

std::vector<Kingdom*> KingdomsOf(Zu_StageSet* stage) {
    // A null stage, or one without a kingdom list, yields an empty vector, so the callers' loops
    // do nothing.
    return stage && stage->kingdoms ? ListValues<Kingdom>(*stage->kingdoms) : std::vector<Kingdom*>{};
}

// "關卡索引": which of the officers' six city columns the stage reads.
int32_t StageIndex(const Zu_StageSet& stage) {
    return stage.Column(StageBlockLayout::kStageNumber);
}

const City* FindTemplateCity(const CastleTemplate& templates, const City& city) {
    // The template city whose own index equals this city's copy-city column is chosen. The first
    // match wins, and no match gives null.
    const int32_t wanted = city.Int(kCopyCity);
    for (int i = 0; i < templates.CityCount(); ++i)
        if (templates.CityAt(i)->Int(CityLayout::kIndex) == wanted) return templates.CityAt(i);
    return nullptr;
}

void DeleteTroop(Troop* t) {
    // The controller's selection and the battle map drop the troop before it is freed, so neither
    // is left pointing at it.
    if (TheGameController) TheGameController->DeselectTroop(t);
    if (TheBattleMap) TheBattleMap->ForgetTroop(t);
    delete t;
}

void DeleteGates(Kingdom& k) {
    for (CastleGate* gate : ListValues<CastleGate>(k.gates))
        delete gate; // each piece leaves its cell with it
    // Only the gate objects were freed above, so the list itself is emptied here.
    k.gates.RemoveAll();
}

// The template city's sub-castles and sites, moved with the city, and the scenario's officers
// that the stage places in it.
void CopyMembers(const City& from, City& to, int32_t owner, int32_t cityId, int32_t stageIndex) {
    // Offset from the template city's cell to the target's; every copied sub-castle and site is
    // shifted by it. Example: a template at (40, 100) and a target at (52, 96) give dx 12 and dy
    // -4.
    const int32_t dx = to.CellX() - from.CellX(), dy = to.CellY() - from.CellY();
    for (SubCastle* s : ListValues<SubCastle>(const_cast<City&>(from).subCastles)) {
        auto* sub = new SubCastle(0);
        // The whole block is copied first, and then position and owner are overwritten.
        std::memcpy(sub->block, s->block, SubCastleLayout::kSize);
        const int32_t x = s->Int(SubCastleLayout::kX) + dx, y = s->Int(SubCastleLayout::kY) + dy;
        sub->SetInt(SubCastleLayout::kX, x);
        sub->SetInt(SubCastleLayout::kY, y);
        sub->SetOwner(owner, cityId);
        sub->entranceX = x + 1;
        // The entrance sits one column right of the sub-castle, and its row is (y + 8) / 2 + 1.
        // For example, y 20 gives 15.
        sub->entranceY = (y + 8) / 2 + 1;
        to.subCastles.Add(reinterpret_cast<uintptr_t>(sub));
    }
    for (SavedRecord* s : ListValues<SavedRecord>(const_cast<City&>(from).sites))
        to.sites.Add(reinterpret_cast<uintptr_t>(new SavedRecord(s->x + dx, s->y + dy, s->kind)));
    // Officers are copied only for stage indexes 1 to 6, one for each of the six city columns.
    // Otherwise the city gets just its sub-castles and sites.
    if (stageIndex < 1 || stageIndex > 6 || !TheBattleMap || !TheBattleMap->scenario) return;
    // Columns lie 4 apart: stage 3 reads column 288 + 2 * 4 = 296.
    const uint32_t column = kOfficerCity1 + uint32_t(stageIndex - 1) * 4;
    for (OfficerRecord* o : ListValues<OfficerRecord>(TheBattleMap->scenario->generalTemplates)) {
        // An officer goes into this city when its column for the stage holds this city's index. It
        // gets the new owner and a full copy of the record block.
        if (o->Int(column) != to.Int(CityLayout::kIndex)) continue;
        auto* copy = new OfficerRecord(owner, -1);
        std::memcpy(copy->block, o->block, OfficerLayout::kSize);
        to.generals.Add(reinterpret_cast<uintptr_t>(copy));
    }
}

// The scenario's record of a city of this stage and nation, or null.
City* ScenarioCity(int32_t stageIndex, int32_t nation, int32_t cityIndex) {
    if (!TheBattleMap || !TheBattleMap->scenario) return nullptr;
    // Returns the first record whose stage, ruling nation and index all match.
    for (City* r : ListValues<City>(TheBattleMap->scenario->cityTemplates))
        if (r->Int(kScenarioStage) == stageIndex && r->Int(kRulingNation) == nation &&
            r->Int(CityLayout::kIndex) == cityIndex)
            return r;
    return nullptr;
}

// Copies a w x h frame of the castle drawings; only drawn cells, and only where both ends lie on
// their maps.
void StampFrame(const GeneratorGrid& source, GeneratorGrid& map, int32_t sc, int32_t sr, int32_t dc,
                int32_t dr, int32_t w, int32_t h, uint8_t ownerMark, uint8_t cityId) {
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
            // Each cell is tested on its own, so a frame that lies partly off either grid is
            // clipped rather than skipped.
            if (!source.Inside(sc + i, sr + j) || !map.Inside(dc + i, dr + j)) continue;
            const GeneratorCell& s = source.At(sc + i, sr + j);
            // Undrawn source cells leave the destination cell as it is.
            if (s.drawn() == 0) continue;
            GeneratorCell& d = map.At(dc + i, dr + j);
            // The drawing's filler ground leaves the map's own ground.
            if (s.ground < 90 || s.ground > 98) d.ground = s.ground;
            d.layer = s.layer;
            d.overlay = s.overlay;
            d.object = s.object;
            d.Byte(10) = s.Byte(10);
            // Bytes 12 and 14 take the caller's owner mark and city id rather than the drawing's
            // values.
            d.Byte(12) = ownerMark;
            d.Byte(14) = cityId;
            d.word16 = s.word16;
            d.word18 = s.word18;
            for (int b = 20; b <= 24; ++b)
                d.Byte(b) = s.Byte(b);
        }
}

// The wall column of a castle layer tile's variant, or -1.
int32_t WallColumn(int32_t v) {
    struct Row {
        int32_t column;
        std::vector<int32_t> variants;
    };
    // The rows give eight wall columns, 19 apart, from 0 to 133. The lookup is a linear scan, and
    // the first row holding v wins.
    static const Row kRows[] = {
        {0, {0, 216}},
        {19, {1, 3, 6, 16, 17, 19, 22, 280, 281, 283, 286, 312, 313, 315, 318}},
        {38, {2, 5, 9, 32, 34, 37, 41, 204, 206, 209, 213, 266, 269, 273, 296, 298, 301, 305}},
        {57, {48, 264}},
        {76, {64}},
        {95, {50, 53, 57, 80, 82, 85, 89, 218, 221, 225, 248, 250, 253, 257}},
        {114, {65, 67, 70, 96, 97, 99, 102, 217, 219, 222, 232, 233, 235, 238}},
        {133, {112, 328}},
    };
    for (const Row& r : kRows)
        for (int32_t x : r.variants)
            if (x == v) return r.column;
    return -1;
}

} // namespace

void PruneCityPlotLists(const GeneratorGrid* editingMap) {
    if (!editingMap || !TheBattleMap) return;
    // Reads TheBattleMap's stageSet rather than the scenario's first stage record.
    for (Kingdom* k : KingdomsOf(TheBattleMap->stageSet))
        for (City* city : ListValues<City>(k->cities))
            for (SavedRecord* site : ListValues<SavedRecord>(city->sites)) {
                // A site stays only if it lies on the map and its cell's layer is the site tile.
                // The loop walks a copied vector, so removing from the list does not disturb it.
                if (editingMap->Inside(site->x, site->y) &&
                    editingMap->At(site->x, site->y).layer == kSiteTile)
                    continue;
                city->sites.RemoveValue(reinterpret_cast<uintptr_t>(site));
                delete site;
            }
}

void ApplyTemplateCities(const CastleTemplate& templates) {
    Zu_StageSet* stage = EditedStage();
    if (!stage) return;
    // One snapshot of the kingdoms serves both the teardown pass and the rebuild pass.
    const std::vector<Kingdom*> kingdoms = KingdomsOf(stage);
    for (Kingdom* k : kingdoms) {
        for (Troop* t : ListValues<Troop>(k->fieldUnits))
            DeleteTroop(t);
        k->fieldUnits.RemoveAll();
        DeleteGates(*k);
        MapView* view = TheGameController ? TheGameController->gameScreen : nullptr;
        for (City* city : ListValues<City>(k->cities)) {
            // The chosen city and its panels let go of it before it goes.
            ReleaseCityPanels(city);
            // The view's current city is cleared before the delete, so it never points at a freed
            // city.
            if (view && view->currentCity == city) view->currentCity = nullptr;
            delete city;
        }
        k->cities.RemoveAll();
        // The main city pointed into the freed list.
        k->mainCity = nullptr;
    }
    const int32_t a = StageIndex(*stage);
    // n numbers the new cities across all kingdoms, starting at 1, and side is the kingdom's
    // 1-based list position. Example: kingdoms with 2 and 3 matching records get numbers 1-2 on
    // side 1 and 3-5 on side 2.
    int32_t n = 0;
    int32_t side = 0;
    for (Kingdom* k : kingdoms) {
        ++side;
        if (!TheBattleMap->scenario) break;
        for (City* r : ListValues<City>(TheBattleMap->scenario->cityTemplates)) {
            if (r->Int(kScenarioStage) != a || r->Int(kRulingNation) != k->Int(KingdomLayout::kNation))
                continue;
            auto* city = new City(side, ++n);
            std::memcpy(city->block, r->block, CityLayout::kSize);
            k->cities.Add(reinterpret_cast<uintptr_t>(city));
            if (const City* t = FindTemplateCity(templates, *city)) CopyMembers(*t, *city, side, city->id, a);
        }
    }
}

void ApplyTemplateCityMembers(const CastleTemplate& templates) {
    Zu_StageSet* stage = EditedStage();
    if (!stage) return;
    const int32_t a = StageIndex(*stage);
    for (Kingdom* k : KingdomsOf(stage)) {
        for (Troop* t : ListValues<Troop>(k->fieldUnits))
            if (t->OfficerKind() == kOfficerTemplateKind) DeleteTroop(t);
        for (City* y : ListValues<City>(k->cities)) {
            for (OfficerRecord* o : ListValues<OfficerRecord>(y->generals))
                delete o;
            y->generals.RemoveAll();
            // Every city loses its generals, but only kind 0 cities are refilled from the
            // scenario.
            if (y->Kind() != 0) continue;
            City* r = ScenarioCity(a, k->Int(KingdomLayout::kNation), y->Int(CityLayout::kIndex));
            if (!r) continue;
            // The cell is saved before the block copy overwrites it and written back afterwards,
            // so the city keeps its map position.
            const int32_t x = y->CellX(), yy = y->CellY();
            std::memcpy(y->block, r->block, CityLayout::kSize);
            y->SetInt(CityLayout::kX, x);
            y->SetInt(CityLayout::kY, yy);
            y->InitArea();
            for (SubCastle* s : ListValues<SubCastle>(y->subCastles))
                delete s;
            y->subCastles.RemoveAll();
            for (SavedRecord* s : ListValues<SavedRecord>(y->sites))
                delete s;
            y->sites.RemoveAll();
            // The sub-castles name the city they stand in, so that the city table finds it.
            if (const City* t = FindTemplateCity(templates, *y))
                CopyMembers(*t, *y, k->nationIndex, y->id, a);
        }
    }
}

void StampCastleTemplates(CastleTemplate& templates, const GeneratorGrid& source, GeneratorGrid* editingMap) {
    Zu_StageSet* stage = EditedStage();
    // Stamping runs only when the stage's map link column is 1.
    if (!stage || stage->Column(StageBlockLayout::kMapLink) != 1) return;
    const std::vector<Kingdom*> kingdoms = KingdomsOf(stage);
    // Gates of every kingdom are deleted before any kingdom is stamped.
    for (Kingdom* k : kingdoms)
        DeleteGates(*k);
    for (Kingdom* k : kingdoms) {
        // For example, nation index 2 gives the mark 102.
        const auto ownerMark = uint8_t(k->nationIndex + 100);
        for (City* y : ListValues<City>(k->cities)) {
            const City* t = FindTemplateCity(templates, *y);
            if (!t) continue;
            const int32_t copy = y->Int(kCopyCity);
            const int32_t tx = t->CellX(), ty = t->CellY();
            const int32_t kind = y->Kind();
            int32_t sc = 0, sr = 0, dc = 0, dr = 0, w = 0, h = 0;
            if (kind == 0) {
                const int32_t u = copy - 1;
                sc = (u % 4) * 80;
                // Example: copy 6 gives u 5, so sc is 80 and sr is 180 / 8 * 8 = 176.
                sr = (u / 4) * 180 / 8 * 8;
                const int32_t rawDc = y->CellX() - tx + sc, rawDr = y->CellY() - ty + sr;
                // Destination corners are truncated toward zero to multiples of 4 and 8. The city
                // cell moves by the same amount, so it stays aligned with its frame. Example:
                // rawDc 143 gives dc 140, and the city's x drops by 3.
                dc = rawDc / 4 * 4;
                dr = rawDr / 8 * 8;
                y->SetInt(CityLayout::kX, y->CellX() + dc - rawDc);
                y->SetInt(CityLayout::kY, y->CellY() + dr - rawDr);
                // Only gates recorded at the template city's cell are copied.
                for (const GateRecord& g : templates.Gates()) {
                    if (g.cityX != tx || g.cityY != ty) continue;
                    GateRecord placed = g;
                    placed.centreX = g.centreX - sc + dc;
                    // Rows move by half of dr - sr. Example: centreY 50, sr 176 and dr 168 give
                    // (100 - 176 + 168) / 2 = 46.
                    placed.centreY = (2 * g.centreY - sr + dr) / 2;
                    // This is the city cell already snapped above.
                    placed.cityX = y->CellX();
                    placed.cityY = y->CellY();
                    // A null gate from FromRecord is skipped.
                    if (CastleGate* gate = CastleGate::FromRecord(placed, k->nationIndex))
                        k->gates.Add(reinterpret_cast<uintptr_t>(gate));
                }
                w = 80;
                h = 180;
            } else if (kind == 1 || kind == 2 || kind == 3 || kind == 6 || kind == 7 || kind == 10) {
                const int32_t u = copy - 13;
                sc = (u % 16) * 20;
                // These kinds are not snapped. Example: copy 30 gives u 17, sc 20 and sr 600.
                sr = (u / 16) * 60 + 540;
                dc = y->CellX() - tx + sc;
                dr = y->CellY() - ty + sr;
                w = 20;
                h = 60;
            } else {
                continue;
            }
            // Without an editing map, gates are still placed and the template is still cleared.
            if (editingMap) StampFrame(source, *editingMap, sc, sr, dc, dr, w, h, ownerMark, uint8_t(y->id));
        }
    }
    // The template is used up: the next stamping loads it again.
    templates.Clear();
}

void ClearCastleTiles(GeneratorGrid* editingMap) {
    if (!editingMap) return;
    static constexpr uint16_t kSetZeroWalls[8] = {2736, 2755, 2774, 2793, 2812, 2831, 2850, 2869};
    for (GeneratorCell& cell : editingMap->cells) {
        const uint16_t o = cell.overlay;
        // Cells whose overlay lies in either range are cleared first, so old walls go before the
        // layers are read again.
        if ((o >= 2736 && o <= 2869) || (o >= 4788 && o <= 4921)) {
            cell.overlay = GeneratorCell::kNone;
            cell.object = GeneratorCell::kNone;
            cell.Byte(22) = 0xFF;
            cell.Byte(8) = 0;
        }
        if (cell.layer >= 21600 && cell.layer <= 23327) {
            // Example: layer 22035 gives k 1 and v 3. Variant 3 maps to column 19, so the overlay
            // becomes 4788 + 19 = 4807.
            const int32_t k = (cell.layer - 21600) / 432, v = (cell.layer - 21600) % 432;
            const int32_t column = WallColumn(v);
            if (column >= 0) {
                cell.overlay = uint16_t(k == 0 ? 2736 + column : 4788 + (k - 1) * 228 + column);
                cell.Byte(8) = 1;
            }
        }
        // These eight values are 2736 plus each wall column, the k 0 overlays. Any cell holding
        // one gets object 9216 + 64 * i; for example, 2755 gets 9280.
        for (int i = 0; i < 8; ++i)
            if (cell.overlay == kSetZeroWalls[i]) cell.object = uint16_t(9216 + 64 * i);
    }
}
