// The demo stage's items as the stage start builds them and as a player meets them through the main
// window's procedure: the red general's charm and potion, the archer's skill, and the item lying in
// the grass, drawn from the item icon set, walked over and picked up, and dropped back from the belt.
#include "DemoUnitItems.h"
#include "DemoBattlePlay.h"

#include "Program/ScreenControls.h"
#include "engine/AviClipManager.h"
#include "engine/AviSystem.h"
#include "engine/DisplayDevice.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "gui/Button.h"
#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "gui/MouseCursor.h"
#include "gui/ToggleButton.h"
#include "gui/Widget.h"
#include "platform/Present.h"
#include "platform/Surface.h"
#include "records/ItemRecord.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "troops/Troop.h"
#include "windows/WindowHosts.h"
#include "windows/unit/UnitRecords.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win07Window.h"
#include "windows/unit/Win32Window.h"
#include "windows/unit/Win34Window.h"
#include "windows/unit/Win99Window.h"
#include "world/BattleMap.h"
#include "world/MapObject.h"
#include "world/MapView.h"
#include "world/Zu_SkillEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using L = OfficerLayout;

constexpr uint32_t kIconColumn = 24; // "圖對應"

class DemoUnitItemsTest : public DemoBattlePlay {
protected:
    DemoUnitItemsTest() { unitWindows = true; }
    using DemoBattlePlay::OnScreen;

    static Troop* General(const char* name) {
        for (int side : {1, 2})
            for (Troop* t : Generals(side))
                if (t->officer->Name() == name) return t;
        return nullptr;
    }
    static int32_t Slot(const Troop* t, int slot) { return t->officer->Get(L::kWeapon + 4 * uint32_t(slot)); }
    // The ground item's middle on the game screen, as the last frame drew it.
    static std::pair<int, int> OnScreen(const MapObject* o) {
        const MapView* v = TheGameController->gameScreen;
        return {o->drawnLeft + o->icon->width / 2 - v->viewX * 40,
                o->drawnTop + o->icon->height / 2 - v->viewY * 10};
    }
    // The troop in view, boxed as a player draws the box, and the frames that show the panel.
    void Box(const Troop* t) {
        TheGameController->CentreViewOnTroop(t, false);
        Frame();
        Frame();
        BoxAround(t);
        PresentTwice();
    }
    void PresentTwice() {
        const uint64_t presented = platform::PresentCount();
        for (int i = 0; i < 60 && platform::PresentCount() < presented + 2; ++i)
            Frame();
    }
    static MapObject* GroundItem() {
        return TheBattleMap->GetCellObject(demounititems::kGroundX, demounititems::kGroundY);
    }
    // The movies drawn on the screen from here on, and Lu Min boxed with his unit panel showing.
    Troop* LuMinBoxedForMovies() {
        TheAviClipManager.CloseAll();
        TheAviSystem.SetTarget(GetDirectDraw(), GetBackSurface(), nullptr);
        Troop* lu = General("Lu Min");
        if (!lu) return nullptr;
        Box(lu);
        return lu;
    }
};

// The stage start gives the red spearman general his charm (its bonus counted) and the potion on
// his belt, the archer general a skill and the mana to cast it, and lays the ground item in its cell
// on open ground.
TEST_F(DemoUnitItemsTest, TheStageStartCarriesTheItemsAndTheSkill) {
    Troop* zhao = General("Zhao Feng");
    Troop* lu = General("Lu Min");
    ASSERT_TRUE(zhao && lu);
    EXPECT_NE(Slot(zhao, 3), 0);
    EXPECT_GT(zhao->officer->Get(L::kCharm), 0); // the charm's bonus, on a base of nothing
    EXPECT_EQ(Slot(zhao, 6), demounititems::kPotion);
    EXPECT_EQ(ItemColumn(demounititems::kPotion, ItemLayout::kCategory), 7);
    // The potion and the charm fit where the panels put them.
    EXPECT_EQ(Win99Window::FitEquipSlot(zhao, Slot(zhao, 3), -1), 3 + 1);
    int learned = 0;
    for (int s = 0; s < 8; ++s)
        learned += lu->officer->Get(L::kSkills + 4 * uint32_t(s)) != 0;
    EXPECT_GT(learned, 0);
    EXPECT_GT(lu->officer->Get(L::kMp), 0);

    MapObject* item = GroundItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->itemId, demounititems::kGroundItem);
    EXPECT_EQ(TheBattleMap->mapItems->GetCount(), 1);
    EXPECT_NE(item->icon, nullptr);
}

