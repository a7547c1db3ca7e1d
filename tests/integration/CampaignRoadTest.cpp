// The campaign road as the player walks it, in this process: the demo folder written by its own
// writers, the game's start-up objects, the real front-end screens, and clicks through the
// controller's mouse handler from the main menu to the battle.
#include "DemoBattlePictures.h"
#include "DemoBattleStart.h"
#include "DemoCampaign.h"
#include "DemoCityPanels.h"
#include "DemoFolder.h"
#include "DemoGenerator.h"
#include "DemoStage.h"
#include "DemoUnitPanels.h"

#include "support/HeadlessGame.h"
#include "support/PreparationWalk.h"
#include "support/TempFolder.h"

#include "Program/FrontEndScreens.h"
#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "Program/ScreenControls.h"
#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "gui/GuiPanel.h"
#include "gui/Widget.h"
#include "net/CityValueCommand.h"
#include "net/SubCommands.h"
#include "platform/Messages.h"
#include "platform/Present.h"
#include "records/City.h"
#include "records/FormationTable.h"
#include "records/ItemRecord.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "tests/support/seams/PresentSeams.h"
#include "troops/Troop.h"
#include "windows/WindowHosts.h"
#include "windows/city/PlayerCamp.h"
#include "windows/city/Win22Window.h"
#include "windows/city/Win80Window.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win10Window.h"
#include "windows/unit/Win80_1Window.h"
#include "world/BattleMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kUnitPanelTop = 330 + 36; // the demo's unit panel, moved down during the preparation

class CampaignRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::UseHeadlessGame(folder.path());
        std::string error;
        const std::string where = folder.path().string();
        ASSERT_TRUE(WriteDemoFolder(where, error) && WriteDemoGenerator(where, error) &&
                    WriteDemoStage(where, error) && WriteDemoBattlePictures(where, error) &&
                    WriteDemoUnitPanels(where, error) && WriteDemoCampaign(where, error) &&
                    WriteDemoCityPanels(where, error))
            << error;
        ASSERT_TRUE(StartDemoGame(error)) << error;
        c = TheGameController;
        InstallFrontEndScreens();
    }
    void TearDown() override { TearDownProgram(); }

    void Frames(int n) { testsupport::PlayFrames(c, n); }
    void Click(int x, int y) { testsupport::ClickAndWait(c, x, y); }

    void RightClick(int x, int y) {
        c->mouseX = x;
        c->mouseY = y;
        c->OnMouse(platform::WM_MOUSEMOVE);
        c->OnMouse(platform::WM_RBUTTONDOWN);
        c->OnMouse(platform::WM_RBUTTONUP);
        Frames(2);
    }

    void WalkToThePreparation() { testsupport::WalkToTheCampaignPreparation(c); }

    // Presses the unit panel's row button of the named general.
    void PressRowOf(const char* name) {
        Win05Window* panel = UnitPanel();
        ASSERT_NE(panel, nullptr);
        for (int r = 0; r < 6; ++r)
            if (panel->rows[r] && panel->rows[r]->officer && panel->rows[r]->officer->Name() == name) {
                Click(50, kUnitPanelTop + 38 + 32 * r + 15);
                return;
            }
        FAIL() << name << " is not listed";
    }

    static Troop* Named(LinkList& list, const char* name) {
        for (Troop* t : ListValues<Troop>(list))
            if (t->officer && t->officer->Name() == name) return t;
        return nullptr;
    }
    static bool OnItsCell(Troop* t) {
        for (uintptr_t v = TheBattleMap->FirstObjectAt(t->cellX, t->cellY); v != 0;
             v = TheBattleMap->NextObjectAt())
            if (v == uintptr_t(t)) return true;
        return false;
    }
    static Kingdom* Red() { return CurrentStageSet()->playerKingdom; }
    static City* RedKeep() { return reinterpret_cast<City*>(Red()->cities.GetAt(0)); }
    bool ReadyEnabled() {
        Widget* ready = PreparationWindow()->Control(0x103);
        return ready && ready->enabled;
    }

    testsupport::TempFolder folder;
    GameController* c = nullptr;
};

