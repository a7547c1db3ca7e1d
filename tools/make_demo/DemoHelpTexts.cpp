#include "DemoHelpTexts.h"

#include <string>
#include <utility>

namespace demohelp {

namespace {

constexpr int kLines = 77;

// By tooltip number: the unit panel's three page buttons, the main panel's four menu buttons, the
// building window's kinds and scale rises, and the recruiting window's soldiers.
const std::pair<int, const char*> kTexts[] = {
    {0, "\xb3\xa1\xb6\xa4 CORPS      the army's units"}, // 部隊 CORPS / the army's units
    {1, "\xa7\xde\xaf\xe0 SKILLS     learned skills"},   // 技能 SKILLS / learned skills
    {2, "\xb8y\xb1"
        "a BELT       carried items"},                   // 腰帶 BELT / carried items
    {4, "\xbf\xef\xb3\xe6 MENU       save, load, quit"}, // 選單 MENU / save, load, quit
    {5, "\xc2\xb2\xb3\xf8 BRIEF      the stage's aim"},  // 簡報 BRIEF / the stage's aim
    {6, "\xc1`\xc4\xfd VIEW       cities, officers"},    // 總覽 VIEW / cities, officers
    {7, "\xa6"
        "C\xaa\xed LIST       other kingdoms"}, // 列表 LIST / other kingdoms
    {9, "\xb9"
        "A\xa5\xd0 FARM       raises food"},              // 農田 FARM / raises food
    {10, "\xa5\xab\xb3\xf5 MARKET     raises gold"},      // 市場 MARKET / raises gold
    {11, "\xbcq\xa6t TEMPLE     raises morale"},          // 廟宇 TEMPLE / raises morale
    {12, "\xc2X\xab\xb0 SCALE 2    a bigger city"},       // 擴城 SCALE 2 / a bigger city
    {13, "\xc2\xb3\xad\xdc GRANARY    boosts farms"},     // 糧倉 GRANARY / boosts farms
    {14, "\xb0\xd3\xb7| GUILD      boosts markets"},      // 商會 GUILD / boosts markets
    {15, "\xb2\xbd\xbe\xc2 ALTAR      boosts temples"},   // 祭壇 ALTAR / boosts temples
    {16, "\xb0\xf5\xa6\xe6 COMMIT     apply the orders"}, // 執行 COMMIT / apply the orders
    {18, "\xa8"
         "B\xa7L\xc0\xe7 FOOT CAMPtrains footmen"},          // 步兵營 FOOT CAMP / trains footmen
    {19, "\xbdm\xa7L\xb3\xf5 DRILL    trains swordsmen"},    // 練兵場 DRILL / trains swordsmen
    {20, "\xa7L\xbe\xb9\xa7{ FORGE    trains guards"},       // 兵器坊 FORGE / trains guards
    {21, "\xc3M\xa7L\xc0\xe7 HORSE    trains riders"},       // 騎兵營 HORSE / trains riders
    {22, "\xb0\xa8\xb4\\ STABLES    trains lancers"},        // 馬廄 STABLES / trains lancers
    {23, "\xc5K\xa6K\xbeQ FORGE    trains knights"},         // 鐵匠鋪 FORGE / trains knights
    {24, "\xa4}\xa7L\xc0\xe7 BOW CAMP trains bowmen"},       // 弓兵營 BOW CAMP / trains bowmen
    {25, "\xb9v\xb3\xf5 RANGE      trains crossbows"},       // 靶場 RANGE / trains crossbows
    {26, "\xa9\xb8\xa7{ XBOW WORKS trains snipers"},         // 弩坊 XBOW WORKS / trains snipers
    {27, "\xa4\xf4\xadx\xc0\xe7 MARINES  trains marines"},   // 水軍營 MARINES / trains marines
    {28, "\xb2\xee\xb6\xf5 BOAT YARD  builds gunboats"},     // 船塢 BOAT YARD / builds gunboats
    {29, "\xc3\xc3\xa5\xd2\xc0\xe7 RATTAN   trains rattan"}, // 藤甲營 RATTAN / trains rattan
    {30, "\xc3\xc3\xa7{ RATTAN WKS rattan guards"},          // 藤坊 RATTAN WKS / rattan guards
    {31, "\xa4\xfb\xc0\xe7 OX CAMP    trains ox riders"},    // 牛營 OX CAMP / trains ox riders
    {32, "\xb6H\xb6\xe9 ELEPHANTS  trains elephants"},       // 象園 ELEPHANTS / trains elephants
    {33, "\xa4s\xb9\xeb BANDITS    trains bandits"},         // 山寨 BANDITS / trains bandits
    {34, "\xb0\xa8\xb3\xf5 RIDING     horse archers"},       // 馬場 RIDING / horse archers
    {36, "\xa8"
         "B\xa7L FOOTMEN    from foot camp"}, // 步兵 FOOTMEN / from foot camp
    {37, "\xbc"
         "C\xa7L SWORDSMEN  from drill field"},                // 劍兵 SWORDSMEN / from drill field
    {38, "\xbd\xc3\xa7L GUARDS     from blade forge"},         // 衛兵 GUARDS / from blade forge
    {39, "\xc3M\xa7L RIDERS     from horse camp"},             // 騎兵 RIDERS / from horse camp
    {40, "\xbaj\xc3M LANCERS    from the stables"},            // 槍騎 LANCERS / from the stables
    {41, "\xc5K\xc3M KNIGHTS    from fine forge"},             // 鐵騎 KNIGHTS / from fine forge
    {42, "\xa4}\xa7L BOWMEN     from bow camp"},               // 弓兵 BOWMEN / from bow camp
    {43, "\xa9\xb8\xa7L CROSSBOWMENfrom the range"},           // 弩兵 CROSSBOWMEN / from the range
    {44, "\xaa\xae\xc0\xbb SNIPERS    from xbow works"},       // 狙擊 SNIPERS / from xbow works
    {45, "\xa4\xf4\xa7L MARINES    from marine camp"},         // 水兵 MARINES / from marine camp
    {46, "\xaf\xa5\xb2\xee GUNBOAT    from boat yard"},        // 砲船 GUNBOAT / from boat yard
    {47, "\xc3\xc3\xa5\xd2\xa7L RATTAN   from rattan camp"},   // 藤甲兵 RATTAN / from rattan camp
    {48, "\xc3\xc3\xa5\xd2\xbd\xc3 GUARD    from rattan wks"}, // 藤甲衛 GUARD / from rattan wks
    {49, "\xa4\xfb\xc3M OX RIDERS  from ox camp"},             // 牛騎 OX RIDERS / from ox camp
    {50, "\xb6H\xa7L ELEPHANTS  from ele. field"},             // 象兵 ELEPHANTS / from ele. field
    {51, "\xa4s\xb8\xe9 BANDITS    from bandit camp"},         // 山賊 BANDITS / from bandit camp
    {52, "\xa4}\xc3M H.ARCHERS  from the course"},             // 弓騎 H.ARCHERS / from the course
    {54, "\xc2X\xab\xb0 SCALE 3    a bigger city"},            // 擴城 SCALE 3 / a bigger city
    {55, "\xc2X\xab\xb0 SCALE 4    a bigger city"},            // 擴城 SCALE 4 / a bigger city
    {56, "\xc2X\xab\xb0 MAX SCALE  city is largest"},          // 擴城 MAX SCALE / city is largest
};

} // namespace

std::string HelpMessages() {
    const char* lines[kLines] = {};
    for (const auto& [n, text] : kTexts)
        lines[n] = text;
    std::string help = "# demo help texts\r\n";
    for (const char* line : lines)
        help.append(line ? line : "").append("\r\n");
    return help;
}

std::string GameParameters() {
    // "# 遊戲參數"
    std::string table = "# \xB9\x43\xC0\xB8\xB0\xD1\xBC\xC6\r\n";
    // A value line that scans no number leaves its built-in values in place.
    for (int line = 0; line < 22; ++line) {
        table += "= built-in, line ";
        table += std::to_string(line);
        table += "\r\n";
    }
    table += "# Day_Level: frames per day by game speed\r\n";
    for (int speed = 0; speed < kSpeeds; ++speed) {
        if (speed) table += ' ';
        table += std::to_string(kDayFrames[speed]);
    }
    return table + "\r\n";
}

} // namespace demohelp
