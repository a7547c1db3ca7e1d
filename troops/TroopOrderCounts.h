#pragma once

#include <cstdint>

class SubCastle;
class Troop;

// Counts over a kingdom's field units; dead, out-of-play and flag-2 troops never count, and a
// kingdom that does not exist counts none.
uint16_t CountKingdomTroopsInOrder(int32_t kingdom, int32_t homeCityId, int8_t orderState, bool matchHome);
// The same among troops that are not standing.
uint16_t CountMovingTroopsInOrder(int32_t kingdom, int32_t homeCityId, int8_t orderState, bool matchHome);
// Troops in order state 2 or 6 within 11 cells of (x, y) on at least one axis.
uint16_t CountTroopsNearCell(int32_t kingdom, int32_t x, int32_t y);
// The troops of the kingdom on a campaign: alive, in play, flag 2 clear, in order state 1..4 or 17.
int16_t CountCampaignTroops(int32_t kingdom);
// As CountKingdomTroopsInOrder, among standing troops (state 10) with action byte 0 only.
uint16_t CountStandingInOrder(int32_t kingdom, int32_t homeCityId, int8_t orderState, bool matchHome);
// A sub-castle holds its kind's number of units; a missing one is never full.
bool SubCastleFull(const SubCastle* s);
// The sub-castle's status word (0: its place is free) and second occupant word (0: free).
int32_t SubCastleStatusWord(const SubCastle& s);
int32_t SubCastleSecondOccupant(const SubCastle& s);
