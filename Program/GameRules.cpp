/*
 * Game rules that need runtime state reach it through a GameRulesEnv, kept as a process-wide
 * pointer set by SetGameRulesEnv. Most rules come in two forms: one takes the env explicitly, and
 * a no-argument form uses the stored env and does nothing, or returns 0, when none is set. A loot
 * drop chooses a treasure row from the stage or elapsed time, filters the env's items by class and
 * level, and rolls against per-row chances. Other rules pick an unowned stage entry, map elapsed
 * years to an age band, and score a match and upload the result.
 */
#include "Program/GameRules.h"

#include "Program/GameParameters.h"
#include "Program/LoadingScreen.h"
#include "engine/DisplayDevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Not owned here; whoever sets it must keep the object alive while it is set, or reset it to null.
GameRulesEnv* TheEnv = nullptr;

// One loot draw: the runtime generator in single play, the shared one in network play so that
// every peer drops the same items.
int Draw(GameRulesEnv& env, int n) {
    if (env.Networked()) return static_cast<int>(env.SharedRandom(static_cast<uint32_t>(n)));
    return env.Rand() % n;
}

} // namespace

GameRulesEnv* GetGameRulesEnv() {
    return TheEnv;
}

void SetGameRulesEnv(GameRulesEnv* env) {
    TheEnv = env;
}

// Zeroes the visible part of the back buffer row by row through lPitch, writing width * 2 bytes
// per row, that is two bytes per pixel. It is limited to the smaller of the display and surface
// sizes, and does nothing when there is no back surface or the lock fails.
void ClearBackSurface() {
    platform::Surface* back = GetBackSurface();
    if (!back) return;
    platform::DDSURFACEDESC2 desc;
    if (!LockSurfaceBounded(back, &desc)) return;
    const int width = std::min<int>(GetDisplayWidth(), static_cast<int>(desc.dwWidth));
    const int height = std::min<int>(GetDisplayHeight(), static_cast<int>(desc.dwHeight));
    auto* bytes = static_cast<uint8_t*>(desc.lpSurface);
    for (int y = 0; y < height; ++y)
        std::memset(bytes + static_cast<size_t>(y) * desc.lPitch, 0,
                    static_cast<size_t>(std::max(width, 0)) * 2);
    back->Unlock(nullptr);
}

// Returns 1 when the item was placed on the cell FindFreeNeighbour reports, and 0 with nothing
// placed when it finds none.
int PlaceItemObject(GameRulesEnv& env, int x, int y, int item) {
    int fx = 0, fy = 0;
    if (!env.FindFreeNeighbour(x, y, fx, fy)) return 0;
    env.AddItemObject(item, fx, fy);
    return 1;
}

int PlaceItemObject(int x, int y, int item) {
    GameRulesEnv* env = GetGameRulesEnv();
    return env ? PlaceItemObject(*env, x, y, item) : 0;
}

// Picks the stageTreasure row and the chance kind. In story play stage 11 maps to row 0, 22 to row
// 11, 23 back to 0, and 5 to ((-6) % 12 + 12) % 12 = 6. Other single-player kinds and networked
// non-contest play use five-year steps of stage months capped at row 11: 130 months gives row 2. A
// contest maps the chosen officer level's position in contestOfficerLevels to row 2, 4, 6 or 8,
// with row 8 for an unlisted level, and turns source kinds 2 and 3 into 4 and 5.
LootStage LootStageFor(const GameRulesEnv& env, const GameParameters& params, int sourceKind) {
    auto byMonths = [&] {
        const int s = env.StageMonths() / 60;
        return s > 10 ? 11 : std::max(s, 0);
    };
    LootStage r{0, sourceKind};
    if (!env.Networked()) {
        if (env.GameKind() == 0) {
            // Story stages 11.. cycle through the twelve rows; earlier numbers wrap into them too.
            r.stage = ((env.StageNumber() - 11) % 12 + 12) % 12;
        } else {
            r.stage = byMonths();
        }
    } else if (env.CampaignContest()) {
        static const int kRows[4] = {2, 4, 6, 8};
        int pos = 3;
        for (int i = 0; i < 4; ++i)
            if (params.contestOfficerLevels[i] == env.ChosenOfficerLevel()) {
                pos = i;
                break;
            }
        r.stage = kRows[pos];
        if (sourceKind == 2) r.kind = 4;
        if (sourceKind == 3) r.kind = 5;
    } else {
        r.stage = byMonths();
        r.kind = 0;
    }
    return r;
}

namespace {
// The items a drop draws among, kept from drop to drop and given room at a stage's start: a fall
// in battle asks the heap for nothing.
thread_local std::vector<int> lootCandidates;
} // namespace

void ReserveLootDraws(const GameRulesEnv& env) {
    lootCandidates.reserve(size_t(std::max(env.ItemCount(), 0)));
}

void ReserveLootDraws() {
    if (GameRulesEnv* env = GetGameRulesEnv()) ReserveLootDraws(*env);
}

