// Troops that came onto the field during play come back from a saved slot.
#include "events/EventManager.h"
#include "records/City.h"
#include "records/SubCastle.h"
#include "stagefiles/SaveSlots.h"
#include "tests/stagefiles/MainStageFixture.h"
#include "world/MapView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mainstagetest;

namespace {

Kingdom* KingdomNamed(const char* name) {
    for (Kingdom* k : ListValues<Kingdom>(*TheBattleMap->stageSet->kingdoms))
        if (k->Text(KingdomLayout::kName, 20) == std::string(name)) return k;
    return nullptr;
}

int CityUnits(Kingdom& k) {
    int n = 0;
    for (City* c : ListValues<City>(k.cities))
        n += c->units.GetCount();
    return n;
}

// Saves to a slot and loads it back; the counts of field and city troops of "Wei" before and after.
struct Counts {
    int field = 0, inCities = 0;
};

Counts SaveAndLoad(MainWorld& w, int slot, Counts& after) {
    TheGameController->gameScreen = new MapView;
    TemplateTables tables;
    const Counts before{w.a->fieldUnits.GetCount(), CityUnits(*w.a)};
    EXPECT_EQ(tables.SaveGame(slot), 1);
    EXPECT_EQ(tables.LoadGame(slot), 1);
    if (Kingdom* a = KingdomNamed("Wei")) after = {a->fieldUnits.GetCount(), CityUnits(*a)};
    delete TheGameController->gameScreen;
    TheGameController->gameScreen = nullptr;
    delete TheGameController->eventManager;
    TheGameController->eventManager = nullptr;
    return before;
}

// The loaded first city of "Wei".
City* LoadedFirstCity() {
    Kingdom* a = KingdomNamed("Wei");
    if (!a) return nullptr;
    for (City* c : ListValues<City>(a->cities))
        if (c->id == kCity1) return c;
    return nullptr;
}

// A unit waiting in the first city, on its list.
Troop* UnitInCity(MainWorld& w) {
    Troop* t = w.battle.AddTroop(w.a, 0, 0);
    w.a->fieldUnits.RemoveValue(uintptr_t(t));
    t->garrison = 1;
    t->hidden = 1;
    t->inCity = 1;
    t->ledUnit = 1;
    w.city1->units.Add(uintptr_t(t));
    return t;
}

// However a troop came out (a city sent it, a city spawned it, a script posted an ambush), the
// saved slot holds it, and only once.
TEST(SaveRoundTrip, TroopsThatCameOutDuringPlayComeBackOnce) {
    enum class Way { PutOnMapByItsCity, SpawnedByItsCity, SpawnedWithEscorts, MarkedByHand };
    const struct {
        Way way;
        const char* name;
    } cases[] = {
        {Way::PutOnMapByItsCity, "a unit its city put on the map"},
        {Way::SpawnedByItsCity, "a troop its city spawned"},
        // His escorts walk in his band without pointing back at him.
        {Way::SpawnedWithEscorts, "a troop its city spawned with two escorts"},
        {Way::MarkedByHand, "a troop beside one read from a soldier file"},
    };
    int slot = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWorld w;
        switch (c.way) {
        case Way::PutOnMapByItsCity: {
            Troop* t = w.battle.AddTroop(w.a, 0, 0);
            w.a->fieldUnits.RemoveValue(uintptr_t(t));
            t->garrison = 1;
            t->hidden = 1;
            t->inCity = 1;
            w.city1->units.Add(uintptr_t(t));
            w.city1->PutUnitOnMap(t);
            break;
        }
        case Way::SpawnedByItsCity:
        case Way::SpawnedWithEscorts: {
            auto* general = new OfficerRecord(w.city1->ownerSide, 5);
            w.city1->generals.Add(uintptr_t(general));
            // The spawn copies the city's first general.
            auto* model = reinterpret_cast<OfficerRecord*>(w.city1->generals.First());
            if (c.way == Way::SpawnedWithEscorts)
                for (uint32_t i = 0; i < 2; ++i)
                    model->Set(OfficerLayout::kEscorts + 4 * i, 5);
            w.city1->ApplySpawnTroop(900);
            break;
        }
        case Way::MarkedByHand:
            w.battle.AddTroop(w.a, 12, 12);
            w.battle.AddTroop(w.a, 14, 14)->outgoingMark = 1;
            break;
        }
        Counts after;
        const Counts before = SaveAndLoad(w, slot++, after);
        EXPECT_GE(before.field, c.way == Way::SpawnedWithEscorts ? 3 : 1);
        EXPECT_EQ(after.field, before.field);
        EXPECT_EQ(after.inCities, before.inCities);
    }
}

