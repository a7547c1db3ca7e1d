/*
 * Builds and runs the panel below the map: a menu panel and a chat panel from two layouts, plus,
 * in network play, a chat page whose layout is picked by row count. Menu and channel clicks open a
 * child window after LockSidePanels. OnNotify clears that child, closes it and unlocks again. In
 * network play the status line becomes a text input: OnUpdate polls the global input tool for
 * Enter, Escape, the history keys and the cursor blink. SendChatLine parses a whisper, builds a
 * sent text and a logged text, and keeps the line in the history. The log is a fixed array that
 * shifts out its oldest line, drawn bottom-up and scrolled one row at a time.
 */
#include "windows/main/Win01Window.h"

#include "Program/GameController.h"
#include "Program/SaveLoadScreen.h"
#include "Program/ScreenControls.h"
#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "engine/Rect.h"
#include "engine/ResourceStore.h"
#include "engine/Tools.h"
#include "events/EventManager.h"
#include "gui/Button.h"
#include "gui/DeferredDelete.h"
#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "gui/TextButton.h"
#include "gui/TextLabel.h"
#include "net/ChatCommand.h"
#include "net/room/NetSession.h"
#include "platform/ScriptMarks.h"
#include "records/InfoText.h"
#include "troops/TroopWorld.h"
#include "windows/WindowHosts.h"
#include "windows/city/CityPrices.h"
#include "windows/city/Win98Window.h"
#include "windows/main/ChatRows.h"
#include "windows/main/FieldText.h"
#include "windows/main/SidePanelLock.h"
#include "windows/main/Win26Window.h"
#include "windows/main/Win35Window.h"
#include "windows/main/Win37Window.h"
#include "windows/main/Win41Window.h"
#include "world/MapView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Slot indices shared by layouts[] and controls[]: menu, chat panel, chat page.
constexpr int kMenu = 0;
constexpr int kChat = 1;
constexpr int kPage = 2;
// Control ids looked up in the chat panel's controls: the status line and the channel button.
constexpr int kStatusLine = 0x600;
constexpr int kChannel = 0x500;
// Row text size passed to ShowFieldText; ChatRowBytes takes half of it as the width of one byte.
constexpr int kChatTextSize = 16;

// "西元", "年", "月", "日".
constexpr char kEra[] = "\xa6\xe8\xa4\xb8";
constexpr char kYear[] = "\xa6\x7e";
constexpr char kMonth[] = "\xa4\xeb";
constexpr char kDay[] = "\xa4\xe9";
// "[盟] ", "[FROM] ", "[TO] ".
constexpr char kAlliancePrefix[] = "\x5b\xb7\xf9\x5d\x20";
constexpr char kFromPrefix[] = "[FROM] ";
constexpr char kToPrefix[] = "[TO] ";
// "密語格式錯誤", "無此玩家".
constexpr char kWhisperFormat[] = "\xb1\x4b\xbb\x79\xae\xe6\xa6\xa1\xbf\xf9\xbb\x7e";
constexpr char kNoSuchPlayer[] = "\xb5\x4c\xa6\xb9\xaa\xb1\xae\x61";

struct Rgb {
    uint8_t r, g, b;
};
// Public, alliance, whisper, the game's own lines.
constexpr Rgb kChatColours[4] = {{255, 255, 255}, {100, 255, 100}, {255, 255, 100}, {100, 100, 255}};

// Only an enabled word of exactly 1 counts, so PressMenuButton ignores shortcuts while any lock
// stands.
bool MapAreaEnabled() {
    const GameController* c = TheGameController;
    return c && c->gameScreen && c->gameScreen->panel && c->gameScreen->panel->enabled == 1;
}

// Appends text to a buffer of size bytes, never splitting a double-byte character.
void Append(char* out, size_t size, const char* text) {
    const size_t used = std::strlen(out);
    // Without room for one more byte plus the terminator, nothing is appended. Example: with size
    // 100 and used 99, the function returns.
    if (used + 1 >= size) return;
    CopyBig5Bounded(out + used, size - used, text);
}

} // namespace

// False when there is no controller.
bool GameIsNetworked() {
    return TheGameController && TheGameController->networked;
}

void ShowStatusText(const char* text) {
    if (Win01Window* panel = MainPanel()) panel->SetStatusText(text);
}

