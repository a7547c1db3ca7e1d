#include "DemoFrontier.h"

#include "DemoBytes.h"
#include "DemoGeneralStats.h"
#include "DemoPlots.h"
#include "DemoPortraits.h"
#include "DemoTowns.h"
#include "DemoUnitItems.h"

#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "records/City.h"
#include "records/CityWorks.h"
#include "records/ItemRecord.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "world/BattleMap.h"

#include <algorithm>
#include <cstring>

namespace demofrontier {
namespace {

using L = OfficerLayout;

constexpr int kBlue = 1, kRed = 2, kJade = 3;
constexpr int kSpearmen = 1, kArchers = 2;
constexpr int kSpearmanRow = 419; // the spearmen's follower row: the den's band takes two
// "國家屬性": the people's kingdom, whose persons wander to the inns, and the stronghold kingdom.
constexpr int kPeoplesKingdom = 2, kStrongholdKingdom = 3;
constexpr int kDenKind = 7, kPostKind = 6, kHideoutKind = 6, kCaveKind = 3;
constexpr int kInnKind = 4; // a castle's sub-castle where wanderers stop
constexpr int kBandits = 6; // the post's special line "山賊"
// People of this stage past every number the demo battle gives its own.
constexpr int kFirstPerson = 700;
// Items of category 10 call up the beast of template row item + 151 to walk beside their bearer.
constexpr int32_t kEscortCategory = 10;
constexpr uint32_t kItemIcon = 24; // "圖對應"
// An officer of the player's kingdom that keeps his own watch ("參照自己") looks about him as far as
// his stored watch reaches, not as far as his kingdom's.
constexpr uint32_t kOwnWatch = 136;
constexpr uint32_t kWatch = 140; // "武將警戒"
constexpr int32_t kArcherReach = 5;
constexpr int32_t kScoutStrength = 10;

int nextPerson = kFirstPerson;

OfficerRecord* General(int side, const char* name, int type, int level) {
    auto* o = new OfficerRecord(side, -1);
    const int person = nextPerson++;
    o->SetText(L::kName, L::kNameBytes, name);
    o->Set(L::kPersonNumber, person);
    o->Set(L::kPortrait, demoportraits::FaceOf(person));
    o->Set(L::kSoldierType, type);
    o->Set(L::kClass, type);
    o->Set(L::kAttribute, 1);
    o->Set(L::kLevel, level);
    demogenerals::SetLevelledFigures(*o, level);
    o->serial = uint32_t(person);
    o->UpdateRank(0);
    return o;
}

City* AddCity(Kingdom& k, int id, const char* name, int index, int kind, int x, int y) {
    auto* c = new City(k.nationIndex);
    c->id = id;
    c->SetText(CityLayout::kName, 20, name);
    c->SetInt(CityLayout::kIndex, index);
    c->SetInt(CityLayout::kKind, kind);
    c->SetInt(CityLayout::kScale, 1);
    c->SetInt(CityLayout::kX, x);
    c->SetInt(CityLayout::kY, y);
    c->SetInt(CityLayout::kPopulation, 300);
    c->SetInt(CityLayout::kGold, 200);
    c->SetInt(CityLayout::kFood, 300);
    TheBattleMap->EnterCityById(c);
    k.AddCity(c);
    return c;
}

// A general standing in the field for his kingdom from the battle's start.
Troop* PlaceInField(Kingdom& k, OfficerRecord* o, int x, int y) {
    auto* t = new Troop(0, 10, int16_t(x), int16_t(y), int8_t(k.nationIndex), 0, 0, o);
    t->outgoingMark = 1;
    k.fieldUnits.Add(uintptr_t(t));
    return t;
}

// A captain fresh to the field, but a born fighter: his first fights raise his level.
OfficerRecord* Newcomer(Kingdom& k, const char* name, int type, int x, int y) {
    OfficerRecord* o = General(k.nationIndex, name, type, kNewcomerLevel);
    o->Set(L::kStrength, 90);
    o->Set(L::kPhysique, 90);
    o->Set(L::kHp, 500);
    o->Set(L::kMaxHp, 500);
    o->Set(L::kAttack, 120);
    o->Set(L::kDefence, 30);
    PlaceInField(k, o, x, y);
    return o;
}

Kingdom* AddKingdom(int side, const char* name, int kind) {
    auto* k = new Kingdom;
    k->nationIndex = side;
    k->SetText(KingdomLayout::kName, 20, name);
    k->SetInt(KingdomLayout::kNation, side);
    k->SetInt(KingdomLayout::kNationKind, kind);
    k->relations[side] = 1;
    k->targetCityId = -1;
    TheBattleMap->stageSet->AddKingdom(k);
    TheBattleMap->kingdomTable[side] = k;
    return k;
}

} // namespace

void StockWhistle(std::vector<uint8_t>& items) {
    const size_t row = 8 + size_t(kWhistle - 1) * ItemRecord::kSize;
    if (items.size() < row + ItemRecord::kSize) return;
    std::memcpy(&items[row], "Beast Whistle", 13);
    demobytes::Set32(items, row + ItemLayout::kNumber, kWhistle);
    demobytes::Set32(items, row + ItemLayout::kCategory, kEscortCategory);
    demobytes::Set32(items, row + ItemLayout::kPrice, 60);
    demobytes::Set32(items, row + ItemLayout::kLevel, 1);
    demobytes::Set32(items, row + kItemIcon, demounititems::kPotionIcon + 1);
}

void ReworkCampAsFrontier(LinkList& events) {
    demotowns::ReworkMillAsCamp(events);
    nextPerson = kFirstPerson;
    Zu_StageSet* stage = TheBattleMap->stageSet;
    // The frontier is held for a whole year, not one season: its time runs out at the year's turn.
    stage->SetColumn(StageBlockLayout::kEndMonth, 0);
    Kingdom* blue = TheBattleMap->kingdomTable[kBlue];
    Kingdom* red = TheBattleMap->kingdomTable[kRed];
    Kingdom* jade = TheBattleMap->kingdomTable[kJade];

    // Every castle keeps an inn inside its walls, below its keep; blue's capital has its market.
    for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms))
        for (City* c : ListValues<City>(k->cities)) {
            const auto subs = ListValues<SubCastle>(c->subCastles);
            if (c->Kind() != 0 || std::any_of(subs.begin(), subs.end(),
                                              [](const SubCastle* s) { return s->Kind() == kInnKind; }))
                continue;
            auto* inn = new SubCastle(0);
            inn->SetText(SubCastleLayout::kName, 20, "Inn");
            inn->SetInt(SubCastleLayout::kIndex, c->Int(CityLayout::kIndex));
            inn->SetInt(SubCastleLayout::kKind, kInnKind);
            inn->SetInt(SubCastleLayout::kX, c->CellX());
            inn->SetInt(SubCastleLayout::kY, c->CellY() + 6);
            c->subCastles.Add(uintptr_t(inn));
        }

    // The hills' recruiting post by the southern road raises bandits for Cliff Fort's reserve.
    City* fort = TheBattleMap->CityById(kFortId);
    City* post = AddCity(*jade, kPostId, "Hill Post", 42, kPostKind, 58, 110);
    post->SetInt(CityWorkColumns::kSpecialBarracks, 15 + kBandits);
    post->SetInt(CityWorkColumns::kSpecialTroops + 4 * kBandits, 3);
    post->recruitCity = fort;

    // The hills' den on the east bank sends its chief out the day after the battle starts and again
    // five days after each band of his has gone, two spearmen at his side.
    City* den = AddCity(*jade, kDenId, "Wolf Den", 43, kDenKind, 58, 70);
    den->SetInt(CityWorkColumns::kSpawnDays, 1);
    den->SetInt(CityWorkColumns::kRespawnDays, 5);
    OfficerRecord* chief = General(kJade, "Bandit Chief", kSpearmen, 3);
    chief->Set(L::kEscorts, kSpearmanRow);
    chief->Set(L::kEscorts + 4, kSpearmanRow);
    den->generals.Add(uintptr_t(chief));

    // The Hill Bandits keep to their hideout; their persons wander to the inns.
    Kingdom* bandits = AddKingdom(kBanditSide, "Hill Bandits", kPeoplesKingdom);
    AddCity(*bandits, kHideoutId, "Pine Hideout", 44, kHideoutKind, 60, 40);

    Kingdom* caveFolk = AddKingdom(kCaveSide, "Cave Folk", kStrongholdKingdom);
    AddCity(*caveFolk, kCaveId, "Bat Cave", 45, kCaveKind, 4, 110);

    // Cliff Fort has the people and the gold to grow: its first barracks rise on its plots, it rises
    // a size, and its captains ride out on the hills' campaign. The hills' captains close in only three
    // together, so those out first wait on the road for the others, then gather before the target.
    fort->SetInt(CityLayout::kPopulation, 2500);
    fort->SetInt(CityLayout::kGold, 1500);
    demoplots::LayPlots(*fort);
    for (const char* name : kFortCaptains)
        fort->generals.Add(uintptr_t(General(kJade, name, kSpearmen, 3)));
    jade->SetInt(KingdomLayout::kPatrol + 8, kAdvanceMuster); // "駐守通道"
    // Blue's archer captain keeps watch by the hills' road: his bows reach farther than a marching
    // captain looks about him.
    PlaceInField(*blue, General(kBlue, kLookout, kArchers, 5), kLookoutX, kLookoutY);
    Newcomer(*blue, kNewcomers[0], kSpearmen, 30, 44)->Set(L::kCarried, kWhistle);
    Newcomer(*red, kNewcomers[1], kSpearmen, 33, 47);

    // Blue's road watch keeps his own watch, as far as his bows reach, so he leaves Hill Post's walls
    // alone and waits for the captains marching north from the south road.
    OfficerRecord* roadWatch = General(kBlue, kRoadWatch, kArchers, 1);
    roadWatch->Set(kOwnWatch, 1);
    roadWatch->Set(kWatch, kArcherReach);
    PlaceInField(*blue, roadWatch, kRoadWatchX, kRoadWatchY)->order->alert = int8_t(kArcherReach);
    // Red's scout is as raw as red's other generals and lightly armed: the captains he shoots at
    // soon bring him down, and those sent after him go back to their rounds.
    OfficerRecord* scout = General(kRed, kScout, kArchers, 1);
    scout->Set(L::kHp, kScoutStrength);
    PlaceInField(*red, scout, kScoutX, kScoutY);
}

} // namespace demofrontier
