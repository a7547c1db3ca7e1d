#pragma once

// What makes each battle of the stage list its own: its name, the names of its kingdoms, which of
// the four castles of the list's shared map each kingdom holds and under what name and city index,
// the names of its field generals and the bands it adds. The captains waiting in the castles are the
// same people in every stage: the general table's rows 420 to 423. The list's stages 1 to 6 all play
// on the map "stage01", so their castles stand where the demo stage's stand; the map's cells name
// each castle's city by its place in the stage file, kingdom by kingdom, so a stage gives the
// castles to its kingdoms in the castles' order (blue's, then red's, then the hills').
namespace demostagelooks {

constexpr int kSites = 4;
// The field generals the demo stage places, in the order it places them.
constexpr int kBands = 8;
constexpr int kExtraBands = 3;

struct Site {
    const char* name = nullptr;
    int index = 0; // "都市索引": the stage list's picture and the events find the city by it
    int side = 0;  // 1 blue, 2 red, 3 jade
};

struct ExtraBand {
    int side = 0; // 0: no band
    const char* name = nullptr;
    bool archers = false;
    // A troop's cell: a column of the map and every second row of its cells, so half a castle's row.
    int x = 0, y = 0, level = 1;
};

struct Look {
    const char* stage;
    const char* kingdoms[3];
    Site sites[kSites];
    const char* bands[kBands];
    ExtraBand extra[kExtraBands];
};

// The second act's stages, "stage23" and "stage24".
constexpr int kSecondActFirst = 23;

// The look of that stage number; the demo stage's own for every stage but the list's third to sixth
// and the second act's.
const Look& LookOf(int stageNumber);

} // namespace demostagelooks
