/*
 * Tests how the map view picks out what lies under the pointer and what follows a selection. They
 * cover hover codes by zone and owner, locating an unowned building tile over repeated hover
 * tests, selecting and deselecting cities and sub-castles, cursor shapes per command mode, and
 * which troops may be selected or counted as enemies. The Selection fixture is rebuilt for each
 * test: a stage with two kingdoms, every cell in sight with an empty layer, and footprint patterns
 * whose cells all carry tile 700 + n, so reading a layer tile back tells which pattern was
 * stamped. OverlayPictures installs a temporary resource store so hover tests can reach sprite
 * sizes.
 */
#include "GridFixture.h"

#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "engine/ResourceStoreFormats.h"
#include "fuzz/seeds/builders/TestDisplay.h"
#include "gui/MouseCursor.h"
#include "world/FootprintPattern.h"

#include <gtest/gtest.h>

#include <memory>

using namespace worldtest;

namespace {

// Overlay pictures of the given tiles, 40 pixels wide and `height` tall, standing on their cell's
// bottom centre as the map draws them.
struct OverlayPictures {
    TestDisplay display{565};
    std::unique_ptr<ResourceStore> store = std::make_unique<ResourceStore>();
    OverlayPictures(std::initializer_list<int> tiles, uint32_t height) {
        // The global points at this store until the destructor resets it to null, so these
        // pictures are what the map sees during the test.
        TheResourceStore = store.get();
        store->spriteCount = 1000;
        // The trailing () zero-fills the array, so slots not named in `tiles` stay null and the
        // destructor's delete over all 1000 slots is harmless on them; tile numbers must be below
        // 1000.
        store->sprites = new KingdomSprite*[1000]();
        for (int t : tiles)
            store->sprites[t] = new KingdomSprite{20, height, 40, height, 0};
    }
    // Deletes each sprite and the array, then clears the global so later tests cannot reach freed
    // sprites.
    ~OverlayPictures() {
        for (int t = 0; t < store->spriteCount; ++t)
            delete store->sprites[t];
        delete[] store->sprites;
        store->sprites = nullptr;
        store->spriteCount = 0;
        TheResourceStore = nullptr;
    }
};

// Builds a square pattern: height is forced to equal width, and the tiles are stored as given.
std::unique_ptr<FootprintPattern> Pattern(uint16_t width, std::vector<uint16_t> tiles) {
    auto p = std::make_unique<FootprintPattern>();
    p->width = width;
    p->height = width;
    p->cellTiles = std::move(tiles);
    return p;
}

// A stage with the player's kingdom 1 and a foreign kingdom 2, a map view over a 60 x 140 map in
// sight, and footprint patterns whose tiles tell a drawn pattern from an erased one.
struct Selection : testing::Test {
    worldtest::World w;
    BattleMap& map = w.Map(60, 140);
    // Declared before player and foreign because AddKingdom, run in their initialisers, adds to
    // stage->kingdoms, and members initialise in declaration order.
    Zu_StageSet* stage = new Zu_StageSet;
    Kingdom* player = AddKingdom(1);
    Kingdom* foreign = AddKingdom(2);
    MapView& view = w.View();

