// Buying a building on the demo battle: the keep's command panel, its building window and a click
// on the game screen, as the player makes them; a camp built so recruits soldiers for the keep.
#include "DemoBattleFixture.h"
#include "DemoCastle.h"
#include "DemoConstruct.h"
#include "DemoNationRamps.h"
#include "DemoUnitPanels.h"

#include "Program/ScreenSettings.h"
#include "Program/StageCalendar.h"
#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "gui/ToggleButton.h"
#include "platform/Present.h"
#include "platform/Surface.h"
#include "records/City.h"
#include "records/InfoText.h"
#include "records/OfficerRecord.h"
#include "stagefiles/SavedRecord.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win14Window.h"
#include "windows/city/Win16Window.h"
#include "windows/city/Win18Window.h"
#include "windows/city/Win98Window.h"
#include "world/BattleMap.h"
#include "world/MapView.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kBuild = 0x10A, kFarm = 0x500;
constexpr int kRecruit = 0x10B, kStock = 0x107, kClose = 0x101;
// The building window's infantry line, the recruiting window's first infantry soldiers.
constexpr int kInfantryLine = 0x508, kInfantry = 0x500;
constexpr int kCampKind = 6, kRecruitRow = 415;
// The command panel's recruit queue, the stock window's soldier slots.
constexpr int kQueueButton = 0x400, kSoldierSlot = 0x410, kHandOut = 0x105;
// The demo's layer cells of a building site: staked earth, foundation stones, timber.
constexpr uint16_t kSiteTiles = 3;

class CityPlotPlacement : public DemoBattleFixture {
protected:
    void SetUp() override {
        DemoBattleFixture::SetUp();
        if (HasFatalFailure()) return;
        ActiveFlag = 1;
        keep = CityNamed("Blue Keep");
        ASSERT_NE(keep, nullptr);
        keep->currentUnit = TroopNamed("Wen Li");
        View()->SelectBuilding(keep);
        ASSERT_TRUE(TheWin98 && TheWin98->command && TheWin98->command->IsOpen());
    }
    void AddFiles(const std::string& where) override {
        std::string error;
        ASSERT_TRUE(WriteDemoUnitPanels(where, error)) << error;
    }
    static MapView* View() { return TheGameController->gameScreen; }
    std::vector<SavedRecord*> Plots() const { return ListValues<SavedRecord>(keep->sites); }

    // BUILD, then a kind's button of the building window.
    static void Choose(int button, int kind) {
        ClickControl(TheWin98->command->Find(kBuild));
        Win18Window* building = TheWin98->command->building;
        ASSERT_NE(building, nullptr);
        ClickControl(building->Find(button));
        ASSERT_EQ(View()->placingBuilding, 1);
        ASSERT_EQ(View()->buildingKind, kind);
    }
    static void ChooseFarm() { Choose(kFarm, 0); }
    // The pointer brought over the cell on the game screen, left there a few frames, then clicked.
    void ClickCell(int x, int y) {
        GameController* c = TheGameController;
        // A plot two columns wide lands on its cell from the middle of the step around it.
        c->mouseX = (x - View()->viewX) * 40;
        c->mouseY = (y - View()->viewY) * 10 + 10;
        c->OnMouse(platform::WM_MOUSEMOVE);
        for (int i = 0; i < 4; ++i)
            Frame();
        c->OnMouse(platform::WM_LBUTTONDOWN);
        c->OnMouse(platform::WM_LBUTTONUP);
        FlushDeferredDeletes();
        Frame();
    }
    void ClickPlot(const SavedRecord& plot) {
        View()->SetViewOrigin(std::max(plot.x - 10, 0), std::max(plot.y - 28, 0) & ~1);
        ClickCell(plot.x, plot.y);
    }
    // The keep left open, the calendar runs at its fastest until the test holds, at most that many
    // days; the troops stand still meanwhile, so the battle does not end first.
    bool RunDaysUntil(int days, const std::function<bool()>& done) {
        // The clock starts once the stage's opening is over.
        for (int f = 0; f < 3000 && TheGameController->running != 1; ++f)
            Frame();
        TheScreenSettings->gameSpeed = 10;
        const int32_t last = TheScreenSettings->month * 30 + TheScreenSettings->day + days;
        for (int step = 0;
             step < 100 * days && !done() && TheScreenSettings->month * 30 + TheScreenSettings->day < last;
             ++step)
            StageCalendarStep();
        return done();
    }
    // Every pixel along the middle row of the control is the window's background.
    static bool ShowsBackground(CityWindow* w, int id) {
        const Widget* b = w->Find(id);
        const platform::Surface* drawn = w->view->surface;
        const platform::Surface* under = w->view->background->surface;
        const int y = (b->rect.top + b->rect.bottom) / 2;
        for (int x = b->rect.left + 2; x < b->rect.right - 2; ++x)
            if (drawn->PixelAt(x, y) != under->PixelAt(x, y)) return false;
        return true;
    }
    static bool HasIcon(CityWindow* w, int id) {
        auto* slot = dynamic_cast<ToggleButton*>(w ? w->Find(id) : nullptr);
        return slot && slot->table != nullptr;
    }

