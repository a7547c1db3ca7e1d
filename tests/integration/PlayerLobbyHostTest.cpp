// A person picks LOBBY SERVER with no lobby server set in the environment: the game asks the server
// its data archive names, on this computer, and a listener there hears its first datagram. Without
// the archive nothing names a server and nothing is sent.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace player;

// A datagram socket on a free loopback port that keeps what arrives until it is read.
class Listener {
public:
    Listener() {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), n) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        port = ntohs(a.sin_port);
    }
    ~Listener() {
        if (fd >= 0) ::close(fd);
    }
    // The datagrams waiting, read without waiting.
    int Heard() const {
        int count = 0;
        char buffer[2048];
        while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0)
            ++count;
        return count;
    }
    int port = 0;

private:
    int fd = -1;
};

TEST(PlayerLobbyHost, TheLobbyServerTheArchiveNamesIsAskedAndWithoutItNoneIs) {
    const struct {
        const char* name;
        bool archive;
    } cases[] = {{"lobby_host", true}, {"lobby_host_none", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Listener lobby;
        ASSERT_NE(lobby.port, 0);
        const std::string env =
            "KARDOL_LOOPBACK_ONLY=1 KARDOL_LOBBY_HOST= KARDOL_LOBBY_PORT=" + std::to_string(lobby.port);
        const player::Run run = PlaySteps(
            c.name, [](const std::filesystem::path& out) { return ReadScript("lobby_unreached", out); }, 3000,
            90, env,
            [&c](const std::filesystem::path& folder) {
                if (!c.archive) std::filesystem::remove(folder / "Zu_DataS.Rom");
            },
            AtClose::JustClose);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // Unanswered, the player is told either way and stays on the network screen.
        EXPECT_NE(run.State("back").scene, 0);
        if (c.archive)
            EXPECT_GT(lobby.Heard(), 0) << "the lobby server on this computer heard nothing";
        else
            EXPECT_EQ(lobby.Heard(), 0);
    }
}

} // namespace
