// The demo stage started as the game starts it: the templates of the generals on the map, those
// of its file and those its cities make, come out marked as used, the others of the first 500
// cleared.
#include "DemoBattleGame.h"

#include "support/TempFolder.h"

#include "Program/Autoplay.h"
#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

void Frame() {
    GameTimerProc(0, 0, 0, 0, 0);
    TheGameController->Frame(0);
}

void AddTemplates(LinkList& units, std::set<int>& numbers, std::set<int>& escorts) {
    for (Troop* t : ListValues<Troop>(units))
        if (t->officer) (t->leader ? escorts : numbers).insert(t->officer->Get(OfficerLayout::kPersonNumber));
}

} // namespace

TEST(DemoStageBinding, TheStageStartMarksTheTemplatesOfItsGenerals) {
    testsupport::TempFolder folder;
    std::string error;
    ASSERT_TRUE(StartDemoBattleGame(folder.path(), error)) << error;
    std::fill(std::begin(GeneralTemplateUsed), std::end(GeneralTemplateUsed), 7u);
    AutoplaySettings autoplay;
    autoplay.stageFile = "stage01.stg";
    autoplay.seeded = true;
    autoplay.seed = 3;
    InstallAutoplay(autoplay);
    for (int i = 0; i < 10 && TheGameController->mode != 1; ++i)
        Frame();
    ASSERT_EQ(TheGameController->mode, 1);

    // Escorts join their generals after the binding, when the stage is peopled.
    std::set<int> present, escorts;
    for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms)) {
        AddTemplates(k->fieldUnits, present, escorts);
        for (City* c : ListValues<City>(k->cities)) {
            AddTemplates(c->units, present, escorts);
            for (SubCastle* sub : ListValues<SubCastle>(c->subCastles))
                AddTemplates(sub->units, present, escorts);
        }
    }
    ASSERT_FALSE(present.empty());
    for (int n = 0; n < kGeneralTemplateTableSize; ++n) {
        if (!present.count(n) && escorts.count(n)) continue;
        const uint32_t want = present.count(n) ? 1u : (n < kGeneralUsedMarksCleared ? 0u : 7u);
        EXPECT_EQ(GeneralTemplateUsed[n], want) << "template " << n;
    }
    TearDownProgram();
    InstallAutoplay(AutoplaySettings{});
    std::fill(std::begin(GeneralTemplateUsed), std::end(GeneralTemplateUsed), 0u);
}
