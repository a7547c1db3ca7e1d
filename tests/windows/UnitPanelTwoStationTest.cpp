// The unit panel's pages on the client of a two-station battle in this process: each click or drag
// on a page goes to the host as its game command, the host applies it and sends it back, and both
// worlds show the change; what a page refuses sends nothing and changes nothing on either station.
#include "DemoUnitPanels.h"
#include "net/RelayPair.h"
#include "troops/TroopFixture.h"

#include "Program/ScreenControls.h"
#include "Program/WorldDigest.h"
#include "fuzz/seeds/builders/TestDisplay.h"
#include "gui/DeferredDelete.h"
#include "gui/GuiLayout.h"
#include "gui/MouseCursor.h"
#include "gui/Widget.h"
#include "net/SubCommands.h"
#include "net/TroopCommandCodec.h"
#include "net/TroopCommands.h"
#include "net/room/GameCommandTable.h"
#include "records/ItemRecord.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "windows/WindowHosts.h"
#include "windows/unit/UnitRecords.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win07Window.h"
#include "windows/unit/Win29Window.h"
#include "windows/unit/Win30Window.h"
#include "windows/unit/Win32Window.h"
#include "windows/unit/Win34Window.h"
#include "windows/unit/Win99Window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace nettest;

namespace {

using L = OfficerLayout;

constexpr int32_t kSword = 300, kPotion = 301, kCharm = 302;
constexpr uint32_t kBelt = L::kWeapon + 4 * 6;

// One station's battle: the host plays side 1, the client side 2, allies. The client's general
// carries a potion on his belt and knows the first skill of his class.
struct Station2 {
    std::unique_ptr<trooptest::Battle> battle;
    Globals globals;
    Troop* own = nullptr;  // the client's general
    Troop* mate = nullptr; // the host's

    Station2(NetSession& session, bool host) {
        std::lock_guard guard(GlobalsLock());
        battle = std::make_unique<trooptest::Battle>();
        Kingdom* a = battle->AddKingdom(1);
        Kingdom* b = battle->AddKingdom(2);
        a->relations[2] = b->relations[1] = 1;
        mate = battle->AddTroop(a, 5, 5);
        own = battle->AddTroop(b, 9, 9);
        for (Troop* t : {own, mate}) {
            OfficerRecord& o = *t->officer;
            o.Set(L::kClass, 1);
            o.Set(L::kMaxHp, 100);
            o.Set(L::kHp, 40);
            o.Set(L::kMaxMp, 50);
            o.Set(L::kMp, 50);
            o.Set(L::kStrength, 80);
            o.Set(L::kPhysique, 80);
            o.Set(L::kAttack, 20);
        }
        // The client's windows draw into the resource store of its battle.
        if (!host) battle->Animations({1});
        own->officer->Set(kBelt, kPotion);
        own->officer->Set(L::kSkills, 1);
        battle->stage->playerSide = host ? 1 : 2;
        TheScreenSettings->serialCounter = host ? 500 : 100;
        globals = TakeStationGlobals(session, host);
    }
    ~Station2() {
        std::lock_guard guard(GlobalsLock());
        Use(globals);
        TheNetSession = nullptr;
        battle.reset();
        Use({});
    }
};

class UnitPanelTwoStation : public ::testing::Test {
protected:
    void SetUp() override {
        hw = std::make_unique<Station2>(pair.host->session, true);
        cw = std::make_unique<Station2>(pair.client->session, false);
        // The windows' layouts, where the client's battle keeps its files.
        std::string error;
        ASSERT_TRUE(WriteDemoUnitPanels(std::filesystem::current_path().string(), error)) << error;
        auto set = [](std::array<uint8_t, ItemRecord::kSize>& block, uint32_t offset, int32_t v) {
            std::memcpy(block.data() + offset, &v, 4);
        };
        set(items[0], ItemLayout::kCategory, 1); // a sword any class wears, for attack
        set(items[0], unitrec::kItemEquipAll, 1);
        set(items[0], 112, 7);
        set(items[0], 24, 30);
        set(items[1], ItemLayout::kCategory, 7); // a potion: belt only, restores strength
        set(items[1], 180, 30);
        set(items[1], 24, 31);
        set(items[2], ItemLayout::kCategory, 4); // a charm only archers wear
        set(items[2], unitrec::kItemEquipAll + 4 * 3, 1);
        set(items[2], 24, 32);
        ItemTable[kSword] = items[0].data();
        ItemTable[kPotion] = items[1].data();
        ItemTable[kCharm] = items[2].data();
        ItemCount = 310;
        skill[0] = 'S';
        std::memcpy(skill.data() + 24, &kSkillCost, 4);
        const int32_t available = 1;
        std::memcpy(skill.data() + unitrec::kSkillEnabled, &available, 4);
        SkillTable[0] = skill.data();
        RegisterTroopCommands(pair.host->session.commands);
        RegisterTroopCommands(pair.client->session.commands);
        Receive(*pair.host, *hw, true);
        Receive(*pair.client, *cw, false);
        ASSERT_TRUE(pair.Join());
        In(*pair.client, cw->globals, [&] {
            TheMouseCursor = &cursor;
            TheWin99 = new Win99Window(nullptr, nullptr);
            list.Add(uintptr_t(cw->own));
            return 0;
        });
        ASSERT_EQ(Digest(*pair.client, *cw), Digest(*pair.host, *hw));
    }
    void TearDown() override {
        In(*pair.client, cw->globals, [&] {
            delete TheWin99;
            TheWin99 = nullptr;
            TheMouseCursor = nullptr;
            FlushDeferredDeletes();
            return 0;
        });
        pair.CloseSessions();
        cw.reset();
        hw.reset();
        SkillTable[0] = nullptr;
    }

