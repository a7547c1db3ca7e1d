/*
 * Runs the chat box. It keeps a ring of classified chat records, draws the visible rows on a
 * separate Win01_N.gui page, and edits an input line through the global Zu_Tools text buffer.
 * AddChatRecord filters whispers, stores the record and scrolls to the newest entry. Update,
 * called once per Run of the session, handles Enter, Escape and the arrows, and Send logs the line
 * locally before sending it to the lobby or the room. The field buffer must be detached from
 * Zu_Tools before the window goes, which the destructor does.
 */
#include "Program/GameController.h"
#include "engine/Tools.h"
#include "net/RoomSessionLink.h"
#include "net/Zu_LocalSet.h"
#include "net/lobby/LobbyTexts.h"
#include "net/lobby/LobbyWindows.h"
#include "net/lobby/SlotFields.h"
#include "platform/ScriptMarks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// Up to 20 sent lines are kept for the arrows; the oldest line is dropped first.
constexpr size_t kHistory = 20;
// Longest name a whisper may address: the record's name field.
constexpr size_t kWhisperName = 15;

// "/name text": the name and the text after the first blank, when it is a whisper.
bool SplitWhisper(const std::string& text, std::string* name, std::string* rest) {
    // Example: "/bob hi there" has its blank at 4, giving name "bob" and rest "hi there". "/ hi"
    // (empty name), "/bob" (no blank) and names over 15 characters are plain text.
    if (text.empty() || text[0] != '/') return false;
    const size_t blank = text.find(' ');
    if (blank == std::string::npos || blank < 2 || blank - 1 > kWhisperName) return false;
    *name = text.substr(1, blank - 1);
    *rest = text.substr(blank + 1);
    return true;
}
} // namespace

Win212Page::Win212Page(const char* layoutFile, Widget* parent) : ScreenWindow(layoutFile, parent, nullptr) {
    AddToDrawList();
}

Win212Window::Win212Window(Widget* parent, Zu_LocalSet* owner) : LobbyWindow("Win212.gui", parent, owner) {
    AddToDrawList();
    BuildPage();
    DrawLog();
}

// If Zu_Tools still writes into this window's field, it is detached before the array goes away.
Win212Window::~Win212Window() {
    RemovePage();
    if (Zu_Tools::Global().GetBuffer() == field) Zu_Tools::Global().AttachBuffer(nullptr, 0, 0);
}

int Win212Window::Close(int result) {
    RemovePage();
    return LobbyWindow::Close(result);
}

void Win212Window::BuildPage() {
    RemovePage();
    // A rows value outside 1 to 5 leaves no page, and DrawLog then draws no log rows; 0 is the
    // hidden state set by control 0x500.
    if (rows < 1 || rows > 5) return;
    char name[16];
    std::snprintf(name, sizeof name, "Win01_%d.gui", int(rows));
    // The page is a sibling under parentWidget, so it is closed on its own by RemovePage in Close
    // and in the destructor.
    page = new Win212Page(name, parentWidget);
}

void Win212Window::RemovePage() {
    if (page) page->Close(1);
    page = nullptr;
}

void Win212Window::AddChatRecord(const lobby::ChatRecord& incoming, int source) {
    lobby::ChatRecord record = incoming;
    uint32_t kind = 0;
    const std::string ownName = session ? session->ownName : std::string();
    RoomSessionLink* link = session ? session->Room() : nullptr;
    std::string name, rest;
    if (source != 0) {
        // Source 0 is this station's own line from Send; with source 1, a record carrying this
        // station's peer id is dropped because Send has already logged it.
        if (source == 1 && link && record.SlotId() == link->OwnPeerId()) return;
        if (SplitWhisper(record.Text(), &name, &rest)) {
            // Whispers travel to everybody; each station keeps only its own.
            if (name != ownName) return;
            // Kind 1 is drawn as [FROM] and keeps the sender's name.
            record.SetText(rest);
            kind = 1;
        }
    } else if (SplitWhisper(record.Text(), &name, &rest)) {
        // An own whisper is logged under the addressee's name as kind 3, drawn as [TO]; kind 2 is
        // never set here but DrawLog still formats it.
        record.SetName(name);
        record.SetText(rest);
        kind = 3;
    }
    // The slot is total modulo the ring size, so the oldest entry is overwritten once the ring is
    // full, and filled stops at the ring size.
    ring[total % ring.size()] = {kind, record};
    ++total;
    if (filled < ring.size()) ++filled;
    // Example: with 4 rows and total 10, scroll becomes 6 and entries 6 to 9 are shown.
    if (int32_t(filled) > rows) scroll = int32_t(total) - rows;
    DrawLog();
    platform::SetScriptMark("roomsaid", int(total));
}

