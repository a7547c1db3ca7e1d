/*
 * Checks how the kingdoms' castle gates are written to stage files and read back. WriteGates
 * writes a "Door    Data" tag, the record size 92, then for each kingdom a count and its gates'
 * 92-byte records. A Gate-kind file then adds a "Repair  Data" tag and each gate's repair mark and
 * counter. ReadGates adds the gates it reads to the kingdoms' gates lists, so each test drops the
 * fixture's gates before reading. Gate files bring back open state, piece statuses and strengths;
 * door files give closed gates with new pieces and skip records past the map's far edges.
 */
#include "stagefiles/GateFile.h"
#include "Program/GameParameters.h"
#include "engine/LinkList.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "records/TemplateTables.h"
#include "stagefiles/StageReader.h"
#include "stagefiles/StageWriter.h"
#include "support/StageBytes.h"
#include "troops/CastleGate.h"
#include "troops/TroopFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

using testsupport::StageBytes;

namespace {

class GateFileTest : public ::testing::Test {
protected:
    // The pieces' template 459 is put into the shared GeneralTemplateTable, with the count raised
    // to reach it. The old entry and count are kept for TearDown to put back.
    void SetUp() override {
        // The pieces' template: built at 100 of a maximum of 120.
        pieceTemplate.fill(0);
        const int32_t built = 100;
        std::memcpy(&pieceTemplate[OfficerLayout::kHp], &built, 4);
        std::memcpy(&pieceTemplate[OfficerLayout::kMaxHp], &kPieceMax, 4);
        oldTemplate = GeneralTemplateTable[kPieceTemplate];
        oldTemplateCount = GeneralTemplateCount;
        GeneralTemplateTable[kPieceTemplate] = pieceTemplate.data();
        GeneralTemplateCount = std::max(GeneralTemplateCount, kPieceTemplate + 1);
        a = battle.AddKingdom(1, true);
        b = battle.AddKingdom(2);
        c = battle.AddKingdom(3); // without gates
        // Kingdom a's gate at 10,10, facing 0, style 1, city cell 8,4, is open. Piece i is given
        // status i % 3 and strength 50 + i, so each word of its record can be told apart.
        open = Gate(a, 10, 10, 0, 1, 8, 4);
        open->openState = 1;
        for (int i = 0; i < CastleGate::kPieces; ++i) {
            open->pieces[i]->officer->StatusWord() = i % 3;
            open->pieces[i]->officer->Set(OfficerLayout::kHp, 50 + i);
        }
        // Kingdom b's gate is shut with all pieces at 70; kingdom c keeps none, so its count is
        // written as 0.
        closed = Gate(b, 20, 12, 1, 2, 18, 6);
        for (Troop* p : closed->pieces)
            p->officer->Set(OfficerLayout::kHp, 70);
        // Under repair: the pieces mended last time and the days counted toward the next mend.
        closed->repairFlag = 8;
        closed->counter = 3;
    }
    void TearDown() override {
        DropGates();
        GeneralTemplateTable[kPieceTemplate] = oldTemplate;
        GeneralTemplateCount = oldTemplateCount;
    }
    CastleGate* Gate(Kingdom* k, int x, int y, int direction, int style, int cityX, int cityY) {
        auto* g = new CastleGate(x, y, direction, k->nationIndex, style, cityX, cityY);
        k->gates.Add(uintptr_t(g));
        return g;
    }
    // Walks the list from First with Next until the value 0.
    static std::vector<CastleGate*> Gates(Kingdom* k) {
        std::vector<CastleGate*> out;
        for (uintptr_t v = k->gates.First(); v != 0; v = k->gates.Next())
            out.push_back(reinterpret_cast<CastleGate*>(v));
        return out;
    }
    // Takes the head off each list until First gives 0, deleting each gate. It runs before every
    // read, since reading adds gates to the lists, and in TearDown.
    void DropGates() {
        for (Kingdom* k : {a, b, c})
            for (uintptr_t v = k->gates.First(); v != 0; v = k->gates.First()) {
                k->gates.RemoveCurrent();
                delete reinterpret_cast<CastleGate*>(v);
            }
    }
    std::vector<uint8_t> Write(GateFileKind kind) {
        StageWriter out;
        WriteGates(out, *battle.stage, kind);
        return out.bytes();
    }
    bool Read(const std::vector<uint8_t>& bytes, GateFileKind kind) {
        // Reads in Restore mode from the given bytes alone.
        StageReader in(bytes, StageLoadMode::Restore);
        return ReadGates(in, *battle.stage, kind);
    }

