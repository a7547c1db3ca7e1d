// The stage editor on the map the editor's stage start opens: the tool view and its editing map,
// the edit-mode guard, the foundation fill, the resize and the castle-template keys.
#include "TableDialogFixture.h"

#include "engine/ResourceStore.h"
#include "records/EditorKeyTarget.h"
#include "tests/support/seams/MessageBoxSeams.h"
#include "world/GeneratorCell.h"
#include "world/MapCell.h"

#include <set>
#include <vector>

namespace {

// The exact message texts RunIfEditMode shows; they are compared byte for byte with the captured
// message boxes.
const char kOnlyWhileEditing[] =
    "\xb6\xc8\xaf\xe0\xa6\x62\xbd\x73\xbf\xe8\xc3\xf6\xa5\x64\xbc\xd2\xa6\xa1\xb0\xf5\xa6\xe6";
const char kBackToEditing[] = "\xbd\xd0\xa4\xc1\xa6\x5e\xbd\x73\xbf\xe8\xc3\xf6\xa5\x64\xbc\xd2\xa6\xa1";

class StageEditorTest : public TableDialogFixture {
protected:
    // These accessors dereference TheStageEditor and its toolView without checking, so they work
    // only once the fixture has opened the editor; the first test asserts that toolView exists.
    static StageEditor& Editor() { return *TheStageEditor; }
    static EditorKeyTarget& Tool() { return *TheStageEditor->toolView; }
    static GeneratorGrid& Map() { return TheStageEditor->toolView->grid; }
    // The resize dialog's fields as typed, then its accepted command.
    static void Resize(int32_t pagesWide, int32_t pagesHigh, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       int32_t copyX = 0, int32_t copyY = 0) {
        StageEditor& e = Editor();
        e.newWidth = pagesWide;
        e.newHeight = pagesHigh;
        e.sourceStartX = x0;
        e.sourceStartY = y0;
        e.sourceEndX = x1;
        e.sourceEndY = y1;
        e.copyX = copyX;
        e.copyY = copyY;
        // Command reads all eight fields, so every call sets each of them, copy offsets included,
        // and no value from an earlier resize can carry over.
        e.Command();
    }
};

TEST_F(StageEditorTest, TheEditorStageStartOpensTheToolViewOverTheLoadedMap) {
    ASSERT_NE(TheStageEditor->toolView, nullptr);
    ASSERT_TRUE(TheBattleMap->HasCells());
    EXPECT_EQ(TheGameController->editingMap, &Map());
    EXPECT_EQ(Map().width, TheBattleMap->width);
    EXPECT_EQ(Map().height, TheBattleMap->rows);
    EXPECT_EQ(Tool().mapWidth, TheBattleMap->width);
    EXPECT_EQ(Tool().mapHeight, TheBattleMap->rows);
    // The corners and one inner cell show that the tool grid copied the ground and layer tiles of
    // the loaded battle map; byte 22 is 255 in every cell checked.
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{5, 17}, std::pair{Map().width - 1, Map().height - 1}}) {
        const MapCell* cell = TheBattleMap->CellAt(x, y);
        EXPECT_EQ(Map().At(x, y).ground, cell->groundTile) << x << "," << y;
        EXPECT_EQ(Map().At(x, y).layer, cell->layerTile) << x << "," << y;
        EXPECT_EQ(Map().At(x, y).Byte(22), 255);
    }
    const MapSizeFrame frame = MinimapFrameOf(Map().width, Map().height);
    EXPECT_EQ(Tool().minimapWidth, frame.right - frame.left);
    EXPECT_EQ(Tool().minimapHeight, frame.bottom - frame.top);
}