    Selection() {
        // Clears patterns left by an earlier test before this fixture registers its own.
        Footprints().Clear();
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 60; ++x) {
                // A sight count of 2 puts the cell in sight; the tests drop single cells to 1 to
                // show that out-of-sight cells name nothing.
                map.CellAt(x, y)->sightCount = 2;
                // Emptied so that any tile read back from the layer can only have come from a
                // stamp.
                map.CellAt(x, y)->layerTile = MapCell::kNoTile;
            }
        map.stageSet = stage;
        // Side 1 is the player's, so cities added with owner 1 are the player's own and owner 2 is
        // foreign.
        stage->playerKingdom = player;
        stage->playerSide = 1;
        view.SetView(0, 0, 60, 140);
        // Pattern 5 (a level-3 city) draws tile 705, 25 (a garrison post) 725; the even ones below
        // erase the layer.
        for (int n : {3, 4, 5, 13, 14, 15, 24, 25, 26, 27})
            Footprints().building[n] = Pattern(2, std::vector<uint16_t>(4, uint16_t(700 + n)));
    }
    // Clears patterns, unlinks the stage before deleting it, then deletes each city and nulls its
    // slot.
    ~Selection() {
        Footprints().Clear();
        map.stageSet = nullptr;
        delete stage;
        for (City*& c : map.cities) {
            delete c;
            c = nullptr;
        }
    }
    Kingdom* AddKingdom(int side) {
        auto* k = new Kingdom;
        k->nationIndex = side;
        stage->kingdoms->Add(uintptr_t(k));
        return k;
    }
    // The id is 1-based and picks slot id - 1 in map.cities: AddCity(1, 1, 0, 3, 10, 20) fills
    // cities[0] with a player-owned kind 0, scale 3 city, which selects pattern 5 and draws tile
    // 705.
    City* AddCity(int id, int owner, int kind, int scale, int x, int y) {
        auto* c = new City;
        c->id = id;
        c->ownerSide = owner;
        c->SetInt(CityLayout::kKind, kind);
        c->SetInt(CityLayout::kScale, scale);
        c->SetInt(CityLayout::kX, x);
        c->SetInt(CityLayout::kY, y);
        map.cities[id - 1] = c;
        return c;
    }
    // The sub-castle takes its owner side from the city when it is added and is appended to the
    // city's sub-castle list.
    SubCastle* AddSubCastle(City* city, int kind, int x, int y) {
        auto* sc = new SubCastle(0);
        sc->SetInt(SubCastleLayout::kKind, kind);
        sc->SetInt(SubCastleLayout::kX, x);
        sc->SetInt(SubCastleLayout::kY, y);
        sc->ownerSide = city->ownerSide;
        city->subCastles.Add(uintptr_t(sc));
        return sc;
    }
    // The layer tile the pattern left at a cell.
    uint16_t Layer(int x, int y) { return map.CellAt(x, y)->layerTile; }
    // The view point over cell (x, y) of an odd row.
    std::pair<int, int> PointOver(int x, int y) {
        // A cell is 40 pixels wide and rows lie 10 pixels apart, so with origin (0, 0) cell (3, 5)
        // gives (140, 50).
        return {(x - view.viewX) * 40 + 20, (y - view.viewY) * 10 + 10 - 10};
    }
};

TEST_F(Selection, HoverCodesByBuildingKindAndOwner) {
    City* own = AddCity(1, 1, 0, 3, 10, 20);
    City* other = AddCity(2, 2, 0, 3, 30, 20);
    SubCastle* keep = AddSubCastle(own, 4, 12, 24);
    AddSubCastle(other, 4, 32, 24);
    // For each zone byte: the code for the player's own city, and whether the hovered city is
    // reported; the foreign city adds 100 to every non-zero code, and zone 24 is the keeper's
    // place, which reports no city.
    const struct {
        uint8_t zone;
        int code;
        bool cityHovered;
    } cases[] = {{12, 100, true}, {14, 100, true}, {16, 100, true}, {18, 100, true}, {24, 104, false},
                 {26, 101, true}, {36, 0, false},  {38, 106, true}, {50, 102, true}, {51, 110, true},
                 {52, 103, true}, {53, 109, true}, {54, 109, true}, {55, 109, true}, {56, 107, true},
                 {13, 0, false},  {0, 0, false}};
    view.SetViewOrigin(0, 0);
    MapCell& cell = *map.CellAt(3, 5);
    const auto [px, py] = PointOver(3, 5);
    int x = 0, y = 0;
    // Confirms the point resolves to cell (3, 5), so every result below concerns that one cell.
    view.PixelToCell(px, py, 20, x, y);
    ASSERT_EQ(std::make_pair(x, y), std::make_pair(3, 5));
    for (City* city : {own, other})
        for (const auto& c : cases) {
            cell.cityId = uint8_t(city->id);
            cell.zoneByte = c.zone;
            // For example, zone 26 expects 101 over the player's city and 201 over the foreign
            // one; a code of 0 stays 0 for both.
            const int expected = c.code == 0 ? 0 : city == own ? c.code : c.code + 100;
            EXPECT_EQ(view.ClassifyHover(px, py), expected) << int(c.zone) << " city " << city->id;
            EXPECT_EQ(TheGameController->cityUnderCursor, c.cityHovered ? city : nullptr) << int(c.zone);
        }
    // A keeper's place of the player's becomes the current building; a foreign one does not.
    cell.zoneByte = 24;
    // Cleared so the test can see whether the hover sets the current building.
    view.currentCity = nullptr;
    cell.cityId = 2;
    view.ClassifyHover(px, py);
    EXPECT_EQ(view.currentCity, nullptr);
    cell.cityId = 1;
    view.ClassifyHover(px, py);
    // The keep is the player's keeper's place, so it becomes the sub-castle under the cursor and
    // its city becomes the current building.
    EXPECT_EQ(TheGameController->subCastleUnderCursor, keep);
    EXPECT_EQ(view.currentCity, own);
    // Out of sight, or a city number with no city, names nothing.
    cell.sightCount = 1;
    // A cell out of sight returns 0 and also clears the sub-castle under the cursor.
    EXPECT_EQ(view.ClassifyHover(px, py), 0);
    EXPECT_EQ(TheGameController->subCastleUnderCursor, nullptr);
    cell.sightCount = 2;
    // Only slots 0 and 1 of map.cities hold cities, so city number 9 finds none.
    cell.cityId = 9;
    EXPECT_EQ(view.ClassifyHover(px, py), 0);
}