    static constexpr int kPieceTemplate = 459;
    static constexpr int32_t kPieceMax = 120;
    std::array<uint8_t, OfficerLayout::kSize> pieceTemplate{};
    uint8_t* oldTemplate = nullptr;
    int32_t oldTemplateCount = 0;
    trooptest::Battle battle;
    Kingdom* a = nullptr;
    Kingdom* b = nullptr;
    Kingdom* c = nullptr;
    CastleGate* open = nullptr;
    CastleGate* closed = nullptr;
};

// A record of the file: centre, direction, open state, city cell and style; pieces left 0.
StageBytes& Record(StageBytes& f, int x, int y, int direction, int state, int style) {
    // Four head words, 16 zero piece words (64 bytes) and three more words make the 92 bytes the
    // tests write as the record size.
    f.words({uint32_t(x), uint32_t(y), uint32_t(direction), uint32_t(state)}).zeros(64);
    return f.words({3, 4, uint32_t(style)});
}

} // namespace

TEST_F(GateFileTest, SavedGameGatesComeBackAsTheyWere) {
    const std::vector<uint8_t> file = Write(GateFileKind::Gate);
    // The kingdoms' blocks, then each gate's repair behind them.
    constexpr size_t kBlocks = 12u + 4 + 3 * 4 + 2 * 92;
    // The repair tag and a mark and counter for each of the two gates add 12 + 16, for 240 in all.
    ASSERT_EQ(file.size(), kBlocks + 12 + 2 * 8);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 12), StageBytes().tag("Door    Data").data());
    EXPECT_EQ(StageBytes::Field(file, 12, 4), 92u);
    EXPECT_EQ(StageBytes::Field(file, 16, 4), 1u); // the first kingdom's gates
    const size_t first = 20;
    const uint32_t head[] = {10, 10, 0, 1};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(StageBytes::Field(file, first + 4 * i, 4), head[i]);
    // Word 6 is piece 2's status: the 4 head words come first, then the statuses, and 2 % 3 = 2.
    EXPECT_EQ(StageBytes::Field(file, first + 4 * 6, 4), 2u);   // piece 2's status
    // Word 19 is 4 head words + 8 statuses + 7, so piece 7's strength, 50 + 7.
    EXPECT_EQ(StageBytes::Field(file, first + 4 * 19, 4), 57u); // piece 7's strength
    // Words 20 and 22 are the city x, 8, and the style, 1.
    EXPECT_EQ(StageBytes::Field(file, first + 4 * 20, 4), 8u);
    EXPECT_EQ(StageBytes::Field(file, first + 4 * 22, 4), 1u);
    EXPECT_EQ(StageBytes::Field(file, kBlocks - 4, 4), 0u); // the third kingdom has none
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + kBlocks, file.begin() + kBlocks + 12),
              StageBytes().tag("Repair  Data").data());
    // The pairs follow the order the gates were written: a's gate has none, b's has 8 and 3.
    const uint32_t repairs[] = {0, 0, 8, 3};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(StageBytes::Field(file, kBlocks + 12 + 4 * i, 4), repairs[i]);

    DropGates();
    ASSERT_TRUE(Read(file, GateFileKind::Gate));
    ASSERT_EQ(Gates(a).size(), 1u);
    ASSERT_EQ(Gates(b).size(), 1u);
    EXPECT_TRUE(Gates(c).empty());
    CastleGate* g = Gates(a)[0];
    EXPECT_EQ(g->cellX, 10);
    EXPECT_EQ(g->cityX, 8);
    EXPECT_EQ(g->style, 1);
    EXPECT_EQ(g->ownerSide, 1);
    EXPECT_EQ(g->openState, 1);
    EXPECT_EQ(g->pictureIndex, 2); // the open picture
    for (int i = 0; i < CastleGate::kPieces; ++i) {
        EXPECT_EQ(g->pieces[i]->officer->StatusWord(), i % 3);
        EXPECT_EQ(g->pieces[i]->officer->Get(OfficerLayout::kHp), 50 + i);
        // Open, the pieces stand off the gate cells.
        EXPECT_FALSE(battle.OnCell(g->pieces[i], g->gateCells[i][0], g->gateCells[i][1]));
    }
    CastleGate* shut = Gates(b)[0];
    EXPECT_EQ(shut->openState, 0);
    EXPECT_EQ(shut->direction, 1);
    EXPECT_EQ(shut->pieces[3]->officer->Get(OfficerLayout::kHp), 70);
    // Shut, its pieces stand on its cells and bar the way in.
    for (int i = 0; i < CastleGate::kPieces; ++i)
        EXPECT_TRUE(battle.OnCell(shut->pieces[i], shut->gateCells[i][0], shut->gateCells[i][1])) << i;
    EXPECT_EQ(g->repairFlag, 0);
    EXPECT_EQ(g->counter, 0);
    EXPECT_EQ(shut->repairFlag, 8);
    EXPECT_EQ(shut->counter, 3);
    // Writing again gives the same bytes, so nothing read is lost or changed.
    EXPECT_EQ(Write(GateFileKind::Gate), file);
}