TEST_F(StageEditorTest, RunIfEditModeRefusesOutsideTheEditedStageAndClosesTheDialogsOtherwise) {
    struct Case {
        int32_t stageEditMode, editorKeys;
        int result;
        const char* message;
    };
    // With edit mode 0, it refuses with the first message whatever the editor keys are. With edit
    // mode 1 but keys 0, it shows the second message. Only when both are set does it return 1 and
    // close both open windows.
    const Case cases[] = {
        {0, 1, 0, kOnlyWhileEditing},
        {0, 0, 0, kOnlyWhileEditing},
        {1, 0, 0, kBackToEditing},
        {1, 1, 1, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.stageEditMode << " " << k.editorKeys);
        // Opening the cities table and clicking its first child button leaves two windows, so the
        // test can tell a refusal (still 2) from a close (0).
        TableDialog* cities = Open(100, Scenario().stageCities, &Scenario());
        platform::ClickDlgItem(cities->dialog, TableDialog::kChildButtonIds[0]);
        ASSERT_EQ(WindowList->GetCount(), 2);
        TheScreenSettings->stageEditMode = k.stageEditMode;
        TheScreenSettings->editorKeys = k.editorKeys;
        EXPECT_EQ(Editor().RunIfEditMode(), k.result);
        const auto boxes = platform::TakeShownMessageBoxes();
        if (k.message) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, k.message);
            EXPECT_EQ(boxes[0].caption, "VelmoraII");
            EXPECT_EQ(boxes[0].type, platform::MB_ICONEXCLAMATION);
            EXPECT_EQ(WindowList->GetCount(), 2);
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(WindowList->GetCount(), 0);
            EXPECT_TRUE(platform::DescribeDialogs().empty());
        }
        // Closes whatever is still open, so the next case again starts from exactly two windows.
        StageEditor::CloseAllDialogs();
    }
}

TEST_F(StageEditorTest, TheNewSizeRuleAndItsMinimapFrame) {
    struct Case {
        int32_t w, h;
        MapSizeFrame expected;
    };
    // Each page adds 20 columns or 60 rows. The frame fits inside 160 × 120 and is centred. A wide
    // map fills the width and is 120·h/w high: 2×1 gives height 60, so top 30 and bottom 90. A
    // tall map fills the height and is 160·w/h wide, truncated: 1×3 gives 53, so it spans 53 to
    // 106.
    const Case cases[] = {
        {1, 1, {20, 60, 0, 160, 0, 120}},   {2, 2, {40, 120, 0, 160, 0, 120}},
        {2, 1, {40, 60, 0, 160, 30, 90}},   {3, 2, {60, 120, 0, 160, 20, 100}},
        {1, 2, {20, 120, 40, 120, 0, 120}}, {1, 3, {20, 180, 53, 106, 0, 120}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.w << "x" << k.h);
        const MapSizeFrame f = MapSizeFromPages(k.w, k.h);
        EXPECT_EQ(f.width, k.expected.width);
        EXPECT_EQ(f.height, k.expected.height);
        EXPECT_EQ(f.left, k.expected.left);
        EXPECT_EQ(f.right, k.expected.right);
        EXPECT_EQ(f.top, k.expected.top);
        EXPECT_EQ(f.bottom, k.expected.bottom);

        // The resize makes a map of that size and frames it alike.
        Resize(k.w, k.h, 0, 0, 1, 1);
        EXPECT_EQ(Map().width, k.expected.width);
        EXPECT_EQ(Map().height, k.expected.height);
        EXPECT_EQ(Tool().mapWidth, k.expected.width);
        EXPECT_EQ(Tool().mapHeight, k.expected.height);
        EXPECT_EQ(TheBattleMap->width, k.expected.width);
        EXPECT_EQ(TheBattleMap->rows, k.expected.height);
        EXPECT_EQ(TheGameController->editingMap, &Map());
        EXPECT_EQ(Editor().minimapLeft, k.expected.left);
        EXPECT_EQ(Editor().minimapRight, k.expected.right);
        EXPECT_EQ(Editor().minimapTop, k.expected.top);
        EXPECT_EQ(Editor().minimapBottom, k.expected.bottom);
        EXPECT_EQ(Tool().minimapWidth, k.expected.right - k.expected.left);
        EXPECT_EQ(Tool().minimapHeight, k.expected.bottom - k.expected.top);
        // The battle map's readers stay inside its cells.
        ASSERT_NE(TheBattleMap->CellAt(k.expected.width - 1, k.expected.height - 1), nullptr);
        EXPECT_EQ(TheBattleMap->CellAt(k.expected.width - 1, k.expected.height - 1)->groundTile,
                  Map().At(k.expected.width - 1, k.expected.height - 1).ground);
    }
    // The new-map command's variant frames a tall map by four thirds of its height.
    const MapSizeFrame tall = MapSizeFromPages(1, 2, true);
    EXPECT_EQ(tall.left, 70);
    EXPECT_EQ(tall.right, 90);
}