void Win212Window::DrawLog() {
    for (int i = 0; page && i < rows; ++i) {
        // The value at is an absolute entry number. It is drawn only if it is below total and not
        // yet overwritten, and otherwise the row is blank.
        const uint32_t at = uint32_t(scroll + i);
        std::string line;
        if (at < total && total - at <= ring.size()) {
            const Entry& e = ring[at % ring.size()];
            const std::string name = e.record.Name(), text = e.record.Text();
            switch (e.kind) {
            case 1:
                line = "[FROM]" + name + ":" + text;
                break;
            case 3:
                line = "[TO]" + name + ":" + text;
                break;
            case 2:
                line = name + ":" + lobbytext::kFriendMark + text;
                break;
            default:
                line = name + ":" + text;
                break;
            }
        }
        Widget* label = page->Control(0x200 + i);
        // Unchanged rows are not drawn again.
        if (const LabelText* shown = page->labels.TextOf(label); label && (!shown || shown->text != line))
            page->labels.SetText(label, 255, 255, 255, 16, 2, line);
    }
    // strnlen stops at the array's end even if the field holds no terminator.
    std::string shown(field, strnlen(field, sizeof field));
    // The cursor shows on frames 0, 1, 4, 5 and so on, and is hidden on 2, 3, 6, 7.
    if (editing && (frame / 2) % 2 == 0) shown += "_";
    SetText(0x600, 255, 241, 166, 2, shown);
}

void Win212Window::Update() {
    ++frame;
    Zu_Tools& input = Zu_Tools::Global();
    const uint32_t flags = input.GetFlags();
    // The arrows are checked before Escape and Escape before Enter, and the first two only while
    // editing.
    if (editing && (flags & (Zu_Tools::kUpPressed | Zu_Tools::kDownPressed))) {
        // The arrows step through the lines sent before.
        const bool up = flags & Zu_Tools::kUpPressed;
        input.ToggleFlags(flags & (Zu_Tools::kUpPressed | Zu_Tools::kDownPressed));
        if (up && historyCursor > 0) --historyCursor;
        if (!up && historyCursor < history.size()) ++historyCursor;
        std::memset(field, 0, sizeof field);
        // At most sizeof field - 1 bytes are copied, so the zero left by memset still ends the
        // text.
        if (historyCursor < history.size())
            std::memcpy(field, history[historyCursor].data(),
                        std::min(history[historyCursor].size(), sizeof field - 1));
        input.AttachBuffer(field, Zu_Tools::kFieldSize, Zu_Tools::kInputOn);
    } else if (editing && (flags & Zu_Tools::kEscapePressed)) {
        // Escape discards the typed text and stops input to the field.
        std::memset(field, 0, sizeof field);
        input.AttachBuffer(nullptr, 0, 0);
        editing = false;
    } else if (flags & Zu_Tools::kEnterPressed) {
        // The first Enter starts editing and the next one sends; editing stays on after Send,
        // which attaches the field again.
        input.ToggleFlags(Zu_Tools::kEnterPressed);
        if (!editing) {
            editing = true;
            input.AttachBuffer(field, Zu_Tools::kFieldSize, Zu_Tools::kInputOn);
        } else {
            Send();
        }
    }
    DrawLog();
}

void Win212Window::Send() {
    const std::string text(field, strnlen(field, sizeof field));
    // Empty text or no session sends nothing and leaves the field and history untouched.
    if (text.empty() || !session) return;
    lobby::ChatRecord record;
    record.SetText(text);
    // State 11 sends through the lobby under the player id, or under the computer name when no
    // player id is set; other states send to the room under the own slot's name and peer id.
    const bool inLobby = session->state == 11;
    RoomSessionLink* link = session->Room();
    if (inLobby) {
        record.SetName(session->login.PlayerId().empty() ? session->ownName : session->login.PlayerId());
    } else {
        record.SetName(slotfields::Name(session->OwnSlot()));
        record.SetSlotId(link ? link->OwnPeerId() : 0);
    }
    // AddChatRecord takes its own copy, so shortening a whisper there leaves record as it is.
    AddChatRecord(record, 0);
    // The log keeps the shortened whisper; the others get the whole line with the own name.
    record.SetName(inLobby ? record.Name() : slotfields::Name(session->OwnSlot()));
    record.SetText(text);
    if (inLobby)
        session->SendLobbyChat(record);
    else
        session->SendRoomChat(record);
    history.push_back(text);
    if (history.size() > kHistory) history.erase(history.begin());
    // The cursor returns to the empty new line after each send.
    historyCursor = history.size();
    std::memset(field, 0, sizeof field);
    Zu_Tools::Global().AttachBuffer(field, Zu_Tools::kFieldSize, Zu_Tools::kInputOn);
}

void Win212Window::OnControlClick(Widget* control, Point*) {
    if (!control) return;
    // Up stops once scroll reaches total - 20, so the view never starts more than 20 entries back;
    // with total 30 it stops at 10.
    if (control->id == 0x100 && scroll > 0 && scroll > int32_t(total) - 20) --scroll;
    // Down stops at total - 1, which keeps the newest entry on the first row at least.
    if (control->id == 0x101 && scroll < int32_t(total) - 1) ++scroll;
    if (control->id == 0x500) {
        // Control 0x500 switches the log between hidden and four rows.
        rows = rows ? 0 : 4;
        BuildPage();
    }
    // A click anywhere in the input line's ids 0x600 to 0x60F starts editing.
    if (control->id >= 0x600 && control->id < 0x610 && !editing) {
        editing = true;
        Zu_Tools::Global().AttachBuffer(field, Zu_Tools::kFieldSize, Zu_Tools::kInputOn);
    }
    DrawLog();
}
