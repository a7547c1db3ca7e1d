// The demo's blue keep as the stage start builds it: its market has a merchant from the start, a
// save keeps him with his goods, and the market window trades with him through the player's drags;
// the troops and stock window swaps a general's soldiers with the keep's.
#include "DemoBattleFixture.h"
#include "DemoCaravans.h"
#include "DemoUnitPanels.h"

#include "Program/ScreenControls.h"
#include "Program/ScreenSettings.h"
#include "gui/GuiPanel.h"
#include "gui/MouseCursor.h"
#include "records/ItemRecord.h"
#include "records/RecordTables.h"
#include "records/SubCastle.h"
#include "records/TemplateTables.h"
#include "windows/city/SubCastlePanels.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win14Window.h"
#include "windows/city/Win22Window.h"
#include "windows/city/Win98Window.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win07Window.h"
#include "windows/unit/Win99Window.h"
#include "world/MapView.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

using L = OfficerLayout;

constexpr int kMarketButton = 0x101, kStockButton = 0x107, kOpenMarket = 0x107, kCloseMarket = 0x100;
constexpr int kGoods = 0x400, kStock = 0x404, kMerchantFood = 0x420, kCityFood = 0x422;
// The page lays the band out from the middle cell of its grid.
constexpr int kStockSoldier = 0x410, kPageSoldier = 0x416;

class MarketDemo : public DemoBattleFixture {
protected:
    // The demo battle whose stage asks for caravans.
    const char* StageFile() const override { return "stage05.stg"; }
    void AddFiles(const std::string& where) override {
        std::string error;
        ASSERT_TRUE(WriteDemoUnitPanels(where, error)) << error;
        ASSERT_TRUE(WriteDemoStageAs(where, "stage05", democaravans::kStageNumber, nullptr, error)) << error;
    }
    static SubCastle* MarketOf(City* city) {
        for (SubCastle* sc : ListValues<SubCastle>(city->subCastles))
            if (sc->Kind() == 4) return sc;
        return nullptr;
    }
    static std::vector<int32_t> Goods(const Troop* merchant) {
        std::vector<int32_t> out;
        if (merchant && merchant->carried)
            for (int i = 0; i < merchant->carried->GetCount(); ++i)
                out.push_back(int32_t(merchant->carried->GetAt(i)));
        return out;
    }
    static std::vector<int32_t> Stock(City* city) {
        std::vector<int32_t> out;
        for (int i = 0; i < city->ItemStock().GetCount(); ++i)
            out.push_back(int32_t(city->ItemStock().GetAt(i)));
        return out;
    }
    static Win13Window* Command() { return TheWin98 ? TheWin98->command : nullptr; }

    // The keep sends its first general out, as its spawn timer does: a unit of the keep's own.
    Troop* SendOutGeneral() {
        keep = CityNamed("Blue Keep");
        Kingdom* red = KingdomNamed("Blue Banner");
        if (!keep || !red) return nullptr;
        const int before = red->fieldUnits.GetCount();
        keep->RequestSpawnTroop();
        for (int i = before; i < red->fieldUnits.GetCount(); ++i)
            if (auto* t = reinterpret_cast<Troop*>(red->fieldUnits.GetAt(i)); t->ledUnit) return t;
        return nullptr;
    }

    // The keep's command panel, a blue general stationed in its market as an arriving troop is, the
    // market's panel and its trade button.
    Win22Window* OpenMarket() {
        keep = CityNamed("Blue Keep");
        if (!keep) return nullptr;
        market = MarketOf(keep);
        Troop* zhao = SendOutGeneral();
        if (!market || !zhao) return ADD_FAILURE() << "no market or general", nullptr;
        if (!market->RequestTroopEntry(zhao)) return ADD_FAILURE() << "entry refused", nullptr;
        if (market->leader != zhao) return ADD_FAILURE() << "not stationed", nullptr;
        keep->currentUnit = TroopNamed("Wen Li");
        TheGameController->gameScreen->SelectBuilding(keep);
        if (!Command() || !Command()->IsOpen()) return ADD_FAILURE() << "no command panel", nullptr;
        ClickControl(Command()->Find(kMarketButton));
        Win21Window* panel = TheWin98->marketPanel;
        if (!panel || !panel->IsOpen()) return ADD_FAILURE() << "no market panel", nullptr;
        if (!panel->Find(kOpenMarket)->enabled) return ADD_FAILURE() << "trade closed", nullptr;
        ClickControl(panel->Find(kOpenMarket));
        return panel->market;
    }

