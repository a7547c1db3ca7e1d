// Seeds of the campaign's own files: the pass file of the generals carried on, the player's camp
// city and the talk texts, each read back by the reader its target feeds.
#include "SeedCorpus.h"

#include "Program/GameController.h"
#include "fuzz/seeds/builders/BattleFixture.h"
#include "records/City.h"
#include "records/OfficerRecord.h"
#include "records/PassRecordTable.h"
#include "records/TemplateTables.h"
#include "stagefiles/LegacySlotSaves.h"
#include "stagefiles/LegacyStageSave.h"
#include "stagefiles/PassRecordFile.h"
#include "stagefiles/SaveSetSums.h"
#include "stagefiles/StagePlayChecks.h"
#include "stagefiles/StageReader.h"
#include "stagefiles/StageWriter.h"
#include "stagefiles/TalkTexts.h"
#include "stagefiles/UnitRecord.h"
#include "troops/Troop.h"

#include <memory>
#include <string>

namespace {

// Two generals, persons 5 and 7, in full 432-byte records.
void PassRecordSeeds(SeedCorpus& corpus) {
    StageWriter out;
    out.i32(2);
    out.u32(PassRecordTable::kBlockBytes);
    for (int32_t person : {5, 7}) {
        uint8_t block[PassRecordTable::kBlockBytes] = {};
        for (int i = 0; i < 4; ++i)
            block[OfficerLayout::kPersonNumber + i] = uint8_t(person >> (8 * i));
        out.Bytes(block, sizeof block);
    }
    corpus.Write("passrecord", "two", out.bytes());
    PassRecordTable table;
    corpus.Check(ReadPassRecordBytes(out.bytes(), table) == 2 && table.Find(7), "passrecord", "two",
                 "the generals are not read");
}

// One camp city as the stage writer writes it, for both load modes.
void PlayerCitySeeds(SeedCorpus& corpus) {
    battlefix::Battle battle;
    Kingdom* k = battle.AddKingdom(1, true);
    City* city = battle.AddCity(k, 5, 5);
    TemplateTables tables;
    StageWriter out;
    tables.WriteCity(out, *city);
    for (uint8_t mode : {0, 1}) {
        const std::string name = mode ? "city-fresh" : "city-restore";
        WriteModeSeed(corpus, "playercity", name, mode, out.bytes());
        TheGameController->freshStage = mode;
        StageReader in(out.bytes(), mode ? StageLoadMode::Fresh : StageLoadMode::Restore);
        auto camp = std::make_unique<City>(100, 0);
        corpus.Check(tables.ReadCity(in, *camp, false) == 1, "playercity", name, "the city is not read");
    }
}

// Two talks, the second in Big5.
void TalkTextSeeds(SeedCorpus& corpus) {
    const std::string text = "#1001\r\nRed Banner, cross the river!#\r\n#1002\r\n\xAC\xF5\xBA\x58#\r\n";
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    corpus.Write("talktexts", "two", bytes);
    uint8_t* texts[TalkTable::kEntries] = {};
    int32_t numbers[TalkTable::kEntries] = {};
    const TalkTable table{texts, numbers};
    corpus.Check(ReadTalkFile(bytes, table) == 2 && TalkFileWhole(bytes), "talktexts", "two",
                 "the talks are not read");
    ClearTalkTable(table);
}

// A slot's sums of two files.
void SaveSumSeeds(SeedCorpus& corpus) {
    const std::string text = FormatSaveSums({{"dynasty1.age", 12, 0x1234}, {"dynasty1.spr", 7, 0xabcdef}});
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    corpus.Write("savesums", "two", bytes);
    const auto sums = ParseSaveSums(bytes);
    corpus.Check(sums && sums->size() == 2, "savesums", "two", "the sums are not read");
}

// The lists earlier versions left part-way: a stage set of a folder in the game folder, and a
// slot's keep that lacked the label and sums.
void LegacyListSeeds(SeedCorpus& corpus) {
    const std::string stage = "maps/\n+edit.stg\n+edit.spr\n-edit.evt\n";
    const std::vector<uint8_t> stageBytes(stage.begin(), stage.end());
    corpus.Write("legacystagelist", "folder", stageBytes);
    const auto list = ParseLegacyStageList(stageBytes);
    corpus.Check(list && list->folder == "maps/" && list->kept.size() == 2 && list->absent.size() == 1,
                 "legacystagelist", "folder", "the list is not read");
    // A folder whose name is one letter past the save folder's, where a list may name a stage's
    // files, and the save folder itself in other letters, where none may.
    const std::string near = "Saves\\\n+dynasty1.m\n-dynasty1.x\n", save = "./sAVE/\n+dynasty1.m\n";
    const std::vector<uint8_t> nearBytes(near.begin(), near.end()), saveBytes(save.begin(), save.end());
    corpus.Write("legacystagelist", "near-save", nearBytes);
    corpus.Write("legacystagelist", "save", saveBytes);
    corpus.Check(ParseLegacyStageList(nearBytes).has_value() && !ParseLegacyStageList(saveBytes),
                 "legacystagelist", "near-save", "the list is not read as its folder says");
    // Files the save added, named in other letters than it wrote them: no list of that editor's.
    const std::string stemLetters = "maps/\n-edit.stg\n-Edit.evt\n",
                      endingLetters = "maps/\n-edit.stg\n-edit.EVT\n";
    const std::vector<uint8_t> stemBytes(stemLetters.begin(), stemLetters.end()),
        endingBytes(endingLetters.begin(), endingLetters.end());
    corpus.Write("legacystagelist", "added-name-other-letters", stemBytes);
    corpus.Write("legacystagelist", "added-ending-other-letters", endingBytes);
    corpus.Check(!ParseLegacyStageList(stemBytes) && !ParseLegacyStageList(endingBytes), "legacystagelist",
                 "added-name-other-letters", "a list naming added files in other letters is read");
    const std::string absent = "dynasty1.lbl\ndynasty1.sum\n";
    const std::vector<uint8_t> absentBytes(absent.begin(), absent.end());
    corpus.Write("legacyabsentlist", "two", absentBytes);
    corpus.Check(ParseLegacyAbsentList(0, absentBytes).size() == 2, "legacyabsentlist", "two",
                 "the list is not read");
}

// A unit animation of one 2x1 frame and one action of two steps, behind the byte that picks the
// file kind.
void UnitAnimationSeeds(SeedCorpus& corpus) {
    const std::vector<uint8_t> anm = {0, 1, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 7, 8};
    const std::vector<uint8_t> act = {1, 1, 0, 0, 0, 2, 1, 0, 0, 2, 1, 0};
    corpus.Write("unitanimation", "frames", anm);
    corpus.Write("unitanimation", "actions", act);
    corpus.Check(UnitAnimationWhole(std::span(anm).subspan(1), false) &&
                     UnitAnimationWhole(std::span(act).subspan(1), true),
                 "unitanimation", "both", "the animation is not whole");
}

// One troop's short record.
void ShortUnitRecordSeeds(SeedCorpus& corpus) {
    Troop t(-1, 10, 5, 6, 1, 3, 0, nullptr);
    t.currentType = t.baseType = 12;
    t.homeCity = 3;
    StageWriter out;
    WriteShortUnitRecord(out, t);
    corpus.Write("shortunitrecord", "one", out.bytes());
    Troop back(-1, 0, 0, 0, 0, 0, 0, nullptr);
    UnpackShortUnitRecord(out.bytes().data(), back);
    corpus.Check(out.bytes().size() == kShortUnitRecordSize && back.currentType == 12 && back.homeCity == 3,
                 "shortunitrecord", "one", "the record is not read back");
}

} // namespace

void WriteStageCampaignSeeds(SeedCorpus& corpus) {
    PassRecordSeeds(corpus);
    PlayerCitySeeds(corpus);
    TalkTextSeeds(corpus);
    SaveSumSeeds(corpus);
    LegacyListSeeds(corpus);
    UnitAnimationSeeds(corpus);
    ShortUnitRecordSeeds(corpus);
}
