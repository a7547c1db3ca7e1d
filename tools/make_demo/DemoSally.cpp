/*
 * Sets up the town stage for red sallies. It applies the shared town rework, switches red's
 * kingdom to the sally defence, and stocks Red Fort with one level-3 spearman captain per name in
 * kFortCaptains, numbered upward from 700.
 */
#include "DemoSally.h"

#include "DemoGeneralStats.h"
#include "DemoPortraits.h"
#include "DemoTowns.h"

#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "world/BattleMap.h"

namespace demosally {
namespace {

using L = OfficerLayout;

constexpr int kRed = 2;
constexpr int kSpearmen = 1;
constexpr int32_t kSallyDefence = 1;
constexpr int kCaptainLevel = 3;
// People of this stage past every number the demo battle gives its own.
constexpr int kFirstPerson = 700;

// The serial is set to the person number, and UpdateRank runs last, after SetLevelledFigures has
// filled in the level-3 figures.
OfficerRecord* Captain(const char* name, int person) {
    auto* o = new OfficerRecord(kRed, -1);
    o->SetText(L::kName, L::kNameBytes, name);
    o->Set(L::kPersonNumber, person);
    o->Set(L::kPortrait, demoportraits::FaceOf(person));
    o->Set(L::kSoldierType, kSpearmen);
    o->Set(L::kClass, kSpearmen);
    o->Set(L::kAttribute, 1);
    o->Set(L::kLevel, kCaptainLevel);
    demogenerals::SetLevelledFigures(*o, kCaptainLevel);
    o->serial = uint32_t(person);
    o->UpdateRank(0);
    return o;
}

} // namespace

void ReworkTownForSallies(LinkList& events) {
    demotowns::ReworkMillAsTown(events);
    Kingdom* red = TheBattleMap ? TheBattleMap->kingdomTable[kRed] : nullptr;
    City* fort = TheBattleMap ? TheBattleMap->CityById(kFortId) : nullptr;
    // If there is no red kingdom or no city with kFortId, the town rework above still stands, but
    // red keeps its defence mode and the fort gets no captains.
    if (!red || !fort) return;
    red->SetInt(KingdomLayout::kDefenceMode, kSallyDefence);
    int person = kFirstPerson;
    for (const char* name : kFortCaptains)
        fort->generals.Add(uintptr_t(Captain(name, person++)));
}

} // namespace demosally
