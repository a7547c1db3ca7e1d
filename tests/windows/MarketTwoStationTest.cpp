// A keep's windows on the client of a two-station battle in this process: each market trade, stock
// swap and recruit goes to the host as its game command, the host applies it and sends it back, and
// both worlds hold it; what a window refuses sends nothing and changes nothing on either station.
#include "CityTestTables.h"
#include "net/RelayPair.h"
#include "support/DemoCopy.h"
#include "troops/TroopFixture.h"

#include "Program/ScreenControls.h"
#include "fuzz/seeds/builders/TestDisplay.h"
#include "gui/DeferredDelete.h"
#include "gui/MouseCursor.h"
#include "net/CityValueCommand.h"
#include "net/SubCommands.h"
#include "net/TroopCommandCodec.h"
#include "net/TroopCommands.h"
#include "net/room/GameCommandTable.h"
#include "records/City.h"
#include "records/ItemRecord.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "records/SubCastle.h"
#include "windows/city/SubCastlePanels.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win14Window.h"
#include "windows/city/Win16Window.h"
#include "windows/city/Win22Window.h"
#include "windows/city/Win98Window.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win07Window.h"
#include "windows/unit/Win99Window.h"
#include "world/MapView.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace nettest;

namespace {

using L = CityLayout;

constexpr int32_t kSword = CityTestTables::kSword, kShield = CityTestTables::kShield;
constexpr int kMarketButton = 0x101, kStockButton = 0x107, kRecruitButton = 0x10B, kOpenMarket = 0x107;
constexpr int kStockSoldier = 0x410, kPageSoldier = 0x416, kSpear = 0x500;

// One station's world: side 1's keep with a sword in stock, a general with two soldiers, a market
// whose merchant sells a shield and keeps 5000 food, a general stationed there, and a spearmen's
// camp. Both stations build it in the same order, so the serials agree.
struct KeepStation {
    std::unique_ptr<trooptest::Battle> battle;
    Globals globals;
    Kingdom* own = nullptr;
    City* keep = nullptr;
    SubCastle* market = nullptr;
    Troop* general = nullptr;

    KeepStation(NetSession& session, bool host) {
        std::lock_guard guard(GlobalsLock());
        battle = std::make_unique<trooptest::Battle>();
        own = battle->AddKingdom(1, true);
        keep = battle->AddCity(own, 20, 40);
        keep->SetText(L::kName, 20, "Red Keep");
        keep->SetInt(L::kScale, 2);
        keep->SetInt(L::kGold, 1000);
        keep->SetInt(L::kFood, 3000);
        keep->SetInt(L::kPopulation, 1900);
        keep->buildings[6] = 1001; // the spearmen's camp stands
        keep->ItemStock().Add(uintptr_t(kSword));
        general = battle->AddTroop(own, 21, 41);
        own->fieldUnits.RemoveValue(uintptr_t(general));
        keep->units.Add(uintptr_t(general));
        keep->currentUnit = general;
        general->officer->Set(OfficerLayout::kTroopCapacity, 8);
        if (!general->followers) general->followers = new LinkList;
        for (int i = 0; i < 2; ++i) {
            auto* soldier =
                new Troop(0, 10, 0, 0, 1, int16_t(keep->id), 0, battle->Officer(1, 1, 2, 415 + 4 * i));
            soldier->leader = soldier->mainTroop = general;
            general->followers->Add(uintptr_t(soldier));
        }
        market = new SubCastle(0);
        market->SetInt(SubCastleLayout::kKind, 4);
        market->cityId = keep->id;
        market->ownerSide = 1;
        keep->subCastles.Add(uintptr_t(market));
        auto* merchant = new Troop(0, 10, 0, 0, 1, int16_t(keep->id), 0, battle->Officer(1, 1, 1, 444));
        merchant->flagWord = 1;
        merchant->carried = new LinkList;
        merchant->carried->Add(uintptr_t(kShield));
        merchant->officer->Set(OfficerLayout::kMp, 5000);
        market->keeper = merchant;
        // The market's commander is held inside, out of the field list, as an entering unit is.
        market->leader = battle->AddTroop(own, 25, 45);
        own->fieldUnits.RemoveValue(uintptr_t(market->leader));
        if (!host) battle->Animations({1});
        globals = TakeStationGlobals(session, host);
    }
    ~KeepStation() {
        std::lock_guard guard(GlobalsLock());
        Use(globals);
        TheNetSession = nullptr;
        battle.reset();
        Use({});
    }