Win01Window::Win01Window(Widget* parentWidget, void* ownerObject) : owner(ownerObject), parent(parentWidget) {
    menuPanel = BuildPanel(kMenu, "Win02.gui");
    chatPanel = BuildPanel(kChat, "Win01.gui");
    // Offline, chatRows is 0, so BuildChatPage builds no page.
    chatRows = GameIsNetworked() ? 3 : 0;
    BuildChatPage();
    PostSaidMark();
    ShowDateLine();
    // The font is given lineText, so the status button draws whatever that buffer holds, whether a
    // report or typed text.
    statusFont = FontRecord{255, 255, 254, 0, 16, lineText, 2};
    if (auto* line = dynamic_cast<TextButton*>(FindScreenControl(controls[kChat], kStatusLine)))
        line->SetCaption(&statusFont, 0);
    ShowChannelPicture();
    // Offline, the two chat scroll buttons, the status line and the channel button are disabled.
    // TextButtons use their own Disable.
    if (!GameIsNetworked())
        for (int id : {0x100, 0x101, kStatusLine, kChannel})
            if (Widget* w = FindScreenControl(controls[kChat], id)) {
                if (auto* t = dynamic_cast<TextButton*>(w))
                    t->Disable();
                else
                    DisableButton(w);
            }
    if (chatPanel) chatPanel->refreshPeriod = 10;
}

Win01Window::~Win01Window() {
    Close(1);
    // Controls made from the layouts may still wait for deletion: the layouts go after them.
    for (GuiLayout*& layout : layouts) {
        if (layout) DeferDelete(layout);
        layout = nullptr;
    }
}

// Records the layout and its created controls in the slot. The panel is added to the resource
// store's draw list, and DropPanel removes it again.
GuiPanel* Win01Window::BuildPanel(int slot, const char* layoutFile) {
    LayoutWindowParts parts = BuildLayoutPanel(layoutFile, parent, this);
    layouts[slot] = parts.layout;
    controls[slot] = parts.layout->CreateControls(parts.panel, this);
    if (TheResourceStore && TheResourceStore->drawList)
        TheResourceStore->drawList->Add(reinterpret_cast<uintptr_t>(parts.panel));
    return parts.panel;
}

void Win01Window::DropPanel(GuiPanel*& panel, int slot) {
    if (!panel) return;
    if (TheResourceStore && TheResourceStore->drawList)
        TheResourceStore->drawList->RemoveValue(reinterpret_cast<uintptr_t>(panel));
    panel->result = 1;
    // The panel is closed and deleted later. The caller's pointer and the slot's control list are
    // cleared so that no lookup reaches them.
    panel->Close(0);
    DeferDelete(panel);
    panel = nullptr;
    controls[slot] = nullptr;
}

int Win01Window::Close(int) {
    // Each child pointer is cleared before its Close, so an OnNotify that comes during that Close
    // finds no match and does not close or unlock twice.
    if (gameMenu) {
        Win26Window* menu = gameMenu;
        gameMenu = nullptr;
        menu->Close(1);
    }
    if (chatSettings) {
        Win35Window* settings = chatSettings;
        chatSettings = nullptr;
        settings->Finish(1);
    }
    for (Window** child : {reinterpret_cast<Window**>(&overview), reinterpret_cast<Window**>(&listWindow)}) {
        if (!*child) continue;
        Window* w = *child;
        *child = nullptr;
        w->Close(1);
    }
    DetachInput();
    DropPanel(menuPanel, kMenu);
    DropPanel(chatPanel, kChat);
    RemoveChatPage();
    return 1;
}

void Win01Window::ShowDateLine() {
    const ScreenSettings* s = TheScreenSettings;
    // A missing settings record gives zeros for the year, month and day.
    std::snprintf(dateText, sizeof dateText, "%s%d%s%d%s%d%s", kEra, s ? s->year : 0, kYear, s ? s->month : 0,
                  kMonth, s ? s->day : 0, kDay);
    const Zu_StageSet* stage = CurrentStageSet();
    // Copied with a bound into the 24-byte field; with no stage set the line is empty.
    CopyBig5Bounded(missionText, sizeof missionText, stage ? std::string(stage->Name()).c_str() : "");
    ShowFieldText(dateText, &dateFont, controls[kMenu], 0, 2, 12);
    ShowFieldText(missionText, &missionFont, controls[kMenu], 1, 2, 12);
}

void Win01Window::SetStatusText(const char* text) {
    // The line is the player's while the player types in it: a report does not write over the words.
    if (inputActive) return;
    CopyBig5Bounded(lineText, sizeof lineText, text);
    RedrawStatusLine();
}