// Pointing at a building's tall picture above its own ground names the city it stands on.
TEST_F(Selection, APointOnABuildingsPictureAboveItsGroundNamesItsCity) {
    // Tile 700 gets a picture 60 pixels tall, taller than the 40 pixels between row 5 and row 9.
    OverlayPictures pictures({700}, 60);
    City* own = AddCity(1, 1, 0, 3, 10, 20);
    view.SetViewOrigin(0, 0);
    const auto [px, py] = PointOver(3, 5);
    // The pointed cell itself belongs to no city, so without the roof the hover finds nothing.
    ASSERT_EQ(map.CellAt(3, 5)->cityId, 0);
    EXPECT_EQ(view.ClassifyHover(px, py), 0);
    // The keep's roof, drawn from the city cell four rows below, reaches up over the point.
    MapCell& roof = *map.CellAt(3, 9);
    roof.cityId = uint8_t(own->id);
    roof.zoneByte = 12;
    roof.overlayTile = 700;
    // Zone 12 of the player's city gives 100, the same code as if the roof cell itself were
    // pointed at.
    EXPECT_EQ(view.ClassifyHover(px, py), 100);
    EXPECT_EQ(TheGameController->cityUnderCursor, own);
    // Out of sight, the picture names nothing.
    roof.sightCount = 1;
    EXPECT_EQ(view.ClassifyHover(px, py), 0);
}

// The candidate is the pattern index plus one, 8 for building[7]; it must stay under the pointer
// for six tests before the seventh locates it.
TEST_F(Selection, AnUnownedBuildingTileIsLocatedOnTheSeventhTest) {
    // The building tiles' pictures cover the point tested.
    OverlayPictures pictures({901, 902, 903, 904, 911}, 20);
    Footprints().building[7] = Pattern(2, {901, 902, 903, 904});
    Footprints().building[9] = Pattern(2, {911, 912, 913});
    view.SetViewOrigin(2, 4);
    // The located position is the view origin plus this preview offset, (2 + 5, 4 + 6), not the
    // pointed cell (6, 9).
    view.previewX = 5;
    view.previewY = 6;
    const auto [px, py] = PointOver(6, 9);
    MapCell& cell = *map.CellAt(6, 9);
    // Tile 904 lies past the first width x 2 - 1 tiles: no pattern.
    cell.overlayTile = 904;
    EXPECT_EQ(view.ClassifyHover(px, py), 0);
    EXPECT_EQ(view.hoverCandidate, 0);
    cell.overlayTile = 903;
    for (int call = 1; call <= 6; ++call) {
        EXPECT_EQ(view.ClassifyHover(px, py), 0);
        EXPECT_EQ(view.hoverCandidate, 8) << call;
        EXPECT_EQ(view.hoverLocated, 0) << call;
    }
    // The seventh test records the pattern and position, sets hoverLocated and clears the
    // candidate.
    view.ClassifyHover(px, py);
    EXPECT_EQ(view.hoverLocated, 1);
    EXPECT_EQ(view.locatedPattern, 8);
    EXPECT_EQ(view.locatedX, 2 + 5);
    EXPECT_EQ(view.locatedY, 4 + 6);
    EXPECT_EQ(view.hoverCandidate, 0);
    // Once located, further tests change nothing.
    cell.overlayTile = 911;
    for (int i = 0; i < 10; ++i)
        view.ClassifyHover(px, py);
    EXPECT_EQ(view.locatedPattern, 8);
    EXPECT_EQ(view.hoverCandidate, 0);
    // Another pattern under the cursor at the seventh test drops the candidate.
    view.hoverLocated = 0;
    // With the flag cleared, the next test picks up tile 911 of building[9] as candidate 10.
    view.ClassifyHover(px, py);
    EXPECT_EQ(view.hoverCandidate, 10);
    cell.overlayTile = 901;
    for (int i = 0; i < 6; ++i)
        view.ClassifyHover(px, py);
    // The pattern under the pointer changed, so the count restarts at 0 and nothing is located.
    EXPECT_EQ(view.hoverCandidate, 0);
    EXPECT_EQ(view.hoverCalls, 0);
    EXPECT_EQ(view.hoverLocated, 0);
}