// Each 14-value stageTreasure row holds five (level, chance) pairs for item classes 1-5 (twice),
// 9, 10 and 11, then two (item number, chance) pairs. Chances are percent against a roll of 0..99,
// so kind 2 turns 40 into 10, a 10% chance.
void DropLoot(GameRulesEnv& env, const GameParameters& params, int x, int y, int sourceKind) {
    const LootStage ls = LootStageFor(env, params, sourceKind);
    const int32_t* row = params.stageTreasure[ls.stage];
    auto chance = [&](int32_t c) -> int64_t {
        switch (ls.kind) {
        case 2:
            return c / 4;
        case 3:
            return int64_t{c} * 2;
        case 4:
            return int64_t{c} * params.contestLootMultiplier[1];
        case 5:
            return int64_t{c} * params.contestLootMultiplier[0];
        default:
            return c;
        }
    };
    // In game kind 2 the first class 1-5 list takes any item of level 1..10 instead of the row's
    // level.
    const bool anyLevel = env.GameKind() == 2;
    std::vector<int>& candidates = lootCandidates;
    auto collect = [&](int classLo, int classHi, int32_t level, bool levelsOneToTen) {
        candidates.clear();
        const int count = env.ItemCount();
        for (int i = 1; i <= count; ++i) {
            const int32_t cls = env.ItemClass(i);
            if (cls < classLo || cls > classHi) continue;
            const int32_t lv = env.ItemLevel(i);
            if (levelsOneToTen ? (lv >= 1 && lv <= 10) : lv == level) candidates.push_back(i);
        }
    };
    auto rollList = [&](int32_t c) {
        const int roll = Draw(env, 100);
        // A roll is drawn for each of the five lists even when the list is empty. The second draw,
        // which picks the item, happens only when the roll passes and the list has items.
        if (roll < chance(c) && !candidates.empty())
            PlaceItemObject(env, x, y, candidates[Draw(env, static_cast<int>(candidates.size()))]);
    };
    collect(1, 5, row[0], anyLevel);
    rollList(row[1]);
    collect(1, 5, row[2], false);
    rollList(row[3]);
    collect(9, 9, row[4], false);
    rollList(row[5]);
    collect(10, 10, row[6], false);
    rollList(row[7]);
    collect(11, 11, row[8], false);
    rollList(row[9]);
    // row[10] and row[12] are item numbers placed directly, with row[11] and row[13] as their
    // chances.
    for (int k : {10, 12}) {
        const int roll = Draw(env, 100);
        if (roll < chance(row[k + 1])) PlaceItemObject(env, x, y, row[k]);
    }
}

void DropLoot(int x, int y, int sourceKind) {
    if (GameRulesEnv* env = GetGameRulesEnv()) DropLoot(*env, GameParams(), x, y, sourceKind);
}

// Collects entries whose owner is 0 and returns one uniformly at random, or 0 when every entry is
// owned.
uintptr_t PickRandomFreeEntry(GameRulesEnv& env) {
    std::vector<uintptr_t> free;
    env.ForEachStageEntry([&](uintptr_t entry, int32_t owner) {
        if (owner == 0) free.push_back(entry);
    });
    if (free.empty()) return 0;
    return free[static_cast<size_t>(env.Rand()) % free.size()];
}

uintptr_t PickRandomFreeEntry() {
    GameRulesEnv* env = GetGameRulesEnv();
    return env ? PickRandomFreeEntry(*env) : 0;
}

// Returns i where virtualTowerYears[i] <= years < virtualTowerYears[i + 1], 8 at or past the last
// bound, and 0 below the first. With the built-in bounds, 100 months is 8 years, giving index 1,
// and 30 months is 2 years, giving 0.
int AgeIndex(const GameRulesEnv& env, const GameParameters& params) {
    const int32_t years = env.StageMonths() / 12;
    const int32_t* y = params.virtualTowerYears;
    if (years >= y[8]) return 8;
    for (int i = 0; i < 8; ++i)
        if (y[i] <= years && years < y[i + 1]) return i;
    return 0;
}

int AgeIndex() {
    GameRulesEnv* env = GetGameRulesEnv();
    return env ? AgeIndex(*env, GameParams()) : 0;
}

// A winner's base of 10 * BasePoints is split among the player slots on teamId; teamId 0, or no
// slot on it, keeps the full base. With BasePoints 30 and three teammates, a win gives 100, two
// defeated adds 300 / 2 / 2 = 75 for 175, and game kind 3 doubles that to 350. Integer division
// truncates each step.
int32_t MatchScore(const GameRulesEnv& env, bool won, int32_t defeatedCount, int32_t teamId) {
    const int32_t base = 10 * env.BasePoints();
    int32_t score = 0;
    if (won) {
        int matches = 0;
        if (teamId != 0)
            for (int i = 0; i < kPlayerSlots; ++i)
                matches += env.PlayerSlotTeam(i) == teamId ? 1 : 0;
        score = matches ? base / matches : base;
    }
    if (defeatedCount != 0) score += base / defeatedCount / 2;
    if (env.GameKind() == 3) score *= 2;
    return score;
}

int32_t MatchScore(bool won, int32_t defeatedCount, int32_t teamId) {
    GameRulesEnv* env = GetGameRulesEnv();
    return env ? MatchScore(*env, won, defeatedCount, teamId) : 0;
}

// Reads the local record, adds one game, a win if won and the score, then uploads the whole
// record.
void ReportMatchResult(GameRulesEnv& env, bool won, int32_t defeatedCount) {
    const int32_t score = MatchScore(env, won, defeatedCount, env.LocalTeam());
    GameRulesEnv::RecordCounts r = env.LocalRecord();
    r.gamesPlayed += 1;
    if (won) r.wins += 1;
    r.points += score;
    env.UploadRecord(r);
}

void ReportMatchResult(bool won, int32_t defeatedCount) {
    if (GameRulesEnv* env = GetGameRulesEnv()) ReportMatchResult(*env, won, defeatedCount);
}
