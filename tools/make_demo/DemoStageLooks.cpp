#include "DemoStageLooks.h"

#include "DemoCapture.h"
#include "DemoCaravans.h"
#include "DemoRaid.h"
#include "DemoTowns.h"

namespace demostagelooks {

namespace {

constexpr int kRed = 1, kBlue = 2, kJade = 3;

// The demo stage: red holds the two castles north of the river, blue the two south of it.
const Look kDemo = {
    "River Forts",
    {"Red Banner", "Blue River", "Jade Hills"},
    {{"Red Keep", 1, kRed}, {"Red Mill", 2, kRed}, {"Blue Fort", 3, kBlue}, {"Blue Ferry", 4, kBlue}},
    {"Zhao Feng", "Lu Min", "Ma Tai", "Sun Ye", "Xu Ping", "Gao Shun", "Fei Yan", "Yu Lan"},
    {},
};

// The second act: the same ground under other names, against the Azure Tide, whose generals are
// others; red's field generals are the act's heroes, carried from the first.
const Look kLanding = {
    "Ferry Landing",
    {"Red Banner", "Azure Tide", "Jade Hills"},
    {{"Red Keep", 1, kRed}, {"Red Mill", 2, kRed}, {"Tide Fort", 3, kBlue}, {"Tide Ferry", 4, kBlue}},
    {"Zhao Feng", "Lu Min", "Qin Mo", "Wu Yi", "Han Su", "Lei Gu", "Pei Rong", "Yu Lan"},
    {},
};

// The crossing: blue's ferry is left without a garrison and a company of red spearmen stands by.
const Look kCrossing = {
    "Ferry Crossing",
    {"Scarlet Guard", "Azure Tide", "Jade Hills"},
    {{"Willow Keep", 9, kRed},
     {"Reed Mill", 10, kRed},
     {"Stone Fort", 11, kBlue},
     {"South Ferry", 12, kBlue}},
    {"Zhang Wu", "Mei Lin", "Dong Cai", "Ren Jie", "Kong Rui", "Bai Qi", "Xiang Mo", "Yu Lan"},
    {},
};

// The raid: blue's captain waits north of red's keep to storm it.
const Look kRaid = {
    "Northern Raid",
    {"Red Banner", "Blue River", "Mountain Clan"},
    {{"Pine Keep", 17, kRed}, {"Hill Mill", 18, kRed}, {"Blue Fort", 19, kBlue}, {"Marsh Ferry", 20, kBlue}},
    {"Cao Ren", "Xin Ru", "Ma Tai", "Hu Ban", "Lei Bo", "Chen Dao", "Su Fei", "Shan Ke"},
    {},
};

// The market road: the hills hold the ferry and send their own bands, blue keeps one fort; red's
// keep and its captains are the demo stage's, whose market the caravans come to.
const Look kMarkets = {
    "Market Road",
    {"Red Banner", "Blue River", "Jade Hills"},
    {{"Red Keep", 25, kRed}, {"Red Mill", 26, kRed}, {"River Fort", 27, kBlue}, {"Jade Ferry", 28, kJade}},
    {"Zhao Feng", "Lu Min", "Tang Ke", "Sun Ye", "Ou Lin", "Pan Zhang", "Wei Yan", "Yu Lan"},
    {{kJade, "Jiang Wei", false, 38, 94, 3},
     {kJade, "He Qi", true, 30, 90, 2},
     {kBlue, "Han Ce", true, 46, 82, 3}},
};

// The camp: red's mill is a bandits' camp, the hills hold both castles south of the river and blue
// has only its bands in the field.
const Look kCamp = {
    "Bandit Camp",
    {"Red Banner", "Blue River", "Jade Hills"},
    {{"Ash Keep", 33, kRed}, {"Wolf Camp", 34, kRed}, {"Cliff Fort", 35, kJade}, {"Hill Ferry", 36, kJade}},
    {"Xu Sheng", "Ling Tong", "Hua Xiong", "Li Su", "Bao Xin", "Zhang Ji", "Fan Chou", "Yu Lan"},
    {{kBlue, "Lei Tong", false, 28, 62, 4},
     {kJade, "Gan Ning", false, 50, 84, 3},
     {kJade, "Lu Su", true, 44, 86, 2}},
};

} // namespace

const Look& LookOf(int stageNumber) {
    if (stageNumber == democapture::kStageNumber) return kCrossing;
    if (stageNumber == demoraid::kStageNumber) return kRaid;
    if (stageNumber == democaravans::kStageNumber) return kMarkets;
    if (stageNumber == demotowns::kCampStage) return kCamp;
    if (stageNumber == kSecondActFirst || stageNumber == kSecondActFirst + 1) return kLanding;
    return kDemo;
}

} // namespace demostagelooks
