/*
 * Draws the lobby's two 12-row lists, rooms and players, each with its own offset and scroll bar
 * (0x300 and 0x301). SetScrollRanges stores the counts, clamps both offsets to them and redraws
 * the bars. FillRows then writes the rows from the session's room and player lists, starting at
 * those offsets. A click on a room row answers 256 plus the room's position in the whole list.
 * Other controls answer their index in `order`, after any scroll they cause.
 */
#include "gui/TextButton.h"
#include "gui/VScrollBar.h"
#include "net/Zu_LocalSet.h"
#include "net/lobby/LobbyTexts.h"
#include "net/lobby/LobbyWindows.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {
// Twelve rows are visible in each list.
constexpr int kRows = 12;

// The name of a room's map: a campaign battle or a random map of n cities.
std::string MapName(uint32_t gameType, uint32_t map) {
    // Campaign rooms name one of 6 battles, and other rooms a random map of map+2 cities.
    if (gameType == 1) return map < 6 ? lobbytext::kBattleNames[map] : "";
    if (map >= RoomMapCount) return "";
    return std::string(lobbytext::kRandomMap) + std::to_string(map + 2) + lobbytext::kCityWord;
}
} // namespace

Win206Window::Win206Window(Widget* parent, Zu_LocalSet* owner) : LobbyWindow("Win206.gui", parent, owner) {
    AddToDrawList();
    SetScrollRanges(0, 0);
    FillRows();
}

void Win206Window::SetScrollRanges(int rooms, int players) {
    roomCount = rooms;
    playerCount = players;
    // With 20 rooms, the room offset is kept within 0..8.
    roomScroll = std::clamp(roomScroll, 0, std::max(0, rooms - kRows));
    playerScroll = std::clamp(playerScroll, 0, std::max(0, players - kRows));
    const int counts[2] = {rooms, players};
    const int positions[2] = {roomScroll, playerScroll};
    for (int k = 0; k < 2; ++k)
        if (auto* bar = dynamic_cast<VScrollBar*>(Control(0x300 + k))) {
            // The lobby tells the counts every frame: only a new range makes a new thumb.
            if (bar->page != kRows || bar->step != 1 || bar->maximum != std::max(0, counts[k] - kRows))
                bar->SetRange(std::max(kRows, counts[k]), kRows, 1);
            bar->position = int16_t(positions[k]);
            bar->UpdateLayout();
            // The thumb is drawn where the list stands, not where the range left it.
            bar->Draw();
        }
}

void Win206Window::FillRows() {
    if (!session) return;
    auto room = session->rooms.begin();
    // The start is capped at the list's size, so a stale offset gives empty rows.
    std::advance(room, std::min<size_t>(size_t(roomScroll), session->rooms.size()));
    for (int row = 0; row < kRows; ++row) {
        const int base = 0x200 + 8 * row;
        auto* button = dynamic_cast<TextButton*>(Control(0x102 + row));
        if (room != session->rooms.end()) {
            const lobby::RoomRecord& r = room->record;
            // Status bit 0 greys out the room's row.
            const bool grey = r.Status() & 1;
            const uint8_t cr = grey ? 150 : 225, cg = grey ? 150 : 191, cb = grey ? 150 : 135;
            const uint32_t level = r.RoomOption(), mode = r.Approval();
            SetText(base + 0, cr, cg, cb, 2, MapName(r.GameType(), r.MapIndex()));
            SetText(base + 1, cr, cg, cb, 2,
                    std::to_string(r.PlayerCount()) + "/" + std::to_string(r.MaxPlayers()));
            // The level and mode show only while they fall in their name tables.
            SetText(base + 2, cr, cg, cb, 2, level < 4 ? lobbytext::kLevelNames[level] : "");
            SetText(base + 3, cr, cg, cb, 2, mode < 6 ? lobbytext::kRoomModeNames[mode] : "");
            SetText(base + 4, cr, cg, cb, 2, r.Name());
            SetText(base + 5, cr, cg, cb, 2, r.Note());
            SetText(0x600 + row, cr, cg, cb, 1, lobbytext::kContestNames[r.GameType() == 1 ? 1 : 0]);
            // Buttons of filled rows are enabled and those of empty rows disabled.
            EnableButton(Control(0x102 + row));
            if (button) button->Enable();
            ++room;
        } else {
            for (int col = 0; col < 6; ++col)
                SetText(base + col, 225, 191, 135, 2, "");
            SetText(0x600 + row, 225, 191, 135, 1, "");
            DisableButton(Control(0x102 + row));
        }
    }
    auto player = session->players.begin();
    std::advance(player, std::min<size_t>(size_t(playerScroll), session->players.size()));
    for (int row = 0; row < kRows; ++row) {
        const int base = 0x200 + 8 * row;
        if (player == session->players.end()) {
            SetText(base + 6, 225, 191, 135, 2, "");
            SetText(base + 7, 225, 191, 135, 2, "");
            continue;
        }
        lobby::RoomRecord& p = player->record;
        // The level byte: 0..8, larger values count as 8.
        if (p.bytes[99] > 8) p.bytes[99] = 8;
        const uint32_t status = p.Status();
        // Status bit 0 picks word 2, otherwise bit 1 picks word 1, and otherwise word 0 is used.
        const char* word = (status & 1)   ? lobbytext::kPlayerStateWords[2]
                           : (status & 2) ? lobbytext::kPlayerStateWords[1]
                                          : lobbytext::kPlayerStateWords[0];
        SetText(base + 6, 225, 191, 135, 2, p.Name());
        // The level shows as 9 minus the byte, so 0 shows 9 and 8 shows 1.
        SetText(base + 7, 225, 191, 135, 2, std::to_string(9 - p.bytes[99]) + word);
        ++player;
    }
}

void Win206Window::OnControlClick(Widget* control, Point*) {
    if (!control) return;
    static const int32_t order[8] = {0x100, 0x300, 0x10e, 0x101, 0x301, 0x10f, 0x110, 0x111};
    const int id = control->id;
    if (id >= 0x102 && id <= 0x10d) {
        // With room offset 5, row button 0x104 answers 256+5+2 = 263.
        Answer(256 + roomScroll + id - 0x102);
        return;
    }
    const int index = Zu_LocalSet2::IdToIndex(8, order, id);
    if (index < 0) return;
    // Indices 0/2 scroll the rooms and 3/5 the players; SetScrollRanges clamps them, and the index
    // is still answered.
    if (index == 0 || index == 2) roomScroll += index == 0 ? -1 : 1;
    if (index == 3 || index == 5) playerScroll += index == 3 ? -1 : 1;
    SetScrollRanges(roomCount, playerCount);
    FillRows();
    Answer(index);
}

void Win206Window::OnControlPress(Widget* control, Point*) {
    // Any 0x3xx control reads both bars' positions back into the list offsets.
    if (!control || (control->id & 0xFF00) != 0x300) return;
    if (auto* bar = dynamic_cast<VScrollBar*>(Control(0x300))) roomScroll = bar->position;
    if (auto* bar = dynamic_cast<VScrollBar*>(Control(0x301))) playerScroll = bar->position;
    FillRows();
}

void Win206Window::OnControlHover(Widget* control, Point* p) {
    // Hovering is handled like pressing, so the lists follow a dragged thumb.
    OnControlPress(control, p);
}
