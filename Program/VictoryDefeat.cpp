/*
 * Decides each day whether a campaign has been won or lost, and ends a networked battle once its
 * outcome is settled. CheckOutcome runs the daily pass over every kingdom and its cities,
 * resetting the beaten and noCity flags and the three victory flags. In a network game of kind 2
 * or 3 it then hands on to CheckTeamGame or CheckAllianceGame. Only the host ends those games: it
 * first sends the winner record through the controller's record channel, then applies it locally
 * with EndWithWinner or EndWithTeamWinner. A local player who has fallen is moved to watching by
 * BecomeSpectator, and EvaluationDayCounter paces the cities' daily turns across calls.
 */
#include "Program/VictoryDefeat.h"

#include "Program/BannerWindow.h"

#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/ScreenSettings.h"
#include "Program/SoundEffects.h"
#include "Program/StageSet.h"
#include "engine/AviClipManager.h"
#include "engine/ByteReader.h"
#include "engine/MusicPlayer.h"
#include "gui/MouseCursor.h"
#include "gui/Window.h"
#include "net/ChatCommand.h"
#include "net/GameRecordChannel.h"
#include "net/Zu_LocalSet.h"
#include "net/lobby/SlotFields.h"
#include "net/room/NetSession.h"
#include "platform/Mutex.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "troops/Troop.h"
#include "windows/WindowHosts.h"
#include "windows/main/Win01Window.h"
#include "world/BattleMap.h"

#include <algorithm>
#include <cstring>
#include <string>

// Days since the last evaluation day; it is kept across every CheckOutcome call and goes back to 0
// when it reaches the level-check day count of the current act option.
uint8_t EvaluationDayCounter = 0;

namespace {
// "已戰敗!", "限定時間已到，戰役結束。"
const char kBeaten[] = "\xa4\x77\xbe\xd4\xb1\xd1\x21";
const char kTimeUp[] =
    "\xad\xad\xa9\x77\xae\xc9\xb6\xa1\xa4\x77\xa8\xec\xa1\x41\xbe\xd4\xa7\xd0\xb5\xb2\xa7\xf4\xa1\x43";
// Size of the per-group tally in CheckTeamGame; a group outside 0..16 is left out of that tally.
constexpr int kGroups = 17;
// A winning group that no kingdom belongs to: every station loses.
constexpr int32_t kNoWinningGroup = -1;

// Reads a list entry's value as a pointer to the object it holds; the caller picks the type and
// nothing is checked.
template <class T>
T* At(uintptr_t v) {
    return reinterpret_cast<T*>(v);
}

bool Networked() {
    return TheGameController && TheGameController->networked;
}

bool IsHost() {
    return TheGameController && TheGameController->isHost;
}

// The kingdom id and the name of the player in slot i of the controller's player slots.
int32_t SlotSide(int32_t i) {
    // The slot's choice field is taken as the kingdom side, 0 with no controller; callers keep i
    // below SlotCount, which is at most 20.
    return TheGameController ? static_cast<int32_t>(slotfields::Choice(TheGameController->players[i])) : 0;
}

std::string SlotName(int32_t i) {
    return TheGameController ? slotfields::Name(TheGameController->players[i]) : std::string();
}

// The players the session control counts in the room.
int32_t SessionPlayerCount() {
    return TheGameController && TheGameController->session ? TheGameController->session->playerCount : 0;
}

bool MainPanelHost() {
    return MainPanel() != nullptr;
}

// Null for a side outside BattleMap's valid range or when there is no map, so every caller tests
// the result.
Kingdom* SideKingdom(int side) {
    return BattleMap::ValidSide(side) && TheBattleMap ? TheBattleMap->kingdomTable[side] : nullptr;
}

// True when some troop of the list has an officer whose attribute column is 1 and whose hp is
// above 0; an empty list gives false.
bool HasLivingCommander(LinkList& units) {
    for (uintptr_t v = units.First(); v != 0; v = units.Next()) {
        const OfficerRecord* o = At<Troop>(v)->officer;
        if (o && o->Get(OfficerLayout::kAttribute) == 1 && o->Get(OfficerLayout::kHp) > 0) return true;
    }
    return false;
}

// The peer count, read under the session's mutex.
int32_t PeerCountLocked() {
    // Opens the named mutex and waits for it in rounds of 2 seconds; any wait result other than a
    // timeout leaves the loop, and if the handle cannot be made the count is read without it.
    platform::HANDLE mutex = platform::CreateMutexA(nullptr, 0, "NetMutex");
    while (mutex && platform::WaitForSingleObject(mutex, 2000) == platform::WAIT_TIMEOUT) {
    }
    const int32_t count = ProgramNetSession().NetPeerCount();
    if (mutex) {
        platform::ReleaseMutex(mutex);
        platform::CloseHandle(mutex);
    }
    return count;
}

// A kingdom at war with k that still holds a city or is not beaten, as the daily victory flag
// counts it in a network game.
bool EnemyStands(LinkList& kingdoms, const Kingdom* k) {
    for (uintptr_t v = kingdoms.First(); v != 0; v = kingdoms.Next()) {
        const Kingdom* other = At<Kingdom>(v);
        if (other != k && BattleMap::ValidSide(other->nationIndex) && k->relations[other->nationIndex] == 3 &&
            other->NationKind() < 2 && (other->noCity == 0 || other->beaten == 0))
            return true;
    }
    return false;
}

// The peer count kept to 0..20, the number of player slots both game checks walk and the size of
// counted[] in CheckAllianceGame; for example 25 peers gives 20 and -1 gives 0.
int32_t SlotCount(int32_t peers) {
    return std::clamp<int32_t>(peers, 0, 20);
}

std::string RulerName(const Kingdom* k) {
    // The ruler's name from its general template, never past the name column.
    const uint8_t* t = GeneralTemplate(k->PersonNumber());
    // A person with no general template gets an empty ruler name.
    if (!t) return "";
    const char* text = reinterpret_cast<const char*>(t + OfficerLayout::kName);
    // strnlen stops at kNameBytes, so a name column filled to its end with no zero still yields at
    // most kNameBytes characters.
    return std::string(text, strnlen(text, OfficerLayout::kNameBytes));
}
} // namespace