// One item, two pictures of the one icon set: on the map the item's icon number n names picture
// n - 1, in a slot button the group of four from picture 4 (n - 1) + 1; the demo's set gives the
// item the same look in both places. The frame shows each where it is drawn, and not its neighbour.
TEST_F(DemoUnitItemsTest, TheMapAndTheSlotsDrawAnItemFromItsOwnPicturesOfTheIconSet) {
    Troop* zhao = General("Zhao Feng");
    ASSERT_NE(zhao, nullptr);
    GuiLayout* icons = TheWin99->GetIconLayout();
    ASSERT_NE(icons, nullptr);
    MapObject* item = GroundItem();
    ASSERT_NE(item, nullptr);
    TheGameController->gameScreen->SetViewOrigin(item->cellX - 10, 2 * item->cellY - 28);
    PresentTwice();
    platform::PresentedFrame frame = platform::LastPresentedFrame();
    ASSERT_EQ(frame.layout, 565);
    auto pixel = [&](int x, int y) { return frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)]; };
    const int32_t n = ItemColumn(item->itemId, kIconColumn);
    ASSERT_GE(n, 1);
    const GuiImage* mapPicture = icons->elements[n - 1];
    ASSERT_TRUE(mapPicture && mapPicture->surface);
    EXPECT_EQ(item->icon, mapPicture);
    const auto [x, y] = OnScreen(item);
    // A point of the item's drawing where the next icon number's picture differs from it.
    const GuiImage* next = icons->elements[n];
    ASSERT_TRUE(next && next->surface);
    int px = -1, py = -1;
    for (int v = 2; v < mapPicture->height - 2 && px < 0; ++v)
        for (int u = 2; u < mapPicture->width - 2 && px < 0; ++u)
            if (mapPicture->surface->PixelAt(u, v) != next->surface->PixelAt(u, v)) px = u, py = v;
    ASSERT_GE(px, 0) << "the item's picture is the next icon's";
    const int dx = px - mapPicture->width / 2, dy = py - mapPicture->height / 2;
    EXPECT_EQ(pixel(x + dx, y + dy), mapPicture->surface->PixelAt(px, py));
    EXPECT_NE(pixel(x + dx, y + dy), next->surface->PixelAt(px, py));

    // The charm in his boots slot, on the equipment page.
    Box(zhao);
    Win05Window* panel = UnitPanel();
    ASSERT_TRUE(panel && panel->Shown());
    ASSERT_EQ(panel->RowTroop(0), zhao);
    panel->OnControlRightClick(FindScreenControl(panel->controls, 0x104), nullptr);
    Win07Window* page = panel->equipmentPage;
    ASSERT_EQ(page->GetShownTroop(), zhao);
    PresentTwice();
    frame = platform::LastPresentedFrame();
    const int32_t charm = ItemColumn(Slot(zhao, 3), kIconColumn);
    ASSERT_GE(charm, 1);
    const Rect boots = ScreenRect(FindScreenControl(page->controls, 0x403));
    const GuiImage* normal = icons->elements[4 * (charm - 1) + 1];
    ASSERT_TRUE(normal && normal->surface);
    EXPECT_EQ(pixel(boots.left + 3, boots.top + 3), normal->surface->PixelAt(3, 3));
    // Not the last picture of the group before, which a count from 4 (k - 1) would take.
    EXPECT_NE(pixel(boots.left + 3, boots.top + 3), icons->elements[4 * (charm - 1)]->surface->PixelAt(3, 3));
}