    // The player's drag: pressed on one slot, the pointer pulled off it, then a click on the other.
    static void Drag(const Widget* from, const Widget* to) {
        ASSERT_TRUE(from && to);
        GameController* c = TheGameController;
        auto moveTo = [c](std::pair<int, int> p) {
            c->mouseX = p.first;
            c->mouseY = p.second;
            c->OnMouse(platform::WM_MOUSEMOVE);
        };
        const auto start = Middle(from);
        // The first move leaves the control the last click held, the second comes over the slot.
        moveTo(start);
        moveTo(start);
        c->OnMouse(platform::WM_LBUTTONDOWN);
        moveTo({start.first + 2, start.second + 1});
        // The drop comes later than a double click would.
        for (int tick = 0; tick < 100 && c->clickCount.load() != 0; ++tick)
            GameTimerProc(0, 0, 0, 0, 0);
        moveTo(Middle(to));
        c->OnMouse(platform::WM_LBUTTONDOWN);
        c->OnMouse(platform::WM_LBUTTONUP);
        FlushDeferredDeletes();
    }

    // A soldier of the page taken up as its slot's drag does, then a click on the other slot.
    static void DragFromPage(Win07Window& page, int slot, const Widget* to) {
        Widget* from = FindScreenControl(page.controls, slot);
        ASSERT_NE(from, nullptr);
        page.OnControlToggle(from, nullptr);
        ClickControl(to);
    }

    // A general of the keep's own list, as the stage start made him from its generals, sent out by
    // the keep as its sorties are. The person plays blue, as in single play: the computer gives his
    // troops no orders of its own.
    Troop* SendOutKeepGeneral(const char* name) {
        keep = CityNamed("Blue Keep");
        market = keep ? MarketOf(keep) : nullptr;
        if (!keep || !market) return ADD_FAILURE() << "no keep or market", nullptr;
        TheBattleMap->sideActive[keep->ownerSide] = 0;
        Troop* general = nullptr;
        for (Troop* t : ListValues<Troop>(keep->units))
            if (t->officer && t->officer->Name() == name) general = t;
        if (!general) return ADD_FAILURE() << name << " is not the keep's", nullptr;
        if (!keep->RequestDeployUnit(general, 0)) return ADD_FAILURE() << "kept in", nullptr;
        TheGameController->CentreViewOnTroop(general, false);
        Frame();
        return general;
    }

    static std::pair<int, int> PointOnTroop(const Troop* t) {
        return PointWhere([t](MapView& v, int32_t k) { return k == 1 && v.hoveredObject == t; });
    }
    static std::pair<int, int> PointOnGround(int32_t kind, const void* place) {
        return PointWhere([kind, place](MapView& v, int32_t k) {
            return k == kind && (place == v.currentCity || place == v.currentSubCastle);
        });
    }
    // Frames of the running stage until the test holds, at most `limit`.
    static bool FramesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i)
            Frame();
        return done();
    }

    City* keep = nullptr;
    SubCastle* market = nullptr;
};

