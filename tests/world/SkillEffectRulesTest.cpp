#include "../engine/DrawingFixture.h"
#include "troops/TroopFixture.h"

#include "Program/Palettes.h"
#include "engine/AviClipManager.h"
#include "engine/EffectAnimationCache.h"
#include "engine/LinkList.h"
#include "platform/CRand.h"
#include "records/City.h"
#include "records/RecordTables.h"
#include "tools/gamefiles/GameFileWriters.h"
#include "world/MapView.h"
#include "world/Zu_SkillEffect.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// A troop that counts the landings of its own skill effects.
struct Struck : Troop {
    using Troop::Troop;
    int finishing = 0;
    int checks = 0;
    // The caster takes the landing of its own effect; a moving effect checks its owner with none.
    void TakeSkillHit(Zu_SkillEffect* e) override { ++(e ? finishing : checks); }
};

gamefiles::AniFrameSpec Solid(uint16_t colour, int w, int h) {
    gamefiles::AniFrameSpec f;
    f.w = w;
    f.h = h;
    f.pixels.assign(size_t(w * h), colour);
    f.mask.assign(size_t(w * h), 255);
    return f;
}

// A battle with a display, a store whose cache finds the written animations, and a map view.
struct Effects : testing::Test {
    TestDisplay display{565};
    trooptest::Battle b;
    Kingdom* player = b.AddKingdom(1, true);
    MapView* view = new MapView;
    std::array<uint8_t, 196> skill{};

    Effects() {
        gamefiles::WriteBytes("rain(less).ani", gamefiles::AniFile({Solid(0x07E0, 30, 20)}));
        gamefiles::WriteBytes("fire.ani", gamefiles::AniFile({Solid(0xF800, 2, 2), Solid(0x001F, 2, 2)}));
        gamefiles::WriteBytes("LvUp.ani", gamefiles::AniFile({Solid(0xF800, 2, 2)}));
        gamefiles::WriteBytes("Winning.ani", gamefiles::AniFile({Solid(0xF800, 2, 2)}));
        LoadPalettes(false);
        b.store = std::make_unique<ResourceStore>();
        TheResourceStore = b.store.get();
        TheGameController->gameScreen = view;
        view->mapWidth = trooptest::kMapWidth;
        view->mapHeight = trooptest::kMapRows;
        for (int y = 0; y < trooptest::kMapRows; ++y)
            for (int x = 0; x < trooptest::kMapWidth; ++x)
                TheBattleMap->CellAt(x, y)->sightCount = 2;
        Zu_SkillEffect::WeatherOriginX = Zu_SkillEffect::WeatherOriginY = -1;
    }
    ~Effects() override {
        TheResourceStore->ClearEffectLists();
        SkillTable[40] = nullptr;
        TheGameController->gameScreen = nullptr;
        delete view;
    }
    Struck* Owner() {
        auto* t = new Struck(0, 0, 5, 5, 1, 0, 0, b.Officer(1, 1, 0));
        player->fieldUnits.Add(uintptr_t(t));
        return t;
    }
    void Clear() {
        platform::Surface* back = GetBackSurface();
        platform::DDSURFACEDESC2 desc;
        ASSERT_TRUE(platform::SUCCEEDED(back->Lock(nullptr, &desc, platform::DDLOCK_WAIT)));
        for (int y = 0; y < 600; ++y)
            std::memset(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch, 0, 1600);
        back->Unlock(nullptr);
    }
};

