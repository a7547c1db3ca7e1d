/*
 * Tests the info box that describes items, skills, buildings, troops and help texts. Item and
 * skill records are built as 196-byte blocks with fields at fixed byte offsets, and ComposeLines
 * turns them into text lines. Help texts are parsed from a newline-separated file, and ShowTooltip
 * splits each into at most two lines. A parameterised fixture draws into an 800 by 600 headless
 * back buffer and checks where the translucent box lands and in which frames it shows.
 * TheInfoText, GameHelpTexts, Palette16, TheBig5Font and TheGameController are globals, so each
 * fixture resets or restores them in SetUp and TearDown.
 */
#include "records/InfoText.h"

#include "Program/GameController.h"
#include "Program/HelpTexts.h"
#include "Program/Startup.h"
#include "engine/PixelFormat.h"
#include "engine/Rect.h"
#include "engine/SurfaceText.h"
#include "gui/ControlTestSupport.h"
#include "gui/MouseCursor.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "world/MapView.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Block = std::array<uint8_t, 196>;

// Writes the four bytes of v at offset in host byte order, with no bounds check, so offset must
// stay at or below 192.
void Put(Block& b, uint32_t offset, int32_t v) {
    std::memcpy(b.data() + offset, &v, 4);
}

// An item block: name, "類別", "價值", the equip flags from "全員可裝備" on, and bonus columns.
Block Item(const char* name, int32_t category, int32_t price, std::vector<int> equip,
           std::vector<std::pair<uint32_t, int32_t>> bonuses) {
    // The zero fill gives the name its terminator, because memcpy copies only strlen bytes.
    Block b{};
    std::memcpy(b.data(), name, std::strlen(name));
    Put(b, 28, category);
    Put(b, 32, price);
    // Equip flag n lands at byte 40 + 4n, so flags {1, 3} set the ints at bytes 44 and 52.
    for (int flag : equip)
        Put(b, 40 + 4 * uint32_t(flag), 1);
    // Bonus columns are raw byte offsets: {112, 5} stores 5 at byte 112.
    for (auto [column, v] : bonuses)
        Put(b, column, v);
    return b;
}

// Only kind and currentObject are set on a fresh InfoText, and the first n lines that ComposeLines
// reports are copied out. Each line must be NUL-terminated within kLineBytes.
std::vector<std::string> Lines(int16_t kind, const void* subject) {
    InfoText t;
    t.kind = kind;
    t.currentObject = subject;
    char lines[InfoText::kMaxLines][InfoText::kLineBytes];
    std::vector<std::string> out;
    const int n = t.ComposeLines(lines);
    for (int i = 0; i < n; ++i)
        out.emplace_back(lines[i]);
    return out;
}

TEST(InfoTextTest, LinesOfItemsSkillsClassesAndBuildings) {
    // With price 15, the selling line ends in 7, while the herb's buying line below shows its
    // price of 10 unchanged.
    const Block sword = Item("Sword", 1, 15, {1, 3}, {{112, 5}, {96, 3}, {184, -2}});
    const Block ring = Item("Ring", 5, 40, {0}, {{80, 2}});
    const Block herb = Item("Herb", 6, 10, {0}, {{180, 30}});
    const Block cloak = Item("Cloak", 2, 20, {0}, {});
    const Block nobody = Item("Stone", 3, 20, {}, {{116, 1}});
    // The 20 'A's plus a nonzero int at byte 20 leave no zero byte after the name. The expected
    // line of exactly 20 'A's shows the name field is read as 20 bytes wide.
    Block unterminated = Item("", 1, 0, {}, {});
    std::memset(unterminated.data(), 'A', 20);
    Put(unterminated, 20, 0x4242); // the next column follows without a terminator
    // A skill has its name at byte 0, an int at byte 24 shown on the second line, and a
    // description at byte 168 shown as the last line.
    Block skill{};
    std::memcpy(skill.data(), "Fire", 4);
    Put(skill, 24, 12);
    std::memcpy(skill.data() + 168, "Burns", 5);
    // Building subjects are pointers to an int32 kind. Kinds 23 and -1 both yield no lines at all.
    const int32_t market = 3, unknown = 23, negative = -1;
    struct Case {
        const char* what;
        int16_t kind;
        const void* subject;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a weapon with its classes, bonuses and selling price",
         InfoText::kItemSelling,
         &sword,
         {"Sword", "\xbc\x43\xa4\x7d", "\xa7\xf0\xc0\xbb\xa4\x4f +5", "\xb1\xd3\xb1\xb6 +3",
          "\xa7\xde\xa4\x4f +-2",
          "\xbd\xe6\xbb\xf9"
          "7"}},
        {"a treasure has no equip line but its bonuses",
         InfoText::kItem,
         &ring,
         {"Ring", "\xaa\x5a\xa4\x4f +2"}},
        {"a category-6 item shows only its name and price",
         InfoText::kItemBuying,
         &herb,
         {"Herb", "\xb6\x52\xbb\xf9"
                  "10"}},
        {"everyone may wear it", InfoText::kMapItem, &cloak, {"Cloak", "\xa5\xfe\xad\xfb"}},
        {"no class flag, no equip line", InfoText::kItem, &nobody, {"Stone", "\xa8\xbe\xbf\x6d\xa4\x4f +1"}},
        {"a name without terminator stops at its field",
         InfoText::kItem,
         &unterminated,
         {std::string(20, 'A')}},
        {"a skill", InfoText::kSkill, &skill, {"Fire", "\xae\xf8\xaf\xd3\xa7\xde\xa4\x4f 12", "Burns"}},
        {"a building", InfoText::kBuilding, &market, {"\xb0\xd3\xb7\x7c"}},
        {"a building kind without a name", InfoText::kBuilding, &unknown, {}},
        {"a negative building kind", InfoText::kBuilding, &negative, {}},
    };
    // SCOPED_TRACE tags any failure with the case's description, since all cases share one EXPECT.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Lines(c.kind, c.subject), c.lines);
    }
}

