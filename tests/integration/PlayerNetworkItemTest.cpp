// Two games on loopback play the demo battle in a battle room. Blue's host selects his generals as
// they fight by his castle, opens Zhao Feng's equipment and uses the potion on his belt with the
// right button: his wounds close on the host's screen, and once on the guest's, which watches the
// same general; without the potion Zhao Feng's strength only ever falls while he fights.
#include "LocalLobby.h"
#include "LoopbackStation.h"
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace player;
namespace fs = std::filesystem;

// The general of the picker's row, READY.
std::string Pick(int row) {
    return "await net=32;1500ms:click 505," + std::to_string(384 + 32 * row) + ";2500ms:click 340,397";
}
// The opening speech clicked away.
const std::string kSpeechAway =
    "30:click 400,60;60:click 400,60;90:click 400,60;120:click 400,60;150:click 400,60;180:click 400,60";
constexpr int kZhaoFeng = 100; // blue's general with the potion
constexpr int kMaxHp = 240;

int Hp(const fs::path& census) {
    const auto line = Census(census).Troop(kZhaoFeng);
    const auto hp = line.find("hp");
    return hp == line.end() ? -1 : std::stoi(hp->second);
}

TEST(PlayerNetworkItem, APotionUsedOnOneStationHealsTheGeneralOnBoth) {
    for (const bool used : {true, false}) {
        SCOPED_TRACE(used ? "used" : "not used");
        const fs::path root =
            fs::path(KARDOL_BINARY_DIR) / "player" / (used ? "network_item" : "network_no_item");
        fs::remove_all(root);
        const std::string out = root.string();
        const int base = 32000 + int(getpid() % 300) * 3 + (used ? 0 : 1000);
        // The host: a battle room, the first general, START; in the battle a box around his two
        // generals, a right click on Zhao Feng's row for his equipment, the potion's slot.
        std::string host = NewRoom(kBattleRoom) + ";" + Pick(0) +
                           ";await ready=2;1000ms:click 286,397;await net=102;await mode=1;" + kSpeechAway +
                           ";200:press 440,340;203:move 520,400;206:move 590,470;209:release 590,470" +
                           ";220:rclick 49,413;230:dump " + out + "/host-before.bmp";
        if (used) host += ";240:rclick 365,397";
        host += ";250:dump " + out + "/host-after.bmp;460:close";
        // The guest watches: a census every ten frames.
        std::string guest = kJoinListedRoom + ";" + Pick(1) + ";await net=102;await mode=1;" + kSpeechAway;
        for (int frame = 200; frame <= 420; frame += 10)
            guest += ";" + std::to_string(frame) + ":census " + out + "/guest-" + std::to_string(frame);
        guest += ";440:close";

        const auto [hostExit, guestExit] =
            RunSideBySide(root, base, {"HOSTPC", "127.0.0.1", host, ""}, {"GUESTPC", "127.0.0.2", guest, ""});
        EXPECT_EQ(guestExit, 0);
        EXPECT_EQ(hostExit, 0);

        const Census opened(root / "host-before.bmp.txt");
        ASSERT_FALSE(opened.windows.empty());
        ASSERT_EQ(opened.windows.front(), "Win07Window") << "Zhao Feng's equipment";
        const int before = Hp(root / "host-before.bmp.txt"), after = Hp(root / "host-after.bmp.txt");
        ASSERT_GT(before, 0);
        ASSERT_LT(before, kMaxHp) << "wounded when the potion is used";
        if (used)
            EXPECT_GT(after, before) << "healed in the fight";
        else
            EXPECT_LE(after, before);
        // On the guest: the rises of his strength from one census to the next.
        std::vector<int> rises;
        int last = -1;
        for (int frame = 200; frame <= 420; frame += 10) {
            const int hp = Hp(root / ("guest-" + std::to_string(frame) + ".txt"));
            ASSERT_GT(hp, 0) << "frame " << frame;
            if (last > 0 && hp > last) rises.push_back(hp - last);
            last = hp;
        }
        if (used) {
            EXPECT_EQ(rises.size(), 1u) << "one rise, the potion's";
        } else {
            EXPECT_TRUE(rises.empty());
        }
    }
}

} // namespace