void Win01Window::RedrawStatusLine() {
    auto* line = dynamic_cast<TextButton*>(FindScreenControl(controls[kChat], kStatusLine));
    if (!line) return;
    // Showing the button again in its current state makes it take up the new lineText.
    if (line->enabled)
        line->ShowNormal();
    else
        line->ShowDisabled();
}

int Win01Window::PressMenuButton(int n) {
    if (!menuPanel) return 0;
    if (!MapAreaEnabled()) return 1;
    // Acts as a click on control 0x100 + n, and only when that button exists and is enabled.
    if (Widget* button = FindScreenControl(controls[kMenu], 0x100 + n); button && button->enabled)
        OnControlClick(button, nullptr);
    return 1;
}

void Win01Window::DisableMenuButton0() {
    DisableButton(FindScreenControl(controls[kMenu], 0x100));
}

void Win01Window::EnableMenuButton0() {
    EnableButton(FindScreenControl(controls[kMenu], 0x100));
}

void Win01Window::AttachInput() {
    // lineText becomes the buffer the global input tool types into.
    Zu_Tools::Global().AttachBuffer(lineText, kLineBytes, Zu_Tools::kInputOn);
}

void Win01Window::DetachInput() {
    // The buffer is released only if lineText is still the attached one, so another window's input
    // is not cut off.
    if (Zu_Tools::Global().GetBuffer() == lineText) Zu_Tools::Global().AttachBuffer(nullptr, 0, 0);
}

void Win01Window::DropCursorMark() {
    const size_t n = std::strlen(lineText);
    // Removes the blink cursor '_' that OnUpdate appends, so it is neither sent nor kept.
    if (n > 0 && lineText[n - 1] == '_') lineText[n - 1] = 0;
}

void Win01Window::OnControlClick(Widget* control, Point*) {
    if (!control) return;
    const int id = control->id;
    if (GameIsNetworked()) {
        if (inputActive) DropCursorMark();
        // A click on the status line starts typing, and a second click while typing keeps the
        // text. Any other click ends typing.
        if (id == kStatusLine && control->parent == chatPanel) {
            // The last report the line showed is not part of what the player types.
            if (!inputActive) std::memset(lineText, 0, sizeof lineText);
            AttachInput();
            inputActive = 1;
            blinkCounter = 0;
        } else {
            DetachInput();
            inputActive = 0;
        }
        RedrawStatusLine();
    }
    GameController* c = TheGameController;
    if (menuPanel && control->parent == menuPanel) {
        switch (id) {
        case 0x100:
            // An open child blocks a second one, and the panels are not locked twice.
            if (gameMenu) break;
            LockSidePanels(0);
            gameMenu = new Win26Window(parent, this);
            // Offline, the game is paused while the menu is open; OnNotify sets running back to 1.
            if (c && !c->networked) c->running = 0;
            break;
        case 0x101:
            if (c && c->eventManager) c->eventManager->StartRunner(101);
            break;
        case 0x102:
            if (overview) break;
            LockSidePanels(0);
            overview = new Win37Window(parent, this);
            break;
        case 0x103:
            if (listWindow) break;
            LockSidePanels(0);
            listWindow = new Win41Window(parent, this);
            break;
        default:
            break;
        }
        return;
    }
    if (chatPanel && control->parent == chatPanel) {
        switch (id) {
        case 0x100:
            ScrollChatBack();
            break;
        case 0x101:
            ScrollChatForward();
            break;
        case kChannel:
            if (chatSettings) break;
            LockSidePanels(0);
            chatSettings = new Win35Window(parent, this);
            break;
        default:
            break;
        }
    }
}

void Win01Window::OnControlHover(Widget* control, Point*) {
    if (!control || !menuPanel || control->parent != menuPanel) return;
    const int n = control->id - 0x100;
    // Menu buttons 0x100 to 0x103 ask for tooltip entries n + 4. Example: 0x102 gives 6.
    if (n >= 0 && n <= 3) ShowTooltip(10, int16_t(n + 4), this);
}