TEST_F(Selection, SelectAndDeselectACityStampItsPatternAndCentreTheView) {
    City* city = AddCity(1, 1, 0, 3, 30, 60);
    // Set beforehand so the test can see the select reset both.
    TheGameController->currentGroup = 4;
    TheGameController->timedFlag = 1;
    view.SetViewOrigin(0, 0);

    view.SelectBuilding(city);
    // Kind 0 at scale 3 stamps pattern 5, so tile 705 lands on the city's cell.
    EXPECT_EQ(Layer(30, 60), 705);
    EXPECT_EQ(view.currentCity, city);
    EXPECT_EQ(TheGameController->selectedCity, city);
    EXPECT_EQ(TheGameController->currentGroup, -1);
    EXPECT_EQ(TheGameController->timedFlag, 0);
    EXPECT_EQ(view.buildingSelected, 1);
    // The view is 20 columns wide, so 30 - 10 = 20 centres the city's column.
    EXPECT_EQ(view.viewX, 20);
    EXPECT_EQ(view.viewY, 38); // 60 - 21, made even

    // Its units stand around it (the city operations mark them shown): a second select does
    // nothing, and the deselect erases what the select drew.
    city->unitsShown = 1;
    TheGameController->cityPanelMode = 1;
    // Moved off the centre so the test can see whether a second select re-centres it; it does not.
    view.SetViewOrigin(3, 4);
    view.SelectBuilding(city);
    EXPECT_EQ(view.viewX, 3);
    // With its units shown, the deselect erases the stamped layer, closes the panel mode and
    // clears the selection.
    view.DeselectBuilding(city);
    EXPECT_EQ(Layer(30, 60), MapCell::kNoTile);
    EXPECT_EQ(TheGameController->cityPanelMode, 0);
    EXPECT_EQ(view.buildingSelected, 0);
    // Not shown: the deselect does nothing.
    map.CellAt(30, 60)->layerTile = 1;
    city->unitsShown = 0;
    view.DeselectBuilding(city);
    EXPECT_EQ(Layer(30, 60), 1);
}

// The opened city's ground is lit (sight 21) and marked on the minimap; the city opened before it
// keeps its ground seen (sight 5).
TEST_F(Selection, TheSelectedCitysGroundIsLitAndTheLastOnesLetGo) {
    City* first = AddCity(1, 1, 0, 3, 30, 60);
    City* second = AddCity(2, 1, 0, 3, 10, 20);
    view.mapWidth = map.width;
    view.mapHeight = map.rows;
    // Keeps the fixture's sight count for the second city's cell, so the test can show the first
    // select leaves it untouched.
    const uint8_t seen = map.CellAt(10, 20)->sightCount;
    view.SelectBuilding(first);
    EXPECT_EQ(map.CellAt(30, 60)->sightCount, 21);
    EXPECT_EQ(map.CellAt(10, 20)->sightCount, seen);
    first->unitsShown = 1;
    view.DeselectBuilding(first);
    // Making second the current city first still lets its select go through, as selectedCity and
    // sight show.
    view.currentCity = second;
    view.SelectBuilding(second);
    EXPECT_EQ(TheGameController->selectedCity, second);
    // The previous city's cell is set to 5 rather than back to its old value.
    EXPECT_EQ(map.CellAt(30, 60)->sightCount, 5);
    EXPECT_EQ(map.CellAt(10, 20)->sightCount, 21);
}

