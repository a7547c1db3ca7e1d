// The demo stage started as the game starts it: the templates of the generals on the map, those
// of its file and those its cities make, come out marked as used, the others of the first 500
// cleared.
#include "DemoBattleFixture.h"

#include "records/RecordTables.h"
#include "records/SubCastle.h"

#include <algorithm>
#include <set>

namespace {

class DemoStageBindingTest : public DemoBattleFixture {
protected:
    static constexpr uint32_t kStale = 7;
    // Marks left from an earlier stage, before the game starts this one.
    void AddFiles(const std::string&) override {
        std::fill(std::begin(GeneralTemplateUsed), std::end(GeneralTemplateUsed), kStale);
    }
    void TearDown() override {
        DemoBattleFixture::TearDown();
        std::fill(std::begin(GeneralTemplateUsed), std::end(GeneralTemplateUsed), 0u);
    }
};

// Escorts join their generals after the binding, when the stage is peopled.
void AddTemplates(LinkList& units, std::set<int>& generals, std::set<int>& escorts) {
    for (Troop* t : ListValues<Troop>(units))
        if (t->officer)
            (t->leader ? escorts : generals).insert(t->officer->Get(OfficerLayout::kPersonNumber));
}

} // namespace

TEST_F(DemoStageBindingTest, TheStageStartMarksTheTemplatesOfItsGenerals) {
    std::set<int> generals, escorts;
    for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms)) {
        AddTemplates(k->fieldUnits, generals, escorts);
        for (City* c : ListValues<City>(k->cities)) {
            AddTemplates(c->units, generals, escorts);
            for (SubCastle* sub : ListValues<SubCastle>(c->subCastles))
                AddTemplates(sub->units, generals, escorts);
        }
    }
    ASSERT_FALSE(generals.empty());
    for (int n = 0; n < kGeneralTemplateTableSize; ++n) {
        if (!generals.count(n) && escorts.count(n)) continue;
        const uint32_t want = generals.count(n) ? 1u : (n < kGeneralUsedMarksCleared ? 0u : kStale);
        EXPECT_EQ(GeneralTemplateUsed[n], want) << "template " << n;
    }
}