void Win01Window::OnNotify(Window* child, int result) {
    if (!child) return;
    // Each branch clears the pointer, closes the child and undoes the LockSidePanels(0) made when
    // it opened.
    if (child == gameMenu) {
        gameMenu = nullptr;
        child->Close(1);
        UnlockSidePanels(0);
        if (TheGameController && !TheGameController->networked) TheGameController->running = 1;
        return;
    }
    if (child == overview || child == listWindow) {
        if (child == overview)
            overview = nullptr;
        else
            listWindow = nullptr;
        child->Close(1);
        UnlockSidePanels(0);
        return;
    }
    if (child == chatSettings) {
        // Result 1 takes the chosen channel, and result 2 rebuilds the page from chatRows and
        // redraws the log. The window is closed for every result.
        if (result == 1) {
            chatChannel = int8_t(chatSettings->channel);
            ShowChannelPicture();
        }
        if (result == 2) {
            BuildChatPage();
            DrawChatLog();
        }
        Win35Window* settings = chatSettings;
        chatSettings = nullptr;
        settings->Finish(1);
        UnlockSidePanels(0);
    }
}

void Win01Window::ShowChannelPicture() {
    // Picture record 176 + 4v of the host's layout: its image 44 + v.
    constexpr int kPublicImage = 44;
    auto* button = dynamic_cast<Button*>(FindScreenControl(controls[kChat], kChannel));
    if (!button || !TheWin98) return;
    // Public is image 44, and channel c is image 44 + c + 1. Example: channel 1 gives image 46.
    const int v = chatChannel != 0 ? chatChannel + 1 : 0;
    const GuiImage* const* before = button->table;
    const int16_t normal = button->normalIndex;
    SetHostImage(button, kPublicImage + v);
    // The button is redrawn only when SetHostImage actually changed its table or normal index.
    if (button->table != before || button->normalIndex != normal) {
        if (button->enabled)
            button->ShowNormal();
        else
            button->ShowDisabled();
    }
}

void Win01Window::BuildChatPage() {
    RemoveChatPage();
    // Rows outside 1..5 leave no page. Example: chatRows 3 loads Win01_3.gui.
    if (chatRows < 1 || chatRows > 5) return;
    char name[16];
    std::snprintf(name, sizeof name, "Win01_%d.gui", int(chatRows));
    chatPage = BuildPanel(kPage, name);
    // Another page holds another number of bytes a row: the bottom row goes back to a line's end.
    logScrollRows = 0;
}

void Win01Window::RemoveChatPage() {
    DropPanel(chatPage, kPage);
    // The layout is deferred after its panel, and the slot is cleared so that a rebuild starts
    // empty.
    if (layouts[kPage]) DeferDelete(layouts[kPage]);
    layouts[kPage] = nullptr;
}

int Win01Window::ChatRowBytes() const {
    // By the labels' own measure: half the text size a byte.
    const TextLabel* first = chatPage ? FieldLabel(controls[kPage], 0) : nullptr;
    // Example: a label 160 wide holds 160 / 8 = 20 bytes. With no page, each line counts as one
    // row of kLogBytes.
    return first ? std::max(1, (first->rect.right - first->rect.left) / (kChatTextSize / 2)) : kLogBytes;
}

int Win01Window::ChatLineRows(int line) const {
    // A line outside the log takes no rows.
    if (line < 0 || line >= logCount) return 0;
    ChatPiece pieces[kLogBytes];
    return SplitChatLine(chatLog[line], ChatRowBytes(), pieces, kLogBytes);
}

void Win01Window::ScrollChatBack() {
    if (logScroll < 0 || logScroll >= logCount) return;
    // Back goes on while the oldest line's head is above the page's top row. With a row a line this
    // is "while logScroll > chatRows - 1"; a longer line takes as many presses as it has rows.
    const int shown = ChatLineRows(logScroll);
    // above counts the rows from the shown line's head down to the bottom row, plus the earlier
    // lines' rows, until it passes chatRows. Example: three rows, one row per line, logScroll 2
    // gives 3, so nothing moves; logScroll 3 gives 4, so the page goes back.
    int above = shown - std::min<int>(logScrollRows, shown - 1);
    for (int line = 0; line < logScroll && above <= chatRows; ++line)
        above += ChatLineRows(line);
    if (above <= chatRows) return;
    // The page first steps up through the shown line's own rows, then moves to the line before and
    // shows its last row.
    if (logScrollRows < shown - 1) {
        ++logScrollRows;
    } else {
        --logScroll;
        logScrollRows = 0;
    }
    DrawChatLog();
}

void Win01Window::ScrollChatForward() {
    // The page first uncovers hidden rows of the current line, then moves on to the next line.
    if (logScrollRows > 0) {
        --logScrollRows;
    } else if (logScroll < logCount - 1) {
        ++logScroll;
        // The row after the last one shown: the head of the next line.
        logScrollRows = int8_t(std::max(0, ChatLineRows(logScroll) - 1));
    } else {
        return;
    }
    DrawChatLog();
}