// The stage asks for caravans: the keep's market gets its merchant with the year's goods and food,
// the mill without a market none, and the stage counts one caravan. A saved game loads with the
// same merchant, goods and food: the load does not place him again.
TEST_F(MarketDemo, TheStageStartPlacesTheKeepsMerchantAndASaveKeepsHim) {
    Zu_StageSet* stage = CurrentStageSet();
    EXPECT_EQ(stage->Column(StageBlockLayout::kCaravans), 1);
    City* keep = CityNamed("Blue Keep");
    ASSERT_NE(keep, nullptr);
    SubCastle* market = MarketOf(keep);
    ASSERT_NE(market, nullptr);
    EXPECT_EQ(MarketOf(CityNamed("Blue Mill")), nullptr);
    Troop* merchant = market->keeper;
    ASSERT_NE(merchant, nullptr);
    EXPECT_EQ(merchant->flagWord, 1);
    EXPECT_EQ(merchant->homeCity, keep->id);
    EXPECT_EQ(market->Int(48), 1);
    // The first year's row: sixteen drawn goods of level 1, ten salves and six knives, 5000 to
    // 9000 food in thousands.
    const std::vector<int32_t> goods = Goods(merchant);
    ASSERT_EQ(goods.size(), 32u);
    EXPECT_EQ(std::count(goods.begin(), goods.end(), 241), 10);
    EXPECT_EQ(std::count(goods.begin(), goods.end(), 245), 6);
    for (int32_t item : goods)
        if (item != 241 && item != 245) EXPECT_EQ(ItemColumn(item, ItemLayout::kLevel), 1) << item;
    for (size_t i = 1; i < goods.size(); ++i) {
        const int32_t a = ItemColumn(goods[i - 1], ItemLayout::kCategory),
                      b = ItemColumn(goods[i], ItemLayout::kCategory);
        EXPECT_TRUE(a < b || (a == b && goods[i - 1] <= goods[i]))
            << "sorted by class, then id: " << goods[i - 1] << " " << goods[i];
    }
    const int32_t food = merchant->OfficerValue(L::kMp);
    EXPECT_EQ(food % 1000, 0);
    EXPECT_GE(food, 5000);
    EXPECT_LE(food, 9000);

    ASSERT_EQ(TheGameController->templateTables->SaveGame(6), 1);
    ASSERT_EQ(TheGameController->templateTables->LoadGame(6), 1);
    keep = CityNamed("Blue Keep");
    ASSERT_NE(keep, nullptr);
    market = MarketOf(keep);
    ASSERT_TRUE(market && market->keeper);
    EXPECT_EQ(Goods(market->keeper), goods);
    EXPECT_EQ(market->keeper->OfficerValue(L::kMp), food);
    EXPECT_EQ(CurrentStageSet()->Column(StageBlockLayout::kCaravans), 1);
}

