// The common talk file as the game reads it: a stage started from the demo's folder fills the
// controller's common table from "Talk100" beside its own table, with the texts every stage shares.
#include "DemoAutoplayStage.h"
#include "DemoTalks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DemoCommonTalkTest : public ::testing::Test, protected DemoAutoplayStage {
protected:
    void TearDown() override { EndStage(); }

    // The text under the number in a table of the controller, or nothing.
    static std::string Text(uint8_t* const* texts, const int32_t* numbers, int32_t number) {
        for (int i = 0; i < 300; ++i)
            if (texts[i] && numbers[i] == number) return reinterpret_cast<const char*>(texts[i]);
        return {};
    }
};

// A stage started from the demo's folder holds the end-of-time speech in the common table too, as
// its own file says it.
TEST_F(DemoCommonTalkTest, TheStageStartReadsTheCommonTalkFile) {
    StartStage("stage01.stg", 7);
    if (HasFatalFailure()) return;
    GameController* c = TheGameController;
    ASSERT_EQ(c->talkTextsLoaded, 1);
    const std::string common = Text(c->textBlocks, c->textBlockKeys, demotalks::kTimeUpKey);
    EXPECT_FALSE(common.empty()) << "the common table holds the end of time";
    EXPECT_EQ(common, Text(c->blocks, c->blockKeys, demotalks::kTimeUpKey));
}

} // namespace
