// The demo's help lines as the player meets them: the pointer rested on a button of the building
// and recruiting windows and of the main panel's menu shows the button's name in Chinese and
// English and what it does; no help line of the demo folder is a numbered placeholder.
#include "DemoBattleFixture.h"
#include "DemoUnitPanels.h"

#include "Program/HelpTexts.h"
#include "Program/MainWindow.h"
#include "records/City.h"
#include "records/InfoText.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win16Window.h"
#include "windows/city/Win18Window.h"
#include "windows/city/Win98Window.h"
#include "world/MapView.h"

#include <cstring>
#include <string>

namespace {

constexpr int kBuild = 0x10A, kRecruit = 0x10B, kFirstButton = 0x500;
// "說明", the word of the placeholders.
constexpr const char* kPlaceholder = "\xbb\xa1\xa9\xfa";

bool HasBig5(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x81) return true;
    return false;
}

bool HasLatin(const std::string& s) {
    for (unsigned char c : s)
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return false;
}

class DemoHelpTooltip : public DemoBattleFixture {
protected:
    void AddFiles(const std::string& where) override {
        std::string error;
        ASSERT_TRUE(WriteDemoUnitPanels(where, error)) << error;
    }
    // The tooltip the control shows once the pointer rests on it: its two rows, one under the other.
    static std::string TooltipOf(const Widget* w) {
        TheInfoText.help1[0] = TheInfoText.help2[0] = '\0';
        HoverControl(w);
        return std::string(TheInfoText.help1) + "\n" + TheInfoText.help2;
    }
    // A tooltip names the button in both tongues on its first row and says more on its second.
    static void ExpectRealText(const std::string& tip) {
        SCOPED_TRACE(tip);
        const std::string first = tip.substr(0, tip.find('\n'));
        const std::string second = tip.substr(tip.find('\n') + 1);
        EXPECT_EQ(tip.find(kPlaceholder), std::string::npos);
        EXPECT_TRUE(HasBig5(first));
        EXPECT_TRUE(HasLatin(first));
        EXPECT_TRUE(HasLatin(second));
    }
};

TEST_F(DemoHelpTooltip, EveryHelpLineOfTheFolderIsARealText) {
    int texts = 0;
    for (int n = 0; n < HelpTexts::kSlots; ++n) {
        const char* text = GameHelpTexts().Text(n);
        ASSERT_NE(text, nullptr) << n;
        EXPECT_EQ(std::strstr(text, kPlaceholder), nullptr) << n;
        // Two rows of 16 bytes are all a tooltip shows.
        EXPECT_LE(std::strlen(text), 32u) << n;
        texts += *text != '\0';
    }
    EXPECT_GE(texts, 50);
}

TEST_F(DemoHelpTooltip, BuildingRecruitingAndMenuButtonsShowTheirOwnText) {
    ActiveFlag = 1;
    City* keep = CityNamed("Blue Keep");
    ASSERT_NE(keep, nullptr);
    keep->currentUnit = TroopNamed("Wen Li");
    TheGameController->gameScreen->SelectBuilding(keep);
    ASSERT_TRUE(TheWin98 && TheWin98->command && TheWin98->command->IsOpen());

    ClickControl(TheWin98->command->Find(kBuild));
    Win18Window* building = TheWin98->command->building;
    ASSERT_NE(building, nullptr);
    const std::string farm = TooltipOf(building->Find(kFirstButton));
    EXPECT_NE(farm.find("FARM"), std::string::npos) << farm;
    // A grey button (the scale rise and the commit, here) takes no pointer.
    std::string before;
    int shown = 0;
    for (int n = 0; n < 12; ++n) {
        SCOPED_TRACE(n);
        const Widget* button = building->Find(kFirstButton + n);
        ASSERT_NE(button, nullptr);
        if (!button->enabled) continue;
        const std::string tip = TooltipOf(button);
        ExpectRealText(tip);
        EXPECT_NE(tip, before);
        before = tip;
        ++shown;
    }
    EXPECT_GE(shown, 8);
    ClickControl(building->Find(0x101));

    // Every soldier lit, as the cheat key lights them, so that each takes the pointer.
    CheatLevel = 1;
    ClickControl(TheWin98->command->Find(kRecruit));
    Win16Window* recruiting = TheWin98->command->recruiting;
    ASSERT_NE(recruiting, nullptr);
    const std::string footmen = TooltipOf(recruiting->Find(kFirstButton));
    EXPECT_NE(footmen.find("FOOTMEN"), std::string::npos) << footmen;
    for (int n = 0; n < 11; ++n) {
        SCOPED_TRACE(n);
        ExpectRealText(TooltipOf(recruiting->Find(kFirstButton + n)));
    }
    ClickControl(recruiting->Find(0x101));
    CheatLevel = 0;

    // The city panel closed, the menu buttons take the pointer again.
    TheGameController->gameScreen->DeselectBuilding(keep);
    for (int id = 0x100; id <= 0x103; ++id) {
        SCOPED_TRACE(id);
        ExpectRealText(TooltipOf(MenuButton(id)));
    }
}

} // namespace