    // What both stations must hold alike: the keep's values and lists, the merchant's, the band.
    std::string Holdings() const {
        std::ostringstream out;
        auto ids = [&out](LinkList* list, bool troops) {
            if (list)
                for (int i = 0; i < list->GetCount(); ++i)
                    out << (troops ? reinterpret_cast<Troop*>(list->GetAt(i))->UnitId()
                                   : uint32_t(list->GetAt(i)))
                        << ",";
            out << ";";
        };
        out << keep->Int(L::kGold) << "/" << keep->Int(L::kFood) << "/" << keep->Int(L::kPopulation)
            << " stock ";
        ids(&keep->ItemStock(), false);
        out << " goods ";
        ids(market->keeper->carried, false);
        out << " store " << market->keeper->OfficerValue(OfficerLayout::kMp) << " band ";
        ids(general->followers, true);
        out << " waiting ";
        ids(&keep->reserve, true);
        return out.str();
    }
};

class MarketTwoStation : public ::testing::Test {
protected:
    void SetUp() override {
        hw = std::make_unique<KeepStation>(pair.host->session, true);
        cw = std::make_unique<KeepStation>(pair.client->session, false);
        for (Station* s : {pair.host.get(), pair.client.get()}) {
            RegisterTroopCommands(s->session.commands);
            RegisterCityCommands(s->session.commands);
            RegisterSubCommands(s->session.commands);
        }
        Receive(*pair.host, *hw, true);
        Receive(*pair.client, *cw, false);
        ASSERT_TRUE(pair.Join());
        OnClient([&] {
            ASSERT_TRUE(testsupport::CopyDemoFolder("."));
            TheMouseCursor = &cursor;
            TheWin99 = new Win99Window(nullptr, nullptr);
            TheWin98 = new Win98Window(nullptr);
            view = std::make_unique<MapView>();
            TheGameController->gameScreen = view.get();
            TheGameController->selectedCity = cw->keep;
            view->currentCity = cw->keep;
            view->SelectBuilding(cw->keep);
            ASSERT_TRUE(TheWin98->command && TheWin98->command->IsOpen());
        });
        ASSERT_EQ(Holdings(*pair.client, *cw), Holdings(*pair.host, *hw));
    }
    void TearDown() override {
        OnClient([&] {
            cw->keep->RemoveUnitFromMap();
            TheGameController->gameScreen = nullptr;
            delete TheWin98;
            TheWin98 = nullptr;
            delete TheWin99;
            TheWin99 = nullptr;
            TheMouseCursor = nullptr;
        });
        pair.CloseSessions();
        cw.reset();
        hw.reset();
    }

