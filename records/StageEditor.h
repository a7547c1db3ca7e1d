#pragma once

#include "gui/RootObject.h"
#include "records/EditorKeyTarget.h"
#include "world/CastleTemplate.h"
#include "world/GeneratorCell.h"

#include <cstdint>
#include <memory>
#include <vector>

struct EditorKeyTarget;

// The ground tiles the foundation fill picks from: nine variants of one ground.
struct FoundationTileSet {
    uint16_t variants[9] = {};
};
struct FoundationGroup {
    std::vector<FoundationTileSet> tileSets;
};
struct FoundationBank {
    std::vector<FoundationGroup> groups;
};

// A map size in cells and its frame on the 160 x 120 minimap.
struct MapSizeFrame {
    int32_t width = 0, height = 0;
    int32_t left = 0, right = 160, top = 0, bottom = 120;
};
// The new-map size rule: W by H pages (a page is 20 columns by 60 rows). The map command's
// variant (`wideFrame`) divides a tall map's frame by four thirds of its height.
MapSizeFrame MapSizeFromPages(int32_t pagesWide, int32_t pagesHigh, bool wideFrame = false);
// The minimap frame of a map of that many cells.
MapSizeFrame MinimapFrameOf(int32_t width, int32_t height);

// The stage editor's working state.
class StageEditor : public RootObject {
public:
    // Pages the tool view moves by with Ctrl held.
    static constexpr int32_t kPageColumns = 20;
    static constexpr int32_t kPageRows = 56;

    static constexpr int kFoundationBanks = 40;
    // Editing maps above this many cells are refused: a typed size must not exhaust memory.
    static constexpr int64_t kMaxEditingCells = 4'000'000;

    StageEditor() = default;
    ~StageEditor() override;
    StageEditor(const StageEditor&) = delete;
    StageEditor& operator=(const StageEditor&) = delete;

    // 1 when an editor command may run: only while a stage is edited, not while it is
    // test-played (each refusal has its own message box). Closes every open table dialog
    // before it allows the command.
    int RunIfEditMode();
    // Ends, unlinks and deletes every dialog of WindowList.
    static void CloseAllDialogs();
    // The accepted foundation dialog: every cell of the editing map gets a random variant of the
    // chosen tile set.
    void FillMapRandom();
    // The accepted resize dialog: a new editing map of the new size with random plain ground,
    // with the source block of the old one copied in at the copy start.
    void Command();

    // The tool view over the battle map's cells, made on first use; the game controller's
    // editing map is its grid.
    EditorKeyTarget* OpenToolView();
    // The foundation banks from the ground tiles the resource store holds: nine consecutive
    // tiles make a tile set, ten sets a group, ten groups a bank.
    void FillFoundationTable();

    // The game controller's pending scroll key in the editor view: with Ctrl held the tool view
    // moves a page, stopping at the map's edges; the key is used up either way.
    void OnKey();

    EditorKeyTarget* toolView = nullptr;
    int32_t viewWord = 0;
    // Counts the edits of the stage in hand (stopping at its largest value, never back to 0); a
    // stage load starts it again.
    int16_t editCounter = 0;
    void NoteEdit() {
        if (editCounter < INT16_MAX) ++editCounter;
    }
    std::vector<FoundationBank> foundation;
    const FoundationTileSet* selectedTileSet = nullptr;

    // What the editor dialogs fill in as they are typed.
    int32_t newWidth = 0, newHeight = 0;
    int32_t copyX = 0, copyY = 0;
    int32_t sourceStartX = 0, sourceStartY = 0, sourceEndX = 0, sourceEndY = 0;
    int32_t foundationBank = 0, foundationGroup = 0, foundationIndex = 0;
    int32_t dialogAccepted = 0;
    int16_t selectedKingdom = 0;
    int32_t dialogCommand = 0;
    int32_t minimapLeft = 0, minimapRight = 160, minimapTop = 0, minimapBottom = 120;
    // The half-size view of the map.
    bool halfSizeView = false;
    // The drawing value the editor's developer keys choose, and the editor's flag word ('V'
    // toggles its bit 2).
    int32_t brush = 0;
    int32_t flagWord = 0;
    static constexpr int32_t kWideViewBit = 0x4;

    // The castle drawings ("castle01") and the template castles the editor's template keys use.
    GeneratorGrid castleSource;
    CastleTemplate castleTemplate;

private:
    // The battle map takes the editing map's size, keeping its own cells where they overlap and
    // taking the ground and tiles of the editing map: its readers never walk past its cells.
    void ResizeBattleMap();
    void SetMinimapFrame(const MapSizeFrame& frame);

    std::unique_ptr<EditorKeyTarget> ownedToolView;
};

// Gives every troop on the map the game controller's marker value.
void SetAllTroopMarkers();

extern StageEditor* TheStageEditor;
