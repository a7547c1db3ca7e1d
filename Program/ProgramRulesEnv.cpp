#include "Program/ProgramRulesEnv.h"

#include "Program/GameController.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "engine/Random.h"
#include "net/LobbyDatagram.h"
#include "net/Zu_LocalSet.h"
#include "net/lobby/SlotFields.h"
#include "platform/CRand.h"
#include "records/ItemRecord.h"
#include "records/RecordTables.h"
#include "world/BattleMap.h"
#include "world/MapObject.h"

#include <iterator>
#include <limits>

namespace {

// The network room's game type of the campaign contest (its rooms read "戰役賽").
constexpr int32_t kContestGameType = 1;
// The finished game's record words at the front of the login datagram: games played, wins and
// points come first.
constexpr size_t kRecordWords = 12, kRecordOffset = lobby::LoginDatagram::kRecordOffset;

Zu_LocalSet* Session() {
    return TheLocalSet;
}

} // namespace

bool ProgramRulesEnv::Networked() const {
    return TheGameController && TheGameController->networked != 0;
}

int32_t ProgramRulesEnv::GameKind() const {
    return TheGameController ? TheGameController->gameKind : 0;
}

int32_t ProgramRulesEnv::StageNumber() const {
    return TheGameController ? TheGameController->campaignStage : 0;
}

int32_t ProgramRulesEnv::StageMonths() const {
    const Zu_StageSet* stage = CurrentStageSet();
    return stage ? stage->monthsElapsed : 0;
}

bool ProgramRulesEnv::CampaignContest() const {
    const GameController* c = TheGameController;
    return c && c->networked && c->netGameType == kContestGameType;
}

// The room's officer level, which the stage start gave every officer of the fixed battle.
int32_t ProgramRulesEnv::ChosenOfficerLevel() const {
    return TheGameController ? TheGameController->startLevel : 0;
}

int ProgramRulesEnv::ItemCount() const {
    return LastItemNumber();
}

int32_t ProgramRulesEnv::ItemClass(int index) const {
    return ItemColumn(index, ItemLayout::kCategory);
}

int32_t ProgramRulesEnv::ItemLevel(int index) const {
    return ItemColumn(index, ItemLayout::kLevel);
}

int ProgramRulesEnv::Rand() {
    return platform::rand();
}

uint32_t ProgramRulesEnv::SharedRandom(uint32_t n) {
    const auto bounded = n > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())
                             ? std::numeric_limits<int32_t>::max()
                             : static_cast<int32_t>(n);
    return Random(bounded);
}

bool ProgramRulesEnv::FindFreeNeighbour(int x, int y, int& freeX, int& freeY) {
    if (!TheBattleMap || !TheBattleMap->HasCells() || !TheBattleMap->FindFreeNeighbour(x, y)) return false;
    freeX = TheBattleMap->lastNeighbourX;
    freeY = TheBattleMap->lastNeighbourY;
    return true;
}

// Loot is drawn from the shared generator, so every station drops the same item on the same cell.
void ProgramRulesEnv::AddItemObject(int item, int x, int y) {
    if (!TheBattleMap || !TheBattleMap->mapItems || !TheBattleMap->HasCells()) return;
    TheBattleMap->mapItems->Add(reinterpret_cast<uintptr_t>(new MapObject(item, 0, 0, x, y)));
}

// The cities of every kingdom of the stage; a city of kind ("城屬性") 0 belongs to nobody's estate
// and is free for a newcomer.
void ProgramRulesEnv::ForEachStageEntry(const std::function<void(uintptr_t, int32_t)>& visit) {
    const Zu_StageSet* stage = CurrentStageSet();
    if (!stage || !stage->kingdoms) return;
    for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms))
        for (City* city : ListValues<City>(k->cities))
            visit(reinterpret_cast<uintptr_t>(city), city->Kind());
}

// The base points the lobby server's login answer gave the player.
int32_t ProgramRulesEnv::BasePoints() const {
    const Zu_LocalSet* session = Session();
    return session ? int32_t(session->login.BasePoints()) : 0;
}

int32_t ProgramRulesEnv::PlayerSlotTeam(int slot) const {
    const GameController* c = TheGameController;
    if (!c || slot < 0 || slot >= kPlayerSlots) return 0;
    return int32_t(slotfields::Alliance(c->players[slot]));
}

int32_t ProgramRulesEnv::LocalTeam() const {
    const Zu_LocalSet* session = Session();
    const int own = session ? session->OwnIndex() : -1;
    return own >= 0 ? PlayerSlotTeam(own) : 0;
}

GameRulesEnv::RecordCounts ProgramRulesEnv::LocalRecord() const {
    RecordCounts r;
    if (const Zu_LocalSet* session = Session()) {
        const uint8_t* bytes = session->login.bytes.data();
        r.gamesPlayed = int32_t(lobby::GetU32(bytes, kRecordOffset));
        r.wins = int32_t(lobby::GetU32(bytes, kRecordOffset + 4));
        r.points = int32_t(lobby::GetU32(bytes, kRecordOffset + 8));
    }
    return r;
}

// The session's record takes the new counts and goes to the lobby server with its other words.
void ProgramRulesEnv::UploadRecord(const RecordCounts& counts) {
    Zu_LocalSet* session = Session();
    if (!session) return;
    uint8_t* bytes = session->login.bytes.data();
    lobby::PutU32(bytes, kRecordOffset, uint32_t(counts.gamesPlayed));
    lobby::PutU32(bytes, kRecordOffset + 4, uint32_t(counts.wins));
    lobby::PutU32(bytes, kRecordOffset + 8, uint32_t(counts.points));
    int32_t words[kRecordWords];
    for (size_t n = 0; n < kRecordWords; ++n)
        words[n] = int32_t(lobby::GetU32(bytes, kRecordOffset + 4 * n));
    session->UploadRecord(words);
}

ProgramRulesEnv& TheProgramRulesEnv() {
    static ProgramRulesEnv env;
    return env;
}

void ReportNetworkMatch(const Zu_StageSet* stage) {
    const GameController* c = TheGameController;
    const Zu_LocalSet* session = Session();
    if (!stage || !c || !c->networked || !session || !session->Online()) return;
    if (stage->result != 4 && stage->result != 5) return;
    int32_t defeated = 0;
    if (stage->kingdoms)
        for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms))
            if (k != stage->playerKingdom && k->beaten != 0) ++defeated;
    ReportMatchResult(TheProgramRulesEnv(), stage->result == 5, defeated);
}
