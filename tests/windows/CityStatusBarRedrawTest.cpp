// The city status bar of the demo battle redraws its changing numbers cleanly: a number that
// changes leaves no trace of the one before it.
#include "DemoBattleFixture.h"

#include "Program/GameParameters.h"
#include "gui/GuiPanel.h"
#include "platform/Surface.h"
#include "records/City.h"
#include "records/OfficerRecord.h"
#include "windows/city/Win98Window.h"
#include "world/MapView.h"

#include <string>
#include <vector>

namespace {

class CityStatusBarRedraw : public DemoBattleFixture {
protected:
    static std::vector<uint16_t> Pixels(const Widget* w) {
        std::vector<uint16_t> out;
        const int width = w->surface->width(), height = w->surface->height();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(w->surface->PixelAt(x, y));
        return out;
    }
};

// Gold and food change and the appliers ask the status bar to print them again: the bar then looks
// as it does when it prints the new values over a fresh panel.
TEST_F(CityStatusBarRedraw, ChangedGoldAndFoodLeaveNoTraceOfTheOldDigits) {
    City* keep = CityNamed("Blue Keep");
    ASSERT_NE(keep, nullptr);
    TheGameController->gameScreen->SelectBuilding(keep);
    ASSERT_TRUE(TheWin98 && TheWin98->statusBar && TheWin98->statusBar->Shown());
    const Widget* bar = TheWin98->statusBar->view;
    ASSERT_TRUE(bar->surface);
    struct Case {
        uint32_t field;
        int mask;
        int32_t before, after;
    };
    const Case cases[] = {
        {CityLayout::kGold, 1, 1480, 960}, {CityLayout::kFood, 2, 1800, 1}, {CityLayout::kGold, 1, 7, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask == 1 ? "gold" : "food");
        keep->SetInt(c.field, c.after);
        RefreshCityFields(keep, 0xFB);
        const std::vector<uint16_t> fresh = Pixels(bar);
        keep->SetInt(c.field, c.before);
        RefreshCityFields(keep, c.mask);
        ASSERT_NE(Pixels(bar), fresh) << "the number drew nothing";
        keep->SetInt(c.field, c.after);
        RefreshCityFields(keep, c.mask);
        EXPECT_EQ(Pixels(bar), fresh);
    }
}

} // namespace

namespace {

// The led troop's shares of intelligence and charm divide by the parameter file's governor
// divisors, not by fixed numbers.
TEST_F(CityStatusBarRedraw, TheLedTroopsSharesFollowTheParameterFile) {
    City* keep = CityNamed("Blue Keep");
    Troop* wen = TroopNamed("Wen Li");
    ASSERT_TRUE(keep && wen);
    keep->currentUnit = wen;
    TheGameController->gameScreen->SelectBuilding(keep);
    ASSERT_TRUE(TheWin98 && TheWin98->statusBar && TheWin98->statusBar->Shown());
    wen->officer->Set(OfficerLayout::kIntelligence, 60);
    wen->officer->Set(OfficerLayout::kCharm, 84);
    GameParameters& p = GameParams();
    const GameParameters kept = p;
    const struct {
        int32_t first, second, third;
        std::string field8, field10, field12;
    } cases[] = {{5, 10, 10, "12", "14", "16"}, {3, 4, 7, "20", "27", "28"}, {0, 0, 0, "0", "0", "0"}};
    for (const auto& c : cases) {
        p.governorDevelopmentDivisor = c.first;
        p.governorCommerceDivisor[0] = c.second;
        p.governorCommerceDivisor[1] = c.third;
        RefreshCityFields(keep, 0xFB);
        const std::string* texts = TheWin98->statusBar->texts;
        EXPECT_EQ(texts[8], c.field8) << c.first;
        EXPECT_EQ(texts[10], c.field10) << c.first;
        EXPECT_EQ(texts[12], c.field12) << c.first;
    }
    p = kept;
}

} // namespace