TEST_F(CampaignRoadTest, TheChosenGeneralsGoToTheBattleAndTheOthersLeaveTheMap) {
    ASSERT_NO_FATAL_FAILURE(WalkToThePreparation());
    City* camp = PlayerCamp();
    // The camp: the profile's gold and soldiers (no earlier camp at an act's first stage) and the
    // player's four generals (the keep's wall captain among them), smallest officer id first.
    EXPECT_EQ(camp->Int(CityLayout::kGold), 1500);
    EXPECT_EQ(camp->Int(CityLayout::kFood), 0);
    EXPECT_EQ(camp->reserve.GetCount(), 14);
    std::vector<std::string> generals;
    for (Troop* t : ListValues<Troop>(camp->units))
        generals.emplace_back(t->officer->Name());
    EXPECT_EQ(generals, (std::vector<std::string>{"Wen Li", "Gao Lan", "Zhao Feng", "Lu Min"}));
    // Each faces the way its place in the castle's rows does; Zhao Feng, who leads a band on the
    // field, turns again as it moves, so only the others are looked at.
    int row = 0;
    for (Troop* t : ListValues<Troop>(camp->units)) {
        SCOPED_TRACE(t->officer->Name());
        if (std::string(t->officer->Name()) != "Zhao Feng") EXPECT_EQ(t->facing, FormationTable[row].facing);
        ++row;
    }
    EXPECT_EQ(c->selectedCity, camp);
    EXPECT_EQ(TheBattleMap->cities[camp->Int(CityLayout::kIndex)], camp);
    const int slot = camp->Int(CityLayout::kIndex);

    // One general must appear; the quota of two is not met until the player picks another.
    EXPECT_STREQ(PreparationWindow()->texts[7], "1/2");
    EXPECT_FALSE(ReadyEnabled());
    PressRowOf("Lu Min");
    EXPECT_STREQ(PreparationWindow()->texts[7], "2/2");
    EXPECT_TRUE(ReadyEnabled());

    Click(710, 492); // READY
    ASSERT_NE(PreparationWindow()->question, nullptr);
    Click(325, 346); // YES
    Frames(2);
    EXPECT_EQ(c->mode, 1) << "battle mode";
    EXPECT_EQ(PreparationWindow(), nullptr);
    EXPECT_EQ(PlayerCamp(), nullptr);
    EXPECT_EQ(TheBattleMap->cities[slot], nullptr);
    EXPECT_EQ(c->selectedCity, RedKeep());

    // The chosen generals stand on the battle map; the one left out is gone from its city.
    for (const char* name : {"Zhao Feng", "Lu Min"}) {
        Troop* t = Named(Red()->fieldUnits, name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->garrison, 0) << name;
        EXPECT_TRUE(OnItsCell(t)) << name;
    }
    EXPECT_EQ(Named(RedKeep()->units, "Wen Li"), nullptr);
    // The camp is kept for the act's next stage.
    EXPECT_GT(std::filesystem::file_size("Virtual23.castle"), 0u);
}