// For each kind and scale: the tile stamped and the view row after the select; -1 marks kinds that
// are never opened, which keep buildingSelected at 0 and the origin row 2.
TEST_F(Selection, KindsStampTheirOwnPatternsAndOthersAreNotSelected) {
    const struct {
        int kind, scale;
        uint16_t drawn;
        int viewY;
    } cases[] = {{1, 0, 715, 30},
                 {6, 0, 727, 30},
                 {4, 0, 713, 0},
                 {5, 0, 725, 0},
                 {0, 2, 703, 38},
                 // A level-0 castle (a generated city without data) has no pattern to stamp.
                 {0, 0, MapCell::kNoTile, 38},
                 // Lairs, caves and copies are not opened at all.
                 {2, 0, MapCell::kNoTile, -1},
                 {3, 0, MapCell::kNoTile, -1},
                 {7, 0, MapCell::kNoTile, -1}};
    for (const auto& c : cases) {
        // Each case reuses id 1, so slot 0 holds only the current case's city.
        City* city = AddCity(1, 1, c.kind, c.scale, 30, 60);
        view.currentCity = nullptr;
        view.buildingSelected = 0;
        view.SetViewOrigin(1, 2);
        // Layer, selection and origin are reset for every case so no result carries over.
        map.CellAt(30, 60)->layerTile = MapCell::kNoTile;
        view.SelectBuilding(city);
        EXPECT_EQ(Layer(30, 60), c.drawn) << "kind " << c.kind;
        EXPECT_EQ(view.buildingSelected, c.viewY >= 0 ? 1 : 0) << "kind " << c.kind;
        EXPECT_EQ(view.viewY, c.viewY >= 0 ? c.viewY : 2) << "kind " << c.kind;
        // A city that goes is nobody's selection any more.
        if (TheGameController->selectedCity == city) TheGameController->selectedCity = nullptr;
        // The slot is emptied before the delete so the fixture's destructor does not delete this
        // city a second time.
        map.cities[0] = nullptr;
        delete city;
    }
}

TEST_F(Selection, SubCastlesOpenAndCloseWithTheirOwnPatterns) {
    City* city = AddCity(1, 1, 0, 3, 30, 60);
    // The keep stamps 713 and is centred at (40 - 10, 80 - 30) = (30, 50); the post stamps 725 at
    // (10, 70).
    SubCastle* keep = AddSubCastle(city, 4, 40, 80);
    SubCastle* post = AddSubCastle(city, 5, 20, 100);
    SubCastle* other = AddSubCastle(city, 2, 20, 120);
    view.SelectSubCastle(keep);
    EXPECT_EQ(Layer(40, 80), 713);
    EXPECT_EQ(TheGameController->selectedSubCastle, keep);
    EXPECT_EQ(view.viewX, 30);
    EXPECT_EQ(view.viewY, 50);
    view.SelectSubCastle(post);
    EXPECT_EQ(Layer(20, 100), 725);
    EXPECT_EQ(view.viewX, 10);
    EXPECT_EQ(view.viewY, 70);
    // A kind 2 sub-castle is not selected, so the post stays the selected one.
    view.SelectSubCastle(other);
    EXPECT_EQ(TheGameController->selectedSubCastle, post);
    post->unitsShown = 1;
    TheGameController->cityPanelMode = 1;
    view.DeselectSubCastle(post);
    EXPECT_EQ(Layer(20, 100), MapCell::kNoTile);
    EXPECT_EQ(TheGameController->cityPanelMode, 0);
    EXPECT_EQ(view.buildingSelected, 0);
}

TEST_F(Selection, CommandModesSetTheCursorShape) {
    // The global cursor is swapped for a fresh one and restored at the end, so shapes are read
    // from a cursor only this test touches.
    auto* cursor = new MouseCursor;
    MouseCursor* keep = TheMouseCursor;
    TheMouseCursor = cursor;
    // Indexed by mode; slot 0 is never read because the loop starts at 1, and modes 6 and 7 share
    // shape 22.
    const int shapes[8] = {0, 20, 21, 23, 24, 25, 22, 22};
    for (int16_t mode = 1; mode <= 7; ++mode) {
        view.SetCommandMode(0, mode);
        EXPECT_EQ(view.commandMode, mode);
        EXPECT_EQ(cursor->shapeIndex, shapes[mode]) << mode;
    }
    TheMouseCursor = keep;
    delete cursor;
}