    // With KARDOL_SCREEN_DUMPS naming a folder, the frame over the plot is kept there as a BMP for a
    // person to look at; the keep's panel is opened again afterwards.
    void KeepFrame(const SavedRecord& plot, const char* name) {
        const char* folder = std::getenv("KARDOL_SCREEN_DUMPS");
        if (!folder) return;
        View()->SetViewOrigin(std::max(plot.x - 10, 0), std::max(plot.y - 28, 0) & ~1);
        for (int i = 0; i < 6; ++i)
            Frame();
        platform::DumpLastFrame(std::string(folder) + "/" + name + ".bmp");
        View()->SelectBuilding(keep);
    }

    City* keep = nullptr;
};

// The keep has empty plots; a farm chosen in the building window and placed on one is bought:
// the plot takes the farm, the gold pays its price and the map carries the building's pattern.
// A click off the plots, or with too little gold, buys nothing and ends the placement.
TEST_F(CityPlotPlacement, AFarmIsBoughtOnAPlotAndRefusedOffThePlotsOrWithoutTheGold) {
    ASSERT_GE(Plots().size(), 2u);
    for (SavedRecord* p : Plots())
        EXPECT_LT(p->kind, 0) << p->x << "," << p->y;
    struct Case {
        const char* what;
        int plot;     // the plot clicked, -1 for a cell beside the first
        int32_t gold; // the keep's gold when the click is made
        bool bought;
    };
    const Case cases[] = {
        {"off the plots", -1, 5000, false},
        {"too little gold", 0, MapView::BuildingPrice(0) - 1, false},
        {"first plot", 0, 5000, true},
        {"second plot", 1, 5000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keep->SetInt(CityLayout::kGold, c.gold);
        ChooseFarm();
        const SavedRecord* plot = Plots()[size_t(std::max(c.plot, 0))];
        const int x = plot->x, y = c.plot < 0 ? plot->y + 2 : plot->y;
        const MapCell before = *TheBattleMap->CellAt(plot->x, plot->y);
        View()->SetViewOrigin(std::max(plot->x - 10, 0), std::max(plot->y - 28, 0) & ~1);
        ClickCell(x, y);
        EXPECT_EQ(View()->placingBuilding, 0);
        EXPECT_EQ(plot->kind, c.bought ? 0 : -1);
        EXPECT_EQ(keep->Int(CityLayout::kGold), c.bought ? c.gold - MapView::BuildingPrice(0) : c.gold);
        const MapCell after = *TheBattleMap->CellAt(plot->x, plot->y);
        EXPECT_EQ(after.overlayTile != before.overlayTile || after.layerTile != before.layerTile, c.bought);
    }
}

} // namespace

