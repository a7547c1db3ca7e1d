// What a stage needs to be played to its end: an event that ends it, its troops' animations and
// its talks; each missing piece is told to the player and written to "Error.lst".
#include "stagefiles/StagePlayChecks.h"

#include "Program/GameController.h"
#include "events/EventFile.h"
#include "events/EventRecord.h"
#include "events/EventStep.h"
#include "stagefiles/TalkTexts.h"
#include "support/seams/MessageBoxSeams.h"
#include "tests/stagefiles/MainStageFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace mainstagetest;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

// One 2x1 frame; one action of two steps.
const std::vector<uint8_t> kFrames = Bytes({1, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 7, 8});
const std::vector<uint8_t> kActions = Bytes({1, 0, 0, 0, 2, 1, 0, 0, 2, 1, 0});

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

void AddEvent(LinkList& events, const std::vector<int32_t>& codes, int32_t talk = 0) {
    auto* e = new events::EventRecord;
    for (int32_t code : codes) {
        auto* step = new EventStep;
        step->SetInt(EventStepLayout::kCode, code);
        step->SetParam(1, talk);
        e->steps.Add(uintptr_t(step));
    }
    events.Add(uintptr_t(e));
}

void Write(const fs::path& file, const std::vector<uint8_t>& bytes) {
    fs::create_directories(file.parent_path().empty() ? "." : file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string ErrorLog() {
    std::ifstream in("Error.lst", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(StagePlayChecks, AnimationFilesAreWholeOnlyWithEveryEntryTheirCountPromises) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool actions, whole;
    } cases[] = {
        {"frames", kFrames, false, true},
        {"frames cut in a frame's pixels", Cut(kFrames, 13), false, false},
        {"frames cut in a frame's size", Cut(kFrames, 6), false, false},
        {"frames without a count", Cut(kFrames, 3), false, false},
        {"an empty frame entry", Bytes({1, 0, 0, 0, 0, 0, 0, 0}), false, true},
        {"actions", kActions, true, true},
        {"actions cut in a step", Cut(kActions, 9), true, false},
        {"an action of 128 steps", Bytes({1, 0, 0, 0, 128}), true, false},
        {"a count past the file", Bytes({0xFF, 0xFF, 0, 0}), true, false},
        {"nothing", {}, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitAnimationWhole(c.bytes, c.actions), c.whole) << c.name;
}

TEST(StagePlayChecks, ATalkFileIsWholeWhenItsLastEntryIsClosed) {
    const struct {
        std::string text;
        bool whole;
    } cases[] = {
        {"#1001\r\nCross the river!#\r\n#1002\r\nHold!#\r\n", true},
        {"#1001\r\nCross the river!#\r\n#1002\r\nHo", false},
        {"#1001\r\nCross the riv", false},
        {"no entries at all", false},
        {"#1001\r\n#", false},
        // A Big5 character whose second byte is "#" does not close the entry.
        {"#7\r\n\xa5\x23#", true},
        {"#7\r\n\xa5\x23", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TalkFileWhole(std::span(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size())),
                  c.whole)
            << c.text;
}

TEST(StagePlayChecks, OnlyAVictoryADefeatOrAPlainEndEndsTheStage) {
    const struct {
        std::vector<std::vector<int32_t>> events;
        bool ends;
    } cases[] = {
        {{}, false}, {{{0, 2, 3}, {11}}, false}, {{{0, 2}, {11, 7}}, true}, {{{4}}, true}, {{{25}}, true},
    };
    for (const auto& c : cases) {
        LinkList events;
        for (const auto& codes : c.events)
            AddEvent(events, codes);
        EXPECT_EQ(EventsEndStage(events), c.ends);
        DeleteEvents(events);
    }
}

// A stage of one troop of kind 1: without an ending event, with a damaged ".act" and with a talk
// its dialogue shows missing from the talk file, every fault goes to "Error.lst" and the player is
// shown the first with the count of the others; a whole stage is told nothing.
TEST(StagePlayChecks, EachFaultIsWrittenDownAndThePlayerIsToldOnce) {
    MainWorld w;
    w.battle.AddTroop(w.a, 12, 12);
    Zu_StageSet& stage = *TheBattleMap->stageSet;
    if (!stage.events) stage.events = new LinkList;
    ASSERT_EQ(StageTroopKinds(), std::vector<int32_t>{1});
    Write("ani/001.anm", kFrames);
    Write("ani/001.act", Cut(kActions, 9));
    TheGameController->campaignStage = 1;
    AddEvent(*stage.events, {2}, 1002);
    const std::string talk = "#1001\r\nCross the river!#\r\n";
    Write("Talk01.txt", std::vector<uint8_t>(talk.begin(), talk.end()));
    TemplateTables tables;
    tables.LoadTalkTexts();
    platform::TakeShownMessageBoxes();

    EXPECT_EQ(ReportUnplayableStage("w.evt"), 3);
    EXPECT_EQ(UnplayableStageFaults(), 3);
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("No event of w.evt ends the stage"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("2 more in Error.lst"), std::string::npos) << boxes[0].text;
    const std::string log = ErrorLog();
    for (const char* line :
         {"w.evt,no event ends the stage", "ani\\001.act,cannot be read", "Talk01.txt,cannot be read"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    // Mended: an ending event, the whole actions and the talk its dialogue shows.
    AddEvent(*stage.events, {7});
    Write("ani/001.act", kActions);
    const std::string whole = talk + "#1002\r\nHold!#\r\n";
    Write("Talk01.txt", std::vector<uint8_t>(whole.begin(), whole.end()));
    tables.LoadTalkTexts();
    EXPECT_EQ(ReportUnplayableStage("w.evt"), 0);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}
