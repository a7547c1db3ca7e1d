/*
 * Steps the login part of the session's state machine, which the lobby setup enters at state 110.
 * State 110 disables the room list, and state 112 waits up to 20 seconds for loggedIn. It then
 * sends command-line credentials, opens the web login page, or shows the login window that state
 * 111 reads. State 114 reads the server's reply from lobbyReplyCode: acceptance returns to the
 * room list at state 11, and a refusal shows a reason and returns to 111. State 113 shows the
 * failure, then goes back to the connection choice at 70.
 */
#include "net/Zu_LocalSet.h"

#include "Program/Startup.h"
#include "gui/RootWidget.h"
#include "net/MultiCast.h"
#include "net/lobby/LobbyTexts.h"
#include "net/lobby/LobbyWindows.h"
#include "platform/WebBrowser.h"

#include <cstdlib>
#include <string>

namespace {
// The web login page lives with the lobby server unless KARDOL_LOGIN_PAGE names another.
std::string WebLoginPage(const std::string& lobbyHost) {
    if (const char* page = std::getenv("KARDOL_LOGIN_PAGE"); page && *page) return page;
    return "http://" + lobbyHost + "/";
}
} // namespace

void Zu_LocalSet::StepLoginState() {
    Widget* parent = root ? root : TheRootWidget;
    const int32_t in = input;
    auto result = [this](int32_t r) { pendingResult = r; };
    switch (state) {
    case 110:
        if (win206) win206->SetEnabled(false);
        clock.StartCountdown(20);
        state = 112;
        break;
    case 111:
        // A command-line launch shows no window, so no input is read; the step leaves only when
        // the countdown set after a failed reply runs out.
        if (NetworkLaunchFlag) {
            if (clock.CountdownExpired()) result(kLeave);
            break;
        }
        if (in < 0) break;
        input = -1;
        if (in == 0) {
            const std::string id = win201 ? win201->FieldText(0) : std::string();
            const std::string password = win201 ? win201->FieldText(1) : std::string();
            if (id.empty() || password.empty()) {
                ShowStatus(lobbytext::kEnterNameAndPassword);
                break;
            }
            login = lobby::LoginDatagram();
            login.SetPlayerId(id);
            login.SetPassword(password);
            // ownName keeps at most 31 characters of the player id as stored in the datagram.
            ownName = login.PlayerId().substr(0, 31);
            Link().Send(login.bytes.data(), 0);
            // The reply code is cleared before waiting, so a reply from an earlier attempt cannot
            // decide this one.
            lobbyReplyCode = -1;
            clock.StartCountdown(20);
            state = 114;
        } else {
            CloseWindows();
            state = 70;
        }
        break;
    case 112:
        ShowStatus(lobbytext::kConnecting);
        // The status is shown again on each pass while the step waits for loggedIn.
        if (loggedIn) {
            if (NetworkLaunchFlag) {
                login = lobby::LoginDatagram();
                login.SetKind(lobby::KindLaunchLogin);
                login.SetPlayerId(CommandWord2);
                login.SetPassword(CommandWord3);
                Link().Send(login.bytes.data(), 0);
                clock.StartCountdown(20);
                state = 114;
            } else if (browserLoginFlag && platform::OpenWebPage(WebLoginPage(lobbyHost))) {
                // The player logs in on the web page; the game leaves once the browser is up.
                clock.StartCountdown(2);
                state = 130;
            } else {
                if (!win201) win201 = new Win201Window(parent, this);
                if (browserLoginFlag) ShowStatus(lobbytext::kInstallBrowser);
                input = -1;
                state = 111;
            }
        } else if (clock.CountdownExpired()) {
            ShowStatus(lobbytext::kNotConnected);
            clock.StartCountdown(2);
            state = 113;
        }
        break;
    case 113:
        if (clock.CountdownExpired()) {
            if (win206) win206->Close(1);
            win206 = nullptr;
            state = 70;
        }
        break;
    case 114: {
        const int32_t code = lobbyReplyCode;
        if (code == int32_t(lobby::kLoginAccepted)) {
            if (win201) win201->Close(1);
            win201 = nullptr;
            if (!NetworkLaunchFlag) NetworkLaunchFlag = 1;
            if (win206) win206->SetEnabled(true);
            state = 11;
        } else if (code == int32_t(lobby::kLoginWrongPassword) ||
                   code == int32_t(lobby::kLoginWrongVersion) || code == int32_t(lobby::kLoginInUse) ||
                   (code < 0 && clock.CountdownExpired())) {
            ShowStatus(code == int32_t(lobby::kLoginWrongPassword)  ? lobbytext::kWrongPassword
                       : code == int32_t(lobby::kLoginWrongVersion) ? lobbytext::kWrongVersion
                       : code == int32_t(lobby::kLoginInUse)        ? lobbytext::kAlreadyLoggedIn
                                                                    : lobbytext::kServerBusy);
            clock.StartCountdown(5);
            lobbyReplyCode = -1;
            // A name already logged in goes to state 62 with 111 as the return state; other
            // failures go back to state 111 after setting a 5-second countdown.
            if (code == int32_t(lobby::kLoginInUse)) {
                returnState = 111;
                state = 62;
            } else {
                state = 111;
            }
        }
        break;
    }
    default:
        break;
    }
}
