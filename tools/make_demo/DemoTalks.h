#pragma once

#include <string>

// The opening speeches: each battle's aim in Chinese, and in English with what loses it. The
// speech box types only two-byte Big5 characters, so the English is written in the full-width
// letters of Big5. Every stage reads "Talk01.txt" unless it has a file of its own, so all the
// speeches live there, each under its stage's key.
namespace demotalks {

// The talk key of a stage's opening speech (also what BRIEF replays).
int OpeningKey(int stageNumber);
// The talk key of the speech that closes an act as its last stage is won: that the act is over and
// what comes next. 0 for a stage that closes no act.
int ActEndKey(int stageNumber);
// The talk key of the speech that tells the player his time has run out and the battle is lost.
constexpr int kTimeUpKey = 3000;
// The common talk file, read beside every stage's own.
constexpr const char* kCommonTalkFile = "Talk100";

bool WriteTalkTexts(std::string& error);

// An ASCII text in full-width Big5, wrapped at spaces into lines of at most 15 characters (the
// speech box's line), each line ended by a line feed, and the last page filled with empty lines.
std::string FullWidthPages(const char* ascii);

} // namespace demotalks