// The market window on the keep: each drag trades at the item's price (selling at half) or at the
// food's, the keep's gold, food and stock and the merchant's goods and food move by it, and the
// window shows the keep's new gold. What the window refuses changes nothing.
TEST_F(MarketDemo, TradesInTheMarketWindowMoveTheKeepsGoldStockAndFood) {
    Win22Window* trade = OpenMarket();
    ASSERT_NE(trade, nullptr);
    ASSERT_EQ(trade->merchant, market->keeper);
    Troop* merchant = market->keeper;
    const int32_t firstGood = Goods(merchant).front(), firstStock = Stock(keep).front();
    const int32_t goodPrice = ItemColumn(firstGood, ItemLayout::kPrice);
    const int32_t stockPrice = ItemColumn(firstStock, ItemLayout::kPrice);
    ASSERT_GT(goodPrice, 0);
    struct Case {
        const char* what;
        int from, to;
        int32_t gold; // the keep's gold before the drag
        int32_t goldAfter, stockChange, goodsChange, foodChange;
    };
    const Case cases[] = {
        {"buy the first good", kGoods, kStock, 1000, 1000 - goodPrice, +1, -1, 0},
        {"sell the first stock item", kStock, kGoods, 1000, 1000 + stockPrice / 2, -1, +1, 0},
        {"a good dearer than the gold", kGoods, kStock, goodPrice - 1, goodPrice - 1, 0, 0, 0},
        {"a good onto the goods", kGoods, kGoods + 1, 1000, 1000, 0, 0, 0},
        {"a stock item onto the stock", kStock, kStock + 1, 1000, 1000, 0, 0, 0},
        {"buy 1000 food", kMerchantFood, kCityFood, 1000, 900, 0, 0, 1000},
        {"sell 1000 food", kCityFood, kMerchantFood, 1000, 1050, 0, 0, -1000},
        {"food the gold cannot pay", kMerchantFood, kCityFood, 99, 99, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keep->SetInt(CityLayout::kGold, c.gold);
        const size_t stock = Stock(keep).size(), goods = Goods(merchant).size();
        const int32_t food = keep->Int(CityLayout::kFood), store = merchant->OfficerValue(L::kMp);
        Drag(trade->Find(c.from), trade->Find(c.to));
        EXPECT_EQ(keep->Int(CityLayout::kGold), c.goldAfter);
        EXPECT_EQ(Stock(keep).size(), stock + size_t(c.stockChange));
        EXPECT_EQ(Goods(merchant).size(), goods + size_t(c.goodsChange));
        EXPECT_EQ(keep->Int(CityLayout::kFood), food + c.foodChange);
        EXPECT_EQ(merchant->OfficerValue(L::kMp), store - c.foodChange);
        if (c.goldAfter != c.gold) EXPECT_EQ(trade->texts[0], std::to_string(c.goldAfter));
        EXPECT_EQ(TheMouseCursor->dragPayload, 0u);
    }
    // The good bought joined the stock, the item sold the goods.
    ClickControl(trade->Find(kCloseMarket));
    EXPECT_EQ(TheWin98->marketPanel->market, nullptr);
}

// The troops and stock window on the keep: a soldier of the general's band dragged from his page
// onto the window waits in the keep, and dragged back he follows the general again; into a keep
// that holds as many soldiers as its scale allows, nobody goes.
TEST_F(MarketDemo, TheStockWindowSwapsAGeneralsSoldiersWithTheKeep) {
    // A general the keep sent out comes back with a band.
    Troop* wen = SendOutGeneral();
    ASSERT_TRUE(keep && wen);
    wen->CreateFollowers();
    keep->RequestTroopEntry(wen);
    keep->currentUnit = wen;
    TheGameController->gameScreen->SelectBuilding(keep);
    ASSERT_TRUE(Command() && Command()->IsOpen());
    ClickControl(Command()->Find(kStockButton));
    Win14Window* stock = Command()->stock;
    ASSERT_NE(stock, nullptr);
    Win05Window& units = *UnitPanel();
    int row = 0;
    while (row < 6 && units.RowTroop(row) != wen)
        ++row;
    ASSERT_LT(row, 6) << "the general back in the keep is listed";
    units.OnControlRightClick(FindScreenControl(units.controls, 0x104 + 2 * row), nullptr);
    Win07Window& page = *units.equipmentPage;
    ASSERT_EQ(page.GetShownTroop(), wen);

    const int band = wen->followers->GetCount(), waiting = keep->reserve.GetCount();
    ASSERT_GT(band, 0);
    DragFromPage(page, kPageSoldier, stock->Find(kStockSoldier));
    EXPECT_EQ(wen->followers->GetCount(), band - 1);
    EXPECT_EQ(keep->reserve.GetCount(), waiting + 1);
    Drag(stock->Find(kStockSoldier), FindScreenControl(page.controls, kPageSoldier));
    EXPECT_EQ(wen->followers->GetCount(), band);
    EXPECT_EQ(keep->reserve.GetCount(), waiting);

    // A full keep: as many soldiers wait as its scale holds.
    std::vector<Troop*> filled;
    while (keep->reserve.GetCount() < CitySoldierCapacity(*keep)) {
        auto* soldier = new Troop(1, 10, 0, 0, int8_t(keep->ownerSide), int16_t(keep->id), 100,
                                  new OfficerRecord(keep->ownerSide, 415));
        keep->reserve.Add(uintptr_t(soldier));
    }
    stock->ScrollTroopList(0, false);
    DragFromPage(page, kPageSoldier, stock->Find(kStockSoldier));
    EXPECT_EQ(wen->followers->GetCount(), band);
    EXPECT_EQ(keep->reserve.GetCount(), CitySoldierCapacity(*keep));
    EXPECT_EQ(TheMouseCursor->dragPayload, 0u);
}

// A general of the keep's own, as the stage start makes him: sent out, he leaves the keep's list;
// picked on the map and sent at the market by a right click, he walks there and takes its command;
// the market's panel, opened by a click on its ground, then opens GOODS and a drag buys a good.
TEST_F(MarketDemo, AKeepGeneralSentToTheMarketCommandsItAndItsGoodsOpen) {
    Troop* gao = SendOutKeepGeneral("Gao Lan");
    ASSERT_NE(gao, nullptr);
    EXPECT_FALSE(keep->units.ContainsPtr(uintptr_t(gao))) << "out on the field, off the keep's list";
    EXPECT_TRUE(KingdomNamed("Blue Banner")->fieldUnits.ContainsPtr(uintptr_t(gao)));
    EXPECT_EQ(gao->garrison, 0);

    MapClick(PointOnTroop(gao), false);
    ASSERT_EQ(TheGameController->selection->GetCount(), 1);
    ASSERT_EQ(reinterpret_cast<Troop*>(TheGameController->selection->First()), gao);
    MapClick(PointOnGround(104, market), true);
    ASSERT_EQ(gao->targetObject, market);
    ASSERT_TRUE(FramesUntil([&] { return market->leader == gao; }, 3000)) << "never stationed";
    EXPECT_EQ(gao->hidden, 1);

    MapClick(PointOnGround(104, market), false);
    Win21Window* panel = TheWin98->marketPanel;
    ASSERT_TRUE(panel && panel->IsOpen());
    ASSERT_EQ(panel->subCastle, market);
    ASSERT_TRUE(panel->Find(kOpenMarket)->enabled) << "GOODS stays closed";
    ClickControl(panel->Find(kOpenMarket));
    Win22Window* trade = panel->market;
    ASSERT_NE(trade, nullptr);
    ASSERT_EQ(trade->merchant, market->keeper);
    const std::vector<int32_t> goods = Goods(market->keeper);
    ASSERT_FALSE(goods.empty());
    const int32_t price = ItemColumn(goods.front(), ItemLayout::kPrice);
    keep->SetInt(CityLayout::kGold, price + 10);
    const size_t stock = Stock(keep).size();
    Drag(trade->Find(kGoods), trade->Find(kStock));
    EXPECT_EQ(keep->Int(CityLayout::kGold), 10);
    EXPECT_EQ(Stock(keep).size(), stock + 1);
    EXPECT_EQ(Stock(keep).back(), goods.front());
    EXPECT_EQ(Goods(market->keeper).size(), goods.size() - 1);
    // The stage runs on with the window open and its commander in place.
    FramesUntil([] { return false; }, 5);
    EXPECT_EQ(panel->market, trade);
    EXPECT_EQ(market->leader, gao);
}

// How often each kingdom's field list names the troop: once while he stands on the map, never
// while a place holds him inside.
int FieldListings(const Troop* t) {
    int n = 0;
    for (Kingdom* k : ListValues<Kingdom>(*TheBattleMap->stageSet->kingdoms))
        for (uintptr_t v = k->fieldUnits.First(); v != 0; v = k->fieldUnits.Next())
            n += v == uintptr_t(t);
    return n;
}

int FieldListings(const std::vector<Troop*>& troops) {
    int n = 0;
    for (const Troop* t : troops)
        n += FieldListings(t);
    return n;
}

std::vector<Troop*> EscortsOf(Troop* t) {
    return t && t->followers ? ListValues<Troop>(*t->followers) : std::vector<Troop*>{};
}

// The market's commander leaves the field list with his escorts when he goes in: the market holds
// them, shows him on its ground while it is open, keeps them through a save, and sends them out
// together; the battle's end frees each of them once (the sanitizer sees to that).
TEST_F(MarketDemo, AMarketsCommanderIsHeldInsideWithHisEscortsThroughASaveAndSentOutWithThem) {
    Troop* gao = SendOutKeepGeneral("Gao Lan");
    ASSERT_NE(gao, nullptr);
    // An escort joins him on the field, as a city's soldier handed to a general does.
    int32_t soldier = 1;
    while (soldier < GeneralTemplateCount && !GeneralTemplate(soldier))
        ++soldier;
    ASSERT_NE(gao->CreateEscort(soldier, TheBattleMap->nextUnitId++), nullptr);
    const std::vector<Troop*> escorts = EscortsOf(gao);
    ASSERT_EQ(escorts.size(), 1u);
    ASSERT_EQ(FieldListings(escorts), 1);
    MapClick(PointOnTroop(gao), false);
    MapClick(PointOnGround(104, market), true);
    ASSERT_TRUE(FramesUntil([&] { return market->leader == gao; }, 3000)) << "never stationed";
    EXPECT_EQ(FieldListings(gao), 0);
    EXPECT_EQ(FieldListings(escorts), 0);
    EXPECT_EQ(gao->hidden, 1);

    // Opened, the market shows him on its ground, a troop of the field; closed, he is inside again.
    TheGameController->gameScreen->DeselectAll();
    MapClick(PointOnGround(104, market), false);
    ASSERT_EQ(TheGameController->selectedSubCastle, market);
    ASSERT_EQ(market->unitsShown, 1);
    EXPECT_EQ(FieldListings(gao), 1);
    EXPECT_EQ(gao->hidden, 0);
    EXPECT_EQ(FieldListings(escorts), 0);
    TheGameController->gameScreen->DeselectSubCastle(market);
    EXPECT_EQ(FieldListings(gao), 0);
    FramesUntil([] { return false; }, 20);
    EXPECT_EQ(market->leader, gao);

    ASSERT_EQ(TheGameController->templateTables->SaveGame(6), 1);
    ASSERT_EQ(TheGameController->templateTables->LoadGame(6), 1);
    keep = CityNamed("Blue Keep");
    ASSERT_NE(keep, nullptr);
    market = MarketOf(keep);
    ASSERT_NE(market, nullptr);
    // The loaded game waits behind its pause picture until P.
    Frame();
    TheGameController->OnChar('p');
    ASSERT_EQ(TheGameController->pauseScreen.load(), 0);
    Troop* loaded = market->leader;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->officer->Name(), "Gao Lan");
    const std::vector<Troop*> loadedEscorts = EscortsOf(loaded);
    EXPECT_EQ(loadedEscorts.size(), escorts.size());
    EXPECT_EQ(FieldListings(loaded), 0);
    EXPECT_EQ(FieldListings(loadedEscorts), 0);

    // Sent out, he and his escorts are the field's, once each.
    ASSERT_EQ(market->RequestDeployUnit(loaded), 1);
    EXPECT_EQ(market->leader, nullptr);
    EXPECT_EQ(FieldListings(loaded), 1);
    EXPECT_EQ(FieldListings(loadedEscorts), int(loadedEscorts.size()));
    FramesUntil([] { return false; }, 20);

    // In again, and left inside when the battle ends as a played one does: the world goes, and
    // he and his escort are freed once, with the market.
    ASSERT_TRUE(market->RequestTroopEntry(loaded));
    EXPECT_EQ(market->leader, loaded);
    EXPECT_EQ(FieldListings(loaded), 0);
    EXPECT_EQ(FieldListings(loadedEscorts), 0);
    TheScreenSettings->battleEnded = 1;
    EXPECT_TRUE(FramesUntil([] { return TheGameController->mode == 0; }, 600));
    EXPECT_EQ(TheBattleMap->stageSet, nullptr);
}