TEST_F(StageEditorTest, AResizeKeepsWhatFitsFromTheCopyStart) {
    const int32_t oldWidth = Map().width, oldHeight = Map().height;
    ASSERT_GE(oldWidth, 30);
    ASSERT_GE(oldHeight, 100);
    // Giving each cell the layer value y·100 + x lets every cell that is copied be traced back to
    // where it came from.
    for (int32_t y = 0; y < oldHeight; ++y)
        for (int32_t x = 0; x < oldWidth; ++x)
            Map().At(x, y).layer = uint16_t(y * 100 + x);

    // Empty and inverted blocks change nothing.
    for (const auto& [x0, y0, x1, y1] : {std::tuple{0, 0, 0, 10}, std::tuple{0, 0, 10, 0},
                                         std::tuple{10, 0, 10, 10}, std::tuple{0, 12, 10, 5}}) {
        Resize(1, 1, x0, y0, x1, y1);
        EXPECT_EQ(Map().width, oldWidth);
        EXPECT_EQ(Map().height, oldHeight);
    }

    // A 30 x 100 block into a 20 x 60 map at (5, 10): 15 columns and 50 rows fit.
    Resize(1, 1, 0, 0, 30, 100, 5, 10);
    ASSERT_EQ(Map().width, 20);
    ASSERT_EQ(Map().height, 60);
    std::set<uint16_t> grounds;
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const GeneratorCell& c = Map().At(x, y);
            const bool kept = x >= 5 && y >= 10 && y < 60;
            if (kept) {
                EXPECT_EQ(c.layer, uint16_t((y - 10) * 100 + (x - 5))) << x << "," << y;
            } else {
                // Cells the copy doesn't reach get a fresh blank: no layer, a ground tile between
                // 90 and 98, byte 21 at 77 and byte 22 at 255.
                EXPECT_EQ(c.layer, GeneratorCell::kNone) << x << "," << y;
                EXPECT_GE(c.ground, 90);
                EXPECT_LE(c.ground, 98);
                EXPECT_EQ(c.Byte(21), 77);
                EXPECT_EQ(c.Byte(22), 255);
                grounds.insert(c.ground);
            }
        }
    EXPECT_GT(grounds.size(), 3u); // the plain ground varies

    // A block starting off the old map copies only what lies on it.
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 20; ++x)
            Map().At(x, y).layer = uint16_t(y * 100 + x);
    // Source (−5, −5) lands at (0, 0), and only source cells on the old map are copied. New (5, 5)
    // takes old (0, 0) (layer 0) and new (14, 14) takes old (9, 9) (909). New (0, 0) and (4, 10)
    // fall on off-map sources, and new (15, 15) falls on old (10, 10), past the end of the block.
    Resize(1, 1, -5, -5, 10, 10);
    EXPECT_EQ(Map().At(5, 5).layer, 0);
    EXPECT_EQ(Map().At(14, 14).layer, 909);
    EXPECT_EQ(Map().At(0, 0).layer, GeneratorCell::kNone);
    EXPECT_EQ(Map().At(4, 10).layer, GeneratorCell::kNone);
    EXPECT_EQ(Map().At(15, 15).layer, GeneratorCell::kNone);
}

TEST_F(StageEditorTest, NonsenseSizesMakeNoMap) {
    const int32_t width = Map().width;
    // Zero, negative and very large page counts all leave the map as it was, which the unchanged
    // width shows.
    for (const auto& [w, h] : {std::pair{0, 0}, std::pair{-1, -1}, std::pair{0, 3}, std::pair{5000, 5000}}) {
        Resize(w, h, 0, 0, 5, 5);
        EXPECT_EQ(Map().width, width) << w << "x" << h;
    }
}