void Win01Window::DrawChatLog() {
    if (!chatPage) return;
    const int rows = std::min<int>(chatRows, 5);
    const int rowBytes = ChatRowBytes();
    // The bottom row shows line logScroll's end, or the row of it the page was scrolled to; a line
    // too long for its row goes on in the rows below its start.
    int row = rows - 1;
    for (int line = logScroll; row >= 0; --line) {
        if (line < 0 || line >= logCount) {
            ShowFieldText("", &rowFonts[row], controls[kPage], row, 2, kChatTextSize);
            --row;
            continue;
        }
        ChatPiece pieces[kLogBytes];
        const int count = SplitChatLine(chatLog[line], rowBytes, pieces, kLogBytes);
        const Rgb& colour = kChatColours[chatColour[line] & 3];
        // below is the number of the shown line's rows hidden under the page. Example: with three
        // pieces and logScrollRows 1, pieces 1 and 0 fill the bottom two rows.
        const int below = line == logScroll ? std::clamp<int>(logScrollRows, 0, count - 1) : 0;
        for (int p = count - 1 - below; p >= 0 && row >= 0; --p, --row) {
            std::memcpy(rowText[row], chatLog[line] + pieces[p].begin, size_t(pieces[p].length));
            rowText[row][pieces[p].length] = '\0';
            ShowFieldTextColored(rowText[row], &rowFonts[row], controls[kPage], row, 2, kChatTextSize, 0,
                                 colour.r, colour.g, colour.b);
        }
    }
}

void Win01Window::AddChatLine(const char* text, int colour) {
    // When the log is full, the oldest line and its colour are shifted out. 20 lines drop to 19,
    // and the new line goes in at index 19.
    if (logCount >= kLogLines) {
        std::memmove(chatLog[0], chatLog[1], sizeof chatLog - sizeof chatLog[0]);
        std::memmove(chatColour, chatColour + 1, sizeof chatColour - 1);
        logCount = kLogLines - 1;
    }
    CopyBig5Bounded(chatLog[logCount], kLogBytes, text);
    // An out-of-range colour becomes 3, a game line that PostSaidMark does not count.
    chatColour[logCount] = uint8_t(colour < 0 || colour > 3 ? 3 : colour);
    ++logCount;
    // Each new line brings the page back to the bottom.
    logScroll = int8_t(logCount - 1);
    logScrollRows = 0;
    DrawChatLog();
    PostSaidMark();
}

void Win01Window::PostSaidMark() const {
    int said = 0;
    for (int i = 0; i < logCount; ++i)
        if (chatColour[i] != 3) ++said;
    platform::SetScriptMark("said", said);
}

int Win01Window::ParseWhisper(char* text) {
    if (!text || text[0] != '/') return 0;
    NetSession* session = TheNetSession;
    const uint32_t own = session ? session->ownId.load() : 0;
    const char* blank = std::strchr(text + 1, ' ');
    // Without a blank, the format notice replaces the text and goes back to the sender.
    if (!blank) {
        CopyBig5Bounded(text, kLineBytes, kWhisperFormat);
        return int(own + 1);
    }
    // The first peer whose name matches the text between '/' and the blank gets the message.
    // Example: "/abc hi" leaves "hi" and returns abc's id + 1.
    const std::string name(static_cast<const char*>(text + 1), blank);
    const std::string message(blank + 1);
    if (session)
        for (const NetPeer& peer : session->peers)
            if (name == peer.name) {
                CopyBig5Bounded(text, kLineBytes, message.c_str());
                return int(peer.id + 1);
            }
    CopyBig5Bounded(text, kLineBytes, (kNoSuchPlayer + name).c_str());
    return int(own + 1);
}