// A general of the keep who marched out comes back on a right click on the keep's ground: he walks
// to it, enters, and is on the keep's list again, which its command panel shows.
TEST_F(MarketDemo, AKeepGeneralWhoMarchedOutIsTheKeepsAgainWhenHeEnters) {
    ReadTheOpening();
    Troop* gao = SendOutKeepGeneral("Gao Lan");
    ASSERT_NE(gao, nullptr);
    const int listed = keep->units.GetCount();
    EXPECT_FALSE(keep->units.ContainsPtr(uintptr_t(gao)));
    // Away from the keep first, by a right click on open ground below him, so the way back is a
    // walk.
    MapClick(PointOnTroop(gao), false);
    // Straight down: the troop panel that his pick opened covers the view's left.
    const int startX = gao->cellX, startY = gao->cellY;
    MapClick(PointWhere([startX, startY](MapView& v, int32_t k) {
                 return k == 0 && v.hitCellX == startX && v.hitCellY >= startY + 8;
             }),
             true);
    ASSERT_TRUE(FramesUntil([&] { return gao->cellY >= startY + 6; }, 2000)) << "he did not walk off";
    ASSERT_FALSE(keep->units.ContainsPtr(uintptr_t(gao)));

    MapClick(PointOnGround(100, keep), true);
    ASSERT_EQ(gao->targetObject, keep);
    ASSERT_TRUE(FramesUntil([&] { return keep->units.ContainsPtr(uintptr_t(gao)); }, 3000)) << "never back";
    EXPECT_EQ(keep->units.GetCount(), listed + 1);
    EXPECT_EQ(gao->homeCity, keep->id);
    EXPECT_EQ(gao->outgoingMark, 0);

    TheGameController->gameScreen->DeselectAll();
    MapClick(PointOnGround(100, keep), false);
    ASSERT_TRUE(Command() && Command()->IsOpen());
    Win05Window& rows = *UnitPanel();
    bool shown = false;
    for (int r = 0; r < 6; ++r)
        shown = shown || rows.RowTroop(r) == gao;
    EXPECT_TRUE(shown) << "the keep's panel lists him";
}