    // The station takes the commands in its own world; the host's arrivals are counted by code.
    void Receive(Station& s, KeepStation& w, bool host) {
        std::vector<uint8_t> codes{kSubCommandCode, kCityValueCommand};
        for (uint8_t code = kFirstTroopCommand; code <= kLastTroopCommand; ++code)
            codes.push_back(code);
        ReceiveCounted(s, w.globals, codes, host ? &arrived : nullptr);
    }
    static std::string Holdings(Station& s, KeepStation& w) {
        return In(s, w.globals, [&] { return w.Holdings(); });
    }
    template <class F>
    void OnClient(F f) {
        In(*pair.client, cw->globals, [&] {
            f();
            FlushDeferredDeletes();
            return 0;
        });
    }
    template <class F>
    void OnBoth(F f) {
        In(*pair.host, hw->globals, [&] { return f(*hw), 0; });
        In(*pair.client, cw->globals, [&] { return f(*cw), 0; });
    }
    // What arrived at the host by the time a marker, the client's halt of the stationed general,
    // comes back.
    std::vector<uint8_t> ArrivedThroughMarker() {
        bool marked = false;
        std::vector<uint8_t> codes = ArrivedBeforeHalt(*pair.host, hw->globals, *pair.client, cw->globals,
                                                       cw->market->leader, arrived, marked);
        EXPECT_TRUE(marked);
        return codes;
    }
    // Both stations hold the same again, and it begins with `expected`: a step sends several
    // commands, and the stations agree between them too.
    bool SettledOn(const std::string& expected) {
        return RunUntil({pair.host.get(), pair.client.get()}, [&] {
            const std::string host = Holdings(*pair.host, *hw);
            return host.rfind(expected, 0) == 0 && host == Holdings(*pair.client, *cw);
        });
    }
    // Both stations hold the same again, and it is not what they held before: a step of one command.
    bool SettledApartFrom(const std::string& before) {
        return RunUntil({pair.host.get(), pair.client.get()}, [&] {
            const std::string host = Holdings(*pair.host, *hw);
            return host != before && host == Holdings(*pair.client, *cw);
        });
    }
    static Win13Window& Command() { return *TheWin98->command; }
    static void Click(CityWindow& w, int id) {
        Widget* c = w.Find(id);
        ASSERT_NE(c, nullptr) << std::hex << id;
        w.OnControlClick(c, nullptr);
    }