    // The station takes the commands in its own world; the host's arrivals are counted by code.
    void Receive(Station& s, Station2& w, bool host) {
        std::vector<uint8_t> codes{kSubCommandCode};
        for (uint8_t code = kFirstTroopCommand; code <= kLastTroopCommand; ++code)
            codes.push_back(code);
        ReceiveCounted(s, w.globals, codes, host ? &arrived : nullptr);
    }
    static uint64_t Digest(Station& s, Station2& w) {
        return In(s, w.globals, [] { return WorldDigest(); });
    }
    // Runs a step on the client with its windows, then waits until both worlds agree again.
    template <class F>
    void OnClient(F f) {
        In(*pair.client, cw->globals, [&] {
            f();
            FlushDeferredDeletes();
            return 0;
        });
    }
    bool Settled(const std::function<bool(Station2&)>& done) {
        return RunUntil({pair.host.get(), pair.client.get()}, [&] {
            return In(*pair.client, cw->globals, [&] { return done(*cw); }) &&
                   In(*pair.host, hw->globals, [&] { return done(*hw); }) &&
                   Digest(*pair.client, *cw) == Digest(*pair.host, *hw);
        });
    }
    // What arrived at the host by the time a chat-free marker, the client's halt, comes back.
    std::vector<uint8_t> ArrivedThroughMarker() {
        bool marked = false;
        std::vector<uint8_t> codes =
            ArrivedBeforeHalt(*pair.host, hw->globals, *pair.client, cw->globals, cw->own, arrived, marked);
        EXPECT_TRUE(marked);
        return codes;
    }
    Win05Window& Panel() { return *TheWin99->GetPanel(); }