// A save of the fresh stage keeps the keep's generals units of its list: read back, one sent out
// still leaves the list, and the market takes him as its commander.
TEST_F(MarketDemo, ASavedKeepsGeneralsAreStillUnitsOfItsList) {
    ASSERT_EQ(TheGameController->templateTables->SaveGame(6), 1);
    ASSERT_EQ(TheGameController->templateTables->LoadGame(6), 1);
    keep = CityNamed("Blue Keep");
    ASSERT_NE(keep, nullptr);
    ASSERT_GT(keep->units.GetCount(), 0);
    for (Troop* t : ListValues<Troop>(keep->units))
        EXPECT_EQ(t->ledUnit, 1) << t->officer->Name();
    Troop* gao = SendOutKeepGeneral("Gao Lan");
    ASSERT_NE(gao, nullptr);
    EXPECT_FALSE(keep->units.ContainsPtr(uintptr_t(gao)));
    ASSERT_TRUE(market->RequestTroopEntry(gao));
    EXPECT_EQ(market->leader, gao);
}

// The person opens his keep with a click: its generals stand around it, the keep's still and on
// his kingdom's field list. One picked there and sent by a right click onto open ground leaves by
// the keep's next step and walks there; a click off the keep closes it and takes the other in.
TEST_F(MarketDemo, AKeepGeneralPickedBesideTheOpenKeepIsSentOutByARightClick) {
    ReadTheOpening();
    keep = CityNamed("Blue Keep");
    ASSERT_NE(keep, nullptr);
    TheBattleMap->sideActive[keep->ownerSide] = 0;
    Kingdom* red = KingdomNamed("Blue Banner");
    Troop* gao = TroopNamed("Gao Lan");
    Troop* wen = TroopNamed("Wen Li");
    ASSERT_TRUE(red && gao && wen);
    ASSERT_TRUE(keep->units.ContainsPtr(uintptr_t(gao)) && keep->units.ContainsPtr(uintptr_t(wen)));

    MapClick(PointOnGround(100, keep), false);
    ASSERT_EQ(keep->unitsShown, 1);
    for (Troop* t : {gao, wen}) {
        SCOPED_TRACE(std::string(t->officer->Name()));
        EXPECT_EQ(t->hidden, 0);
        EXPECT_TRUE(red->fieldUnits.ContainsPtr(uintptr_t(t)));
        EXPECT_TRUE(keep->units.ContainsPtr(uintptr_t(t)));
    }

    MapClick(PointOnTroop(gao), false);
    ASSERT_EQ(TheGameController->selection->GetCount(), 1);
    ASSERT_EQ(reinterpret_cast<Troop*>(TheGameController->selection->First()), gao);
    const int startX = gao->cellX, startY = gao->cellY;
    const auto below = PointWhere([startX, startY](MapView& v, int32_t k) {
        return k == 0 && v.hitCellX == startX && v.hitCellY >= startY + 8;
    });
    MapClick(below, true);
    ASSERT_TRUE(FramesUntil([&] { return !keep->units.ContainsPtr(uintptr_t(gao)); }, 3000)) << "kept in";
    EXPECT_EQ(gao->garrison, 0);
    EXPECT_TRUE(red->fieldUnits.ContainsPtr(uintptr_t(gao)));
    ASSERT_TRUE(FramesUntil([&] { return gao->cellY >= startY + 6; }, 2000)) << "he did not walk off";

    MapClick(below, false);
    EXPECT_EQ(keep->unitsShown, 0);
    EXPECT_EQ(TheGameController->selectedCity, nullptr);
    EXPECT_EQ(wen->hidden, 1);
    EXPECT_FALSE(red->fieldUnits.ContainsPtr(uintptr_t(wen)));
    EXPECT_TRUE(keep->units.ContainsPtr(uintptr_t(wen)));
    // The one who left is the field's: closing the keep leaves him out.
    EXPECT_EQ(gao->hidden, 0);
    EXPECT_TRUE(red->fieldUnits.ContainsPtr(uintptr_t(gao)));
    EXPECT_FALSE(keep->units.ContainsPtr(uintptr_t(gao)));
}