TEST_F(Effects, RegistrationFollowsCategoryIdAndSkillLayer) {
    LinkList& lower = *TheResourceStore->firstEffects;
    LinkList& upper = *TheResourceStore->secondEffects;
    const struct {
        int16_t category, id;
        int where; // 0 none, 1 lower, 2 upper
    } cases[] = {{3, 0, 1}, {3, 8, 1},  {3, 13, 1}, {3, 21, 1}, {3, 12, 2}, {3, 15, 2},
                 {3, 4, 0}, {3, 16, 0}, {0, 29, 1}, {0, 3, 0},  {1, 40, 1}};
    for (const auto& c : cases) {
        auto* e = new Zu_SkillEffect(c.category, c.id, 100, 100);
        EXPECT_EQ(lower.ContainsPtr(uintptr_t(e))   ? 1
                  : upper.ContainsPtr(uintptr_t(e)) ? 2
                                                    : 0,
                  c.where)
            << c.category << "/" << c.id;
        delete e;
    }
    // A skill whose layer column is 1 plays above.
    int32_t one = 1;
    std::memcpy(skill.data() + 76, &one, 4);
    SkillTable[40] = skill.data();
    auto* e = new Zu_SkillEffect(1, 40, 100, 100);
    EXPECT_TRUE(upper.ContainsPtr(uintptr_t(e)));
    delete e;
}

TEST_F(Effects, LoopsAndEndsByCategoryAndId) {
    Struck* owner = Owner();
    const struct {
        int16_t category, id;
        bool loops;
    } cases[] = {{3, 0, true}, {3, 15, true}, {3, 18, true}, {3, 9, false}, {3, 13, false}, {1, 0, true}};
    for (const auto& c : cases) {
        Zu_SkillEffect e(c.category, c.id, 0, 0, 0, 0, owner);
        owner->skillTimers[0] = 50;
        for (int i = 0; i < 3; ++i)
            e.StepFrame();
        EXPECT_EQ(e.state == 1, c.loops) << c.category << "/" << c.id;
        if (c.category == 3 && c.id == 9) {
            EXPECT_EQ(owner->skillTimers[0], 0);
            // Its ending runs once: stepped on, the ended effect leaves the new timer alone.
            owner->skillTimers[0] = 50;
            for (int i = 0; i < 3; ++i)
                e.StepFrame();
            EXPECT_EQ(owner->skillTimers[0], 50);
        }
    }
    // Id 8 plays its count of loops, then lets go of the city that holds it.
    City city;
    auto* held = new Zu_SkillEffect(3, 8, 0, 0);
    held->linked = &city;
    city.effects[2] = held;
    held->commandCount = 2;
    held->StepFrame();
    EXPECT_EQ(held->state, 1);
    held->StepFrame();
    EXPECT_EQ(held->state, 2);
    EXPECT_EQ(city.effects[2], nullptr);
    delete held;
}

TEST_F(Effects, AMovieStrikesOnceWhicheverPathSeesItsEnd) {
    Struck* owner = Owner();
    Struck* target = Owner();
    owner->targetTroop = target;
    owner->casting = 1;
    if (!owner->order) owner->order = new TroopOrder;
    TheGameController->gameKind = 2;
    Zu_SkillEffect movie(2, 124, 200, 100, 300, 100, owner);
    ASSERT_EQ(movie.state, 1);
    // The clip manager reports the slot played out: the frame step finishes the movie.
    movie.clipSlot = 3;
    TheAviClipManager.stamp[3] = 0; // no longer in use
    movie.Advance();
    EXPECT_EQ(movie.state, 2);
    EXPECT_EQ(owner->finishing, 1);
    EXPECT_EQ(owner->casting, 0);
    EXPECT_EQ(owner->skillDelay, 7 * 20);
    EXPECT_EQ(owner->deadFlag, 1) << "ids 124..129 cost the caster its life in single play";
    // The drawing path seeing the end afterwards strikes no more.
    movie.FinishMovie();
    movie.StepFrame();
    EXPECT_EQ(owner->finishing, 1);

    // In a network game the caster's death is the host's to decide.
    TheGameController->networked = 1;
    TheGameController->isHost = 1;
    Struck* caster = Owner();
    caster->targetTroop = target;
    Zu_SkillEffect networked(2, 125, 0, 0, 0, 0, caster);
    networked.FinishMovie();
    EXPECT_EQ(caster->finishing, 1);
    EXPECT_EQ(caster->state, 13) << "the host kills the caster through the kill command";
    EXPECT_EQ(caster->deadFlag, 0);
    // A client leaves its caster standing until the host's kill arrives.
    TheGameController->isHost = 0;
    Struck* clientCaster = Owner();
    clientCaster->targetTroop = target;
    Zu_SkillEffect onClient(2, 126, 0, 0, 0, 0, clientCaster);
    onClient.FinishMovie();
    EXPECT_EQ(clientCaster->finishing, 1);
    EXPECT_NE(clientCaster->state, 13);
    EXPECT_EQ(clientCaster->deadFlag, 0);
    TheGameController->networked = 0;
    // A dead owner strikes nothing and is forgotten.
    Struck* fallen = Owner();
    fallen->targetTroop = target;
    fallen->deadFlag = 1;
    Zu_SkillEffect orphan(2, 5, 0, 0, 0, 0, fallen);
    orphan.clipSlot = 4;
    TheAviClipManager.stamp[4] = 0;
    orphan.StepFrame();
    EXPECT_EQ(orphan.owner, nullptr);
    EXPECT_EQ(orphan.state, 2);
    EXPECT_EQ(fallen->finishing, 0);
    EXPECT_EQ(target->finishing, 0) << "the target never takes the landing itself";
}