    static constexpr int32_t kSkillCost = 10;
    TestDisplay display{565};
    RelayPair pair;
    std::unique_ptr<Station2> hw, cw;
    std::array<std::array<uint8_t, ItemRecord::kSize>, 3> items{};
    std::array<uint8_t, 192> skill{};
    MouseCursor cursor;
    LinkList list;
    std::vector<uint8_t> arrived;
};

// The equipment page: the sword dragged from the belt onto the weapon slot reaches the host as the
// set-equipment sub-command and both stations wear it with its attack; the refusals (a charm the
// class cannot wear, with the belt full; a potion onto a weapon slot; belt to belt on one troop)
// send nothing and change nothing.
TEST_F(UnitPanelTwoStation, EquipmentDragsArriveAtTheHostAndRefusalsSendNothing) {
    OnClient([&] {
        cw->own->officer->Set(kBelt + 4, kSword);
        Panel().ShowUnits(&list, 1, 0, 0, 0);
    });
    In(*pair.host, hw->globals, [&] { return hw->own->officer->Set(kBelt + 4, kSword), 0; });
    ASSERT_EQ(Digest(*pair.client, *cw), Digest(*pair.host, *hw));
    auto drag = [&](int from, int to) {
        OnClient([&] {
            Win07Window& page = *Panel().equipmentPage;
            ASSERT_EQ(page.GetShownTroop(), cw->own);
            page.OnControlToggle(FindScreenControl(page.controls, from), nullptr);
            page.OnControlClick(FindScreenControl(page.controls, to), nullptr);
        });
    };
    drag(0x407, 0x400);
    // The sword goes in, and what the weapon slot held (nothing) into the belt slot it left.
    ASSERT_TRUE(Settled([](Station2& w) {
        return w.own->officer->Get(L::kWeapon) == kSword && w.own->officer->Get(kBelt + 4) == 0;
    }));
    for (Station2* w : {hw.get(), cw.get()})
        EXPECT_EQ(w->own->officer->Get(L::kAttack), 27);
    EXPECT_EQ(ArrivedThroughMarker(), (std::vector<uint8_t>{kSubCommandCode, kSubCommandCode}));

    const struct Refusal {
        const char* what;
        std::array<int32_t, 4> belt;
        int from, to;
    } refusals[] = {
        {"a charm the class cannot wear, the belt full", {kPotion, kCharm, kPotion, kPotion}, 0x407, 0x403},
        {"a potion onto the weapon slot, the belt full", {kPotion, kCharm, kPotion, kPotion}, 0x406, 0x400},
        {"belt to belt on one troop", {kPotion, 0, 0, 0}, 0x406, 0x407},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        for (Station2* w : {hw.get(), cw.get()}) {
            Station& s = w == hw.get() ? *pair.host : *pair.client;
            In(s, w->globals, [&] {
                for (int i = 0; i < 4; ++i)
                    w->own->officer->Set(kBelt + 4 * uint32_t(i), r.belt[size_t(i)]);
                return 0;
            });
        }
        OnClient([&] { Panel().equipmentPage->RefreshItems(cw->own); });
        ASSERT_TRUE(Settled([](Station2&) { return true; }));
        drag(r.from, r.to);
        EXPECT_EQ(ArrivedThroughMarker(), std::vector<uint8_t>{});
        ASSERT_TRUE(Settled([&](Station2& w) {
            bool same = w.own->officer->Get(L::kWeapon) == kSword;
            for (int i = 0; i < 4; ++i)
                same = same && w.own->officer->Get(kBelt + 4 * uint32_t(i)) == r.belt[size_t(i)];
            return same;
        }));
        OnClient([&] { EXPECT_EQ(cursor.dragPayload, 0u); });
    }
}

// The order-mode page: a formation and a retreat chosen, OK sends the order-mode sub-command and
// both stations hold the new values; cancel sends nothing.
TEST_F(UnitPanelTwoStation, TheOrderModePagesOkArrivesAtTheHostAndCancelSendsNothing) {
    Win30Window* page = nullptr;
    OnClient([&] {
        Panel().ShowUnits(&list, 1, 0, 0, 0);
        Win07Window& equipment = *Panel().equipmentPage;
        equipment.OnControlClick(FindScreenControl(equipment.controls, 0x600), nullptr);
        page = equipment.orderPage;
        ASSERT_NE(page, nullptr);
        page->OnControlClick(FindScreenControl(page->controls, 0x101), nullptr); // 錐形陣
        page->OnControlClick(FindScreenControl(page->controls, 0x110), nullptr); // 死鬥
        page->OnControlClick(FindScreenControl(page->controls, 0x112), nullptr); // cancel
    });
    EXPECT_EQ(ArrivedThroughMarker(), std::vector<uint8_t>{});
    OnClient([&] {
        Win07Window& equipment = *Panel().equipmentPage;
        equipment.OnControlClick(FindScreenControl(equipment.controls, 0x600), nullptr);
        page->OnControlClick(FindScreenControl(page->controls, 0x101), nullptr);
        page->OnControlClick(FindScreenControl(page->controls, 0x110), nullptr);
        page->OnControlClick(FindScreenControl(page->controls, 0x111), nullptr); // OK
        // Nothing changes here before the host's copy comes back.
        EXPECT_EQ(cw->own->officer->Get(L::kFormation), 0);
    });
    ASSERT_TRUE(Settled([](Station2& w) { return w.own->officer->Get(L::kFormation) == 1; }));
    for (Station2* w : {hw.get(), cw.get()})
        EXPECT_EQ(w->own->officer->Get(L::kRetreat), 2);
    EXPECT_EQ(ArrivedThroughMarker(), std::vector<uint8_t>{kSubCommandCode});
}

// The belt: a right press on the potion in the corps page's row and in the belt page sends the
// use-item sub-command; both stations drink it. A potion with strength already full stays.
TEST_F(UnitPanelTwoStation, ABeltItemUsedFromTheCorpsPageAndTheBeltPageIsDrunkOnBothStations) {
    const struct Case {
        const char* what;
        int hp, hpAfter;
        int32_t beltAfter;
    } cases[] = {{"hurt: drunk", 40, 70, 0}, {"whole: kept", 100, 100, kPotion}};
    for (bool corps : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(corps ? "corps page, " : "belt page, ") + c.what);
            for (Station2* w : {hw.get(), cw.get()}) {
                Station& s = w == hw.get() ? *pair.host : *pair.client;
                In(s, w->globals, [&] {
                    w->own->officer->Set(L::kHp, c.hp);
                    w->own->officer->Set(kBelt, kPotion);
                    return 0;
                });
            }
            OnClient([&] {
                Panel().ShowUnits(&list, 0, 0, 0, 0);
                if (corps) {
                    Panel().OnControlClick(FindScreenControl(Panel().controls, 0x100), nullptr);
                    Win29Window& page = *Panel().corpsPage;
                    page.OnControlRightPress(FindScreenControl(page.rowControls[0][0], 0x406), nullptr);
                } else {
                    // The belt page the panel had open comes back with it; else its button opens it.
                    if (!Panel().beltPage->Shown())
                        Panel().OnControlClick(FindScreenControl(Panel().controls, 0x102), nullptr);
                    Win34Window& page = *Panel().beltPage;
                    ASSERT_TRUE(page.Shown());
                    page.OnControlRightPress(FindScreenControl(page.rowControls[0], 0x400), nullptr);
                }
            });
            ASSERT_TRUE(Settled([&](Station2& w) { return w.own->officer->Get(L::kHp) == c.hpAfter; }));
            for (Station2* w : {hw.get(), cw.get()})
                EXPECT_EQ(w->own->officer->Get(kBelt), c.beltAfter);
            EXPECT_EQ(ArrivedThroughMarker(), std::vector<uint8_t>{kSubCommandCode});
            OnClient([&] { Panel().ClosePanel(); });
        }
    }
}

// The skills page: the learned skill's button casts it through the engage command, and both
// stations' troops take it up; a skill not learned sends nothing.
TEST_F(UnitPanelTwoStation, ASkillCastFromTheSkillsPageReachesTheHostAndBothStationsTakeItUp) {
    OnClient([&] {
        Panel().ShowUnits(&list, 0, 0, 0, 0);
        Panel().OnControlClick(FindScreenControl(Panel().controls, 0x101), nullptr);
        Win32Window& page = *Panel().skillsPage;
        ASSERT_TRUE(page.Shown());
        page.OnControlClick(FindScreenControl(page.rowControls[0], 0x501), nullptr); // not learned
    });
    EXPECT_EQ(ArrivedThroughMarker(), std::vector<uint8_t>{});
    OnClient([&] {
        Win32Window& page = *Panel().skillsPage;
        page.OnControlClick(FindScreenControl(page.rowControls[0], 0x500), nullptr);
    });
    // Class 1, slot 0, level 1: the first entry of the skill table.
    ASSERT_TRUE(Settled([](Station2& w) { return w.own->skill == 0 && w.own->state == 1; }));
    EXPECT_EQ(ArrivedThroughMarker(), std::vector<uint8_t>{11});
}

} // namespace