TEST_F(StageEditorTest, TheFoundationFillPaintsTheChosenTileSet) {
    const int32_t tiles = TheResourceStore->groundCount;
    ASSERT_GE(tiles, 18) << "the demo's ground tiles";
    ASSERT_EQ(Editor().foundation.size(), size_t(StageEditor::kFoundationBanks));
    ASSERT_FALSE(Editor().foundation[0].groups.empty());
    // Tile set 1 of bank 0, group 0 holds the nine ground variants 9 to 17.
    const FoundationTileSet& second = Editor().foundation[0].groups[0].tileSets.at(1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(second.variants[i], 9 + i);

    Editor().foundationBank = 0;
    Editor().foundationGroup = 0;
    Editor().foundationIndex = 1;
    // The fill picks the set, paints every cell with one of its variants and mirrors each cell
    // into the battle map. Over the whole demo map, all nine variants appear.
    Editor().FillMapRandom();
    EXPECT_EQ(Editor().selectedTileSet, &second);
    std::set<uint16_t> used;
    for (int32_t y = 0; y < Map().height; ++y)
        for (int32_t x = 0; x < Map().width; ++x) {
            const uint16_t g = Map().At(x, y).ground;
            ASSERT_GE(g, 9);
            ASSERT_LE(g, 17);
            used.insert(g);
            ASSERT_EQ(TheBattleMap->CellAt(x, y)->groundTile, g);
        }
    EXPECT_EQ(used.size(), 9u);

    // A choice the table does not hold paints nothing.
    const uint16_t before = Map().At(3, 3).ground;
    // A bank of 40 or −1, group 99 or index 9999 leaves selectedTileSet null and the cells
    // untouched.
    for (const auto& [bank, group, index] :
         {std::tuple{40, 0, 0}, std::tuple{-1, 0, 0}, std::tuple{0, 99, 0}, std::tuple{0, 0, 9999}}) {
        Editor().foundationBank = bank;
        Editor().foundationGroup = group;
        Editor().foundationIndex = index;
        Editor().FillMapRandom();
        EXPECT_EQ(Editor().selectedTileSet, nullptr);
        EXPECT_EQ(Map().At(3, 3).ground, before);
    }
}

TEST_F(StageEditorTest, TheCastleTemplateKeysStampIntoTheEditingMap) {
    TheGameController->mode = 1;
    Zu_StageSet* stage = TheBattleMap->stageSet;
    stage->SetColumn(StageBlockLayout::kMapLink, 1);
    Kingdom* kingdom = nullptr;
    City* city = nullptr;
    // Takes the first city of kind 0 found in any kingdom; it and its kingdom supply the values
    // the stamp writes.
    for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms))
        for (City* c : ListValues<City>(k->cities))
            if (!city && c->Kind() == 0) {
                kingdom = k;
                city = c;
            }
    ASSERT_NE(city, nullptr) << "the demo stage has a castle";
    // The castle takes the first template castle, drawn around (40, 90) of the castle drawings.
    city->SetInt(108, 1);
    city->SetInt(CityLayout::kX, 40);
    city->SetInt(CityLayout::kX + 4, 90);
    ASSERT_GT(Map().width, 40);
    ASSERT_GT(Map().height, 90);
    Map().At(40, 90).Byte(9) = 33; // the stamp leaves the mark bytes alone
    // '+' stamps the castle template centred on the city's position. The middle cell gets ground
    // 300, the nation index plus 100 in byte 12 and the city id, truncated to a byte, in byte 14.
    // Byte 9 keeps its 33.
    TheGameController->OnChar('+');
    const GeneratorCell& middle = Map().At(40, 90);
    EXPECT_EQ(middle.ground, 300);
    EXPECT_EQ(middle.Byte(12), uint8_t(kingdom->nationIndex + 100));
    EXPECT_EQ(middle.Byte(14), uint8_t(city->id));
    EXPECT_EQ(middle.Byte(9), 33);
    // Cells the template does not draw keep their own ground.
    EXPECT_NE(Map().At(2, 2).Byte(12), uint8_t(kingdom->nationIndex + 100));

    // The wall key rebuilds overlays on the same map.
    Map().At(3, 3).overlay = 2740;
    // This key clears the overlay set just before on the same editing map (2740 becomes kNone),
    // which shows the rebuild works on that map.
    TheGameController->OnKeyDown(0x76);
    EXPECT_EQ(Map().At(3, 3).overlay, GeneratorCell::kNone);

    // The frame marks follow the map too.
    TheGameController->OnChar('.');
    EXPECT_EQ(Map().At(0, 0).Byte(9), 1);
    EXPECT_EQ(Map().At(1, 1).Byte(9), 0);
}

} // namespace
