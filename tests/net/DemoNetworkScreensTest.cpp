// The demo folder's network screens: the main menu's network choice opens the connection choice
// drawn from the demo's own layout.
#include "Program/FrontEndScreens.h"
#include "Program/Palettes.h"
#include "Program/ScreenTestSupport.h"
#include "engine/PixelFormat.h"
#include "net/Zu_LocalSet.h"
#include "net/lobby/LobbyWindows.h"
#include "platform/Present.h"
#include "support/DemoCopy.h"
#include "support/FactionColourNames.h"
#include "world/RandomMapTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Pixel (x, y) of the background picture of a layout `width` pixels wide.
uint16_t LayoutPixel(const char* layout, int width, int x, int y) {
    std::ifstream in(layout, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const size_t at = 36 + 2 * (size_t(y) * size_t(width) + size_t(x));
    if (bytes.size() < at + 2) return 0;
    return uint16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
}

class DemoNetworkScreensTest : public screentest::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ASSERT_TRUE(testsupport::CopyDemoFolder("."));
        InstallFrontEndScreens();
    }
    void TearDown() override {
        delete c->session;
        c->session = nullptr;
        FlushDeferredDeletes();
        if (c->mainMenu) c->mainMenu->Close(1), c->mainMenu = nullptr;
        ScreenFixture::TearDown();
    }
    void Frame() { c->Frame(platform::WM_USER); }
};

TEST_F(DemoNetworkScreensTest, NetworkPlayOpensTheConnectionChoiceFromTheDemoLayout) {
    Frame();
    ASSERT_NE(c->mainMenu, nullptr);
    Click(400, 410); // NETWORK PLAY
    Zu_LocalSet* session = nullptr;
    for (int n = 0; n < 20 && !(session && session->win74); ++n) {
        Frame();
        session = c->session;
    }
    ASSERT_NE(session, nullptr);
    ASSERT_NE(session->win74, nullptr);
    c->DrawFrontEnd();
    const platform::PresentedFrame f = platform::LastPresentedFrame();
    ASSERT_EQ(f.width, 800);
    // The choice window sits at (200, 200); a point of its background clear of the buttons.
    for (const auto& [x, y] : {std::pair{20, 20}, std::pair{380, 180}})
        EXPECT_EQ(f.pixels[size_t(200 + y) * 800 + size_t(200 + x)], LayoutPixel("Win74.gui", 400, x, y))
            << x << "," << y;
    const auto folder = std::filesystem::path(KARDOL_BINARY_DIR) / "lobby-frames";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(platform::DumpLastFrame((folder / "demo-choice.bmp").string()));
}

// The faction window in the demo's palettes: each of the sixteen rows' swatches is the colour its
// name names, the sixteenth, "膚色", too.
TEST_F(DemoNetworkScreensTest, TheFactionWindowShowsEachRowInTheColourItNames) {
    // The palettes are the program's own: those the other tests left are put back after.
    const auto nations = NationColourTable;
    Palettes& palettes = GamePalettes();
    const std::array<ColourTable, 4> tables{palettes.mainTable, palettes.pictureTable, palettes.specialTable1,
                                            palettes.specialTable2};
    std::array<std::unique_ptr<ColourTable>, Palettes::kNumbered> numbered;
    std::swap(numbered, palettes.numbered);
    uint16_t drawing[256];
    std::copy(std::begin(Palette16), std::end(Palette16), drawing);
    LoadPalettes(false);
    auto* picker = new Win213Window(TheRootWidget, nullptr);
    c->scene = 100;
    c->DrawFrontEnd();
    const platform::PresentedFrame f = platform::LastPresentedFrame();
    ASSERT_EQ(f.width, 800);
    ASSERT_EQ(f.layout, 565);
    for (int row = 0; row < 16; ++row) {
        const uint16_t p = f.pixels[size_t(126 + 26 * row) * 800 + 290];
        const int r = (p >> 11) << 3, g = ((p >> 5) & 0x3F) << 2, b = (p & 0x1F) << 3;
        EXPECT_TRUE(testsupport::kFactionColours[row].Holds(r, g, b))
            << "row " << row << ", " << testsupport::kFactionColours[row].name << ": the swatch is " << r
            << "," << g << "," << b;
    }
    const auto folder = std::filesystem::path(KARDOL_BINARY_DIR) / "lobby-frames";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(platform::DumpLastFrame((folder / "demo-factions.bmp").string()));
    picker->Close(1);
    NationColourTable = nations;
    palettes.mainTable = tables[0];
    palettes.pictureTable = tables[1];
    palettes.specialTable1 = tables[2];
    palettes.specialTable2 = tables[3];
    std::swap(numbered, palettes.numbered);
    std::copy(std::begin(drawing), std::end(drawing), Palette16);
}

} // namespace
