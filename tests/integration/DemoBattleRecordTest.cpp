// The demo battle played by the computer on every side to its real end, as the seeded autoplay
// plays it: the record screen the game then shows counts what happened on the field. Every
// soldier that fell and every officer beaten for good is watched as it happens and found again in
// the record's columns; an officer taken captive and the soldiers his capture sends home are no
// losses of battle and count nowhere.
#include "DemoAutoplayStage.h"
#include "DemoExtraStages.h"

#include "Program/BattleRecordScreen.h"
#include "Program/StageSet.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

constexpr int kFrameBudget = 400000;

// The record's columns, as the screen lists them.
enum Column { kOfficersDefeated, kTroopsDestroyed, kStructuresDestroyed, kOfficersLost, kTroopsLost };

class DemoBattleRecord : public ::testing::Test, protected DemoAutoplayStage {
protected:
    void TearDown() override { EndStage(); }

    void Start(const char* stageFile) {
        std::string error;
        ASSERT_TRUE(WriteDemoExtraStages(folder.path().string(), error)) << error;
        StartStage(stageFile, 1);
    }

    // What the field showed, by the side that lost it, and each kingdom's side in the stage's
    // order, which is the record's.
    struct Seen {
        std::map<int, int> soldiersFallen, officersBeaten, officersTaken;
        std::vector<int> sides;
        // The tallies of the kingdoms the record has no row for, as the battle last showed them.
        std::map<Column, int> unlisted;
    };

    // Plays until the game shows its record screen; each frame, troops that fell or were beaten
    // since the last are counted once.
    Seen PlayToTheRecord() {
        Seen seen;
        std::set<const Troop*> counted;
        for (int frame = 0; frame < kFrameBudget && !TheGameController->recordScreen; ++frame) {
            Frame();
            Zu_StageSet* stage = CurrentStageSet();
            if (!stage || !stage->kingdoms) continue;
            seen.sides.clear();
            seen.unlisted.clear();
            for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms)) {
                if (k->NationKind() == 0 || k->NationKind() == 1) {
                    seen.sides.push_back(k->nationIndex);
                } else {
                    seen.unlisted[kOfficersDefeated] += k->tally[0] + k->tally[1] + k->tally[2];
                    seen.unlisted[kTroopsDestroyed] += k->tally[3];
                    seen.unlisted[kOfficersLost] += k->tally[4] + k->tally[5];
                    seen.unlisted[kTroopsLost] += k->tally[6];
                }
                for (Troop* t : ListValues<Troop>(k->fieldUnits)) {
                    if (counted.count(t) || !t->officer) continue;
                    const int kind = t->OfficerKind();
                    if (kind == 1 && t->deadFlag != 0)
                        ++seen.officersBeaten[t->owner];
                    else if (kind == 1 && t->officer->StatusWord() == 1)
                        ++seen.officersTaken[t->owner];
                    // A garrison soldier felled on the wall is no loss of the field: it leaves its
                    // city uncounted.
                    else if (kind != 1 && kind != 14 && kind != 17 && t->state == 13 && t->garrison == 0)
                        ++seen.soldiersFallen[t->owner];
                    else
                        continue;
                    counted.insert(t);
                }
            }
        }
        return seen;
    }

    // The record against the field: each kingdom's losses hold what it lost there, and what all
    // won is what all lost. The sums of each column are returned.
    static std::map<Column, int> ExpectTheRecordCountsTheField(const Seen& seen) {
        std::map<Column, int> sums;
        const BattleRecordScreen* record = TheGameController->recordScreen;
        EXPECT_NE(record, nullptr) << "the battle did not end";
        if (!record) return sums;
        EXPECT_EQ(record->rows.size(), seen.sides.size());
        for (size_t r = 0; r < record->rows.size() && r < seen.sides.size(); ++r) {
            const int side = seen.sides[r];
            SCOPED_TRACE(side);
            const int32_t* columns = record->rows[r].columns;
            const auto count = [side](const std::map<int, int>& m) { return m.count(side) ? m.at(side) : 0; };
            // Those beaten inside a city count too, unseen from the field.
            EXPECT_GE(columns[kTroopsLost], count(seen.soldiersFallen));
            EXPECT_GE(columns[kOfficersLost], count(seen.officersBeaten));
            for (Column c :
                 {kOfficersDefeated, kTroopsDestroyed, kStructuresDestroyed, kOfficersLost, kTroopsLost})
                sums[c] += columns[c];
        }
        // The bandits and the strongholds (kingdom kinds 2 and 3) have no row, but what they won
        // and lost is lost and won on the field all the same: their own tallies make up the balance.
        std::map<Column, int> unlisted = seen.unlisted;
        EXPECT_EQ(sums[kTroopsDestroyed] + unlisted[kTroopsDestroyed],
                  sums[kTroopsLost] + unlisted[kTroopsLost]);
        EXPECT_EQ(sums[kOfficersDefeated] + unlisted[kOfficersDefeated],
                  sums[kOfficersLost] + unlisted[kOfficersLost]);
        return sums;
    }
};

// The stage list's battles as they are: generals are taken captive and count nowhere; every
// soldier that fell counts for the side that lost him and the side that struck him down.
TEST_F(DemoBattleRecord, TheRecordCountsTheSoldiersThatFell) {
    int fallen = 0, taken = 0;
    for (const char* stageFile : {"stage01.stg", "stage05.stg", "stage06.stg"}) {
        SCOPED_TRACE(stageFile);
        Start(stageFile);
        if (HasFatalFailure()) return;
        const Seen seen = PlayToTheRecord();
        const std::map<Column, int> sums = ExpectTheRecordCountsTheField(seen);
        EXPECT_EQ(sums.count(kOfficersDefeated) ? sums.at(kOfficersDefeated) : 0, 0);
        for (const auto& [side, n] : seen.soldiersFallen)
            fallen += n;
        for (const auto& [side, n] : seen.officersTaken)
            taken += n;
        EndStage();
    }
    EXPECT_GT(fallen, 0) << "no soldier fell in any battle";
    EXPECT_GT(taken, 0) << "no general was taken in any battle";
}

// The same battle with every general a famous one, whom no kingdom takes captive: a general beaten
// is beaten for good, and the record counts him for both sides.
TEST_F(DemoBattleRecord, FamousGeneralsBeatenCountForBothSides) {
    Start("stage06.stg");
    if (HasFatalFailure()) return;
    // On the field, inside the cities and waiting in them.
    for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms)) {
        std::vector<Troop*> troops = ListValues<Troop>(k->fieldUnits);
        for (City* city : ListValues<City>(k->cities)) {
            for (Troop* t : ListValues<Troop>(city->units))
                troops.push_back(t);
            for (OfficerRecord* o : ListValues<OfficerRecord>(city->generals))
                if (o->Get(OfficerLayout::kAttribute) == 1) o->Set(OfficerLayout::kFamous, 1);
        }
        for (Troop* t : troops)
            if (t->officer && t->OfficerKind() == 1) t->officer->Set(OfficerLayout::kFamous, 1);
    }
    const Seen seen = PlayToTheRecord();
    const std::map<Column, int> sums = ExpectTheRecordCountsTheField(seen);
    EXPECT_GT(sums.count(kOfficersDefeated) ? sums.at(kOfficersDefeated) : 0, 0);
    EXPECT_TRUE(seen.officersTaken.empty());
}

} // namespace
