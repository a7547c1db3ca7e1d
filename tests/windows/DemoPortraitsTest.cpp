// The demo's generals show their faces: the keep's unit panel rows take each general's portrait
// from the demo folder's small portrait file, a drawn face of the row's size, and two generals
// show two different faces. The medium portrait file holds the same faces, larger.
#include "DemoBattleFixture.h"
#include "DemoUnitPanels.h"

#include "Program/ScreenControls.h"
#include "engine/ResourceStore.h"
#include "engine/ResourceStoreFormats.h"
#include "gui/LabelPortraits.h"
#include "gui/TextLabel.h"
#include "windows/unit/Win05Window.h"
#include "world/MapView.h"

#include <set>
#include <vector>

namespace {

class DemoPortraits : public DemoBattleFixture {
protected:
    void AddFiles(const std::string& where) override {
        std::string error;
        ASSERT_TRUE(WriteDemoUnitPanels(where, error)) << error;
    }
    static std::vector<uint16_t> Pixels(const LabelPicture* p) {
        return p && p->pixels ? std::vector<uint16_t>(p->pixels, p->pixels + size_t(p->width) * p->height)
                              : std::vector<uint16_t>{};
    }
};

TEST_F(DemoPortraits, TheKeepsGeneralsShowTheirOwnFacesInTheUnitRows) {
    City* keep = CityNamed("Blue Keep");
    ASSERT_NE(keep, nullptr);
    TheGameController->gameScreen->SelectBuilding(keep);
    Win05Window* units = UnitPanel();
    ASSERT_TRUE(units && units->Shown());

    std::vector<std::vector<uint16_t>> faces;
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        ASSERT_NE(units->RowTroop(r), nullptr);
        auto* label = dynamic_cast<TextLabel*>(FindScreenControl(units->controls, 0x200 + 2 * r));
        ASSERT_NE(label, nullptr);
        ASSERT_NE(label->copy, nullptr) << "no portrait for " << units->RowTroop(r)->officer->Name();
        EXPECT_EQ(label->copy->width, 30);
        EXPECT_EQ(label->copy->height, 30);
        const std::vector<uint16_t> face = Pixels(label->copy);
        // A drawn face: skin, hair, eyes, armour and ground, not a flat square.
        EXPECT_GE(std::set<uint16_t>(face.begin(), face.end()).size(), 6u);
        faces.push_back(face);
    }
    EXPECT_NE(faces[0], faces[1]) << "two generals, one face";

    // The medium file holds each face at the unit pages' size.
    for (int n : {0, 5, 15}) {
        PortraitImage* medium = TheResourceStore->LoadPortrait(1, n);
        ASSERT_NE(medium, nullptr) << n;
        EXPECT_EQ(medium->width, 40);
        EXPECT_EQ(medium->height, 40);
        FreePortraitImage(medium);
    }
}

} // namespace