// Clears the pointer after release, so a second call finds no stream and does nothing.
void StopBattleMusic() {
    if (!TheMusicStream) return;
    TheMusicStream->stop();
    TheMusicStream->release();
    TheMusicStream = nullptr;
}

void Zu_StageSet::CheckOutcome() {
    ScreenSettings* s = TheScreenSettings;
    // In stage edit mode nothing runs: no day passes and no flag changes.
    if (s && s->stageEditMode) return;
    GameController* c = TheGameController;
    const int32_t gameKind = c ? c->gameKind : 0;
    const bool networked = Networked();

    ++daysElapsed;
    // Once a script has set a tally, it counts the days toward it.
    if (tallyTarget != 0 && tallyCounter < INT32_MAX) ++tallyCounter;
    ++EvaluationDayCounter;
    // The act option picks one of three Game_Level_Check_Day entries; a value outside 0..2 is
    // clamped, and with no controller option 1 is used. If that entry is 5, the fifth call is an
    // evaluation day and the counter goes back to 0.
    const int option = std::clamp<int>(c ? c->actOption : 1, 0, 2);
    const bool evaluationDay = EvaluationDayCounter >= GameParams().Game_Level_Check_Day[option];
    if (evaluationDay) EvaluationDayCounter = 0;

    // All three flags start at 1 and only an enemy kingdom found below clears them, so with no
    // kingdom at relation 3 all three stay 1.
    noEnemyCities = allEnemiesBeaten = victoryReached = 1;
    for (uintptr_t v = kingdoms->First(); v != 0; v = kingdoms->Next()) {
        Kingdom* k = At<Kingdom>(v);
        k->TickFieldUnits();
        // A kingdom with no qualifying field troop is first marked beaten; any city below that has
        // strength, escort or a sub-castle leader sets beaten back to 0.
        if (k->beaten == 0 && !HasLivingCommander(k->fieldUnits)) k->beaten = 1;
        k->noCity = 1;
        for (uintptr_t cv = k->cities.First(); cv != 0; cv = k->cities.Next()) {
            City* city = At<City>(cv);
            // noCity was set to 1 just above and only a city whose Kind is 0 clears it.
            if (city->Kind() == 0) k->noCity = 0;
            bool governor = false;
            for (uintptr_t sv = city->subCastles.First(); sv != 0; sv = city->subCastles.Next())
                if (At<SubCastle>(sv)->leader) governor = true;
            // The generals waiting inside count as the city's troops, as its guards do: a side
            // whose bands all went home is not beaten.
            if (city->totalStrength != 0 || city->escortStrength != 0 || governor) k->beaten = 0;
            city->Update();
            // On an evaluation day, a city whose owner side is marked inactive on the map takes
            // its strategy turn only when its toggle flag is set; every other city ticks.
            if (evaluationDay) {
                const bool playerRun = BattleMap::ValidSide(city->ownerSide) && TheBattleMap &&
                                       TheBattleMap->sideActive[city->ownerSide] == 0;
                if (playerRun) {
                    if (city->toggleFlag) city->StrategyTurn();
                } else {
                    city->Tick();
                }
            }
        }
        // Only a kingdom other than the player's, with a valid side and at relation 3 with the
        // player's kingdom, can clear the victory flags.
        if (k->nationIndex != playerSide && playerKingdom && BattleMap::ValidSide(k->nationIndex) &&
            playerKingdom->relations[k->nationIndex] == 3) {
            const bool hasCity = k->noCity == 0;
            const bool standing = k->beaten == 0;
            if (victoryReached) {
                bool holds;
                // The test that keeps victory from being reached depends on the mode. Offline kind
                // 0 counts any city or standing enemy; other offline kinds count a city only for
                // NationKind below 2. Online, a NationKind of 2 or more never blocks victory: such
                // an enemy that still stands blocks it offline but not online.
                if (!networked && gameKind == 0)
                    holds = hasCity || standing;
                else if (!networked)
                    holds = (k->NationKind() < 2 && hasCity) || standing;
                else
                    holds = k->NationKind() < 2 && (hasCity || standing);
                if (holds) victoryReached = 0;
            }
            if (k->NationKind() < 2 && hasCity) noEnemyCities = 0;
            if (k->NationKind() < 2 && standing) allEnemiesBeaten = 0;
        }
        kingdoms->Find(v);
    }

    // The peer count is read once here, under the mutex, and passed to both game checks.
    if (!networked) return;
    const int32_t peers = PeerCountLocked();
    if (gameKind == 2 && result == 0) {
        // Once the stage's end-month column is reached, the host ends the game with no winner,
        // which EndWithWinner reports as time up; no team check runs that day.
        if (Column(StageBlockLayout::kEndMonth) <= monthsElapsed) {
            // The host decides; the peers follow its record.
            if (IsHost()) {
                SendStageWinner(nullptr);
                EndWithWinner(nullptr);
            }
            return;
        }
        CheckTeamGame(peers);
    } else if (gameKind == 3 && result == 0) {
        CheckAllianceGame(peers);
    }
    // A banner tick count of 1 to 3 moves up by one each networked day, so it climbs from 1 to 4
    // and then stays there.
    if (TheBanner && BannerTicks >= 1 && BannerTicks <= 3) ++BannerTicks;
}

