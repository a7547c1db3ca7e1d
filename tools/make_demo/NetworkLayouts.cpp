/*
 * Builds the network screens' layout files as pixel pictures packed by the layout writer. Each
 * screen is described as a ScreenPlan: a frame plus lists of boxes for buttons, labels, bars,
 * toggles, plain elements and text buttons, with captions and headings. Build paints one
 * background for the frame, draws the wells, headings and resting buttons onto it, then writes the
 * background and one block per non-empty box list. Captions are drawn with the picture font for
 * ASCII text and through the platform's text layer for Big5. NetworkLayouts returns each file name
 * with its bytes.
 */
#include "NetworkLayouts.h"

#include "DemoPictures.h"
#include "engine/Big5Font.h"
#include "net/lobby/LobbyTexts.h"
#include "platform/GdiText.h"
#include "platform/Surface.h"

#include <cstring>

namespace {

using gamefiles::Bytes;
using gamefiles::LayoutBox;

// Packs 8-bit channels into 5-6-5: the top five bits of red, six of green, five of blue. For
// example, Rgb(200, 160, 80) gives 0xC800 | 0x0500 | 0x000A = 0xCD0A.
constexpr uint16_t Rgb(int r, int g, int b) {
    return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

// A button's index in `buttons` is also its caption's index in `captions`. Build writes each box
// list as a separate block, in the list's own order.
struct ScreenPlan {
    LayoutBox frame;
    std::vector<LayoutBox> buttons, labels, bars, toggles, plain, textButtons;
    // Captions of the first picture buttons, on every face.
    std::vector<std::string> captions;
    // Texts painted on the background, such as column headings.
    std::vector<std::pair<LayoutBox, std::string>> headings;
};

// Text with no byte at 0x80 or above goes to the picture font; anything else is treated as Big5.
bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// Big5 text centred on a picture, drawn by the game's own text layer in its 16-pixel Ming face.
void Big5Text(std::vector<uint16_t>& pixels, int w, int h, int left, int top, int right, int bottom,
              const std::string& text, uint16_t colour) {
    // The surface is filled with the picture's rows first, so the text lands on the existing face.
    // The rows are copied back afterwards, and each copy steps by the DC's pitch, not by the
    // width.
    auto* surface = new platform::Surface(w, h, platform::kLayout565, w * 2, 0);
    platform::HDC dc = nullptr;
    if (platform::SUCCEEDED(surface->GetDC(&dc)) && dc) {
        for (int y = 0; y < h; ++y)
            std::memcpy(reinterpret_cast<uint8_t*>(dc->bits) + size_t(y) * dc->pitch, &pixels[size_t(y) * w],
                        size_t(w) * 2);
        const platform::LOGFONTA lf = Big5FontSpec(-16, "\xB2\xD3\xA9\xFA\xC5\xE9");
        platform::HFONT font = platform::CreateFontIndirectA(&lf);
        platform::SelectObject(dc, font);
        platform::SetBkMode(dc, platform::TRANSPARENT);
        platform::SetTextColor(dc,
                               platform::RGB(uint8_t((colour >> 11) << 3), uint8_t(((colour >> 5) & 63) << 2),
                                             uint8_t((colour & 31) << 3)));
        const int length = int(text.size());
        // Centring assumes every byte is eight pixels wide and the line is 16 pixels high, so a
        // two-glyph (four-byte) caption in a 100-wide box starts at (100 - 32) / 2 = 34.
        const int x = left + (right - left - 8 * length) / 2, y = top + (bottom - top - 16) / 2;
        platform::TextOutA(dc, x, y, text.c_str(), length);
        // The stock font is selected back in before the created font is deleted, so the DC never
        // holds a deleted font.
        platform::SelectObject(dc, platform::GetStockObject(platform::SYSTEM_FONT));
        platform::DeleteObject(font);
        for (int y = 0; y < h; ++y)
            std::memcpy(&pixels[size_t(y) * w], reinterpret_cast<uint8_t*>(dc->bits) + size_t(y) * dc->pitch,
                        size_t(w) * 2);
        surface->ReleaseDC(dc);
    }
    surface->Release();
}

// The faces of picture button n, captioned when the plan names it.
std::vector<std::vector<uint16_t>> Faces(const ScreenPlan& s, size_t n, uint16_t colour) {
    const LayoutBox& b = s.buttons[n];
    std::vector<std::vector<uint16_t>> faces = gamefiles::ButtonFaces(b.Width(), b.Height(), colour);
    // A button with no caption entry, or an empty one, keeps the writer's plain faces.
    if (n >= s.captions.size() || s.captions[n].empty()) return faces;
    for (size_t f = 0; f < faces.size(); ++f) {
        DemoPicture p(b.Width(), b.Height());
        p.pixels = faces[f];
        // Face 1 draws its caption one pixel right and down, and face 3 uses dark ink; the other
        // faces use the light ink unshifted.
        const int shift = f == 1 ? 1 : 0;
        const uint16_t ink = f == 3 ? Rgb565(60, 60, 60) : Rgb565(250, 230, 180);
        if (IsAscii(s.captions[n])) {
            p.CentredText(shift, shift, p.width + shift, p.height + shift, s.captions[n], 1, ink);
        } else {
            Big5Text(p.pixels, p.width, p.height, shift, shift, p.width + shift, p.height + shift,
                     s.captions[n], ink);
        }
        faces[f] = p.pixels;
    }
    return faces;
}

ScreenPlan Plan(const LayoutBox& frame) {
    ScreenPlan s;
    s.frame = frame;
    return s;
}

LayoutBox Box(int x, int y, int w, int h) {
    return {x, y, x + w, y + h};
}

Bytes Build(const ScreenPlan& s) {
    const int W = s.frame.Width(), H = s.frame.Height();
    std::vector<uint16_t> back(size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Green climbs from 32 at the top by 40 over the height: with H = 200, row 100 gets 32
            // + 100 * 40 / 200 = 52.
            uint16_t p = Rgb(40, 32 + y * 40 / H, 60);
            // Pixels within three of any edge form the frame's light border.
            if (x < 3 || y < 3 || x >= W - 3 || y >= H - 3) p = Rgb(200, 160, 80);
            back[size_t(y) * W + x] = p;
        }
    // Label places show as darker wells.
    for (const LayoutBox& l : s.labels)
        for (int y = l.top; y < l.bottom && y < H; ++y)
            for (int x = l.left; x < l.right && x < W; ++x)
                back[size_t(y) * W + x] = Rgb(20, 20, 28);
    // Headings are drawn onto the background itself, so they sit under every later layer and are
    // copied into any label well they overlap.
    for (const auto& [box, text] : s.headings) {
        DemoPicture p(W, H);
        p.pixels = back;
        p.Text(box.left, box.top, text, 1, Rgb565(250, 230, 180));
        back = p.pixels;
    }
    // Buttons draw their pictures only when their state changes: the background shows them at rest.
    auto paste = [&](const std::vector<LayoutBox>& boxes, uint16_t colour) {
        for (const LayoutBox& b : boxes) {
            const std::vector<uint16_t> face = gamefiles::ButtonFaces(b.Width(), b.Height(), colour)[0];
            for (int y = 0; y < b.Height(); ++y)
                for (int x = 0; x < b.Width(); ++x)
                    if (b.top + y < H && b.left + x < W)
                        back[size_t(b.top + y) * W + b.left + x] = face[size_t(y) * b.Width() + x];
        }
    };
    // The resting face of each button, captions included, is drawn onto the background; pixels
    // beyond the frame are dropped.
    for (size_t n = 0; n < s.buttons.size(); ++n) {
        const LayoutBox& b = s.buttons[n];
        const std::vector<uint16_t> face = Faces(s, n, Rgb(120, 70, 40))[0];
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                if (b.top + y < H && b.left + x < W)
                    back[size_t(b.top + y) * W + b.left + x] = face[size_t(y) * b.Width() + x];
    }
    paste(s.textButtons, Rgb(50, 50, 80));
    gamefiles::LayoutWriter w;
    // Block 0 is the background alone, placed at the frame's own coordinates.
    w.Block(0, 1).ElementPixels(s.frame.left, s.frame.top, s.frame.right, s.frame.bottom, W, H, 0, back);
    auto faces = [&](const std::vector<LayoutBox>& boxes, uint16_t colour) {
        for (const LayoutBox& b : boxes)
            for (const std::vector<uint16_t>& p : gamefiles::ButtonFaces(b.Width(), b.Height(), colour))
                w.ElementPixels(b.left, b.top, b.right, b.bottom, b.Width(), b.Height(), 0, p);
    };
    // The blocks follow in the order 1, 6, 2, 3, 4, 5, and a list with no boxes writes no block at
    // all. Buttons and text buttons write every face from their face sets.
    if (!s.buttons.empty()) {
        w.Block(1, uint32_t(s.buttons.size()));
        for (size_t n = 0; n < s.buttons.size(); ++n) {
            const LayoutBox& b = s.buttons[n];
            for (const std::vector<uint16_t>& p : Faces(s, n, Rgb(120, 70, 40)))
                w.ElementPixels(b.left, b.top, b.right, b.bottom, b.Width(), b.Height(), 0, p);
        }
    }
    if (!s.textButtons.empty()) {
        w.Block(6, uint32_t(s.textButtons.size()));
        faces(s.textButtons, Rgb(50, 50, 80));
    }
    if (!s.labels.empty()) {
        w.Block(2, uint32_t(s.labels.size()));
        // Each label keeps the well under it, so that a new text first wipes the old one.
        for (const LayoutBox& l : s.labels) {
            // The well copies the finished background under the label, buttons and headings
            // included; pixels beyond the frame stay zero.
            std::vector<uint16_t> well(size_t(l.Width()) * l.Height());
            for (int y = 0; y < l.Height(); ++y)
                for (int x = 0; x < l.Width(); ++x)
                    if (l.top + y < H && l.left + x < W)
                        well[size_t(y) * l.Width() + x] = back[size_t(l.top + y) * W + l.left + x];
            w.ElementPixels(l.left, l.top, l.right, l.bottom, l.Width(), l.Height(), 150, well);
        }
    }
    if (!s.bars.empty()) {
        w.Block(3, uint32_t(s.bars.size()));
        for (const LayoutBox& b : s.bars)
            w.Solid(b.left, b.top, b.right, b.bottom, Rgb(80, 80, 90));
    }
    if (!s.toggles.empty()) {
        w.Block(4, uint32_t(s.toggles.size()));
        for (const LayoutBox& t : s.toggles)
            w.Element(t.left, t.top, t.right, t.bottom);
    }
    if (!s.plain.empty()) {
        w.Block(5, uint32_t(s.plain.size()));
        for (const LayoutBox& p : s.plain)
            w.Element(p.left, p.top, p.right, p.bottom);
    }
    w.End();
    return w.Bytes();
}

} // namespace

// Each block below builds one screen's plan and adds it under its file name, in the order the
// screens are listed.
std::vector<std::pair<std::string, Bytes>> NetworkLayouts() {
    std::vector<std::pair<std::string, Bytes>> files;
    {
        ScreenPlan s = Plan({200, 200, 600, 400});
        for (int n = 0; n < 3; ++n)
            s.buttons.push_back(Box(40 + n * 110, 120, 100, 40));
        s.captions = {"LOBBY SERVER", "LOCAL NETWORK", "BACK"};
        files.emplace_back("Win74.gui", Build(s));
    }
    {
        ScreenPlan s = Plan({220, 200, 580, 400});
        s.labels = {Box(140, 40, 180, 22), Box(140, 80, 180, 22)};
        s.buttons = {Box(60, 140, 100, 36), Box(200, 140, 100, 36)};
        s.captions = {"LOGIN", "BACK"};
        s.toggles = {Box(10, 10, 20, 20)};
        files.emplace_back("Win201.gui", Build(s));
    }
    {
        // Room list: up, second up, 12 row buttons, down, second down, new room, leave.
        ScreenPlan s = Plan({0, 0, 800, 600});
        s.buttons.push_back(Box(540, 40, 20, 20));
        s.buttons.push_back(Box(770, 40, 20, 20));
        // Rows end above the chat window of the lobby server's lobby (bottom left).
        for (int row = 0; row < 12; ++row)
            s.buttons.push_back(Box(10, 70 + row * 29, 16, 26));
        s.buttons.push_back(Box(540, 420, 20, 20));
        s.buttons.push_back(Box(770, 420, 20, 20));
        s.buttons.push_back(Box(440, 545, 160, 40));
        s.buttons.push_back(Box(620, 545, 160, 40));
        // Buttons 0 and 1 are the top scroll pair, 2 to 13 the rows, and 14 and 15 the bottom
        // pair. That puts the two captioned buttons at 16 and 17; resizing leaves every other
        // caption empty.
        s.captions.resize(s.buttons.size());
        s.captions[16] = "NEW ROOM";
        s.captions[17] = "LEAVE";
        for (int row = 0; row < 12; ++row) {
            // Each row's eight labels start three pixels below its row button (y - 3 + 6) and sit
            // side by side at the listed columns, 96 labels in all.
            const int y = 70 + row * 29 - 3;
            const int cols[8][2] = {{100, 110}, {212, 40}, {254, 40},  {296, 40},
                                    {338, 100}, {440, 96}, {570, 110}, {682, 84}};
            for (const auto& c : cols)
                s.labels.push_back(Box(c[0], y + 6, c[1], 20));
        }
        // Column headings over the rows: contest kind, map, seats, level, mode, room, note; then
        // the lobby's players and their state.
        const std::pair<int, const char*> heads[] = {{30, "KIND"},   {100, "MAP"},    {212, "SEATS"},
                                                     {254, "LEVEL"}, {296, "MODE"},   {338, "ROOM"},
                                                     {440, "NOTE"},  {570, "PLAYER"}, {682, "STATE"}};
        // Headings are zero-width boxes: only their corner is used, as the text's starting point.
        for (const auto& [x, text] : heads)
            s.headings.push_back({Box(x, 54, 0, 7), text});
        s.bars = {Box(540, 66, 20, 350), Box(770, 66, 20, 350)};
        for (int row = 0; row < 12; ++row)
            s.textButtons.push_back(Box(30, 70 + row * 29, 66, 26));
        files.emplace_back("Win206.gui", Build(s));
    }
    {
        ScreenPlan s = Plan({200, 150, 600, 450});
        for (int n = 0; n < 8; ++n)
            s.buttons.push_back(Box(20 + (n % 4) * 92, 90 + (n / 4) * 50, 84, 36));
        s.buttons.push_back(Box(60, 240, 120, 40));
        s.buttons.push_back(Box(220, 240, 120, 40));
        // The two fields a click makes editable: the room's name, which the room list shows, and a
        // note beside it.
        s.labels = {Box(110, 20, 270, 22), Box(110, 50, 270, 22)};
        s.headings.push_back({Box(20, 27, 0, 7), "ROOM NAME"});
        s.headings.push_back({Box(20, 57, 0, 7), "NOTE"});
        // Game type, the room's level, the join mode: the words the room list shows for them.
        s.captions = {lobbytext::kContestNames[0],  lobbytext::kContestNames[1], lobbytext::kLevelNames[0],
                      lobbytext::kLevelNames[1],    lobbytext::kLevelNames[2],   lobbytext::kLevelNames[3],
                      lobbytext::kRoomModeNames[0], lobbytext::kRoomModeNames[1]};
        // The eight option buttons take the lobby's words; resizing opens slots 8 and 9 for the
        // two command captions.
        s.captions.resize(s.buttons.size());
        s.captions[8] = "CREATE";
        s.captions[9] = "BACK";
        files.emplace_back("Win207.gui", Build(s));
    }
    // The rooms keep the bottom left free for the chat window ("Win212.gui") and, in a campaign
    // room, the bottom right for the picker ("Win210.gui").
    {
        // Campaign room: scroll up, option 1 (four), scroll down, start, ready, leave.
        ScreenPlan s = Plan({0, 0, 800, 600});
        s.buttons.push_back(Box(760, 30, 20, 20));
        for (int k = 0; k < 4; ++k)
            s.buttons.push_back(Box(20 + k * 56, 380, 52, 34));
        s.buttons.push_back(Box(760, 252, 20, 20));
        for (int k = 0; k < 3; ++k)
            s.buttons.push_back(Box(260 + k * 54, 380, 52, 34));
        // Empty captions mark the two scroll buttons (0 and 5), leaving the options at 1 to 4 and
        // the commands at 6 to 8.
        s.captions = {"", "1", "2", "3", "4", "", "START", "READY", "LEAVE"};
        s.bars.push_back(Box(760, 54, 20, 194));
        // Text buttons 0x600..0x629: the sides' leaders, two per slot, the battle's name, the
        // battle list rows with the two victory lines among them (0x626, 0x628).
        s.textButtons = {Box(50, 12, 160, 24), Box(215, 12, 160, 24)};
        // Two leader boxes, 32 slot boxes, one name box and seven list rows make 42 text buttons,
        // 0x600 to 0x629.
        for (int slot = 0; slot < 16; ++slot)
            for (int col = 0; col < 2; ++col)
                s.textButtons.push_back(Box(50 + col * 165, 50 + slot * 20, 160, 18));
        s.textButtons.push_back(Box(440, 12, 300, 30));
        // The list keeps seven positions, but negative entries are placed below the others. Rows 0
        // to 4 sit at 54 + 40r, so row 3 lands at 174. Entry -1 sits at 262 - 30 * 0 = 262 and -2
        // at 262 + 30 = 292. Counting 2 + 32 + 1 boxes before the list, positions 3 and 5 become
        // 0x626 and 0x628.
        const int rows[7] = {0, 1, 2, -1, 3, -2, 4};
        for (int r : rows)
            s.textButtons.push_back(r >= 0 ? Box(440, 54 + r * 40, 300, 34)
                                           : Box(440, 262 - 30 * (r + 1), 300, 26));
        s.labels = {Box(50, 38, 160, 5), Box(215, 38, 160, 5)};
        for (int slot = 0; slot < 16; ++slot)
            s.labels.push_back(Box(20, 50 + slot * 20, 24, 18));
        files.emplace_back("Win208.gui", Build(s));
    }
    {
        // Random map room: scroll up, options 3 and 4 (four each), scroll down, start, ready, leave.
        ScreenPlan s = Plan({0, 0, 800, 600});
        s.buttons.push_back(Box(760, 30, 20, 20));
        for (int k = 0; k < 8; ++k)
            s.buttons.push_back(Box(440 + (k % 4) * 86, 330 + (k / 4) * 46, 80, 40));
        s.buttons.push_back(Box(760, 282, 20, 20));
        for (int k = 0; k < 3; ++k)
            s.buttons.push_back(Box(440 + k * 114, 440, 108, 40));
        // Thirteen captions match the thirteen buttons: scroll, two sets of four options, scroll,
        // then the three commands.
        s.captions = {"", "1", "2", "3", "4", "1", "2", "3", "4", "", "START", "READY", "LEAVE"};
        s.bars.push_back(Box(760, 54, 20, 224));
        // Text buttons 0x600..0x635: name, faction and alliance of each slot, the map's name and
        // the map list rows.
        const int lefts[3] = {50, 215, 340};
        const int widths[3] = {160, 120, 60};
        // Three boxes for each of the 16 slots, one map name and five list rows make 54 text
        // buttons, 0x600 to 0x635.
        for (int slot = 0; slot < 16; ++slot)
            for (int col = 0; col < 3; ++col)
                s.textButtons.push_back(Box(lefts[col], 50 + slot * 24, widths[col], 22));
        s.textButtons.push_back(Box(440, 12, 300, 30));
        for (int r = 0; r < 5; ++r)
            s.textButtons.push_back(Box(440, 54 + r * 46, 300, 40));
        for (int slot = 0; slot < 16; ++slot)
            s.labels.push_back(Box(20, 50 + slot * 24, 24, 22));
        files.emplace_back("Win209.gui", Build(s));
    }
    {
        ScreenPlan s = Plan({420, 330, 800, 600});
        s.buttons = {Box(150, 10, 20, 20), Box(340, 10, 20, 20), Box(150, 240, 20, 20),
                     Box(340, 240, 20, 20)};
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 2; ++col) {
                s.labels.push_back(Box(10 + col * 190, 40 + row * 32, 28, 28));
            }
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 2; ++col)
                s.labels.push_back(Box(42 + col * 190, 44 + row * 32, 120, 20));
        // Picture places 0x200+4r+c and label places 0x202+4r+c interleave in the layout's order.
        std::vector<LayoutBox> ordered;
        // The labels are first built as 12 pictures followed by 12 texts. Here they are regrouped
        // row by row into two pictures and then two texts, so a row r starts at index 4r.
        for (int row = 0; row < 6; ++row) {
            ordered.push_back(s.labels[row * 2]);
            ordered.push_back(s.labels[row * 2 + 1]);
            ordered.push_back(s.labels[12 + row * 2]);
            ordered.push_back(s.labels[12 + row * 2 + 1]);
        }
        s.labels = ordered;
        s.bars = {Box(170, 34, 14, 200), Box(360, 34, 14, 200)};
        // Each toggle covers one slot's picture and its text, 150 pixels wide.
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 2; ++col)
                s.toggles.push_back(Box(10 + col * 190, 40 + row * 32, 150, 28));
        files.emplace_back("Win210.gui", Build(s));
    }
    {
        ScreenPlan s = Plan({250, 220, 550, 370});
        s.buttons = {Box(30, 90, 100, 36), Box(170, 90, 100, 36)};
        s.textButtons = {Box(20, 20, 260, 40)};
        s.captions = {"ACCEPT", "REFUSE"};
        files.emplace_back("Win211.gui", Build(s));
    }
    {
        ScreenPlan s = Plan({0, 440, 420, 600});
        s.buttons = {Box(80, 36, 20, 20), Box(80, 96, 20, 20)};
        s.plain = {Box(390, 130, 20, 20)};
        // The log's rows lie on their own page ("Win01_4.gui" with four rows) over the middle.
        s.headings.push_back({Box(14, 14, 0, 7), "CHAT"});
        s.textButtons = {Box(10, 124, 370, 26)};
        files.emplace_back("Win212.gui", Build(s));
    }
    {
        ScreenPlan s = Plan({250, 100, 550, 540});
        // Each of the 16 rows pairs a small label with a text button two pixels higher.
        for (int n = 0; n < 16; ++n) {
            s.labels.push_back(Box(20, 16 + n * 26, 40, 20));
            s.textButtons.push_back(Box(70, 14 + n * 26, 200, 24));
        }
        files.emplace_back("Win213.gui", Build(s));
    }
    {
        ScreenPlan s = Plan({200, 520, 600, 556});
        s.labels = {Box(10, 8, 380, 20)};
        files.emplace_back("Win01_1.gui", Build(s));
    }
    return files;
}
