#include "DemoHillsStory.h"

#include "DemoEventRecords.h"
#include "engine/LinkList.h"
#include "events/EventRecord.h"
#include "events/EventStep.h"
#include "records/City.h"
#include "records/OfficerRecord.h"

#include <array>
#include <initializer_list>

namespace demohills {
namespace {

// Step codes.
constexpr int32_t kReveal = 1, kSpeak = 2, kSpeakUnless = 12, kRelation = 20, kPlayArea = 3, kHandOver = 5,
                  kAdjust = 6, kCamera = 8, kRemove = 9, kCameraOn = 10, kRemoveGroup = 13, kGroupOver = 14,
                  kClearArea = 15, kGarrison = 16, kRaze = 17, kCityOver = 18, kGive = 19, kDisable = 21,
                  kHidden = 26, kKill = 27, kStrip = 28, kConfiscate = 29;
// Condition codes.
constexpr int32_t kFired = 3, kEnters = 10, kInCity = 11, kOnSide = 13, kSpent = 14, kStandsIn = 18,
                  kOneInCity = 19, kMeet = 20, kNoRuler = 30, kCarries = 41, kBandGone = 50, kCarriesIn = 60;
constexpr int32_t kAlliance = 1;
// What the hill lord gets back in the keep, and gives its captain.
constexpr int32_t kLordsRest = 150;
constexpr int32_t kCharm = 6;
// Mei Lin's reward once the turncoat is spent.
constexpr int32_t kRewardExperience = 200;
// The event whose firing wins the stage: the reminder is spoken while it has not.
constexpr int32_t kVictoryEvent = 2;
constexpr int32_t kMapWidth = 64, kMapRows = 128;

constexpr int32_t kFirstTalk = 4001;
constexpr const char* kTalks[] = {
    "BLUE RIDER, THE HILLS ARE MINE. MY CAPTAIN WILL RIDE WITH YOU AGAINST RED.",
    "TAKE THIS WHISTLE. WHOEVER BLOWS IT IN THE HILLS IS A FRIEND OF MINE.",
    "MEN OF THE ROCKS, STRIKE THE BLUE RIDER NOW! AND REED MILL BURNS TONIGHT.",
    "THOSE ARE HILL FOLK. THEY HEARD THE WHISTLE: HIS MEN RUN HOME, AND HE LAYS DOWN HIS ARMS AND IS YOURS.",
    "SOUTH FERRY HEARS THE HILL LORD. OUR GATES ARE OPEN TO BLUE.",
    "I WILL HOLD THE KEEP MYSELF. RED'S TONIC IS POISONED: THROW IT AWAY.",
    "MY CAPTAIN AND GU YAN GO HOME. THE RED SCOUT IS CAUGHT. YOUR KEEP'S CAPTAIN RIDES OUT OF HIDING.",
    "THE HILLS ARE QUIET. NOW TAKE STONE FORT!",
};
enum Talk { kJoin, kWhistleTalk, kStrike, kLayDown, kGates, kHold, kHome, kOnward };

int32_t Person(const OfficerRecord* o) {
    return o ? o->Get(OfficerLayout::kPersonNumber) : 0;
}

events::EventRecord* Event(LinkList& events, int32_t id, int32_t code, const char* name) {
    return demoevents::AddEvent(events, id, code, name);
}

void Params(events::EventRecord* e, std::initializer_list<int32_t> values) {
    int i = 1;
    for (int32_t v : values)
        e->SetParam(i++, v);
}

struct StepFields {
    int32_t general = 0, target = 0;
    std::array<int32_t, 5> params{};
    int32_t what = 0;
};

void Step(events::EventRecord* e, int32_t code, const StepFields& f) {
    e->NewStep();
    auto* step = reinterpret_cast<EventStep*>(e->steps.Last());
    step->SetInt(EventStepLayout::kCode, code);
    step->SetInt(EventStepLayout::kGeneral, f.general);
    step->SetInt(EventStepLayout::kTarget, f.target);
    for (int i = 0; i < 5; ++i)
        step->SetParam(i + 1, f.params[size_t(i)]);
    step->SetInt(EventStepLayout::kWhat, f.what);
}

void Speak(events::EventRecord* e, int32_t speaker, Talk talk) {
    Step(e, kSpeak, {speaker, 0, {kFirstTalk + talk}});
}

} // namespace

void AddStory(LinkList& events, const Cast& c) {
    const int32_t rider = Person(c.rider), captain = Person(c.captain), ambusher = Person(c.ambusher);
    const int32_t keep = c.keep->Int(CityLayout::kIndex), ferry = c.ferry->Int(CityLayout::kIndex);

    events::EventRecord* e = Event(events, kIntoTheHills, kEnters, "Into the hills");
    e->SetInt(EventLayout::kGeneral, rider);
    Params(e, {kHillsX0, kHillsRow0, kHillsX1, kHillsRow1});
    Step(e, kCameraOn, {captain});
    Speak(e, kHillLord, kJoin);
    Step(e, kHandOver, {captain, c.blueKingdom});

    e = Event(events, kCaptainSworn, kOnSide, "Captain sworn");
    e->SetInt(EventLayout::kGeneral, c.blueKingdom);
    Params(e, {captain});
    Step(e, kAdjust, {captain, 0, {120, 40, 10, 5, 5}});
    Step(e, kGive, {0, rider, {kWhistle}});
    Speak(e, kHillLord, kWhistleTalk);

    e = Event(events, kWhistleGiven, kCarries, "Whistle given");
    e->SetInt(EventLayout::kGeneral, rider);
    Params(e, {kWhistle});
    Step(e, kReveal, {kAmbushMark, 0, {}, rider});
    Step(e, kCameraOn, {ambusher});
    Speak(e, kRedLord, kStrike);
    Step(e, kRaze, {c.mill->Int(CityLayout::kIndex)});

    // Out of hiding, the band's leader is found on the map.
    e = Event(events, kAmbushRevealed, kStandsIn, "Ambush revealed");
    e->SetInt(EventLayout::kGeneral, ambusher);
    Params(e, {-1, -1, kMapWidth, kMapRows});
    Speak(e, kHillLord, kLayDown);
    Step(e, kStrip, {0, 0, {ambusher}});
    // His men run home from their post; he alone goes over to blue.
    Step(e, kClearArea, {c.redKingdom, 0, {kPostX0, kPostRow0, kPostX1, kPostRow1, ambusher}});
    Step(e, kGroupOver, {kAmbushGroup, c.blueKingdom});
    Step(e, kGive, {rider, captain, {kWhistle}});

    e = Event(events, kWhistlePassed, kCarriesIn, "Whistle passed");
    e->SetInt(EventLayout::kGeneral, captain);
    e->SetInt(EventLayout::kSpecific, kWhistle);
    Params(e, {0, 0, kMapWidth, kMapRows});
    Step(e, kCityOver, {ferry, c.blueKingdom});
    Step(e, kCamera, {0, 0, {c.ferry->Int(CityLayout::kX), c.ferry->Int(CityLayout::kY)}});
    Speak(e, kFerryCaptain, kGates);
    Step(e, kPlayArea, {0, 0, {0, 0, kMapWidth, kMapRows}});

    // Once its gates are open by his word; a ferry the player takes by arms brings no lord.
    e = Event(events, kFerryHeld, kFired, "Ferry held");
    Params(e, {kWhistlePassed});
    Step(e, kGarrison, {kHillLord, c.blueKingdom});

    e = Event(events, kLordInKeep, kInCity, "Lord in the keep");
    e->SetInt(EventLayout::kGeneral, keep);
    Params(e, {kHillLord});
    Step(e, kCameraOn, {kHillLord});
    Speak(e, kHillLord, kHold);
    Step(e, kConfiscate, {0, 0, {kTonic}});
    Step(e, kDisable, {ambusher});

    // The turncoat goes home by his band's mark, Yu Lan rides back to his lord, the red scout is
    // caught, and the keep's captain comes out of hiding.
    e = Event(events, kTurncoatsHome, kFired, "Turncoats home");
    Params(e, {kLordInKeep});
    Speak(e, kHillLord, kHome);
    Step(e, kRemoveGroup, {kAmbushGroup});
    Step(e, kRemove, {captain});
    Step(e, kKill, {Person(c.scout)});
    Step(e, kHidden, {kHiddenCaptain});
    Step(e, kReveal, {kHiddenMark});

    // With his captain gone over, the hill lord has nobody left in the field and allies with blue.
    e = Event(events, kHillsAllied, kNoRuler, "Hills allied");
    e->SetInt(EventLayout::kGeneral, c.hillKingdom);
    Step(e, kRelation, {c.hillKingdom, kAlliance});

    // The turncoat spent: Mei Lin is honoured for the day's work.
    e = Event(events, kRiderHonoured, kSpent, "Rider honoured");
    e->SetInt(EventLayout::kGeneral, ambusher);
    Step(e, kAdjust, {rider, 0, {kRewardExperience}});

    // Nobody of the hidden band is left in play: the way to Stone Fort, unless it is taken already.
    e = Event(events, kHillsQuiet, kBandGone, "Hills quiet");
    e->SetInt(EventLayout::kGeneral, kAmbushGroup);
    Step(e, kSpeakUnless, {kHillLord, kVictoryEvent, {kFirstTalk + kOnward}});

    // In the keep the hill lord rests, and gives its captain a charm when they meet.
    e = Event(events, kLordRests, kOneInCity, "Lord rests");
    e->SetInt(EventLayout::kGeneral, keep);
    Params(e, {kHillLord});
    Step(e, kAdjust, {kHillLord, 0, {0, kLordsRest}});
    e = Event(events, kLordsGift, kMeet, "Lord's gift");
    e->SetInt(EventLayout::kGeneral, kHillLord);
    Params(e, {kHiddenCaptain});
    Step(e, kGive, {0, kHiddenCaptain, {kCharm}});
}

void AppendTalks(std::string& talk, std::string (*pages)(const char* ascii)) {
    int32_t key = kFirstTalk;
    for (const char* t : kTalks)
        talk += '#' + std::to_string(key++) + "\r\n" + pages(t) + "#\r\n";
}

} // namespace demohills
