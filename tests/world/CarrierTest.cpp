// Carriers on the map, clicked and dragged over with the mouse through the game controller: what
// they take from the open building, what is marked, and what they give back.
#include "tests/Program/ControllerTestFixture.h"

#include "records/City.h"
#include "records/SubCastle.h"

#include <gtest/gtest.h>

using namespace controllertest;
using platform::WM_LBUTTONDOWN;
using platform::WM_LBUTTONUP;
using platform::WM_MOUSEMOVE;

namespace {

// The player's city with a keep (a sub-castle of kind 4), both made current as the pointer would.
struct Carriers : testing::Test, ControllerBattle {
    City* city = b.AddCity(player, 30, 60);
    SubCastle* keep = new SubCastle(0);

    Carriers() {
        keep->SetInt(SubCastleLayout::kKind, 4);
        city->subCastles.Add(uintptr_t(keep));
        view->currentCity = city;
        view->currentSubCastle = keep;
    }
    Troop* Carrier(Kingdom* k, int x, int y, uint8_t kind) {
        Troop* t = Unit(k, x, y);
        t->specialKind = kind;
        return t;
    }
    // A click in the middle of the troop's pick box, long after any click before.
    void Click(const Troop* t) {
        c->clickCount = 0;
        Press(t);
    }
    void Press(const Troop* t) {
        const int x = t->pixelX + 100, y = t->pixelY + 157;
        Mouse(WM_MOUSEMOVE, x, y);
        Mouse(WM_LBUTTONDOWN, x, y);
        Mouse(WM_LBUTTONUP, x, y);
    }
    // The second click comes before the controller's click counter runs out.
    void DoubleClick(const Troop* t) {
        Click(t);
        Press(t);
    }
    void Drag(int x0, int y0, int x1, int y1) {
        c->clickCount = 0;
        Mouse(WM_MOUSEMOVE, x0, y0);
        Mouse(WM_LBUTTONDOWN, x0, y0);
        Mouse(WM_MOUSEMOVE, (x0 + x1) / 2, (y0 + y1) / 2);
        Mouse(WM_MOUSEMOVE, x1, y1);
        Mouse(WM_LBUTTONUP, x1, y1);
    }
};

// With a city open, a double click on a carrier of kind 2 that belongs to another side hands him
// the current sub-castle: he is not the player's to select, and that must not stop him.
TEST_F(Carriers, ADoubleClickedCarrierOfAnotherSideTakesTheSubCastleUnlessItRefusesHim) {
    Troop* leader = Unit(enemy, 15, 15);
    const struct {
        const char* what;
        bool follower, subCastleCurrent, taken;
    } cases[] = {
        {"a free carrier of the enemy", false, true, true},
        {"one following a leader", true, true, false},
        {"one with no sub-castle current", false, false, false},
    };
    int x = 3;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        keep->carrierMark = 0;
        c->attachPending = 0;
        c->selectedCity = city;
        view->currentCity = city;
        view->currentSubCastle = k.subCastleCurrent ? keep : nullptr;
        Troop* carrier = Carrier(enemy, x, 15, 2);
        x += 4;
        if (k.follower) carrier->leader = leader;
        Click(carrier);
        EXPECT_EQ(carrier->selected, 0) << "a click does not select another side's unit";
        Press(carrier);
        EXPECT_EQ(c->clickCount.load(), 0) << "the double click is used up";
        EXPECT_EQ(carrier->attachedObject, k.taken ? keep : nullptr);
        EXPECT_EQ(keep->carrierMark, k.taken ? 1 : 0);
        EXPECT_EQ(c->attachPending, k.taken ? 1 : 0);
        if (k.taken) EXPECT_EQ(carrier->attachedKind, 1);
        carrier->leader = nullptr;
    }
    // The player's own carrier of kind 1 takes the city the same way; the city is marked.
    Troop* own = Carrier(player, 8, 10, 1);
    c->attachPending = 0;
    DoubleClick(own);
    EXPECT_EQ(own->attachedObject, city);
    EXPECT_EQ(own->attachedKind, 0);
    EXPECT_EQ(city->carrierMark, 1);
    EXPECT_EQ(c->attachPending, 1);
}

// What a carrier takes is marked, and marked again when the selection lets him go; a drag box
// hands out what the open building gives, pending only while a city is open.
TEST_F(Carriers, WhatACarrierTakesIsMarkedAndMarkedAgainWhenHeLetsGo) {
    Troop* cityCarrier = Carrier(player, 5, 5, 1);
    Troop* keepCarrier = Carrier(player, 6, 6, 2);
    Troop* plain = Unit(player, 14, 18);
    Troop* other = Unit(player, 17, 18);

    Click(cityCarrier);
    EXPECT_EQ(cityCarrier->selected, 1);
    EXPECT_EQ(cityCarrier->attachedObject, city);
    EXPECT_EQ(city->carrierMark, 1);
    EXPECT_EQ(c->attachPending, 1);

    // Another unit selected drops the carrier, who gives the city back; it is marked again.
    city->carrierMark = 0;
    Click(plain);
    EXPECT_EQ(cityCarrier->selected, 0);
    EXPECT_EQ(cityCarrier->attachedObject, nullptr);
    EXPECT_EQ(city->carrierMark, 1);
    // A unit that carries nothing marks nothing when he goes.
    city->carrierMark = 0;
    Click(other);
    EXPECT_EQ(plain->selected, 0);
    EXPECT_EQ(city->carrierMark, 0);
    view->DeselectAll();

    // Nothing open: the box hands each carrier its building but nothing is pending or marked.
    c->attachPending = 0;
    city->carrierMark = keep->carrierMark = 0;
    Drag(100, 60, 300, 160);
    EXPECT_EQ(cityCarrier->attachedObject, city);
    EXPECT_EQ(keepCarrier->attachedObject, keep);
    EXPECT_EQ(keepCarrier->attachedKind, 1);
    EXPECT_EQ(c->attachPending, 0);
    EXPECT_EQ(city->carrierMark, 0);
    EXPECT_EQ(keep->carrierMark, 0);

    // A city open: pending, and the current city and sub-castle are marked.
    c->selectedCity = city;
    Drag(100, 60, 300, 160);
    EXPECT_EQ(c->attachPending, 1);
    EXPECT_EQ(city->carrierMark, 1);
    EXPECT_EQ(keep->carrierMark, 1);

    // The sub-castle given back is marked again, whatever became of its mark meanwhile.
    keep->carrierMark = 0;
    view->DeselectAll();
    EXPECT_EQ(keepCarrier->attachedObject, nullptr);
    EXPECT_EQ(keep->carrierMark, 1);
}

// A carrier whose sub-castle left the city since does not write to it when he lets go.
TEST_F(Carriers, ACarrierLetsGoOfASubCastleThatIsGoneWithoutTouchingIt) {
    Troop* keepCarrier = Carrier(player, 6, 6, 2);
    Click(keepCarrier);
    ASSERT_EQ(keepCarrier->attachedObject, keep);
    view->currentSubCastle = nullptr;
    city->RemoveChild(City::kSubCastleKind, keep);
    keep = nullptr;
    view->DeselectAll();
    EXPECT_EQ(keepCarrier->attachedObject, nullptr);
    EXPECT_EQ(keepCarrier->selected, 0);
}

} // namespace