void Zu_StageSet::CheckTeamGame(int32_t peers) {
    const int32_t slots = SlotCount(peers);

    // A qualifying troop inside a city clears beaten for the kingdom of the troop's owner, not for
    // the city's kingdom; this runs before the tally so those kingdoms count as standing.
    for (uintptr_t v = kingdoms->First(); v != 0; v = kingdoms->Next()) {
        Kingdom* k = At<Kingdom>(v);
        for (uintptr_t cv = k->cities.First(); cv != 0; cv = k->cities.Next()) {
            City* city = At<City>(cv);
            for (uintptr_t u = city->units.First(); u != 0; u = city->units.Next()) {
                Troop* t = At<Troop>(u);
                if (t->officer && t->officer->Get(OfficerLayout::kAttribute) == 1 &&
                    t->officer->Get(OfficerLayout::kHp) > 0)
                    if (Kingdom* own = SideKingdom(t->owner)) own->beaten = 0;
            }
        }
        kingdoms->Find(v);
    }

    // Standing kingdoms of NationKind below 2 per alliance group; it is read only when every
    // slotted kingdom is on the player's team.
    int32_t standing[kGroups] = {};
    for (uintptr_t v = kingdoms->First(); v != 0; v = kingdoms->Next()) {
        const Kingdom* k = At<Kingdom>(v);
        if (k->NationKind() < 2 && k->beaten == 0 && k->AllianceGroup() >= 0 && k->AllianceGroup() < kGroups)
            ++standing[k->AllianceGroup()];
    }

    // A newly beaten kingdom (beaten 1) moves to 2, so its line is made once. The line is the
    // first matching slot's name, then the ruler's name and kBeaten, and only the host posts it.
    for (uintptr_t v = kingdoms->First(); v != 0; v = kingdoms->Next()) {
        Kingdom* k = At<Kingdom>(v);
        if (k->NationKind() >= 2 || k->beaten != 1) continue;
        k->beaten = 2;
        std::string text;
        for (int32_t i = 0; i < slots; ++i)
            if (SlotSide(i) == k->nationIndex) {
                text = SlotName(i);
                break;
            }
        text += RulerName(k);
        text += kBeaten;
        if (MainPanelHost() && IsHost()) {
            MainPanel()->AddChatLine(text.c_str(), 3);
            NetCmdChatText(text.c_str(), 0, false, 0);
        }
    }

    if (!playerKingdom) return;
    const int32_t myTeam = playerKingdom->AllianceGroup();
    // Only groups 1 and 2 are treated as teams: a player in any group other than 1 takes group 1
    // as the other team.
    const int32_t otherTeam = myTeam == 1 ? 2 : 1;
    // A kingdom without a group (0) is a side of its own, never the team of every other such
    // kingdom: else a room whose kingdoms have no groups would end on its first day with every
    // station told it won.
    auto teammate = [&](const Kingdom* k) {
        return k == playerKingdom || (myTeam != 0 && k->AllianceGroup() == myTeam);
    };
    bool sameTeam = true;
    bool enemyStanding = false;
    bool ownStanding = false;
    const Kingdom* lastEnemyStanding = nullptr;
    int32_t enemySidesStanding = 0;
    // Only player slots are walked here; standing kingdoms that no player chose are caught by the
    // list walk below.
    for (int32_t i = 0; i < slots; ++i) {
        const Kingdom* k = SideKingdom(SlotSide(i));
        if (!k || k->NationKind() >= 2) continue;
        if (!teammate(k)) {
            sameTeam = false;
            if (k->beaten == 0) {
                // Each lone kingdom is a side; a group counts once.
                if (!lastEnemyStanding || k->AllianceGroup() == 0 ||
                    k->AllianceGroup() != lastEnemyStanding->AllianceGroup())
                    ++enemySidesStanding;
                lastEnemyStanding = k;
                enemyStanding = true;
            }
        } else if (k->beaten == 0) {
            ownStanding = true;
        }
    }
    bool othersStanding = false;
    for (uintptr_t v = kingdoms->First(); v != 0; v = kingdoms->Next())
        if (const Kingdom* k = At<Kingdom>(v); k->NationKind() < 2 && k->beaten == 0 && !teammate(k))
            othersStanding = true;
    // When every slotted kingdom is on the player's team, the enemy is judged by the other team's
    // tally, or for a groupless player by any standing outsider in the list; otherwise only the
    // slotted enemies count.
    const bool enemiesBeaten =
        sameTeam ? (myTeam != 0 ? standing[otherTeam] == 0 : !othersStanding) : !enemyStanding;
    const bool ownBeaten = !ownStanding;
    // A lone kingdom's fall decides the game only when one side is left standing against it.
    if (ownBeaten && result != 4 && (myTeam != 0 || enemySidesStanding <= 1)) {
        if (IsHost()) {
            if (myTeam != 0) {
                SendTeamWinner(otherTeam);
                EndWithTeamWinner(otherTeam);
            } else if (enemySidesStanding == 1 && lastEnemyStanding->AllianceGroup() != 0) {
                SendTeamWinner(lastEnemyStanding->AllianceGroup());
                EndWithTeamWinner(lastEnemyStanding->AllianceGroup());
            } else {
                // The one side left wins; with none left nobody does.
                Kingdom* winner = lastEnemyStanding ? SideKingdom(lastEnemyStanding->nationIndex) : nullptr;
                SendStageWinner(winner);
                EndWithWinner(winner);
            }
        }
    } else if (enemiesBeaten && result != 5) {
        if (IsHost()) {
            if (myTeam != 0) {
                SendTeamWinner(myTeam);
                EndWithTeamWinner(myTeam);
            } else {
                SendStageWinner(playerKingdom);
                EndWithWinner(playerKingdom);
            }
        }
    } else if (playerKingdom->noCity && playerKingdom->beaten != 0 && defeatShown != 2) {
        BecomeSpectator(true, peers);
    }
}

