#pragma once

#include <cstdint>
#include <string>

class City;
class LinkList;
class OfficerRecord;

// The crossing stage's story in the hills: when a blue general the player sends rides into the hills
// north-east of the river, the hill lord sends his captain over to blue, a whistle passes from hand
// to hand, a band of hill men hidden in the rocks breaks cover for red, red burns blue's mill, the
// band changes sides, South Ferry opens its gates, the hill lord comes to hold blue's keep, and the
// turncoats go home.
namespace demohills {

// The hidden band: its officer's ambush mark and troop group.
constexpr int32_t kAmbushMark = 7;
constexpr int32_t kAmbushGroup = 13;
constexpr int kAmbushX = 55, kAmbushY = 12;
// The band's post, cells x 53..58 and rows 24..31 (cell rows 12..15), which its men leave.
constexpr int32_t kPostX0 = 53, kPostX1 = 59, kPostRow0 = 24, kPostRow1 = 32;
// Where the story starts: the first blue general inside x 50..63, cell rows 0..15.
constexpr int32_t kHillsX0 = 50, kHillsX1 = 63, kHillsRow0 = 0, kHillsRow1 = 30;
// The whistle the hill lord gives, and the herb tonic red's stores lose.
constexpr int32_t kWhistle = 281;
constexpr int32_t kTonic = 8;
// The speakers: the red and the jade lords (their template rows), South Ferry's captain.
constexpr int32_t kRedLord = 410, kHillLord = 411, kFerryCaptain = 423;
// The red scout the hill men catch, by his place among red's field generals (0 the first).
constexpr int kCaughtScout = 5;
// The hidden blue band the keep's captain leads out at the story's end (a template row).
constexpr int32_t kHiddenCaptain = 420;
constexpr int32_t kHiddenMark = 888;

// The events' ids, in the order they fire.
enum : int32_t {
    kIntoTheHills = 60,
    kCaptainSworn,
    kWhistleGiven,
    kAmbushRevealed,
    kWhistlePassed,
    kFerryHeld,
    kLordInKeep,
    kTurncoatsHome,
    kHillsAllied,
    kRiderHonoured,
    kHillsQuiet,
    kLordRests,
    kLordsGift,
};

struct Cast {
    const OfficerRecord* rider;    // the blue general who rides into the hills
    const OfficerRecord* captain;  // the hill lord's captain
    const OfficerRecord* ambusher; // the hidden band's leader
    const OfficerRecord* scout;    // a red scout
    const City* keep;              // blue's keep
    const City* mill;              // blue's mill, which red burns
    const City* ferry;             // South Ferry
    int32_t blueKingdom, redKingdom, hillKingdom;
};

void AddStory(LinkList& events, const Cast& cast);

// The story's speeches, as the talk file holds them.
void AppendTalks(std::string& talk, std::string (*pages)(const char* ascii));

} // namespace demohills