// The stock and convoy windows give a troop: it goes by its officer's name, never by the bytes of
// the troop object itself.
TEST(InfoTextTest, ATroopGoesByItsOfficersName) {
    auto* officer = new OfficerRecord(0, -1);
    officer->SetText(OfficerLayout::kName, OfficerLayout::kNameBytes, "\xa8\x42\xa7\x4c Recruit");
    // The reduced form keeps the test off the battle map; the officer is the troop's own.
    Troop soldier(-1, 0, 0, 0, 0, 0, 0, nullptr);
    // The line comes from this officer's name, not from the bytes of the Troop object.
    soldier.officer = officer;
    EXPECT_EQ(Lines(InfoText::kTroopClass, &soldier), std::vector<std::string>{"\xa8\x42\xa7\x4c Recruit"});
    // With no officer attached, no lines are produced.
    const Troop nobody(-1, 0, 0, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(Lines(InfoText::kTroopClass, &nobody), std::vector<std::string>{});
}

// Loads a small help file before each test and clears it afterwards, so the global help table
// never leaks into other tests. Texts 1 to 5 are 16 bytes, 17 bytes, 40 bytes, 14 ASCII bytes
// followed by two double-byte characters and "xyz", and an empty line.
class HelpTextSplit : public testing::Test {
protected:
    void SetUp() override {
        // Help 0 is no help at all: the texts start at 1.
        const std::string file = std::string("none\n") + "0123456789ABCDEF\n" + "0123456789ABCDEFG\n" +
                                 "0123456789012345678901234567890123456789\n" +
                                 "01234567890123\xa4\x40\xa4\x41" + "xyz\n" + "\n";
        GameHelpTexts().Parse(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
        // Resets the global box, so helpId and owner start from zero in every test.
        TheInfoText = InfoText();
    }
    void TearDown() override {
        GameHelpTexts().Clear();
        TheInfoText = InfoText();
    }
};

// Width is 8 per byte of the longer line plus 10, and height is 16 per line plus 10. Text 3 shows
// that a second line also holds only 16 bytes: of 40 bytes, the last 8 are dropped. Text 5 is
// empty, but it still opens a 10 by 26 box.
TEST_F(HelpTextSplit, HelpTextsSplitAfterSixteenBytesOnACharacterBoundary) {
    struct Case {
        int16_t id;
        const char* line1;
        const char* line2;
        int32_t width, height;
    };
    const Case cases[] = {
        {1, "0123456789ABCDEF", "", 8 * 16 + 10, 26},
        {2, "0123456789ABCDEF", "G", 8 * 16 + 10, 42},
        {3, "0123456789012345", "6789012345678901", 8 * 16 + 10, 42},
        // The second character would be cut at byte 16: it starts the second line.
        {4, "01234567890123\xa4\x40", "\xa4\x41xyz", 8 * 16 + 10, 42},
        {5, "", "", 10, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ShowTooltip(0, c.id, nullptr);
        EXPECT_EQ(TheInfoText.helpId, c.id);
        EXPECT_STREQ(TheInfoText.help1, c.line1);
        EXPECT_STREQ(TheInfoText.help2, c.line2);
        EXPECT_EQ(TheInfoText.width, c.width);
        EXPECT_EQ(TheInfoText.height, c.height);
    }
    // A number with no text shows nothing at all.
    for (int16_t id : {int16_t(6), int16_t(77), int16_t(-3)}) {
        ShowTooltip(0, id, nullptr);
        EXPECT_EQ(TheInfoText.helpId, 0);
        EXPECT_EQ(TheInfoText.owner, nullptr);
    }
}

// A headless frame in one pixel layout with a grey back buffer.
class InfoTextFrameTest : public ControlDisplayFixture, public testing::WithParamInterface<int> {
protected:
    // GetParam supplies the pixel layout to the display fixture before SetUp runs.
    InfoTextFrameTest() : ControlDisplayFixture(GetParam()) {}
    void SetUp() override {
        ControlDisplayFixture::SetUp();
        // The palette is saved before entry 25 becomes the tint blended into the box and entry 240
        // the text colour. TearDown copies the saved palette back.
        std::memcpy(savedPalette, Palette16, sizeof savedPalette);
        grey = PackRgb16(128, 128, 128);
        Palette16[25] = PackRgb16(0, 0, 255);
        Palette16[240] = PackRgb16(255, 255, 255);
        savedFont = TheBig5Font;
        // Swaps in the fixture's own font, so text is drawn with a font the test owns. The
        // previous pointer is restored in TearDown.
        TheBig5Font = &font;
        TheGameController = new GameController;
        TheInfoText = InfoText();
        Fill(grey);
    }
    void TearDown() override {
        // Releases the box's surface before the global is overwritten, because a
        // default-constructed InfoText would lose the handle.
        TheInfoText.ReleaseSurface();
        TheInfoText = InfoText();
        delete TheGameController;
        TheGameController = nullptr;
        TheBig5Font = savedFont;
        std::memcpy(Palette16, savedPalette, sizeof savedPalette);
        ControlDisplayFixture::TearDown();
    }
    // Rows are addressed through lPitch, because a row may be longer than 800 pixels of 2 bytes.
    // An ASSERT failure returns from this function but not from the test.
    static void Fill(uint16_t colour) {
        platform::Surface* back = GetBackSurface();
        platform::DDSURFACEDESC2 d;
        ASSERT_EQ(back->Lock(nullptr, &d, platform::DDLOCK_WAIT), platform::DD_OK);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch)[x] = colour;
        back->Unlock(nullptr);
    }
    static uint16_t At(int x, int y) { return GetBackSurface()->PixelAt(x, y); }
    // Pixels of the rectangle in the text colour.
    static int TextPixels(int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += At(x, y) == Palette16[240];
        return n;
    }

    Window owner;
    Big5BitmapFont font;
    Big5BitmapFont* savedFont = nullptr;
    uint16_t savedPalette[256] = {};
    uint16_t grey = 0;
};

TEST_P(InfoTextFrameTest, AnItemBoxIsDrawnTranslucentAtItsOwnersCornerFromTheSeventhFrameToTheHundredth) {
    // The widest line is 9 bytes and there are five lines, so the box is 82 by 90. Anchored at the
    // owner's bottom-right corner (300, 200), that puts its left edge at 218 and its top at 110.
    GuiPanel* panel = Panel(&owner, 200, 100, 0, 100, 100); // (100, 100) to (300, 200)
    const Block sword = Item("Sword", 1, 15, {1, 3}, {{112, 5}, {96, 3}});
    ComposeDescription(InfoText::kItemSelling, &sword, &owner, 0);
    // Five lines, the longest "攻擊力 +5" of nine bytes.
    EXPECT_EQ(TheInfoText.width, 8 * 9 + 10);
    EXPECT_EQ(TheInfoText.height, 16 * 5 + 10);
    const ClipRect box = TheInfoText.screen;
    EXPECT_EQ(box.left, 300 - 82);
    EXPECT_EQ(box.top, 200 - 90);
    EXPECT_EQ(box.right, 300);
    EXPECT_EQ(box.bottom, 200);

    // Six calls draw nothing, and the seventh call is the first to draw the box.
    for (int frame = 1; frame <= 6; ++frame)
        ComposeObjectInfo();
    EXPECT_EQ(At(box.left + 1, box.top + 1), grey) << "nothing shows before the seventh frame";
    ComposeObjectInfo();
    // The expected box colour is the grey background blended with palette entry 25 at 100. The
    // next check makes sure the blend differs from plain grey.
    const uint16_t tinted = BlendPixel16(grey, Palette16[25], 100);
    EXPECT_NE(tinted, grey);
    EXPECT_EQ(At(box.left + 1, box.top + 1), tinted);
    EXPECT_EQ(At(box.right - 1, box.bottom - 1), tinted);
    // The pixel just left of the box and the row at its bottom edge stay grey, which confirms the
    // right and bottom edges are exclusive.
    EXPECT_EQ(At(box.left - 1, box.top + 1), grey);
    EXPECT_EQ(At(box.left + 1, box.bottom), grey);
    // Text in every one of the five line bands, none in the padding above them.
    for (int line = 0; line < 5; ++line)
        EXPECT_GT(TextPixels(box.left + 5, box.top + 5 + 16 * line, box.right, box.top + 5 + 16 * (line + 1)),
                  0)
            << line;
    // Text starts 5 pixels below the top, inside the padding, so the rows above it hold no text
    // colour.
    EXPECT_EQ(TextPixels(box.left, box.top, box.right, box.top + 5), 0);

    // The same subject again keeps the count; the box goes after the hundredth frame.
    ComposeDescription(InfoText::kItemSelling, &sword, &owner, 0);
    // Seven calls so far plus these 93 make 100, and the box is still up. The 101st call removes
    // it, which shows the repeated ComposeDescription did not restart the count.
    for (int frame = 8; frame <= 100; ++frame)
        ComposeObjectInfo();
    EXPECT_EQ(TheInfoText.currentObject, &sword);
    ComposeObjectInfo();
    EXPECT_EQ(TheInfoText.currentObject, nullptr);
    Drop(panel);
}

TEST_P(InfoTextFrameTest, AHelpBoxStaysOnTheScreenAndGoesWhenItsOwnerLosesTheMouse) {
    // The string is 16 bytes: "none", then one 10-byte help text, so the box is 90 by 26.
    GameHelpTexts().Parse(std::span(reinterpret_cast<const uint8_t*>("none\nBuild here\n"), 16));
    GuiPanel* corner = Panel(&owner, 30, 20, 0, 0, 0); // ends at (30, 20): the box starts at 0
    ShowTooltip(0, 1, &owner);
    // Anchored at (30, 20), the box would begin at (-60, -6). It is pushed to 0 on both axes,
    // keeping its full 90 by 26 size.
    EXPECT_EQ(TheInfoText.screen.left, 0);
    EXPECT_EQ(TheInfoText.screen.right, 90);
    EXPECT_EQ(TheInfoText.screen.top, 0);
    EXPECT_EQ(TheInfoText.screen.bottom, 26);

    // With the map view up, a box whose owner is not under the mouse goes.
    TheGameController->gameScreen = new MapView;
    TheMouseCursor->captured = corner;
    for (int frame = 1; frame <= 7; ++frame)
        ComposeObjectInfo();
    EXPECT_EQ(TheInfoText.helpId, 1);
    const uint16_t tinted = BlendPixel16(grey, Palette16[25], 100);
    EXPECT_EQ(At(1, 1), tinted);
    EXPECT_GT(TextPixels(5, 5, 85, 21), 0);

    // Repaints the background, so the later grey check cannot pass on pixels left from the
    // previous draw.
    Fill(grey);
    ShowTooltip(0, 1, &owner);
    TheMouseCursor->captured = nullptr;
    for (int frame = 1; frame <= 7; ++frame)
        ComposeObjectInfo();
    EXPECT_EQ(TheInfoText.owner, nullptr);
    EXPECT_EQ(At(1, 1), grey);
    delete TheGameController->gameScreen;
    TheGameController->gameScreen = nullptr;
    GameHelpTexts().Clear();
    Drop(corner);
}

// A window standing in several panels ends its boxes at the corner around them all, whichever of
// them was built last; a panel inside another window's panel is moved by its parents.
TEST_P(InfoTextFrameTest, ABoxEndsAtTheCornerAroundAllOfItsOwnersPanels) {
    GameHelpTexts().Parse(std::span(reinterpret_cast<const uint8_t*>("none\nBuild here\n"), 16));
    // The three panels reach right edges of 236, 600 and 420 and bottom edges of 600, 600 and 556.
    // The box therefore ends at (600, 600), even though "above" was built last.
    GuiPanel* left = Panel(&owner, 236, 40, 0, 0, 560);
    GuiPanel* right = Panel(&owner, 364, 40, 0, 236, 560);
    GuiPanel* above = Panel(&owner, 310, 62, 0, 110, 494); // the newest, first on the root
    ShowTooltip(0, 1, &owner);
    EXPECT_EQ(TheInfoText.screen.right, 600);
    EXPECT_EQ(TheInfoText.screen.bottom, 600);
    Drop(above);
    Drop(right);
    Drop(left);

    Window host;
    GuiPanel* outer = Panel(&host, 400, 300, 0, 50, 40);
    // The inner rectangle (10, 10) to (110, 60) sits in the outer panel at (50, 40). Its corner on
    // screen is therefore (160, 100), even though the inner panel's owner differs from the outer
    // one's.
    auto* inner = new GuiPanel(nullptr, new Rect(10, 10, 110, 60), outer, &owner, 1, 1, 0);
    ShowTooltip(0, 1, &owner);
    EXPECT_EQ(TheInfoText.screen.right, 160);
    EXPECT_EQ(TheInfoText.screen.bottom, 100);
    Drop(inner);
    Drop(outer);
    GameHelpTexts().Clear();
}

TEST_P(InfoTextFrameTest, AnItemOnTheMapIsCentredOnItsCellAndCutToTheView) {
    auto* view = new MapView;
    TheGameController->gameScreen = view;
    // The box lies at map pixels (415, 199) to (465, 241). Subtracting the view origin (400, 200)
    // gives screen (15, -1) to (65, 41), so its top row is cut off.
    view->viewX = 10; // the view starts at map pixel (400, 200)
    view->viewY = 20;
    const Block cloak = Item("Cloak", 2, 20, {0}, {});
    TheInfoText.anchorX = 11;
    TheInfoText.anchorY = 11;
    ComposeDescription(InfoText::kMapItem, &cloak, view, 0);
    // "Cloak" is 5 bytes over two lines, giving 8 * 5 + 10 = 50 by 16 * 2 + 10 = 42.
    ASSERT_EQ(TheInfoText.width, 50);
    ASSERT_EQ(TheInfoText.height, 42);
    for (int frame = 1; frame <= 7; ++frame)
        ComposeObjectInfo();
    // On the map (415, 199) to (465, 241): its top row lies above the view.
    const uint16_t tinted = BlendPixel16(grey, Palette16[25], 100);
    EXPECT_EQ(At(15, 0), tinted);
    EXPECT_EQ(At(64, 40), tinted);
    // Screen columns 14 and 65 and row 41 lie just outside the clipped box, so they keep the
    // background.
    EXPECT_EQ(At(14, 0), grey);
    EXPECT_EQ(At(65, 40), grey);
    EXPECT_EQ(At(15, 41), grey);
    EXPECT_GT(TextPixels(15, 4, 65, 36), 0);
    TheGameController->gameScreen = nullptr;
    delete view;
}

TEST_P(InfoTextFrameTest, ABuildingKindWithoutANameShowsNoBox) {
    GuiPanel* panel = Panel(&owner, 200, 100, 0, 100, 100); // (100, 100) to (300, 200)
    const int32_t unknown = 23, market = 3;
    // An unnamed building kind makes ComposeDescription leave currentObject empty, so later frames
    // draw nothing.
    ComposeDescription(InfoText::kBuilding, &unknown, &owner, 0);
    EXPECT_EQ(TheInfoText.currentObject, nullptr);
    for (int frame = 1; frame <= 7; ++frame)
        ComposeObjectInfo();
    EXPECT_EQ(At(299, 199), grey);
    EXPECT_EQ(At(290, 190), grey);
    // A named kind at the same place does show.
    ComposeDescription(InfoText::kBuilding, &market, &owner, 0);
    for (int frame = 1; frame <= 7; ++frame)
        ComposeObjectInfo();
    // (299, 199) is the last pixel inside the owner panel's corner, where the box for the named
    // kind ends.
    EXPECT_EQ(At(299, 199), BlendPixel16(grey, Palette16[25], 100));
    Drop(panel);
}

// Every frame test runs once for each of the two layout values passed to ControlDisplayFixture.
INSTANTIATE_TEST_SUITE_P(Layouts, InfoTextFrameTest, testing::Values(565, 555));

} // namespace
