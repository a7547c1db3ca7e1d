// A castle gate's eight pieces, on the demo's own stages as the game starts them: each is a person of
// the table's gate-piece row and, in sight, shows a frame of that row's soldier type, not a
// spearman's. The table once ended before that row: a piece was made a blank soldier and every shut
// gate showed a file of spearmen.
#include "DemoAutoplayStage.h"

#include "Program/GameController.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "engine/ResourceStoreFormats.h"
#include "gui/FrameAnimation.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "troops/CastleGate.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kPieceTemplate = 459;
constexpr int32_t kPieceKind = 17;
constexpr int32_t kSpearmen = 1;

// Whether the frame a troop shows is one of the animation frames of soldier type `type`.
bool FrameOfType(const Troop& t, int32_t type) {
    if (!t.frame || !t.frame->data || type <= 0 || type >= kUnitKinds) return false;
    SpriteFrame** frames = nullptr;
    TheResourceStore->LoadUnitAnimation(type, &frames, nullptr);
    for (int n = 0; frames && n < UnitFrameCounts[type]; ++n)
        if (frames[n] && frames[n]->pixels == t.frame->data) return true;
    return false;
}

class DemoGatePiecesTest : public ::testing::TestWithParam<const char*>, protected DemoAutoplayStage {
protected:
    void SetUp() override { StartStage(GetParam(), 7); }
    void TearDown() override { EndStage(); }
};

TEST_P(DemoGatePiecesTest, AShutGatesPiecesAreDrawnAsGatePiecesNotSpearmen) {
    const uint8_t* row = GeneralTemplate(kPieceTemplate);
    ASSERT_NE(row, nullptr) << "the demo's table has the gate piece's row";
    int32_t pieceType = 0;
    std::memcpy(&pieceType, row + OfficerLayout::kSoldierType, 4);
    ASSERT_NE(pieceType, kSpearmen);
    // The first updates shut every gate: its pieces step onto their cells.
    for (int i = 0; i < 60 && CurrentStageSet(); ++i)
        Frame();
    ASSERT_TRUE(CurrentStageSet());
    std::vector<CastleGate*> gates;
    for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
        for (CastleGate* gate : ListValues<CastleGate>(k->gates))
            if (gate->openState == 0) gates.push_back(gate);
    ASSERT_FALSE(gates.empty()) << "no gate of the stage stood shut";
    for (CastleGate* gate : gates) {
        SCOPED_TRACE("gate at " + std::to_string(gate->cellX) + "," + std::to_string(gate->cellY));
        // A troop in sight is given its frame: the view goes to the gate, as the
        // minimap takes it there.
        TheGameController->CentreViewOnTroop(gate->pieces[0], false);
        for (int i = 0; i < 10 && CurrentStageSet(); ++i)
            Frame();
        ASSERT_TRUE(CurrentStageSet());
        if (gate->openState != 0) continue;
        for (const Troop* piece : gate->pieces) {
            ASSERT_NE(piece, nullptr);
            EXPECT_EQ(piece->OfficerValue(OfficerLayout::kPersonNumber), kPieceTemplate);
            EXPECT_EQ(piece->OfficerKind(), kPieceKind);
            EXPECT_EQ(piece->currentType, pieceType);
            EXPECT_TRUE(FrameOfType(*piece, pieceType)) << "a piece shows a frame of its own type";
            EXPECT_FALSE(FrameOfType(*piece, kSpearmen)) << "a piece is drawn as a spearman";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DemoStages, DemoGatePiecesTest, ::testing::Values("stage01.stg", "stage02.stg"),
                         [](const auto& info) { return std::string(info.param).substr(0, 7); });

} // namespace