// The player orders his general across the ground item with the right button; walking over it, the
// general takes it into his belt and it leaves the map. Dragged from the belt page onto the map it
// lies beside him again and leaves the belt.
TEST_F(DemoUnitItemsTest, AGeneralWalkingOverTheGroundItemTakesItIntoHisBeltAndDropsItBackOnTheMap) {
    Troop* zhao = General("Zhao Feng");
    ASSERT_NE(zhao, nullptr);
    MapObject* item = GroundItem();
    ASSERT_NE(item, nullptr);
    // Nothing on his belt but the potion: the item comes into the next slot.
    ASSERT_EQ(Slot(zhao, 7), 0);
    Box(zhao);
    const std::vector<Troop*> selected = Selected();
    ASSERT_NE(std::find(selected.begin(), selected.end(), zhao), selected.end());
    // A point three rows beyond the item: his road runs over it, and he takes it as he leaves its
    // cell (an item is taken from a cell beside the one he steps into).
    const auto [x, y] = OnScreen(item);
    Click(x, y - 60, platform::WM_RBUTTONDOWN, platform::WM_RBUTTONUP);
    for (int i = 0; i < 1500 && Slot(zhao, 7) == 0; ++i) {
        Frames(1);
        // Blue's bands fight him on the way: he keeps his strength and his order.
        zhao->officer->Set(L::kHp, zhao->officer->Get(L::kMaxHp));
        if (i % 200 == 199 && Slot(zhao, 7) == 0) {
            TheGameController->CentreViewOnTroop(zhao, false);
            Frame();
            if (MapObject* still = GroundItem()) {
                const auto [ix, iy] = OnScreen(still);
                Click(ix, iy - 60, platform::WM_RBUTTONDOWN, platform::WM_RBUTTONUP);
            }
        }
    }
    ASSERT_EQ(Slot(zhao, 7), demounititems::kGroundItem);
    EXPECT_EQ(GroundItem(), nullptr);
    EXPECT_EQ(TheBattleMap->mapItems->GetCount(), 0);

    // The belt page from the panel's button, the item pressed on it and let go over the map.
    Box(zhao);
    Win05Window* panel = UnitPanel();
    ASSERT_TRUE(panel && panel->Shown());
    ASSERT_EQ(panel->RowTroop(0), zhao);
    if (!panel->beltPage->Shown()) {
        const Rect button = ScreenRect(FindScreenControl(panel->controls, 0x102));
        Click((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    }
    ASSERT_TRUE(panel->beltPage->Shown());
    const Rect slot = ScreenRect(FindScreenControl(panel->beltPage->rowControls[0], 0x401));
    const int sx = (slot.left + slot.right) / 2, sy = (slot.top + slot.bottom) / 2;
    const auto [gx, gy] = OnScreen(zhao);
    Pointer(platform::WM_MOUSEMOVE, sx, sy);
    Frame();
    Pointer(platform::WM_LBUTTONDOWN, sx, sy);
    // Dragged off its button, the item rides on the cursor.
    Pointer(platform::WM_MOUSEMOVE, gx, gy - 60);
    Frame();
    ASSERT_EQ(TheMouseCursor->dragPayload, uintptr_t(demounititems::kGroundItem));
    Pointer(platform::WM_LBUTTONUP, gx, gy - 60);
    Frames(2);
    EXPECT_EQ(Slot(zhao, 7), 0);
    ASSERT_EQ(TheBattleMap->mapItems->GetCount(), 1);
    auto* dropped = reinterpret_cast<MapObject*>(TheBattleMap->mapItems->GetAt(0));
    EXPECT_EQ(dropped->itemId, demounititems::kGroundItem);
    EXPECT_LE(std::abs(dropped->cellX - zhao->cellX), 1);
    EXPECT_LE(std::abs(dropped->cellY - zhao->cellY), 1);
    EXPECT_EQ(TheBattleMap->GetCellObject(dropped->cellX, dropped->cellY), dropped);
    EXPECT_EQ(TheMouseCursor->dragPayload, 0u);
}

} // namespace

namespace {

// The archer general's skill cast from the skills page: the page's button shows the skill and is
// open, the click sets him casting it, and the cast spends its skill points.
TEST_F(DemoUnitItemsTest, TheArchersSkillCastFromTheSkillsPageIsTakenUpAndSpent) {
    Troop* lu = General("Lu Min");
    ASSERT_NE(lu, nullptr);
    Box(lu);
    Win05Window* panel = UnitPanel();
    ASSERT_TRUE(panel && panel->Shown());
    ASSERT_EQ(panel->RowTroop(0), lu);
    const Rect skills = ScreenRect(FindScreenControl(panel->controls, 0x101));
    // The panel's buttons stand on the screen at rest: the frame shows the button's own normal
    // picture (a button draws itself only when its state changes).
    const platform::PresentedFrame frame = platform::LastPresentedFrame();
    const GuiImage* face = panel->layout->elements[panel->layout->pictureButtonFirst + 4 * 1];
    ASSERT_TRUE(face && face->surface);
    int same = 0;
    for (int x = skills.left + 2; x < skills.right - 2; ++x) {
        const int y = (skills.top + skills.bottom) / 2;
        same += frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)] ==
                face->surface->PixelAt(x - skills.left, y - skills.top);
    }
    EXPECT_EQ(same, skills.right - skills.left - 4);
    Click((skills.left + skills.right) / 2, (skills.top + skills.bottom) / 2);
    ASSERT_TRUE(panel->skillsPage->Shown());
    Widget* first = FindScreenControl(panel->skillsPage->rowControls[0], 0x500);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->enabled, 1);
    const int32_t level = unitrec::SkillLevel(lu, 0);
    ASSERT_GT(level, 0);
    const int32_t index = unitrec::SkillIndex(lu->OfficerValue(L::kClass), 0, level);
    const int32_t mp = lu->officer->Get(L::kMp);
    const Rect button = ScreenRect(first);
    Click((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    EXPECT_EQ(lu->skill, index);
    for (int i = 0; i < 600 && lu->officer->Get(L::kMp) == mp; ++i)
        Frames(1);
    EXPECT_EQ(lu->officer->Get(L::kMp), mp - unitrec::SkillValue(index, unitrec::kSkillCost));
}

// While a skill cast from the skills page runs, the page's skills wait for it: the launch shows its
// buttons shut, and the movie's end opens them again. The movie plays over frames once the game's
// start-up has handed the movies the screen's layout.
TEST_F(DemoUnitItemsTest, TheSkillsPageIsShutFromTheSkillsLaunchUntilItsMovieLetsGo) {
    Troop* lu = LuMinBoxedForMovies();
    ASSERT_NE(lu, nullptr);
    Win05Window* panel = UnitPanel();
    ASSERT_TRUE(panel && panel->Shown());
    const Rect skills = ScreenRect(FindScreenControl(panel->controls, 0x101));
    Click((skills.left + skills.right) / 2, (skills.top + skills.bottom) / 2);
    ASSERT_TRUE(panel->skillsPage->Shown());
    auto* first = dynamic_cast<Button*>(FindScreenControl(panel->skillsPage->rowControls[0], 0x500));
    ASSERT_TRUE(first && first->table);
    ASSERT_EQ(first->enabled, 1);
    // Of the pixels picture n of the button paints, how many the last presented frame shows.
    const Rect at = ScreenRect(first);
    auto showing = [&](int n) {
        const platform::Surface* picture = first->table[n] ? first->table[n]->surface : nullptr;
        const platform::PresentedFrame frame = platform::LastPresentedFrame();
        int painted = 0, shown = 0;
        for (int y = at.top; picture && y < at.bottom; ++y)
            for (int x = at.left; x < at.right; ++x) {
                const uint16_t p = picture->PixelAt(x - at.left, y - at.top);
                if (p == 0) continue;
                ++painted;
                shown += frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)] == p;
            }
        return std::pair{painted, shown};
    };
    Click((at.left + at.right) / 2, (at.top + at.bottom) / 2);
    // Off the button, so that it shows its resting pictures.
    Pointer(platform::WM_MOUSEMOVE, at.left - 60, at.top - 60);
    for (int i = 0; i < 300 && !lu->skillLaunched; ++i) {
        ASSERT_EQ(first->enabled, 1) << "shut before the launch, frame " << i;
        Frames(1);
    }
    ASSERT_NE(lu->skillLaunched, 0) << "the skill was never launched";
    ASSERT_EQ(lu->casting, 1) << "the movie let go in the launch's own frame";
    PresentTwice();
    EXPECT_EQ(first->enabled, 0);
    const auto [painted, shut] = showing(first->disabledIndex);
    ASSERT_GT(painted, 100);
    EXPECT_EQ(shut, painted) << "the frame does not show the button shut";
    EXPECT_LT(showing(first->normalIndex).second, painted / 2) << "the shut picture looks like the open one";

    const int32_t index = lu->skill;
    for (int i = 0; i < 3000 && lu->casting; ++i)
        Frames(1);
    ASSERT_EQ(lu->casting, 0) << "the movie never let go";
    PresentTwice();
    const bool affordable = lu->officer->Get(L::kMp) >= unitrec::SkillValue(index, unitrec::kSkillCost);
    ASSERT_TRUE(affordable) << "the test needs skill points for a second cast";
    EXPECT_EQ(first->enabled, 1);
    const auto [again, open] = showing(first->normalIndex);
    EXPECT_EQ(open, again) << "the frame does not show the button open again";
    TheAviClipManager.CloseAll();
    TheAviSystem.target = {};
}