void Zu_StageSet::CheckAllianceGame(int32_t peers) {
    const int32_t slots = SlotCount(peers);
    auto survives = [](const Kingdom* k) { return k->NationKind() < 2 && k->beaten == 0; };

    for (uintptr_t v = kingdoms->First(); v != 0; v = kingdoms->Next()) {
        Kingdom* k = At<Kingdom>(v);
        // Every kingdom starts at -1 and a standing kingdom with no group at 0, before any winner
        // is applied.
        k->teamResult = -1;
        if (survives(k) && k->AllianceGroup() == 0) k->teamResult = 0;
    }

    // Distinct survivors: a lone kingdom counts once, a group once however many it keeps.
    bool allAllied = true;
    const Kingdom* firstSurvivor = nullptr;
    const Kingdom* lastFallen = nullptr;
    const Kingdom* counted[20] = {};
    int32_t survivors = 0;
    for (int32_t i = 0; i < slots; ++i) {
        const Kingdom* k = SideKingdom(SlotSide(i));
        if (!k) continue;
        // The first slotted kingdom is compared with nothing; each later one must be at relation 1
        // with the first survivor and with the last fallen kingdom seen so far, or allAllied is
        // cleared.
        if (firstSurvivor && firstSurvivor->relations[k->nationIndex] != 1) allAllied = false;
        if (lastFallen && lastFallen->relations[k->nationIndex] != 1) allAllied = false;
        if (!survives(k)) {
            lastFallen = k;
            continue;
        }
        if (!firstSurvivor) firstSurvivor = k;
        bool seen = false;
        for (int32_t j = 0; j < survivors; ++j) {
            const Kingdom* o = counted[j];
            // A group survivor is merged with any earlier counted survivor of the same group, so
            // counted never takes more than the slot count, itself at most 20.
            if (o == k || (k->AllianceGroup() != 0 && o->AllianceGroup() == k->AllianceGroup())) seen = true;
        }
        if (!seen) counted[survivors++] = k;
    }

    // Allies who stand alone on the field have won once no enemy of theirs holds a city or a
    // general; a room where every player has fallen ends with nobody winning. Otherwise both would
    // leave the players watching a battle that never ends.
    const bool alliesWon = survivors == 1 && allAllied && !EnemyStands(*kingdoms, firstSurvivor);
    // With one distinct survivor, the host ends the game when the slotted kingdoms are not all
    // allied, or are allied and no enemy stands. With a peer count of 1 or less nothing ends here.
    if (IsHost() && peers > 1 && survivors == 1 && (!allAllied || alliesWon)) {
        Kingdom* winner = SideKingdom(firstSurvivor->nationIndex);
        if (winner->AllianceGroup() == 0) {
            SendStageWinner(winner);
            EndWithWinner(winner);
        } else {
            SendTeamWinner(winner->AllianceGroup());
            EndWithTeamWinner(winner->AllianceGroup());
        }
    } else if (IsHost() && peers > 1 && survivors == 0 && lastFallen) {
        SendTeamWinner(kNoWinningGroup);
        EndWithTeamWinner(kNoWinningGroup);
    }
    if (!playerKingdom) return;
    // A host alone in the session ends the game locally once victory is reached, with no record
    // sent.
    if (IsHost() && SessionPlayerCount() == 1 && allAllied && victoryReached && result != 5) {
        if (playerKingdom->AllianceGroup() != 0)
            EndWithTeamWinner(playerKingdom->AllianceGroup());
        else
            EndWithWinner(playerKingdom);
    }
    if (playerKingdom->beaten != 0) {
        if (defeatShown != 2) BecomeSpectator(false, peers);
        // With one player counted in the session, the loss is final at once: result 4, the battle
        // marked ended, the music stopped and the failure movie played.
        if (SessionPlayerCount() == 1) {
            playerKingdom->teamResult = 0;
            result = 4;
            if (TheScreenSettings) TheScreenSettings->battleEnded = 1;
            StopBattleMusic();
            PlaySoundEffect(23);
            PlayAviModal(150, 136, "Failure.avi", "Failure_a.avi", 1, 1);
        }
    }
}