// A skill movie starts without its picture when it plays far from the view or on a cell not in
// sight (bit 1), and marks a strike on its own cell (bit 2); the level is the caster's profession.
TEST_F(Effects, AMovieStartsWithItsViewAndTargetFlags) {
    view->SetViewOrigin(5, 10); // the view spans map pixels (200, 100) .. (1000, 660)
    TheBattleMap->CellAt(10, 30)->sightCount = 1;
    const struct {
        int32_t x, y, tx, ty;
        uint8_t flag;
    } cases[] = {
        {400, 200, 500, 200, 0},  // in view and in sight
        {400, 200, 400, 200, 2},  // on its own target
        {40, 200, 500, 200, 1},   // more than 150 pixels left of the view
        {1200, 200, 500, 200, 1}, // more than 150 pixels right of it
        {400, 300, 500, 200, 1},  // cell (10, 30) is only explored
        {400, 300, 400, 300, 3},
    };
    for (const auto& c : cases) {
        Zu_SkillEffect movie(2, 5, c.x, c.y, c.tx, c.ty);
        ASSERT_GE(movie.clipSlot, 0);
        EXPECT_EQ(TheAviClipManager.mode[movie.clipSlot], c.flag) << c.x << "," << c.y;
        EXPECT_EQ(movie.clipLevel, -1);
    }
    Struck* caster = Owner();
    caster->officer->Set(OfficerLayout::kClass, 3);
    Zu_SkillEffect cast(2, 5, 400, 200, 500, 200, caster);
    EXPECT_EQ(cast.clipLevel, 2);
}

TEST_F(Effects, TheMotionScriptEndsWithItsRecordOrAnUnknownWord) {
    Struck* owner = Owner();
    const struct {
        std::vector<int16_t> words;
        int x, y, moves;
    } cases[] = {
        {{1, 2, 5, -1, 2, 1, 3, 1, 1, 10, 0}, 20, -2, 3}, // move 2, wait 1, skip, move 1 by (10, 0)
        {{1, 3, 1, 1}, 3, 3, 3},                          // the record ends after the move
        {{1, 5, 2}, 0, 0, 0},                             // a move cut short by the record's end
        {{7, 1, 1, 1}, 0, 0, 0},                          // an unknown word stops it
    };
    for (const auto& c : cases) {
        owner->checks = 0;
        Zu_SkillEffect e(3, 4, 0, 0, 0, 0, owner);
        // The words sit at the end of an exact allocation: reading past them would be seen.
        std::unique_ptr<int16_t[]> record(new int16_t[c.words.size()]);
        std::copy(c.words.begin(), c.words.end(), record.get());
        e.script = record.get();
        e.scriptEnd = record.get() + c.words.size();
        for (int i = 0; i < 12; ++i)
            e.MotionStep();
        EXPECT_EQ(e.x, c.x);
        EXPECT_EQ(e.y, c.y);
        EXPECT_EQ(owner->finishing, 0) << "motion steps are not landings";
        EXPECT_EQ(owner->checks, c.moves) << "each step of a move checks the owner";
    }
}