// The camp goes on with the campaign: won, stage 23 gives way to the act window, whose next stage
// builds its camp from the one stage 23 kept, with its gold, soldiers and stock, and adds its own
// profile's.
TEST_F(CampaignRoadTest, TheActsNextStageCarriesTheCampOfTheStageWon) {
    ASSERT_NO_FATAL_FAILURE(WalkToThePreparation());
    City* camp = PlayerCamp();
    // The camp buys an iron sword before the battle: 1500 gold less its price, one item in stock.
    const int32_t item = 1;
    NetCmdAddCityValue(camp, -ItemColumn(item, ItemLayout::kPrice), kCityGold);
    NetCmdListRemove(camp, -1, uint32_t(item));
    const int32_t gold = camp->Int(CityLayout::kGold);
    ASSERT_EQ(gold, 1500 - ItemColumn(item, ItemLayout::kPrice));
    ASSERT_EQ(camp->reserve.GetCount(), 14);
    PressRowOf("Lu Min");
    Click(710, 492); // READY
    Click(325, 346); // YES
    Frames(2);
    ASSERT_EQ(c->mode, 1);

    // Won: the act window again, its next stage marked.
    CurrentStageSet()->result = 1;
    TheScreenSettings->battleEnded = 1;
    // The battle ends once the opening speech is over: the player clicks it away.
    for (int i = 0; i < 200 && c->scene != 4; ++i) {
        if (c->speechBox) Click(400, 300);
        Frames(1);
    }
    ASSERT_EQ(c->scene, 4);
    Click(690, 520); // START the marked stage
    ASSERT_EQ(c->scene, 16);
    ASSERT_EQ(c->campaignStage, 24);
    City* next = PlayerCamp();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Int(CityLayout::kGold), gold + 700);
    EXPECT_EQ(next->Int(CityLayout::kFood), 0);
    EXPECT_EQ(next->reserve.GetCount(), 14 + 4);
    ASSERT_EQ(next->ItemStock().GetCount(), 1);
    EXPECT_EQ(int32_t(next->ItemStock().GetAt(0)), item);
    // The camp stands in a free slot of the city table, its soldiers inside it.
    const int slot = next->Int(CityLayout::kIndex);
    EXPECT_EQ(TheBattleMap->cities[slot], next);
    EXPECT_EQ(next->id, slot + 1);
    for (Troop* t : ListValues<Troop>(next->reserve)) {
        EXPECT_EQ(t->homeCity, next->id);
        EXPECT_EQ(t->inCity, 1);
    }
}

TEST_F(CampaignRoadTest, TheQuotaBoundsTheChoiceAndTheReadyButton) {
    ASSERT_NO_FATAL_FAILURE(WalkToThePreparation());
    const struct {
        const char* press;
        const char* count;
        bool ready;
    } steps[] = {
        {"Zhao Feng", "0/2", false}, // the mark is taken away
        {"Lu Min", "1/2", false},    {"Wen Li", "2/2", true},
        {"Zhao Feng", "2/2", true}, // a third beyond the quota is refused
        {"Wen Li", "1/2", false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.press);
        PressRowOf(s.press);
        EXPECT_STREQ(PreparationWindow()->texts[7], s.count);
        EXPECT_EQ(ReadyEnabled(), s.ready);
    }
    EXPECT_EQ(Named(PlayerCamp()->units, "Zhao Feng")->OfficerValue(OfficerLayout::kMustAppear), 0);
    // A no answer only closes the question.
    PressRowOf("Zhao Feng");
    Click(710, 492);
    ASSERT_NE(PreparationWindow()->question, nullptr);
    Click(455, 346); // NO
    ASSERT_NE(PreparationWindow(), nullptr);
    EXPECT_EQ(PreparationWindow()->question, nullptr);
    EXPECT_EQ(c->mode, 0);
    EXPECT_EQ(c->scene, 16);
    Click(710, 492);
    Click(325, 346); // YES
    EXPECT_EQ(c->mode, 1);
}

} // namespace