// Which troops the player may select and which count as enemies.
TEST_F(Selection, TroopPredicatesTruthTable) {
    City* city = AddCity(1, 1, 0, 3, 30, 60);
    // Defaults describe the player's own live, controllable troop with attribute 1 on the map in
    // panel mode 0; designated initialisers must name members in declaration order.
    struct Case {
        const char* what;
        int owner = 1, policy = 0, attribute = 1, controllable = 1, garrison = 0, panelMode = 0;
        bool dead = false, follower = false, everything = false, classSwitch = false, led = false;
        bool exclude = false;
        uint8_t drawingMode = 0;
        bool selectable, enemy;
    };
    // In panel mode 1 only hidden troops are selectable, while the led troop stays selectable
    // unless it is excluded.
    const Case cases[] = {
        {.what = "own troop", .selectable = true, .enemy = false},
        {.what = "foreign troop", .owner = 2, .selectable = false, .enemy = true},
        {.what = "dead", .dead = true, .selectable = false, .enemy = false},
        {.what = "not controllable", .owner = 2, .controllable = 0, .selectable = false, .enemy = true},
        {.what = "attribute 2", .attribute = 2, .selectable = false, .enemy = false},
        {.what = "hidden in panel mode 0", .garrison = 1, .selectable = false, .enemy = false},
        {.what = "on the map in panel mode 1", .panelMode = 1, .selectable = false, .enemy = false},
        {.what = "hidden in panel mode 1", .garrison = 1, .panelMode = 1, .selectable = true, .enemy = false},
        {.what = "attribute 12", .attribute = 12, .everything = true, .selectable = false, .enemy = false},
        {.what = "attribute 8", .owner = 2, .attribute = 8, .selectable = false, .enemy = false},
        {.what = "a follower", .owner = 2, .follower = true, .selectable = false, .enemy = false},
        {.what = "everything selectable", .owner = 2, .everything = true, .selectable = true, .enemy = true},
        {.what = "serves the player", .owner = 2, .policy = 1, .selectable = true, .enemy = true},
        {.what = "own side serving another", .policy = 2, .selectable = false, .enemy = false},
        {.what = "hidden: its side counts",
         .owner = 1,
         .policy = 2,
         .garrison = 1,
         .panelMode = 1,
         .selectable = true,
         .enemy = false},
        {.what = "class above 9 without the switch", .attribute = 10, .selectable = false, .enemy = false},
        {.what = "class above 9 with the switch",
         .attribute = 10,
         .classSwitch = true,
         .selectable = true,
         .enemy = false},
        {.what = "the led troop, excluded",
         .garrison = 1,
         .panelMode = 1,
         .led = true,
         .exclude = true,
         .selectable = false,
         .enemy = false},
        {.what = "the led troop",
         .garrison = 1,
         .panelMode = 1,
         .led = true,
         .selectable = true,
         .enemy = false},
        {.what = "foreign, drawing mode 6",
         .owner = 2,
         .drawingMode = 6,
         .selectable = false,
         .enemy = false},
    };
    // Serves only as the leader that makes a case a follower.
    TestTroop leader(1, 3, 3);
    for (const Case& c : cases) {
        TestTroop t(c.owner, 5, 5);
        t.officer->Set(OfficerLayout::kPolicy, c.policy);
        t.officer->Set(OfficerLayout::kAttribute, c.attribute);
        t.officer->Set(OfficerLayout::kControllable, c.controllable);
        t.garrison = int16_t(c.garrison);
        if (c.dead) t.state = 13;
        if (c.follower) t.leader = &leader;
        t.drawingMode = c.drawingMode;
        TheGameController->cityPanelMode = int16_t(c.panelMode);
        TheGameController->everythingSelectable = c.everything;
        map.troopClassSwitch = c.classSwitch;
        view.currentCity = city;
        // Only in the led cases does the tested troop become the city's current unit.
        city->currentUnit = c.led ? &t : nullptr;
        EXPECT_EQ(view.CanSelectTroop(&t, c.exclude), c.selectable) << c.what;
        EXPECT_EQ(view.IsEnemyTarget(&t), c.enemy) << c.what;
        // A troop counts as the selected leader exactly when it is led and panel mode is 1.
        EXPECT_EQ(view.IsSelectedLeader(&t), c.led && c.panelMode == 1) << c.what;
    }
    // Cleared so the city does not keep pointing at a troop destroyed by the loop.
    city->currentUnit = nullptr;
}

} // namespace