    CityTestTables tables;
    TestDisplay display{553};
    RelayPair pair;
    std::unique_ptr<KeepStation> hw, cw;
    MouseCursor cursor;
    std::unique_ptr<MapView> view;
    std::vector<uint8_t> arrived;
};

// The market on the client: a buy, a sale and the two food trades reach the host as value and list
// commands and both keeps and both merchants end alike; a good the gold cannot pay, a good dropped
// back on the goods and food the gold cannot pay send nothing.
TEST_F(MarketTwoStation, TradesArriveAtTheHostAndRefusalsSendNothing) {
    Win22Window* trade = nullptr;
    OnClient([&] {
        Click(Command(), kMarketButton);
        ASSERT_TRUE(TheWin98->marketPanel && TheWin98->marketPanel->IsOpen());
        Click(*TheWin98->marketPanel, kOpenMarket);
        trade = TheWin98->marketPanel->market;
    });
    ASSERT_NE(trade, nullptr);
    struct Case {
        const char* what;
        int from, to;
        int32_t gold;      // both keeps' gold before the drag
        const char* after; // both stations' holdings after it, or nullptr: unchanged
    };
    const Case cases[] = {
        {"buy the shield", 0x400, 0x404, 1000, "960/3000/1900 stock 300,301,; goods ; store 5000"},
        {"sell the sword", 0x404, 0x400, 960, "997/3000/1900 stock 301,; goods 300,; store 5000"},
        {"buy 1000 food", 0x420, 0x422, 997, "897/4000/1900 stock 301,; goods 300,; store 4000"},
        {"sell 1000 food", 0x422, 0x420, 897, "947/3000/1900 stock 301,; goods 300,; store 5000"},
        {"a good the gold cannot pay", 0x400, 0x404, 74, nullptr},
        {"a good dropped on the goods", 0x400, 0x401, 947, nullptr},
        {"food the gold cannot pay", 0x420, 0x422, 99, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OnBoth([&](KeepStation& w) { w.keep->SetInt(L::kGold, c.gold); });
        const std::string before = Holdings(*pair.host, *hw);
        OnClient([&] {
            trade->OnControlToggle(trade->Find(c.from), nullptr);
            trade->OnControlClick(trade->Find(c.to), nullptr);
        });
        if (c.after) {
            ASSERT_TRUE(SettledOn(c.after)) << Holdings(*pair.host, *hw);
            EXPECT_FALSE(ArrivedThroughMarker().empty());
        } else {
            EXPECT_TRUE(ArrivedThroughMarker().empty());
            EXPECT_EQ(Holdings(*pair.host, *hw), before);
            EXPECT_EQ(Holdings(*pair.client, *cw), before);
        }
    }
}

// The troops and stock window on the client: a soldier of the general's band handed to the keep and
// taken back arrives at the host each time and both stations hold the same band and waiting list;
// into a keep at its capacity nobody goes and nothing is sent.
TEST_F(MarketTwoStation, StockSwapsArriveAtTheHostAndAFullKeepRefuses) {
    Win14Window* stock = nullptr;
    Win07Window* page = nullptr;
    OnClient([&] {
        Click(Command(), kStockButton);
        stock = Command().stock;
        Win05Window& units = *TheWin99->GetPanel();
        ASSERT_EQ(units.RowTroop(0), cw->general);
        units.OnControlRightClick(FindScreenControl(units.controls, 0x104), nullptr);
        page = units.equipmentPage;
    });
    ASSERT_TRUE(stock && page);
    auto pageSlot = [&] { return FindScreenControl(page->controls, kPageSoldier); };

    std::string before = Holdings(*pair.host, *hw);
    OnClient([&] {
        page->OnControlToggle(pageSlot(), nullptr);
        stock->OnControlClick(stock->Find(kStockSoldier), nullptr);
    });
    ASSERT_TRUE(SettledApartFrom(before));
    EXPECT_FALSE(ArrivedThroughMarker().empty());
    OnBoth([](KeepStation& w) {
        EXPECT_EQ(w.general->followers->GetCount(), 1);
        EXPECT_EQ(w.keep->reserve.GetCount(), 1);
    });

    before = Holdings(*pair.host, *hw);
    OnClient([&] {
        stock->OnControlToggle(stock->Find(kStockSoldier), nullptr);
        page->OnControlClick(pageSlot(), nullptr);
    });
    ASSERT_TRUE(SettledApartFrom(before));
    EXPECT_FALSE(ArrivedThroughMarker().empty());
    OnBoth([](KeepStation& w) {
        EXPECT_EQ(w.general->followers->GetCount(), 2);
        EXPECT_EQ(w.keep->reserve.GetCount(), 0);
    });

    // The keep filled to its capacity on both stations alike.
    OnBoth([](KeepStation& w) {
        while (w.keep->reserve.GetCount() < CitySoldierCapacity(*w.keep))
            w.keep->reserve.Add(uintptr_t(
                new Troop(0, 10, 0, 0, 1, int16_t(w.keep->id), 0, w.battle->Officer(1, 1, 2, 415))));
    });
    OnClient([&] { stock->ScrollTroopList(0, false); });
    before = Holdings(*pair.host, *hw);
    OnClient([&] {
        page->OnControlToggle(pageSlot(), nullptr);
        stock->OnControlClick(stock->Find(kStockSoldier), nullptr);
    });
    EXPECT_TRUE(ArrivedThroughMarker().empty());
    EXPECT_EQ(Holdings(*pair.host, *hw), before);
    EXPECT_EQ(Holdings(*pair.client, *cw), before);
}

// Recruiting on the client: the spearman's price leaves both keeps; without the gold for another,
// the click sends nothing.
TEST_F(MarketTwoStation, ARecruitsPriceArrivesAtTheHostAndWithoutTheGoldNothingIsSent) {
    Win16Window* recruiting = nullptr;
    OnClient([&] {
        Click(Command(), kRecruitButton);
        recruiting = Command().recruiting;
    });
    ASSERT_NE(recruiting, nullptr);
    OnClient([&] { Click(*recruiting, kSpear); });
    ASSERT_TRUE(SettledOn("950/2980/1890 ")) << Holdings(*pair.host, *hw);
    EXPECT_FALSE(ArrivedThroughMarker().empty());
    OnClient([&] { EXPECT_EQ(cw->keep->trainingQueue.GetCount(), 1); });

    OnBoth([](KeepStation& w) { w.keep->SetInt(L::kGold, 49); });
    const std::string poor = Holdings(*pair.host, *hw);
    OnClient([&] {
        recruiting->RefreshButtons();
        Click(*recruiting, kSpear);
    });
    EXPECT_TRUE(ArrivedThroughMarker().empty());
    EXPECT_EQ(Holdings(*pair.host, *hw), poor);
    EXPECT_EQ(Holdings(*pair.client, *cw), poor);
    OnClient([&] { EXPECT_EQ(cw->keep->trainingQueue.GetCount(), 1); });
}

} // namespace