void Win01Window::SendChatLine() {
    DetachInput();
    inputActive = 0;
    historyCursor = 0;
    if (!lineText[0]) return;
    DropCursorMark();
    // The history keeps the line as typed: a whisper recalled keeps its "/name " and goes to that
    // player again, and a notice that replaced a line is never recalled and sent to every player.
    char typed[kLineBytes];
    std::memcpy(typed, lineText, kLineBytes);
    NetSession* session = TheNetSession;
    char first[kLogBytes] = {};
    char second[kLogBytes] = {};
    int target = 0;
    bool alliance = false;
    {
        // The session lock is held while peer names are read; without a session there is no lock,
        // and the line is sent as public.
        std::optional<NetSession::Lock> hold;
        if (session) hold.emplace(*session);
        target = ParseWhisper(lineText);
        // Alliance applies only to a line that is no whisper on a nonzero channel.
        alliance = chatChannel != 0 && target == 0;
        // first is sent and second is logged here. For a whisper, the sent text carries the
        // sender's name and the logged text carries the target's name.
        if (target != 0) {
            Append(first, sizeof first, kFromPrefix);
            Append(second, sizeof second, kToPrefix);
        } else if (alliance) {
            Append(first, sizeof first, kAlliancePrefix);
            Append(second, sizeof second, kAlliancePrefix);
        }
        const char* ownName = session ? session->NetPeerName(session->ownId.load()) : nullptr;
        Append(first, sizeof first, ownName ? ownName : "");
        const char* secondName =
            target != 0 ? (session ? session->NetPeerName(uint32_t(target - 1)) : nullptr) : ownName;
        Append(second, sizeof second, secondName ? secondName : "");
    }
    // Both texts end with the parsed text, which is the message or a notice, not the typed
    // "/name".
    for (char* text : {first, second}) {
        Append(text, kLogBytes, ": ");
        Append(text, kLogBytes, lineText);
    }
    NetCmdChatText(first, uint32_t(PlayerKingdom()), alliance, uint32_t(target));
    const bool host = session && session->hostFlag.load() != 0;
    // A whisper is always logged here as colour 2. Other lines are logged only on the host, as
    // colour 1 for alliance or 0 for public.
    if (target != 0)
        AddChatLine(second, 2);
    else if (host)
        AddChatLine(second, alliance ? 1 : 0);
    // The history shifts out its oldest entry the same way the log does.
    if (historyCount >= kLogLines) {
        std::memmove(history[0], history[1], sizeof history - sizeof history[0]);
        historyCount = kLogLines - 1;
    }
    std::memcpy(history[historyCount], typed, kLineBytes);
    ++historyCount;
    std::memset(lineText, 0, sizeof lineText);
    RedrawStatusLine();
}

void Win01Window::OnUpdate(uint32_t, uint32_t) {
    // stepping_ stops a second step from starting while this one redraws.
    if (stepping_ || !GameIsNetworked() || !menuPanel) return;
    stepping_ = true;
    Zu_Tools& input = Zu_Tools::Global();
    // Enter while not typing opens the input.
    if (!inputActive && (input.GetFlags() & Zu_Tools::kEnterPressed)) {
        // The line held the last report: the player's line starts empty.
        std::memset(lineText, 0, sizeof lineText);
        AttachInput();
        inputActive = 1;
        blinkCounter = 0;
    } else if (inputActive) {
        const uint32_t flags = input.GetFlags();
        if (flags & Zu_Tools::kEnterPressed) {
            SendChatLine();
        } else if (flags & Zu_Tools::kEscapePressed) {
            std::memset(lineText, 0, sizeof lineText);
            DetachInput();
            inputActive = 0;
            historyCursor = 0;
        } else if (flags & Zu_Tools::kUpPressed) {
            // historyCursor 0 means the newest entry. Example: with three entries, each Up shows
            // 2, 1, 0, then 0 again, and the cursor stops at 2.
            if (historyCursor < historyCount) {
                std::memcpy(lineText, history[historyCount - historyCursor - 1], kLineBytes);
                lineText[kLineBytes - 1] = 0;
                if (historyCursor < historyCount - 1) ++historyCursor;
                AttachInput();
            } else {
                // The key had no effect, so its set flag is cleared by toggling it.
                input.ToggleFlags(Zu_Tools::kUpPressed);
            }
        } else if (flags & Zu_Tools::kDownPressed) {
            if (historyCursor < 1) {
                input.ToggleFlags(Zu_Tools::kDownPressed);
            } else {
                // Down shows the entry one newer. Example: with cursor 2 it shows history[1] and
                // moves to 1; at cursor 1 it shows the newest entry and stays there.
                std::memcpy(lineText, history[historyCount - historyCursor], kLineBytes);
                lineText[kLineBytes - 1] = 0;
                if (historyCursor > 1) --historyCursor;
                AttachInput();
            }
        } else if (++blinkCounter > 1) {
            blinkCounter = 0;
            const size_t n = std::strlen(lineText);
            if (n > 0 && lineText[n - 1] == '_')
                lineText[n - 1] = 0;
            else if (n + 1 < sizeof lineText) {
                lineText[n] = '_';
                lineText[n + 1] = 0;
            }
        }
        RedrawStatusLine();
    }
    stepping_ = false;
}