namespace {

// The demo's troop list sits at (300, 300); row r's button at (40, 38 + 32 r) of it.
constexpr int kListLeft = 300, kListTop = 300;

TEST_F(CampaignRoadTest, TheGeneralsPageListsTheCandidatesByLevelAndShowsARowsValues) {
    ASSERT_NO_FATAL_FAILURE(WalkToThePreparation());
    Click(710, 78); // GENERALS
    Win80_1Window* page = PreparationWindow()->choicePage;
    ASSERT_NE(page, nullptr);
    // Level 6 before level 5; of the two at level 6 the smaller person number first.
    std::vector<std::string> rows;
    for (Troop* t : page->rows)
        rows.emplace_back(t ? std::string(t->officer->Name()) : "-");
    EXPECT_EQ(rows, (std::vector<std::string>{"Wen Li", "Zhao Feng", "Lu Min", "Gao Lan", "-", "-"}));
    EXPECT_EQ(page->walked, 4);

    RightClick(kListLeft + 50, kListTop + 38 + 32 * 4 + 15); // an empty row
    EXPECT_EQ(page->infoTroop, nullptr);
    RightClick(kListLeft + 50, kListTop + 38 + 32 * 2 + 15);
    EXPECT_EQ(page->infoTroop, page->rows[2]);
    ASSERT_NE(page->infoPage->panel, nullptr);
    EXPECT_EQ(page->infoPage->shown, page->rows[2]);

    Click(710, 78); // GENERALS again closes the page
    EXPECT_EQ(PreparationWindow()->choicePage, nullptr);
    PressRowOf("Lu Min");
    Click(710, 492);
    Click(325, 346);
    EXPECT_EQ(c->mode, 1);
}

// The generals page draws each row's strength bar red whatever the general's share, as long as
// that share: Lu Min, at half his strength, shows half a bar beside the others' whole ones, where
// the camp's own list shows strength in the share's colour.
TEST_F(CampaignRoadTest, TheGeneralsPageDrawsEveryStrengthBarRedAtItsShare) {
    ASSERT_NO_FATAL_FAILURE(WalkToThePreparation());
    Troop* lu = Named(PlayerCamp()->units, "Lu Min");
    ASSERT_NE(lu, nullptr);
    const int32_t maxHp = lu->OfficerValue(OfficerLayout::kMaxHp);
    ASSERT_GT(maxHp, 1);
    lu->officer->Set(OfficerLayout::kHp, maxHp / 2);
    platform::PresentedFrame shown;
    platform::SetPresentObserver([&](const platform::PresentedFrame& f) { shown = f; });
    Click(710, 78); // GENERALS
    Frames(2);
    platform::SetPresentObserver(nullptr);
    Win80_1Window* page = PreparationWindow()->choicePage;
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(shown.layout, 565);
    ASSERT_GT(shown.width, 0);

    constexpr uint16_t kRed = 0xF800;
    for (int r = 0; r < 4; ++r) {
        Troop* t = page->rows[r];
        ASSERT_NE(t, nullptr);
        SCOPED_TRACE(t->officer->Name());
        const Widget* bar = FindScreenControl(page->rowControls[r], 0x201);
        ASSERT_NE(bar, nullptr);
        int left = bar->rect.left, y = (bar->rect.top + bar->rect.bottom) / 2;
        for (const Widget* p = bar->parent; p; p = p->parent) {
            left += p->rect.left;
            y += p->rect.top;
        }
        const int width = bar->rect.right - bar->rect.left;
        ASSERT_GT(width, 10);
        ASSERT_TRUE(left >= 0 && left + width <= shown.width && y >= 0 && y < shown.height);
        int red = 0;
        for (int x = left; x < left + width; ++x)
            red += shown.pixels[size_t(y) * size_t(shown.width) + size_t(x)] == kRed;
        const int share = t->OfficerValue(OfficerLayout::kHp) * 100 / t->OfficerValue(OfficerLayout::kMaxHp);
        EXPECT_EQ(share, t == lu ? (maxHp / 2) * 100 / maxHp : 100);
        EXPECT_EQ(red, share * width / 100);
    }
}

// A right click on a row of the generals page opens the row's information page where the page
// moves it, by (500, 100): it lies whole on the screen and the frame shows it there.
TEST_F(CampaignRoadTest, TheGeneralsPagesInformationShowsOnTheScreen) {
    ASSERT_NO_FATAL_FAILURE(WalkToThePreparation());
    Click(710, 78); // GENERALS
    Win80_1Window* page = PreparationWindow()->choicePage;
    ASSERT_NE(page, nullptr);
    platform::PresentedFrame before, after;
    platform::SetPresentObserver([&](const platform::PresentedFrame& f) { before = f; });
    Frames(4);
    platform::SetPresentObserver([&](const platform::PresentedFrame& f) { after = f; });
    RightClick(kListLeft + 50, kListTop + 38 + 15);
    Frames(4);
    platform::SetPresentObserver(nullptr);
    ASSERT_EQ(page->infoTroop, page->rows[0]);
    ASSERT_NE(page->infoPage->panel, nullptr);
    const Rect& r = page->infoPage->panel->rect;
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, 800);
    EXPECT_LE(r.bottom, 600);
    EXPECT_GT(r.right - r.left, 100);
    EXPECT_GT(r.bottom - r.top, 100);
    ASSERT_EQ(before.width, 800);
    ASSERT_EQ(after.width, 800);
    int changed = 0;
    for (int y = std::max(0, r.top); y < std::min(600, r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(800, r.right); ++x)
            changed +=
                before.pixels[size_t(y) * 800 + size_t(x)] != after.pixels[size_t(y) * 800 + size_t(x)];
    EXPECT_GT(changed, (r.right - r.left) * (r.bottom - r.top) / 2) << "the page is drawn where it lies";
}

// The generals page scrolled by its arrows draws its thumb where its rows stand. No camp of the demo
// has more than six candidates, so five recruits of the demo's own table join the preparation's list
// before the page is opened, as more generals of the player's kingdom would.
TEST_F(CampaignRoadTest, TheGeneralsPagesThumbFollowsItsArrows) {
    ASSERT_NO_FATAL_FAILURE(WalkToThePreparation());
    LinkList& candidates = PreparationWindow()->candidates;
    const int side = PlayerCamp()->ownerSide;
    std::vector<std::unique_ptr<Troop>> recruits;
    for (int i = 0; i < 5; ++i) {
        auto* officer = new OfficerRecord(side, 415);
        ASSERT_FALSE(officer->Name().empty());
        recruits.push_back(std::make_unique<Troop>(officer->Get(OfficerLayout::kSoldierType), 10, 0, 0,
                                                   int8_t(side), int16_t(PlayerCamp()->id), 100, officer));
        candidates.Last();
        candidates.Add(uintptr_t(recruits.back().get()));
    }
    const int count = candidates.GetCount();
    ASSERT_EQ(count, 9);

    // The page's bar: the track from (kListLeft + 294, kListTop + 38), 194 pixels high; the thumb is
    // six ninths of it.
    constexpr int kColumn = kListLeft + 296, kTrackTop = kListTop + 38, kTrackHeight = 194;
    constexpr int kThumbHeight = kTrackHeight * 6 / 9;
    constexpr uint16_t kThumb = 0x5CD4;
    platform::PresentedFrame shown;
    platform::SetPresentObserver([&](const platform::PresentedFrame& f) { shown = f; });
    const auto thumbTop = [&] {
        Frames(2);
        if (shown.width != 800) return -2;
        for (int y = kTrackTop; y < kTrackTop + kTrackHeight; ++y)
            if (shown.pixels[size_t(y) * 800 + size_t(kColumn)] == kThumb) return y;
        return -1;
    };
    Click(710, 78); // GENERALS
    Win80_1Window* page = PreparationWindow()->choicePage;
    ASSERT_NE(page, nullptr);
    const struct {
        int x, y; // the arrow clicked, none for the page as it opens
        int position;
    } steps[] = {{0, 0, 0},
                 {kListLeft + 301, kListTop + 245, 1},
                 {kListLeft + 301, kListTop + 245, 2},
                 {kListLeft + 301, kListTop + 25, 1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.position);
        if (s.x) Click(s.x, s.y);
        EXPECT_EQ(page->rows[0], reinterpret_cast<Troop*>(candidates.GetAt(s.position)))
            << "the rows did not follow the arrow";
        EXPECT_EQ(thumbTop(), kTrackTop + s.position * (kTrackHeight - kThumbHeight) / (count - 6))
            << "the thumb is not where the rows stand";
    }
    platform::SetPresentObserver(nullptr);

    Click(710, 78); // GENERALS again closes the page, before the recruits go
    ASSERT_EQ(PreparationWindow()->choicePage, nullptr);
    for (const auto& t : recruits)
        candidates.RemoveValue(uintptr_t(t.get()));
}

} // namespace