// Picked beside the open keep and sent at the keep itself, a general stays: the keep drops his
// mark on its next step and he keeps his place around it.
TEST_F(MarketDemo, AKeepGeneralSentAtHisOwnKeepStaysInIt) {
    ReadTheOpening();
    keep = CityNamed("Blue Keep");
    ASSERT_NE(keep, nullptr);
    TheBattleMap->sideActive[keep->ownerSide] = 0;
    Troop* gao = TroopNamed("Gao Lan");
    ASSERT_NE(gao, nullptr);
    MapClick(PointOnGround(100, keep), false);
    ASSERT_EQ(keep->unitsShown, 1);
    MapClick(PointOnTroop(gao), false);
    ASSERT_EQ(reinterpret_cast<Troop*>(TheGameController->selection->First()), gao);
    const int x = gao->cellX, y = gao->cellY;
    MapClick(PointOnGround(100, keep), true);
    ASSERT_EQ(gao->officer->deployMark, 1) << "the order never reached the keep";
    ASSERT_TRUE(FramesUntil([&] { return gao->officer->deployMark == 0; }, 3000)) << "the mark stays";
    FramesUntil([] { return false; }, 50);
    EXPECT_TRUE(keep->units.ContainsPtr(uintptr_t(gao)));
    EXPECT_EQ(gao->garrison, 1);
    EXPECT_EQ(gao->cellX, x);
    EXPECT_EQ(gao->cellY, y);
}