// The keep has no camp at the stage start, so it recruits nobody. A camp bought on a plot is built
// day by day; then the recruiting window takes the soldiers' price at each click and queues them,
// and they are trained one after another into the keep, where the stock window lists them. Without
// the price in gold the button is closed.
TEST_F(CityPlotPlacement, ACampBuiltOnAPlotRecruitsSoldiersIntoTheKeepForTheirPrice) {
    // The person plays blue, as in single play: the computer neither builds nor hands soldiers out
    // for him.
    TheBattleMap->sideActive[keep->ownerSide] = 0;
    Win13Window* command = TheWin98->command;
    ClickControl(command->Find(kRecruit));
    ASSERT_NE(command->recruiting, nullptr);
    EXPECT_FALSE(command->recruiting->Find(kInfantry)->enabled) << "no camp yet";
    ClickControl(command->recruiting->Find(kClose));
    ASSERT_EQ(command->recruiting, nullptr);
    // With the cheat level set the window opens with every button bright, camp or not.
    CheatLevel = 1;
    ClickControl(command->Find(kRecruit));
    ASSERT_NE(command->recruiting, nullptr);
    for (int n = 0; n < 11; ++n)
        if (Widget* b = command->recruiting->Find(kInfantry + n)) EXPECT_TRUE(b->enabled) << n;
    CheatLevel = 0;
    ClickControl(command->recruiting->Find(kClose));
    ASSERT_EQ(command->recruiting, nullptr);

    const int32_t gold = keep->Int(CityLayout::kGold);
    Choose(kInfantryLine, kCampKind);
    ClickPlot(*Plots()[0]);
    ASSERT_EQ(Plots()[0]->kind, kCampKind);
    EXPECT_EQ(keep->Int(CityLayout::kGold), gold - MapView::BuildingPrice(kCampKind));
    ClickControl(command->building->Find(kClose));
    // Halfway, the plot shows the site's work: staked earth, foundations and timber.
    ASSERT_TRUE(RunDaysUntil(15, [&] { return Plots()[0]->shownStage >= 2; })) << "the work goes on";
    int site = 0;
    for (int y = Plots()[0]->y; y < Plots()[0]->y + 12; ++y)
        for (int x = Plots()[0]->x - 6; x < Plots()[0]->x + 6; ++x)
            if (const MapCell* cell = TheBattleMap->CellAt(x, y))
                site += cell->layerTile >= kSiteTiles && cell->layerTile < kSiteTiles + 3;
    EXPECT_GE(site, 20) << "cells of the plot showing the site";
    KeepFrame(*Plots()[0], "camp-site");
    ASSERT_TRUE(RunDaysUntil(15, [&] { return keep->buildings[kCampKind] > 1000; })) << "the camp stands";
    // It stands on the map as its picture: one cell of its footprint, by the plot, carries the camp's
    // sprite, and the resource store has a picture for it.
    const uint16_t campSprite = uint16_t(democastle::kSpriteCount + kCampKind - 1);
    int carrying = 0;
    for (int y = Plots()[0]->y - 4; y < Plots()[0]->y + 24; ++y)
        for (int x = Plots()[0]->x - 6; x < Plots()[0]->x + 6; ++x)
            if (const MapCell* cell = TheBattleMap->CellAt(x, y)) carrying += cell->overlayTile == campSprite;
    EXPECT_EQ(carrying, 1);
    const std::vector<democonstruct::BuildingSprite> sprites = democonstruct::BuildingSprites();
    const democonstruct::BuildingSprite& camp = sprites[kCampKind - 1];
    EXPECT_GT(camp.picture.width, 40);
    EXPECT_GT(camp.picture.height, 40);
    KeepFrame(*Plots()[0], "camp");

    // The camp flies its owner's pennant. Its cell carries the keep's owner mark; when the keep's
    // land passes to another owner, as a capture passes it, the pennant takes that owner's colours.
    int spriteX = 0, spriteY = 0;
    for (int y = Plots()[0]->y - 4; y < Plots()[0]->y + 24; ++y)
        for (int x = Plots()[0]->x - 6; x < Plots()[0]->x + 6; ++x)
            if (const MapCell* cell = TheBattleMap->CellAt(x, y); cell && cell->overlayTile == campSprite)
                spriteX = x, spriteY = y;
    const auto ownMark = uint8_t(keep->ownerSide + 100);
    ASSERT_EQ(TheBattleMap->CellAt(spriteX, spriteY)->ownerMark, ownMark);
    const int other = keep->ownerSide == 2 ? 3 : 2;
    auto pennantPixels = [&](int nation) {
        View()->SetViewOrigin(std::max(Plots()[0]->x - 10, 0), std::max(Plots()[0]->y - 28, 0) & ~1);
        for (int i = 0; i < 6; ++i)
            Frame();
        const platform::PresentedFrame f = platform::LastPresentedFrame();
        const uint16_t hue = demoramps::Pixel(nation, demoramps::kHueEntry);
        const int sx = (spriteX - View()->viewX) * 40, sy = (spriteY - View()->viewY) * 10;
        int n = 0;
        for (int y = std::max(sy - 140, 0); y < std::min(sy, f.height); ++y)
            for (int x = std::max(sx - 80, 0); x < std::min(sx + 80, f.width); ++x)
                n += f.pixels[size_t(y) * size_t(f.width) + size_t(x)] == hue;
        return n;
    };
    EXPECT_GT(pennantPixels(keep->ownerSide), 40);
    EXPECT_EQ(pennantPixels(other), 0);
    keep->ReassignCellOwner(ownMark, uint16_t(other + 100));
    ASSERT_EQ(TheBattleMap->CellAt(spriteX, spriteY)->ownerMark, other + 100)
        << "the plot is the keep's land";
    EXPECT_GT(pennantPixels(other), 40);
    EXPECT_EQ(pennantPixels(keep->ownerSide), 0);
    keep->ReassignCellOwner(uint16_t(other + 100), ownMark);
    View()->SelectBuilding(keep);

    ClickControl(command->Find(kRecruit));
    Win16Window* recruiting = command->recruiting;
    ASSERT_NE(recruiting, nullptr);
    Widget* infantry = recruiting->Find(kInfantry);
    ASSERT_TRUE(infantry->enabled);
    // Each click pays at once; the last one leaves less gold than a soldier costs.
    keep->SetInt(CityLayout::kGold, 360);
    const int32_t food = keep->Int(CityLayout::kFood), people = keep->Int(CityLayout::kPopulation);
    const int32_t paid[][3] = {
        {240, food - 150, people - 40}, {120, food - 300, people - 80}, {0, food - 450, people - 120}};
    for (const auto& [goldLeft, foodLeft, peopleLeft] : paid) {
        ASSERT_TRUE(infantry->enabled) << goldLeft;
        ClickControl(infantry);
        EXPECT_EQ(keep->Int(CityLayout::kGold), goldLeft);
        EXPECT_EQ(keep->Int(CityLayout::kFood), foodLeft);
        EXPECT_EQ(keep->Int(CityLayout::kPopulation), peopleLeft);
    }
    EXPECT_FALSE(infantry->enabled) << "no gold left for a fourth";
    ClickControl(infantry);
    EXPECT_EQ(keep->trainingQueue.GetCount(), 3) << "a closed button queues nobody";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(command->Find(kQueueButton + i) != nullptr, i < 3) << i;
    ClickControl(recruiting->Find(kClose));

    // As each soldier finishes, the open panel's strip loses his entry.
    std::vector<int> strips;
    int behind = 0;
    ASSERT_TRUE(RunDaysUntil(10, [&] {
        int shown = 0;
        while (command->Find(kQueueButton + shown))
            ++shown;
        if (strips.empty() || strips.back() != shown) strips.push_back(shown);
        behind += shown != keep->trainingQueue.GetCount();
        return keep->reserve.GetCount() == 3;
    }));
    EXPECT_EQ(strips, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(behind, 0) << "steps on which the strip showed another queue than the keep's";
    EXPECT_EQ(keep->trainingQueue.GetCount(), 0);
    EXPECT_EQ(command->Find(kQueueButton), nullptr) << "the queue's strip is empty";
    for (Troop* soldier : ListValues<Troop>(keep->reserve)) {
        ASSERT_NE(soldier->officer, nullptr);
        EXPECT_EQ(soldier->officer->Get(OfficerLayout::kPersonNumber), kRecruitRow);
        EXPECT_EQ(soldier->officer->Name(), "Recruit");
        EXPECT_EQ(soldier->owner, keep->ownerSide);
    }
    ClickControl(command->Find(kStock));
    Win14Window* stock = command->stock;
    ASSERT_NE(stock, nullptr);
    for (int slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(HasIcon(stock, kSoldierSlot + slot), slot < 3) << slot;
        EXPECT_EQ(ShowsBackground(stock, kSoldierSlot + slot), slot >= 3) << slot;
    }
    // The mouse resting on a waiting soldier names him in the tooltip, on the frames after.
    HoverControl(stock->Find(kSoldierSlot + 1));
    EXPECT_EQ(TheInfoText.kind, InfoText::kTroopClass);
    EXPECT_EQ(TooltipLines(), std::vector<std::string>{"Recruit"});
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_EQ(TooltipLines(), std::vector<std::string>{"Recruit"}) << "the box stays while the mouse rests";

    // HAND OUT deals them to the keep's generals, who lead them from then on.
    std::vector<Troop*> recruits = ListValues<Troop>(keep->reserve);
    ClickControl(stock->Find(kHandOut));
    EXPECT_EQ(keep->reserve.GetCount(), 0);
    for (Troop* soldier : recruits) {
        ASSERT_NE(soldier->mainTroop, nullptr);
        EXPECT_TRUE(keep->units.ContainsPtr(uintptr_t(soldier->mainTroop)));
        EXPECT_TRUE(soldier->mainTroop->followers->ContainsPtr(uintptr_t(soldier)));
    }
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_FALSE(HasIcon(stock, kSoldierSlot + slot)) << "the list shows nobody waiting";
        EXPECT_TRUE(ShowsBackground(stock, kSoldierSlot + slot)) << "the emptied slot is drawn empty";
    }
    // The keep closed, its generals and their soldiers are inside again.
    View()->DeselectBuilding(keep);
}
