#pragma once

#include <cstddef>
#include <cstdint>

class Zu_StageSet;

// Game-record ids of the stage outcome.
constexpr uint32_t kRecordStageWinner = 0x805;
constexpr uint32_t kRecordTeamWinner = 0x806;

// Stops and releases the music stream if one exists.
void StopBattleMusic();
