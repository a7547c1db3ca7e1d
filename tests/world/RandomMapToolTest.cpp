// The randommap tool on the demo folder that tools/make_demo writes.
#include "support/DemoCopy.h"
#include "support/TempFolder.h"

#include "engine/ByteReader.h"
#include "engine/ResourceStore.h"
#include "engine/ResourceStoreFormats.h"
#include "world/GateRecord.h"
#include "world/MapFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// The tool paths are built from the build folder, and if either tool has not been built the test
// skips instead of failing.
const std::string MakeDemo = std::string(KARDOL_BINARY_DIR) + "/tools/make_demo/make_demo";
const std::string RandomMapTool = std::string(KARDOL_BINARY_DIR) + "/tools/randommap/randommap";

std::vector<uint8_t> Bytes(const std::filesystem::path& name) {
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

int Shell(const std::string& command) {
    // The tool's output is thrown away, so a call is judged only by the exit status from
    // std::system, where zero means success.
    return std::system((command + " >/dev/null 2>&1").c_str());
}

TEST(RandomMapTool, WritesTheSameMapForTheSameOptionsOnTheDemoFolder) {
    if (!std::filesystem::exists(MakeDemo) || !std::filesystem::exists(RandomMapTool))
        GTEST_SKIP() << "tools not built";
    // Each run gets its own copy of the demo folder, so the second run cannot read what the first
    // one wrote.
    testsupport::TempFolder a(testsupport::TempFolder::Stay), b(testsupport::TempFolder::Stay);
    ASSERT_TRUE(testsupport::CopyDemoFolder(a.path()));
    ASSERT_TRUE(testsupport::CopyDemoFolder(b.path()));
    // The spaces at both ends let the options be placed between the tool path and the folder path
    // with no other joining.
    const std::string options = " --seed 31337 --size 1 --humans 2 --officers 9 --resources 2 --teams 1,1 ";
    ASSERT_EQ(Shell(RandomMapTool + options + a.str()), 0);
    ASSERT_EQ(Shell(RandomMapTool + options + b.str()), 0);
    // Every output file must be non-empty and the same byte for byte in both folders, so the
    // options alone decide what the tool writes.
    for (const char* name : {"Virtual.m", "Virtual.x", "Virtual.dor"}) {
        const auto bytes = Bytes(a.path() / name);
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(bytes, Bytes(b.path() / name)) << name;
    }
    const auto map = Bytes(a.path() / "Virtual.m");
    MapGrid grid;
    ASSERT_TRUE(ParseMapFile(map, grid));
    // With size 1 the parsed grid has three times as many rows as columns.
    EXPECT_EQ(grid.rows, 3 * grid.width);
    // Two humans, the row's computer kingdoms, villages and lairs: every block is read back.
    const auto door = Bytes(a.path() / "Virtual.dor");
    ByteReader in(door.data(), door.size());
    std::vector<std::vector<GateRecord>> gates;
    // The 2 is the number of humans given in the options.
    ASSERT_TRUE(ReadDoorFile(in, 2, gates));
    EXPECT_FALSE(gates[0].empty());

    // The demo folder pictures every ground the map was drawn with: none shows as black.
    KingdomCells cells;
    DecodeKingdomCells(Bytes(a.path() / "kingdom.cel"), ResourceStore::kSpriteIndices, cells);
    std::set<uint16_t> grounds;
    // Each ground index is gathered into a set, so it is checked once against the pictures decoded
    // from kingdom.cel.
    for (int32_t i = 0; i < grid.width * grid.rows; ++i)
        grounds.insert(grid.cells[size_t(i)].groundTile);
    for (uint16_t g : grounds)
        EXPECT_TRUE(g < cells.ground.size() && cells.ground[g] != nullptr) << "ground " << g;

    ASSERT_EQ(
        Shell(RandomMapTool + " --seed 31338 --size 1 --humans 2 --officers 9 --resources 2 " + b.str()), 0);
    // Seed 31338 with no --teams, written into folder b, must give a map that differs from the one
    // read from folder a.
    EXPECT_NE(map, Bytes(b.path() / "Virtual.m"));
    // Bad options and a folder without sources are refused.
    EXPECT_NE(Shell(RandomMapTool + " --seed x " + a.str()), 0);
    testsupport::TempFolder empty(testsupport::TempFolder::Stay);
    // The new folder holds none of the demo sources, so the run must fail and must leave no map
    // behind.
    EXPECT_NE(Shell(RandomMapTool + options + empty.str()), 0);
    EXPECT_FALSE(std::filesystem::exists(empty.path() / "Virtual.m"));
}

} // namespace
