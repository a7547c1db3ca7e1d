// The demo's red keep as the stage start builds it: its stock window and the unit panel of its
// generals open from the command panel, and a spear of the stock dragged onto a general's weapon
// slot arms him with the spear's attack while the stock gives it up.
#include "DemoBattleFixture.h"
#include "DemoUnitPanels.h"

#include "Program/ScreenControls.h"
#include "gui/MouseCursor.h"
#include "records/ItemRecord.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "troops/TroopEquipmentTables.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win14Window.h"
#include "windows/city/Win98Window.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win07Window.h"
#include "windows/unit/Win99Window.h"
#include "world/MapView.h"

#include <gtest/gtest.h>

namespace {

using L = OfficerLayout;

constexpr int kStockButton = 0x107, kStockSlot = 0x400, kWeaponSlot = 0x400;

class UnitPanelCityStock : public DemoBattleFixture {
protected:
    void AddFiles(const std::string& where) override {
        std::string error;
        ASSERT_TRUE(WriteDemoUnitPanels(where, error)) << error;
    }
    static Win13Window* Command() { return TheWin98 ? TheWin98->command : nullptr; }
};

TEST_F(UnitPanelCityStock, AStockSpearDraggedOntoTheWeaponSlotArmsTheGeneral) {
    City* keep = CityNamed("Red Keep");
    Troop* wen = TroopNamed("Wen Li");
    ASSERT_TRUE(keep && wen);
    keep->currentUnit = wen;
    TheGameController->gameScreen->SelectBuilding(keep);
    ASSERT_TRUE(Command() && Command()->IsOpen());
    ClickControl(Command()->Find(kStockButton));
    Win14Window* stock = Command()->stock;
    ASSERT_NE(stock, nullptr);
    Win05Window& units = *UnitPanel();
    ASSERT_TRUE(units.Shown());
    ASSERT_EQ(units.RowTroop(0), wen);
    units.OnControlRightClick(FindScreenControl(units.controls, 0x104), nullptr);
    Win07Window& page = *units.equipmentPage;
    ASSERT_EQ(page.GetShownTroop(), wen);

    // The stock's second item is a spear.
    const int32_t spear = int32_t(keep->ItemStock().GetAt(1));
    ASSERT_EQ(ItemColumn(spear, ItemLayout::kCategory), 1);
    const int32_t bonus = ItemColumn(spear, ItemBonus::kAttack);
    ASSERT_GT(bonus, 0);
    const int32_t attack = wen->officer->Get(L::kAttack);
    const int items = keep->ItemStock().GetCount();
    ASSERT_EQ(wen->officer->Get(L::kWeapon), 0);
    stock->OnControlToggle(stock->Find(kStockSlot + 1), nullptr);
    ClickControl(FindScreenControl(page.controls, kWeaponSlot));
    EXPECT_EQ(wen->officer->Get(L::kWeapon), spear);
    EXPECT_EQ(wen->officer->Get(L::kAttack), attack + bonus);
    EXPECT_EQ(keep->ItemStock().GetCount(), items - 1);
    EXPECT_EQ(TheMouseCursor->dragPayload, 0u);
}

} // namespace
