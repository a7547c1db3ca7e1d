// The campaign camp's market as the player meets it: the demo's campaign walked by clicks from the
// main menu to the preparation, ITEMS opens the camp's market, whose merchant brings the goods the
// stage's profile promises, and a good dragged onto the camp's stock is bought: the camp's gold,
// the goods and the stock move by it and the window's slots show the goods and the stock anew.
// The merchant is the person of the demo's own template row 444.
#include "DemoBattlePictures.h"
#include "DemoCampaign.h"
#include "DemoCityPanels.h"
#include "DemoUnitPanels.h"

#include "support/DemoGameStart.h"
#include "support/PreparationWalk.h"
#include "support/TempFolder.h"

#include "Program/FrontEndScreens.h"
#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "Program/Startup.h"
#include "engine/LinkList.h"
#include "gui/DeferredDelete.h"
#include "gui/GuiPanel.h"
#include "gui/MouseCursor.h"
#include "gui/ToggleButton.h"
#include "platform/Messages.h"
#include "platform/Present.h"
#include "records/City.h"
#include "records/InfoText.h"
#include "records/ItemRecord.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "troops/Troop.h"
#include "windows/city/PlayerCamp.h"
#include "windows/city/Win22Window.h"
#include "windows/city/Win80Window.h"
#include "windows/unit/Win99Window.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kItems = 0x102;
constexpr int kGoods = 0x400, kStock = 0x404; // the first slot of each half
constexpr int32_t kIronSword = 1;             // the profile's good "besides"

class CampMerchantDemo : public ::testing::Test {
protected:
    void SetUp() override {
        startupState = StartupState;
        ASSERT_EQ(
            testsupport::StartGameInDemoFolder(folder.path(), {WriteDemoBattlePictures, WriteDemoUnitPanels,
                                                               WriteDemoCampaign, WriteDemoCityPanels}),
            "");
        c = TheGameController;
        InstallFrontEndScreens();
        ASSERT_NO_FATAL_FAILURE(testsupport::WalkToTheCampaignPreparation(c));
        prep = PreparationWindow();
    }
    void TearDown() override {
        TearDownProgram();
        // The start-up's state is the program's: the suites after this one start from the front
        // end's.
        StartupState = startupState;
    }

    void MoveTo(std::pair<int, int> p) {
        c->mouseX = p.first;
        c->mouseY = p.second;
        c->OnMouse(platform::WM_MOUSEMOVE);
    }
    static std::pair<int, int> Middle(const Widget* w) {
        int x = (w->rect.left + w->rect.right) / 2, y = (w->rect.top + w->rect.bottom) / 2;
        for (const Widget* p = w->parent; p; p = p->parent) {
            x += p->rect.left;
            y += p->rect.top;
        }
        return {x, y};
    }
    static std::pair<int, int> Corner(const Widget* w) {
        int x = w->rect.right, y = w->rect.bottom;
        for (const Widget* p = w->parent; p; p = p->parent) {
            x += p->rect.left;
            y += p->rect.top;
        }
        return {x, y};
    }
    // The player's drag: pressed on one slot, the pointer pulled off it, then a click on the other.
    void Drag(const Widget* from, const Widget* to) {
        ASSERT_TRUE(from && to);
        const auto start = Middle(from);
        // The first move leaves the control the last click held, the second comes over the slot.
        MoveTo(start);
        MoveTo(start);
        c->OnMouse(platform::WM_LBUTTONDOWN);
        MoveTo({start.first + 2, start.second + 1});
        // The drop comes later than a double click would.
        for (int tick = 0; tick < 100 && c->clickCount.load() != 0; ++tick)
            GameTimerProc(0, 0, 0, 0, 0);
        MoveTo(Middle(to));
        c->OnMouse(platform::WM_LBUTTONDOWN);
        c->OnMouse(platform::WM_LBUTTONUP);
        FlushDeferredDeletes();
    }
    static std::vector<int32_t> Items(LinkList* list) {
        std::vector<int32_t> out;
        if (list)
            for (int i = 0; i < list->GetCount(); ++i)
                out.push_back(int32_t(list->GetAt(i)));
        return out;
    }
    // The picture table a slot shows: the item's icon, or none for an empty slot.
    static GuiImage** SlotPicture(Win22Window& w, int slot) {
        auto* b = dynamic_cast<ToggleButton*>(w.Find(slot));
        return b ? b->table : nullptr;
    }
    static GuiImage** ItemPicture(int32_t item) {
        return IconTable(TheWin99 ? TheWin99->GetIconLayout() : nullptr, ItemIconNumber(item));
    }
    // The first four slots of a half (its top row) against the list's first four items.
    static void ExpectRow(Win22Window& w, int first, const std::vector<int32_t>& items, const char* what) {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::string(what) + " slot " + std::to_string(i));
            if (size_t(i) < items.size()) {
                ASSERT_NE(ItemPicture(items[size_t(i)]), nullptr);
                EXPECT_EQ(SlotPicture(w, first + i), ItemPicture(items[size_t(i)]));
            } else {
                EXPECT_EQ(SlotPicture(w, first + i), nullptr);
            }
        }
    }

    testsupport::TempFolder folder;
    GameController* c = nullptr;
    Win80Window* prep = nullptr;
    int32_t startupState = 0;
};