// A skill cast from the skills page is seen where it lands: the skill's movie joins the map's
// effect list with the caster, and the drawn frames show its fire on the map until it has played.
// The movies draw once the game's start-up has handed them the screen's layout (the battle's
// opening had none, so the clips it looked for are forgotten).
TEST_F(DemoUnitItemsTest, ASkillCastFromTheSkillsPageShowsItsMovieOnTheMap) {
    Troop* lu = LuMinBoxedForMovies();
    ASSERT_NE(lu, nullptr);
    Win05Window* panel = UnitPanel();
    ASSERT_TRUE(panel && panel->Shown());
    // Fire: strong red, some green, little blue, above the panels (the movie is blended in).
    auto fire = [] {
        const platform::PresentedFrame f = platform::LastPresentedFrame();
        int n = 0;
        for (int y = 0; y < 330; ++y)
            for (int x = 0; x < f.width; ++x) {
                const uint16_t p = f.pixels[size_t(y) * size_t(f.width) + size_t(x)];
                n += (p >> 11) >= 29 && ((p >> 5) & 63) >= 16 && (p & 31) <= 11;
            }
        return n;
    };
    const int before = fire();
    const Rect skills = ScreenRect(FindScreenControl(panel->controls, 0x101));
    Click((skills.left + skills.right) / 2, (skills.top + skills.bottom) / 2);
    ASSERT_TRUE(panel->skillsPage->Shown());
    const Rect button = ScreenRect(FindScreenControl(panel->skillsPage->rowControls[0], 0x500));
    Click((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    const int32_t index = unitrec::SkillIndex(lu->OfficerValue(L::kClass), 0, unitrec::SkillLevel(lu, 0));
    ASSERT_EQ(lu->skill, index);
    auto cast = [&]() -> Zu_SkillEffect* {
        for (LinkList* list : {TheResourceStore->firstEffects, TheResourceStore->secondEffects})
            for (uintptr_t v = list->First(); v != 0; v = list->Next()) {
                auto* e = reinterpret_cast<Zu_SkillEffect*>(v);
                if (e->category == 2 && e->owner == lu) return e;
            }
        return nullptr;
    };
    Zu_SkillEffect* effect = nullptr;
    for (int i = 0; i < 300 && !effect; ++i) {
        Frames(1);
        effect = cast();
    }
    ASSERT_NE(effect, nullptr) << "the cast put no movie on the map";
    EXPECT_EQ(effect->id, index);
    int most = 0, shown = 0;
    for (int i = 0; i < 3000 && cast(); ++i) {
        const uint64_t presented = platform::PresentCount();
        Frames(1);
        if (platform::PresentCount() == presented) continue;
        const int now = fire();
        most = std::max(most, now);
        shown += now > before + 300;
    }
    EXPECT_EQ(cast(), nullptr) << "the movie never ended";
    EXPECT_GT(most, before + 300) << "no frame showed the skill's fire";
    EXPECT_GE(shown, 2);
    TheAviClipManager.CloseAll();
    TheAviSystem.target = {};
}

} // namespace