// Saves of earlier versions end with the kingdoms' blocks; a tail that does not match the gates
// read gives no gate a repair.
TEST_F(GateFileTest, RepairsBehindTheBlocksAreReadOnlyWhenTheyMatchTheGates) {
    const std::vector<uint8_t> saved = Write(GateFileKind::Gate);
    // The save without its 28-byte repair tail, as an earlier save would be.
    const std::vector<uint8_t> blocks(saved.begin(), saved.end() - (12 + 2 * 8));
    auto with = [&](std::vector<uint32_t> words, const char* tag = "Repair  Data") {
        StageBytes f;
        f.bytes(blocks).tag(tag);
        for (uint32_t w : words)
            f.u32(w);
        return f.data();
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int repair, counter;
    };
    // Any count of pairs but two, or another tag, leaves every gate unrepaired. A matching tail
    // with mark 0x7fffffff and counter 0xffffffff gives b's gate 8 and 0.
    const Case cases[] = {
        {"an earlier save", blocks, 0, 0},
        {"one pair short", with({0, 0, 8}), 0, 0},
        {"a pair too many", with({0, 0, 8, 3, 1, 1}), 0, 0},
        {"another tag", with({0, 0, 8, 3}, "Repair Data!"), 0, 0},
        {"marks out of range", with({0, 0, 0x7fffffff, 0xffffffff}), 8, 0},
        {"the save as written", saved, 8, 3},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        DropGates();
        ASSERT_TRUE(Read(t.bytes, GateFileKind::Gate));
        ASSERT_EQ(Gates(b).size(), 1u);
        EXPECT_EQ(Gates(b)[0]->repairFlag, t.repair);
        EXPECT_EQ(Gates(b)[0]->counter, t.counter);
        // The blocks are read the same whatever follows them.
        EXPECT_EQ(Gates(b)[0]->pieces[0]->officer->Get(OfficerLayout::kHp), 70);
    }
}