// Picked beside the open keep and sent at its market by a right click on the market's ground, a
// general leaves the keep on its next step, walks to the market and takes its command.
TEST_F(MarketDemo, AKeepGeneralPickedBesideTheOpenKeepTakesTheMarketByARightClick) {
    ReadTheOpening();
    keep = CityNamed("Blue Keep");
    ASSERT_NE(keep, nullptr);
    market = MarketOf(keep);
    ASSERT_NE(market, nullptr);
    TheBattleMap->sideActive[keep->ownerSide] = 0;
    Troop* gao = TroopNamed("Gao Lan");
    ASSERT_NE(gao, nullptr);
    MapClick(PointOnGround(100, keep), false);
    MapClick(PointOnTroop(gao), false);
    ASSERT_EQ(reinterpret_cast<Troop*>(TheGameController->selection->First()), gao);
    // The keep's panels cover the market's ground: the person scrolls the view down first.
    TheGameController->gameScreen->SetViewOrigin(0, 20);
    TheGameController->gameScreen->Redraw();
    ASSERT_TRUE(Command() && Command()->IsOpen() && UnitPanel() && UnitPanel()->panel);
    const Rect* panels[] = {&Command()->view->rect, &UnitPanel()->panel->rect};
    MapView& view = *TheGameController->gameScreen;
    std::pair<int, int> open{-1, -1};
    for (int y = 10; y < 520 && open.first < 0; y += 5)
        for (int x = 10; x < 790 && open.first < 0; x += 5)
            if (std::none_of(std::begin(panels), std::end(panels),
                             [x, y](const Rect* r) { return r->ContainsXY(x, y); }) &&
                view.HitTest(x, y) == 104 && view.currentSubCastle == market)
                open = {x, y};
    MapClick(open, true);
    ASSERT_TRUE(FramesUntil([&] { return !keep->units.ContainsPtr(uintptr_t(gao)); }, 3000)) << "kept in";
    EXPECT_EQ(gao->targetObject, market);
    ASSERT_TRUE(FramesUntil([&] { return market->leader == gao; }, 3000)) << "never stationed";
    EXPECT_EQ(gao->hidden, 1);
}

} // namespace
