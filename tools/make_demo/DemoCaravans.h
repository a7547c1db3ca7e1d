#pragma once

#include <cstdint>
#include <vector>

class Zu_StageSet;

// The demo battle's merchants: its market stage asks for caravans, so the blue keep's market has a
// merchant from the start, and the two goods every merchant carries in the first years have their
// rows. The demo stage itself asks for none: its battle stays as it was.
namespace democaravans {

// "stage05": the demo battle with its caravans.
constexpr int kStageNumber = 5;

// Item rows every merchant of the first years brings ten and six of.
constexpr int kSalve = 241, kKnife = 245;

void AskForCaravans(Zu_StageSet& stage);
// Writes the two goods' rows into "item.ini" as the demo's item table builds it.
void StockGoods(std::vector<uint8_t>& itemTable);

} // namespace democaravans