// A piece's strength and status come back within what the game gives them: a wild strength would
// overflow the gate's summed strength at the first blow.
TEST_F(GateFileTest, PieceStrengthsAndStatusesReadFromASaveAreBounded) {
    // The castles' gate strengths by scale: the largest, not the piece's template, bounds it.
    int32_t(&rows)[14][8] = GameParams().siteRows;
    // siteRows[0..3][1] are changed for this test and put back after. With 60, 90, 150 and 110 the
    // bound is 150, above the template's maximum of 120.
    const int32_t kept[4] = {rows[0][1], rows[1][1], rows[2][1], rows[3][1]};
    const int32_t scales[4] = {60, 90, 150, 110};
    for (int r = 0; r < 4; ++r)
        rows[r][1] = scales[r];
    const int32_t top = 150;
    struct Case {
        const char* name;
        uint32_t strength, status;
        int32_t strengthRead, statusRead;
    };
    // Strengths above 150 come back as 150 and negatives as 0; statuses 0 to 2 are kept, while 3
    // and -1 become 0.
    const Case cases[] = {
        {"near the int range", 2147483000u, 0, top, 0},
        {"one past the maximum", uint32_t(top + 1), 0, top, 0},
        {"the maximum", uint32_t(top), 1, top, 1},
        {"negative", uint32_t(-5), 2, 0, 2},
        {"the least int", 0x80000000u, 0, 0, 0},
        {"unknown status", 40, 3, 40, 0},
        {"negative status", 40, 0xffffffffu, 40, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        DropGates();
        StageBytes f;
        // One gate for kingdom a at 12,12, closed, facing 0. Piece 0 carries the case's status and
        // strength, the others status 0 and strength 40.
        f.tag("Door    Data").u32(92).u32(1);
        f.words({12, 12, 0, 0});
        for (int i = 0; i < CastleGate::kPieces; ++i)
            f.u32(i == 0 ? t.status : 0);
        for (int i = 0; i < CastleGate::kPieces; ++i)
            f.u32(i == 0 ? t.strength : 40);
        // City cell 3,4 and style 0 end the record; the two zeros are the counts of kingdoms b and
        // c.
        f.words({3, 4, 0}).u32(0).u32(0);
        ASSERT_TRUE(Read(f.data(), GateFileKind::Gate));
        ASSERT_EQ(Gates(a).size(), 1u);
        CastleGate* g = Gates(a)[0];
        EXPECT_EQ(g->pieces[0]->officer->Get(OfficerLayout::kHp), t.strengthRead);
        EXPECT_EQ(g->pieces[0]->officer->StatusWord(), t.statusRead);
        if (t.statusRead == 2) continue;
        // A blow shares the pieces' sum out among all eight.
        g->OnPieceDamaged();
        // The sum is shared out in whole eighths: for 150, (150 + 280) / 8 = 53, so the total is
        // 424.
        EXPECT_EQ(g->strengthTotal, 8 * ((t.strengthRead + 7 * 40) / 8));
    }
    for (int r = 0; r < 4; ++r)
        rows[r][1] = kept[r];
}

TEST_F(GateFileTest, DoorFilesPlaceGatesClosed) {
    const std::vector<uint8_t> door = Write(GateFileKind::Door);
    const std::vector<uint8_t> saved = Write(GateFileKind::Gate);
    // A door file has no repairs behind its blocks.
    ASSERT_EQ(door.size() + 12 + 2 * 8, saved.size());
    // Word 3, the state, is written as 1, while words 4 to 19, the pieces' statuses and strengths,
    // are all 0.
    EXPECT_EQ(StageBytes::Field(door, 20 + 4 * 3, 4), 1u); // the state is written
    for (uint32_t w = 4; w < 20; ++w)
        EXPECT_EQ(StageBytes::Field(door, 20 + 4 * w, 4), 0u) << "word " << w;

    // Either file read as a door file gives closed gates with new pieces.
    for (const auto* file : {&door, &saved}) {
        // Read as a door file, the state and pieces in the file are passed over: piece 2 gets
        // status 0 and not its saved strength 52, while the city cell 8,4 is still read.
        DropGates();
        ASSERT_TRUE(Read(*file, GateFileKind::Door));
        ASSERT_EQ(Gates(a).size(), 1u);
        CastleGate* g = Gates(a)[0];
        EXPECT_EQ(g->openState, 0);
        EXPECT_EQ(g->pictureIndex, 0);
        EXPECT_EQ(g->pieces[2]->officer->StatusWord(), 0);
        EXPECT_NE(g->pieces[2]->officer->Get(OfficerLayout::kHp), 52);
        EXPECT_EQ(g->cityY, 4);
    }
}

TEST_F(GateFileTest, DoorRecordsPastTheFarEdgesOrOfUnknownLayoutAreSkipped) {
    // The test map has 40 columns and 40 unit rows. Only the door file tests the far edges; there is
    // no near edge.
    struct Case {
        const char* name;
        int x, y, direction, style;
        bool keptDoor, keptGate;
    };
    // x 40 and y 40 lie past the 40-column, 40-row map and are dropped only by door files.
    // Negative cells are kept by both kinds. Direction 2 and styles 8, -1 and 0x7fffffff are
    // dropped by either kind.
    const Case cases[] = {
        {"inside", 39, 39, 1, 0, true, true},
        {"x at the width", 40, 5, 0, 0, false, true},
        {"y at half the rows", 5, 40, 0, 0, false, true},
        {"negative x", -1, 5, 0, 0, true, true},
        {"negative y", 5, -3, 0, 0, true, true},
        {"unknown direction", 5, 5, 2, 0, false, false},
        {"unknown style", 5, 5, 0, 8, false, false},
        {"negative style", 5, 5, 0, -1, false, false},
        {"style far past the table", 5, 5, 0, 0x7fffffff, false, false},
    };
    for (GateFileKind kind : {GateFileKind::Door, GateFileKind::Gate})
        for (const Case& t : cases) {
            SCOPED_TRACE(t.name);
            DropGates();
            StageBytes f;
            f.tag("Door    Data").u32(92).u32(1);
            // A closed record for kingdom a, then zero counts for b and c.
            Record(f, t.x, t.y, t.direction, 0, t.style).u32(0).u32(0);
            ASSERT_TRUE(Read(f, kind));
            const bool kept = kind == GateFileKind::Door ? t.keptDoor : t.keptGate;
            // A skipped record leaves no gate, and the read still succeeds.
            EXPECT_EQ(Gates(a).size(), kept ? 1u : 0u);
        }
}

TEST_F(GateFileTest, DamagedGateFiles) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t gatesRead;
        int lastStyle;
        bool ok;
    };
    auto two = [](uint32_t size) {
        StageBytes f;
        f.tag("Door    Data").u32(size).u32(2);
        Record(f, 5, 5, 0, 1, 3);
        Record(f, 7, 7, 0, 1, 4);
        return f;
    };
    // 88-byte records hold the head, pieces and city cell but no style, which reads as 0.
    StageBytes shorter;
    shorter.tag("Door    Data").u32(88).u32(2);
    for (int i = 0; i < 2; ++i)
        shorter.words({uint32_t(5 + i), 5, 0, 0}).zeros(64).words({3, 4});
    shorter.u32(0).u32(0);
    // A 96-byte record carries an extra word, skipped to reach the next count.
    StageBytes longer;
    longer.tag("Door    Data").u32(96).u32(1);
    Record(longer, 5, 5, 0, 0, 2).u32(0xEEEEEEEE).u32(0).u32(0);
    // After a's gate, b's count of 1 is followed by 40 bytes, less than a record. The read fails
    // but keeps a's gate.
    StageBytes cut;
    cut.tag("Door    Data").u32(92).u32(1);
    Record(cut, 5, 5, 0, 1, 3).u32(1).zeros(40);
    // A record size of 8, a count of 1000 or of -1 with no records behind it, and a tag cut before
    // the size all fail with no gate read.
    const Case cases[] = {
        {"shorter records keep no style", shorter, 2, 0, true},
        {"longer records skip their tail", longer, 1, 2, true},
        {"file ends inside the second kingdom's gate", cut, 1, 3, false},
        {"record too small", two(8), 0, 0, false},
        {"count past the end", StageBytes().tag("Door    Data").u32(92).u32(1000).data(), 0, 0, false},
        {"negative count", StageBytes().tag("Door    Data").u32(92).u32(0xFFFFFFFF).data(), 0, 0, false},
        {"no record size", StageBytes().tag("Door    Da").data(), 0, 0, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        DropGates();
        EXPECT_EQ(Read(t.bytes, GateFileKind::Gate), t.ok);
        const auto gates = Gates(a);
        ASSERT_EQ(gates.size(), t.gatesRead);
        if (!gates.empty()) {
            EXPECT_EQ(gates.back()->style, t.lastStyle);
        }
        // No case gives kingdom b a gate.
        EXPECT_TRUE(Gates(b).empty());
    }
}

TEST_F(GateFileTest, FilesByName) {
    TemplateTables tables;
    // Each save returns 1 once its file is written.
    ASSERT_EQ(tables.SaveGateFile("stage.gat"), 1);
    ASSERT_EQ(tables.SaveDoorFile("stage.dor"), 1);
    DropGates();
    // A missing file gives 0 and adds no gate.
    EXPECT_EQ(tables.LoadGateFile("missing.gat"), 0);
    EXPECT_TRUE(Gates(a).empty());
    ASSERT_EQ(tables.LoadGateFile("stage.gat"), 1);
    EXPECT_EQ(Gates(a)[0]->openState, 1);
    DropGates();
    ASSERT_EQ(tables.LoadDoorFile("stage.dor"), 1);
    EXPECT_EQ(Gates(a)[0]->openState, 0);

    // Without a stage nothing is read or written.
    TheBattleMap->stageSet = nullptr;
    EXPECT_EQ(tables.SaveDoorFile("none.dor"), 0);
    EXPECT_FALSE(StageReader::ReadFile("none.dor"));
    EXPECT_EQ(tables.LoadGateFile("stage.gat"), 0);
    TheBattleMap->stageSet = battle.stage;
    EXPECT_EQ(Gates(a).size(), 1u);
}