// A unit back inside its city is the city's to keep: saved once, not also as a field troop.
TEST(SaveRoundTrip, AUnitBackInsideItsCityIsSavedOnce) {
    MainWorld w;
    Troop* t = UnitInCity(w);
    w.city1->PutUnitOnMap(t);
    ASSERT_EQ(t->outgoingMark, 1);
    w.city1->ApplyTroopEntry(t);
    EXPECT_EQ(t->outgoingMark, 0);
    Counts after;
    const Counts before = SaveAndLoad(w, 5, after);
    EXPECT_EQ(after.field, before.field);
    EXPECT_EQ(after.inCities, before.inCities);
}

// The units of a city's list and a sub-castle's commander come back as units of their lists: read
// back, one sent out leaves the city's list, and an entering one joins it again.
TEST(SaveRoundTrip, UnitsOfACitysListAndASubCastlesCommanderStayUnitsOfTheirLists) {
    MainWorld w;
    const std::vector<Troop*> made{UnitInCity(w), UnitInCity(w)};
    auto* sub = reinterpret_cast<SubCastle*>(w.city1->subCastles.First());
    ASSERT_NE(sub, nullptr);
    sub->SetOwner(w.city1->ownerSide, w.city1->id);
    Troop* commander = w.battle.AddTroop(w.a, 0, 0);
    commander->ledUnit = 1;
    ASSERT_TRUE(sub->ApplyTroopEntry(commander));
    ASSERT_EQ(sub->leader, commander);
    Counts after;
    SaveAndLoad(w, 7, after);

    City* city = LoadedFirstCity();
    ASSERT_NE(city, nullptr);
    const std::vector<Troop*> units = ListValues<Troop>(city->units);
    ASSERT_EQ(units.size(), made.size());
    for (Troop* t : units)
        EXPECT_EQ(t->ledUnit, 1);
    auto* loadedSub = reinterpret_cast<SubCastle*>(city->subCastles.First());
    ASSERT_TRUE(loadedSub && loadedSub->leader);
    EXPECT_EQ(loadedSub->leader->ledUnit, 1);

    Troop* out = units.front();
    city->PutUnitOnMap(out);
    EXPECT_FALSE(city->units.ContainsPtr(uintptr_t(out)));
    city->ApplyTroopEntry(out);
    EXPECT_TRUE(city->units.ContainsPtr(uintptr_t(out)));
}

// The people a city holds on its list lead no unit, as the stage start made them: a load leaves them
// so, beside the units of the list, which lead one.
TEST(SaveRoundTrip, PeopleOnACitysListComeBackLeadingNoUnit) {
    MainWorld w;
    Troop* unit = UnitInCity(w);
    Troop* person = UnitInCity(w);
    person->ledUnit = 0;
    const uint32_t ids[2] = {unit->UnitId(), person->UnitId()};
    Counts after;
    SaveAndLoad(w, 9, after);
    City* city = LoadedFirstCity();
    ASSERT_NE(city, nullptr);
    const std::vector<Troop*> units = ListValues<Troop>(city->units);
    ASSERT_EQ(units.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(units[size_t(i)]->UnitId(), ids[i]);
        EXPECT_EQ(units[size_t(i)]->ledUnit, i == 0 ? 1 : 0);
    }
}

// Which field troops lead a unit comes back as it was saved: a general that does goes into a city
// of his side as one of its units, while an escort, a gate guard or a fallen troop that does not
// stays off the city's list, loaded or not.
TEST(SaveRoundTrip, TheLedUnitWordOfFieldTroopsComesBackAsSaved) {
    MainWorld w;
    struct Case {
        const char* name;
        uint16_t ledUnit;
        int16_t x;
        bool guard, fallen;
    };
    const Case cases[] = {
        {"a general", 1, 12, false, false},
        {"an escort standing alone", 0, 14, false, false},
        {"a gate guard", 0, 16, true, false},
        {"a fallen troop", 0, 18, false, true},
    };
    std::vector<uint32_t> ids;
    for (const Case& c : cases) {
        Troop* t = w.battle.AddTroop(w.a, c.x, 12);
        t->leaderFlag = 1;
        t->outgoingMark = 1;
        t->ledUnit = c.ledUnit;
        if (c.guard) t->cityUnit = 1;
        if (c.fallen) t->state = 13;
        ids.push_back(t->UnitId());
    }
    Counts after;
    SaveAndLoad(w, 3, after);
    City* city = LoadedFirstCity();
    ASSERT_NE(city, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        Troop* back = nullptr;
        for (Troop* t : ListValues<Troop>(KingdomNamed("Wei")->fieldUnits))
            if (t->UnitId() == ids[i]) back = t;
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->ledUnit, cases[i].ledUnit);
        if (cases[i].fallen) continue;
        city->ApplyTroopEntry(back);
        EXPECT_EQ(city->units.ContainsPtr(uintptr_t(back)), cases[i].ledUnit != 0);
    }
}

} // namespace
