#include "DemoStageLooks.h"

#include "DemoCapture.h"
#include "DemoCaravans.h"
#include "DemoRaid.h"
#include "DemoTowns.h"

namespace demostagelooks {

namespace {

constexpr int kBlue = 1, kRed = 2, kJade = 3;

// The demo stage: blue holds the two castles north of the river, red the two south of it.
const Look kDemo = {
    "River Forts",
    {"Blue Banner", "Red River", "Jade Hills"},
    {{"Blue Keep", 1, kBlue}, {"Blue Mill", 2, kBlue}, {"Red Fort", 3, kRed}, {"Red Ferry", 4, kRed}},
    {"Zhao Feng", "Lu Min", "Ma Tai", "Sun Ye", "Xu Ping", "Gao Shun", "Fei Yan", "Yu Lan"},
    {},
};

// The second act: the same ground under other names, against the Scarlet Tide, whose generals are
// others; blue's field generals are the act's heroes, carried from the first.
const Look kLanding = {
    "Ferry Landing",
    {"Blue Banner", "Scarlet Tide", "Jade Hills"},
    {{"Blue Keep", 1, kBlue}, {"Blue Mill", 2, kBlue}, {"Tide Fort", 3, kRed}, {"Tide Ferry", 4, kRed}},
    {"Zhao Feng", "Lu Min", "Qin Mo", "Wu Yi", "Han Su", "Lei Gu", "Pei Rong", "Yu Lan"},
    {},
};

// The act's second stage: the landing's ground and sides, under its own name.
const Look kHeld = [] {
    Look held = kLanding;
    held.stage = "Ferry Held";
    return held;
}();

// The crossing: red's ferry is left without a garrison and a company of blue spearmen stands by.
const Look kCrossing = {
    "Ferry Crossing",
    {"Cobalt Guard", "Scarlet Tide", "Jade Hills"},
    {{"Willow Keep", 9, kBlue},
     {"Reed Mill", 10, kBlue},
     {"Stone Fort", 11, kRed},
     {"South Ferry", 12, kRed}},
    {"Zhang Wu", "Mei Lin", "Dong Cai", "Ren Jie", "Kong Rui", "Bai Qi", "Xiang Mo", "Yu Lan"},
    {},
};

// The raid: red's captain waits north of blue's keep to storm it.
const Look kRaid = {
    "Northern Raid",
    {"Blue Banner", "Red River", "Mountain Clan"},
    {{"Pine Keep", 17, kBlue}, {"Hill Mill", 18, kBlue}, {"Red Fort", 19, kRed}, {"Marsh Ferry", 20, kRed}},
    {"Cao Ren", "Xin Ru", "Ma Tai", "Hu Ban", "Lei Bo", "Chen Dao", "Su Fei", "Shan Ke"},
    {},
};

// The market road: the hills hold the ferry and send their own bands, red keeps one fort; blue's
// keep and its captains are the demo stage's, whose market the caravans come to.
const Look kMarkets = {
    "Market Road",
    {"Blue Banner", "Red River", "Jade Hills"},
    {{"Blue Keep", 25, kBlue}, {"Blue Mill", 26, kBlue}, {"River Fort", 27, kRed}, {"Jade Ferry", 28, kJade}},
    {"Zhao Feng", "Lu Min", "Tang Ke", "Sun Ye", "Ou Lin", "Pan Zhang", "Wei Yan", "Yu Lan"},
    {{kJade, "Jiang Wei", false, 38, 47, 3},
     {kJade, "He Qi", true, 30, 45, 2},
     {kRed, "Han Ce", true, 46, 41, 3}},
};

// The camp: blue's mill is a bandits' camp, the hills hold both castles south of the river and red
// has only its bands in the field. The hills' own bands keep Hill Ferry's west side against red's,
// clear of Cliff Fort's plots and of the roads its captains ride.
const Look kCamp = {
    "Bandit Camp",
    {"Blue Banner", "Red River", "Jade Hills"},
    {{"Ash Keep", 33, kBlue}, {"Wolf Camp", 34, kBlue}, {"Cliff Fort", 35, kJade}, {"Hill Ferry", 36, kJade}},
    {"Xu Sheng", "Ling Tong", "Hua Xiong", "Li Su", "Bao Xin", "Zhang Ji", "Fan Chou", "Yu Lan"},
    {{kRed, "Lei Tong", false, 28, 62, 4},
     {kJade, "Gan Ning", false, 26, 56, 3},
     {kJade, "Lu Su", true, 24, 54, 2}},
};

} // namespace

const Look& LookOf(int stageNumber) {
    if (stageNumber == democapture::kStageNumber) return kCrossing;
    if (stageNumber == demoraid::kStageNumber) return kRaid;
    if (stageNumber == democaravans::kStageNumber) return kMarkets;
    if (stageNumber == demotowns::kCampStage) return kCamp;
    if (stageNumber == kSecondActFirst) return kLanding;
    if (stageNumber == kSecondActFirst + 1) return kHeld;
    return kDemo;
}

} // namespace demostagelooks