TEST_F(CampMerchantDemo, TheCampsMerchantSellsTheProfilesGoodsThroughTheMarketWindow) {
    prep->OnControlClick(prep->Control(kItems), nullptr);
    FlushDeferredDeletes();
    auto* trade = dynamic_cast<Win22Window*>(prep->itemWindow);
    ASSERT_NE(trade, nullptr);
    City* camp = trade->city;
    ASSERT_EQ(camp, PlayerCamp());
    Troop* merchant = trade->merchant;
    ASSERT_NE(merchant, nullptr) << "the camp's market has no merchant";
    EXPECT_EQ(merchant->OfficerValue(OfficerLayout::kPersonNumber), 444);

    // The profile's goods: two items of level 1 and one iron sword besides.
    const std::vector<int32_t> goods = Items(merchant->carried);
    ASSERT_EQ(goods.size(), 3u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(ItemColumn(goods[i], ItemLayout::kLevel), 1) << goods[i];
    EXPECT_EQ(goods[2], kIronSword);
    ExpectRow(*trade, kGoods, goods, "goods");
    const std::vector<int32_t> stock = Items(&camp->ItemStock());
    ExpectRow(*trade, kStock, stock, "stock");

    // The sword dragged onto the stock is bought at its price.
    const int32_t gold = camp->Int(CityLayout::kGold), price = ItemColumn(kIronSword, ItemLayout::kPrice);
    ASSERT_GT(price, 0);
    ASSERT_GE(gold, price);
    Drag(trade->Find(kGoods + 2), trade->Find(kStock));
    EXPECT_EQ(camp->Int(CityLayout::kGold), gold - price);
    EXPECT_EQ(trade->texts[0], std::to_string(gold - price));
    EXPECT_EQ(Items(merchant->carried), (std::vector<int32_t>{goods[0], goods[1]}));
    std::vector<int32_t> bought = stock;
    bought.push_back(kIronSword);
    EXPECT_EQ(Items(&camp->ItemStock()), bought);
    ExpectRow(*trade, kGoods, Items(merchant->carried), "goods after the trade");
    ExpectRow(*trade, kStock, Items(&camp->ItemStock()), "stock after the trade");
    EXPECT_EQ(TheMouseCursor->dragPayload, 0u);
}

// The pointer resting on a good shows its description with the buying price, on the stock with the
// selling price; drawn a few frames later over the preparation in the window's lower right corner,
// gone once the pointer left the window.
TEST_F(CampMerchantDemo, AnItemUnderThePointerShowsItsDescriptionWithItsPrice) {
    const auto items = Middle(prep->Control(kItems));
    testsupport::ClickAndWait(c, items.first, items.second);
    FlushDeferredDeletes();
    auto* trade = dynamic_cast<Win22Window*>(prep->itemWindow);
    ASSERT_NE(trade, nullptr);
    ASSERT_NE(trade->merchant, nullptr);
    City* camp = trade->city;
    ASSERT_NE(camp, nullptr);
    const std::vector<int32_t> goods = Items(trade->merchant->carried);
    ASSERT_FALSE(goods.empty());
    camp->ItemStock().Add(uintptr_t(kIronSword));
    trade->ShowCityItems(0);
    const std::vector<int32_t> stock = Items(&camp->ItemStock());

    struct Case {
        int slot;
        int32_t item;
        int16_t kind;
        const char* priceWord;
        int32_t price;
    };
    const Case cases[] = {
        {kGoods, goods[0], InfoText::kItemBuying, "\xb6\x52\xbb\xf9",
         ItemColumn(goods[0], ItemLayout::kPrice)},
        {kStock, stock[0], InfoText::kItemSelling, "\xbd\xe6\xbb\xf9",
         ItemColumn(stock[0], ItemLayout::kPrice) / 2},
    };
    testsupport::PlayFrames(c, 2);
    const platform::PresentedFrame before = platform::LastPresentedFrame();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.slot);
        TheInfoText.Clear();
        MoveTo(Middle(trade->Find(k.slot)));
        MoveTo(Middle(trade->Find(k.slot)));
        ASSERT_EQ(TheInfoText.currentObject, ItemTable[k.item]);
        EXPECT_EQ(TheInfoText.kind, k.kind);
        char lines[InfoText::kMaxLines][InfoText::kLineBytes];
        const int n = TheInfoText.ComposeLines(lines);
        ASSERT_GT(n, 0);
        EXPECT_EQ(std::string(lines[n - 1]), std::string(k.priceWord) + std::to_string(k.price));

        // The box is tinted over what the frame showed there before.
        testsupport::PlayFrames(c, 8);
        ASSERT_EQ(TheInfoText.currentObject, ItemTable[k.item]) << "the box closed before it was drawn";
        const platform::PresentedFrame after = platform::LastPresentedFrame();
        ASSERT_EQ(after.width, before.width);
        const ClipRect box = TheInfoText.screen;
        ASSERT_LT(box.left, box.right);
        int changed = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                const size_t at = size_t(y) * size_t(after.width) + size_t(x);
                changed += after.pixels[at] != before.pixels[at];
            }
        EXPECT_GT(changed, (box.right - box.left) * (box.bottom - box.top) / 2);
        // The box sits in the window's lower right corner.
        const auto corner = Corner(trade->view);
        EXPECT_EQ(std::make_pair(box.right, box.bottom), corner);
    }
    // The pointer gone from the window takes the box with it.
    MoveTo({5, 5});
    MoveTo({5, 5});
    testsupport::PlayFrames(c, 2);
    EXPECT_EQ(TheInfoText.currentObject, nullptr);
}

} // namespace