TEST_F(Effects, WeatherHasAnOriginOnSmallMapsAndHidesUnderFog) {
    // A 40-column map: width / 25 and rows / 80 are 1.
    Zu_SkillEffect rain(1, 0, 0, 0);
    EXPECT_EQ(Zu_SkillEffect::WeatherOriginX, 0);
    EXPECT_EQ(Zu_SkillEffect::WeatherOriginY, 0);
    ASSERT_NE(rain.frame, nullptr);
    Clear();
    // Each drawing puts the rain at the origin plus a random step of 100 pixels.
    for (int i = 0; i < 20; ++i)
        rain.UpdateAndDraw();
    platform::Surface* back = GetBackSurface();
    int found = 0;
    for (int y = 0; y < 560; y += 10)
        for (int x = 0; x < 800; x += 10)
            if (back->PixelAt(x, y) == 0x07E0) ++found;
    EXPECT_GT(found, 0);
    // With every cell fogged nothing is drawn.
    for (int y = 0; y < trooptest::kMapRows; ++y)
        for (int x = 0; x < trooptest::kMapWidth; ++x)
            TheBattleMap->CellAt(x, y)->sightCount = 1;
    Clear();
    for (int i = 0; i < 5; ++i)
        rain.UpdateAndDraw();
    found = 0;
    for (int y = 0; y < 560; y += 10)
        for (int x = 0; x < 800; x += 10)
            if (back->PixelAt(x, y) == 0x07E0) ++found;
    EXPECT_EQ(found, 0);
}

} // namespace

namespace {

TEST_F(Effects, OneFoggedCornerOfTheVisibleWeatherHidesIt) {
    Zu_SkillEffect rain(1, 0, 0, 0);
    ASSERT_NE(rain.frame, nullptr);
    // Where the next drawing puts the 30 x 20 rain: the origin plus two draws of the weather's own
    // generator.
    Zu_SkillEffect::WeatherScatter = 77;
    const int x = (Zu_SkillEffect::DrawWeatherScatter() % 10) * 100;
    const int y = (Zu_SkillEffect::DrawWeatherScatter() % 8) * 100;
    if (y + 20 > 560) GTEST_SKIP() << "this seed puts the rain below the view";
    const struct {
        int cornerX, cornerY;
        bool shown;
    } cases[] = {
        {-1, -1, true}, {x, y, false}, {x + 29, y, false}, {x, y + 19, false}, {x + 29, y + 19, false}};
    for (const auto& c : cases) {
        for (int cy = 0; cy < trooptest::kMapRows; ++cy)
            for (int cx = 0; cx < trooptest::kMapWidth; ++cx)
                TheBattleMap->CellAt(cx, cy)->sightCount = 2;
        if (c.cornerX >= 0) TheBattleMap->CellAt(c.cornerX / 40, c.cornerY / 10)->sightCount = 1;
        Clear();
        Zu_SkillEffect::WeatherScatter = 77;
        rain.UpdateAndDraw();
        EXPECT_EQ(GetBackSurface()->PixelAt(x + 15, y + 10) == 0x07E0, c.shown)
            << c.cornerX << "," << c.cornerY;
    }
}

// Drawing the rain takes nothing from the game's generator: a seeded battle runs the same whether or
// not its frames show the weather.
TEST_F(Effects, DrawingTheWeatherLeavesTheGamesDrawsAlone) {
    Zu_SkillEffect rain(1, 0, 0, 0);
    ASSERT_NE(rain.frame, nullptr);
    platform::srand(5);
    const int expected = platform::rand();
    platform::srand(5);
    for (int i = 0; i < 20; ++i)
        rain.UpdateAndDraw();
    EXPECT_EQ(platform::rand(), expected);
}

} // namespace
