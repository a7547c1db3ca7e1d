// Seeds of the stage record loader and the game parameter file.
#include "SeedCorpus.h"

#include "Program/GameParameters.h"
#include "Program/SaveLoadScreen.h"
#include "Program/StageSet.h"
#include "engine/ByteReader.h"
#include "fuzz/SmallBattleWorld.h"
#include "fuzz/seeds/builders/CgFixture.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"

#include <cstring>

namespace {

// A stage of two kingdoms, each with its field commander, and an empty one; each loads back.
void StageSetSeeds(SeedCorpus& corpus) {
    // Receives the two-kingdom stage's bytes. It is filled inside a scope, so the world and stage
    // are gone before loading starts.
    ByteWriter two;
    {
        SmallBattleWorld world;
        Zu_StageSet stage;
        // The stage is hung on the map while kingdoms are built. It is cleared at the end of the
        // scope, so the map no longer points at the stage when the stage, declared later, is
        // destroyed first.
        world.map->stageSet = &stage;
        for (const char* name : {"Wei", "Wu"}) {
            auto* k = static_cast<Kingdom*>(stage.NewChild(0));
            k->SetInt(KingdomLayout::kNationKind, 0);
            k->SetAllianceGroup(0);
            auto* o = new OfficerRecord(k->nationIndex, 1);
            o->Set(OfficerLayout::kAttribute, 1);
            o->Set(OfficerLayout::kHp, 100);
            // The troop carries the officer just made. fieldUnits holds it as a uintptr_t.
            k->fieldUnits.Add(uintptr_t(new Troop(1, 10, 5, 5, k->nationIndex, 0, 100, o)));
            k->SetText(KingdomLayout::kName, 20, name);
        }
        stage.Save(two);
        world.map->stageSet = nullptr;
    }
    // A stage with no kingdoms, saved outside any world.
    Zu_StageSet empty;
    ByteWriter none;
    empty.Save(none);
    for (const auto& [name, bytes] :
         {std::pair{"two-kingdoms.bin", two.buffer()}, std::pair{"empty.bin", none.buffer()}}) {
        corpus.Write("stageset", name, bytes);
        // Each load gets its own world and must return exactly 1.
        SmallBattleWorld again;
        Zu_StageSet back;
        ByteReader in(bytes.data(), bytes.size());
        corpus.Check(back.Load(in) == 1, "stageset", name, "the loader refuses it");
    }
}

// The shipped layout, long comment lines with bare line feeds, and odd numbers.
void GameParameterSeeds(SeedCorpus& corpus) {
    // Long comment lines ending in bare line feeds, against the shipped file's default form.
    cgfixture::Options longLines;
    longLines.longComment = true;
    longLines.crlf = false;
    // Covers a leading zero, a hex form, a negative value, a number past 32 bits, a line starting
    // with raw bytes outside ASCII, an exponent, and both CR LF and bare LF endings.
    const std::string odd = "#\r\n010 0x10 -1 99999999999\r\n\xB9\x43 1\r\n1.5e3\n";
    const std::pair<const char*, std::string> seeds[] = {{"shipped.wz", cgfixture::MakeFile()},
                                                         {"long-lf.wz", cgfixture::MakeFile(longLines)},
                                                         {"odd.wz", odd}};
    for (const auto& [name, text] : seeds) {
        corpus.Write("cg001", name, text);
        GameParameters params;
        const std::vector<uint8_t> bytes(text.begin(), text.end());
        // At least one value line must be read. The empty callback drops any message the parser
        // passes out.
        corpus.Check(ParseGameParameters(bytes, params, [](const std::string&) {}) > 0, "cg001", name,
                     "no value line is read");
    }
}

} // namespace

// A save slot's label as it travels with its game.
void SlotLabelSeeds(SeedCorpus& corpus) {
    SaveSlotLabel label;
    label.inUse = 1;
    label.number = 3;
    // Eight bytes: the seven letters and their terminating zero.
    std::memcpy(label.text1, "stage01", 8);
    label.value1 = 190;
    label.value2 = 4;
    label.value3 = 1;
    const std::vector<uint8_t> bytes = SlotLabelBytes(label);
    corpus.Write("slotlabel", "stage01", bytes);
    // The label is read back from the same bytes, and its number and value2 must match what was
    // set.
    const auto back = SlotLabelFromBytes(bytes);
    corpus.Check(back && back->number == 3 && back->value2 == 4, "slotlabel", "stage01",
                 "the label is not read");
}

// Slot labels first, then stage sets, then parameter files.
void WriteProgramSeeds(SeedCorpus& corpus) {
    SlotLabelSeeds(corpus);
    StageSetSeeds(corpus);
    GameParameterSeeds(corpus);
}