void Zu_StageSet::BecomeSpectator(bool teamGame, int32_t peers) {
    // Set first, so both game checks skip the spectator step on later days.
    defeatShown = 2;
    if (teamGame && TheMouseCursor) TheMouseCursor->SetShape(1);
    NetSession& session = ProgramNetSession();
    const char* own = session.NetPeerName(session.ownId);
    std::string text = own ? own : "";
    text += kBeaten;
    if (MainPanelHost()) {
        if (IsHost()) MainPanel()->AddChatLine(text.c_str(), 3);
        // In a team game only the host sends the line to the chat; in an alliance game each
        // station sends its own.
        if (!teamGame || IsHost()) NetCmdChatText(text.c_str(), 0, false, 0);
    }
    PlaySoundEffect(10);
    if (TheGameController) TheGameController->RevealMap();
    CloseBanner();
    // The banner is shown only in a team game or with more than one peer, but BannerTicks is set
    // to 1 either way, so CheckOutcome advances it.
    if (teamGame || peers > 1) ShowBanner(ObserverBannerText, 1);
    BannerTicks = 1;
}

void Zu_StageSet::EndWithWinner(Kingdom* winner) {
    // With no winner, the time-up line and the loss are given only on a station with a player
    // kingdom; teamResult stays as it was.
    if (!winner) {
        if (playerKingdom) {
            if (MainPanelHost()) {
                if (IsHost()) MainPanel()->AddChatLine(kTimeUp, 3);
                NetCmdChatText(kTimeUp, 0, false, 0);
            }
            PlaySoundEffect(10);
            if (TheGameController) TheGameController->RevealMap();
            result = 4;
        }
    } else {
        for (uintptr_t v = kingdoms->First(); v != 0; v = kingdoms->Next())
            At<Kingdom>(v)->teamResult = At<Kingdom>(v) == winner ? 1 : 0;
        if (playerKingdom) result = playerKingdom->teamResult == 1 ? 5 : 4;
    }
    // Every ending clears battleEnded and restarts PostEndFrames at 0.
    if (TheScreenSettings) TheScreenSettings->battleEnded = 0;
    PostEndFrames = 0;
}

void Zu_StageSet::EndWithTeamWinner(int32_t group) {
    for (uintptr_t v = kingdoms->First(); v != 0; v = kingdoms->Next()) {
        Kingdom* k = At<Kingdom>(v);
        // Group 0 never wins, so passing -1 or 0 gives every kingdom 0.
        k->teamResult = (k->AllianceGroup() != 0 && k->AllianceGroup() == group) ? 1 : 0;
    }
    if (playerKingdom) result = playerKingdom->AllianceGroup() == group ? 5 : 4;
    if (TheScreenSettings) TheScreenSettings->battleEnded = 0;
    PostEndFrames = 0;
}

// Both winner records leave by the controller's record channel, the one encoder of every game record.
void Zu_StageSet::SendStageWinner(Kingdom* winner) {
    // With no record channel nothing is sent; the callers still apply the ending locally.
    if (TheGameController && TheGameController->recordChannel)
        TheGameController->recordChannel->SendStageWinner(winner);
}

void Zu_StageSet::SendTeamWinner(int32_t group) {
    // The group is sent unsigned, so -1 travels as the largest 32-bit unsigned value.
    if (TheGameController && TheGameController->recordChannel)
        TheGameController->recordChannel->SendTeamWinner(static_cast<uint32_t>(group));
}
