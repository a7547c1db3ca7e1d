#include "DemoCityPanels.h"

#include "DemoPanelLayout.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace demopanel;

// Captions of the host's pictures: the building window's buttons (0..26: the farm, market and
// temple, the three scale rises, granary, guild, altar, the status commit, the three military
// lines of three grades and the four special lines of two) and the recruiting window's soldiers
// (27..43).
const char* const kPictures[44] = {
    "FARM",           "MARKET",         "TEMPLE",         "RAISE\nSCALE 2",  "RAISE\nSCALE 3",
    "RAISE\nSCALE 4", "GRANARY",        "GUILD",          "ALTAR",           "COMMIT\nORDERS",
    "FOOT\nCAMP",     "DRILL\nFIELD",   "BLADE\nFORGE",   "HORSE\nCAMP",     "STABLES",
    "FINE\nFORGE",    "BOW\nCAMP",      "ARCHERY\nRANGE", "CROSSBOW\nWORKS", "MARINE\nCAMP",
    "GUNBOAT\nYARD",  "RATTAN\nCAMP",   "RATTAN\nWORKS",  "OX\nCAMP",        "ELEPHANT\nFIELD",
    "BANDIT\nCAMP",   "RIDING\nCOURSE", "FOOTMEN",        "SWORDSMEN",       "GUARDS",
    "RIDERS",         "LANCERS",        "KNIGHTS",        "BOWMEN",          "CROSSBOW\nMEN",
    "SNIPERS",        "MARINES",        "GUNBOAT",        "RATTAN\nMEN",     "RATTAN\nGUARD",
    "OX\nRIDERS",     "ELEPHANTS",      "BANDITS",        "HORSE\nARCHERS"};

// The host's pictures and the building and recruiting windows' buttons share one size.
constexpr int kPictureWidth = 68, kPictureHeight = 40;

// The main panel's chat channel button takes its pictures from here (images 44-46): the public
// channel, an unused one and the alliance's, the size of that button.
void ChannelPictures(UnitLayout& u) {
    for (const char* caption : {"ALL", "", "ALY"})
        u.buttons.push_back({Box(0, 0, 20, 16), caption});
}

Bytes Host() {
    UnitLayout u;
    u.frame = {0, 0, kPictureWidth, kPictureHeight};
    for (int k = 0; k < 44; ++k)
        u.buttons.push_back({Box(0, 0, kPictureWidth, kPictureHeight), kPictures[k]});
    ChannelPictures(u);
    return u.Write();
}

// Buttons 0x100 + n in a grid of `columns` from (x, y).
void ButtonGrid(UnitLayout& u, const std::vector<std::string>& captions, int x, int y, int columns, int w,
                int h) {
    for (size_t n = 0; n < captions.size(); ++n)
        u.buttons.push_back(
            {Box(x + int(n % size_t(columns)) * (w + 4), y + int(n / size_t(columns)) * (h + 4), w, h),
             captions[n]});
}

// Each number of the status bar under its heading.
Bytes StatusBar() {
    static const char* const kHeadings[11] = {"SCALE",   "TROOPS", "PEOPLE",  "GOLD",    "FOOD",   "DEVELOP",
                                              "DEV AID", "TRADE",  "TRD AID", "SUPPORT", "LOY AID"};
    UnitLayout u;
    u.frame = {0, 0, 800, 36};
    u.labels.push_back({Box(4, 11, 14, 14), kBar});
    u.labels.push_back({Box(22, 9, 120, 18), kText});
    for (int i = 2; i < 13; ++i) {
        // Over the right end of its number, which the game sets flush right.
        const int width = DemoPicture::TextWidth(kHeadings[i - 2], 1);
        u.headings.push_back({Box(146 + 59 * (i - 2) + 56 - width, 3, width, 8), kHeadings[i - 2]});
        u.labels.push_back({Box(146 + 59 * (i - 2), 14, 56, 18), kText});
    }
    return u.Write();
}

Bytes CommandPanel() {
    UnitLayout u;
    u.frame = {500, 330, 800, 560};
    ButtonGrid(
        u,
        {"CITY", "MARKET", "POST", "SELF", "ORDER", "CONVOY", "FOCUS", "STOCK", "<", ">", "BUILD", "RECRUIT"},
        8, 60, 4, 68, 24);
    u.labels.push_back({Box(8, 6, 284, 30), kText});
    u.labels.push_back({Box(8, 180, 284, 26), kText});
    return u.Write();
}

// Button 0x100 does nothing in the building and recruiting windows: it has no face, so no button
// promises help there (each button's own tooltip gives it); 0x101 closes.
void CloseButton(UnitLayout& u) {
    u.buttons.push_back({Box(0, 0, 0, 0), ""});
    u.buttons.push_back({Box(222, 4, 68, 18), "CLOSE"});
}

// The building and recruiting windows keep a clear column on the right: a button's tooltip stands at
// the window's bottom right corner, and there it covers no caption.
constexpr LayoutBox kPopUpFrame{250, 140, 700, 330};

Bytes BuildingWindow() {
    UnitLayout u;
    u.frame = kPopUpFrame;
    u.title = "BUILD";
    CloseButton(u);
    for (int n = 0; n < 12; ++n)
        u.plain.push_back(Box(6 + (n % 4) * 72, 30 + (n / 4) * 50, kPictureWidth, kPictureHeight));
    return u.Write();
}

Bytes RecruitingWindow() {
    UnitLayout u;
    u.frame = kPopUpFrame;
    u.title = "RECRUIT";
    CloseButton(u);
    for (int n = 0; n < 11; ++n)
        u.plain.push_back(Box(6 + (n % 4) * 72, 30 + (n / 4) * 50, kPictureWidth, kPictureHeight));
    return u.Write();
}

Bytes StockWindow(int top, bool food) {
    UnitLayout u;
    // Every slot holds a whole 32-pixel icon: a smaller slot would leave the icon's edge drawn
    // beyond what the game repaints when the slot empties.
    u.frame = {180, top, 620, top + 250};
    u.title = "TROOPS AND STOCK";
    ButtonGrid(u, {"SORT", "CLOSE", "^", "v", "POST", "DEAL", "SORT", "^", "v"}, 4, 20, 9, 44, 18);
    // Gold and (in the window that shows it) food, each beside its heading.
    u.headings.push_back({Box(8, 226, 30, 18), "GOLD"});
    u.labels.push_back({Box(42, 226, 90, 18), kText});
    if (food) u.headings.push_back({Box(200, 226, 30, 18), "FOOD"});
    u.labels.push_back({Box(234, 226, 90, 18), kText});
    u.bars = {Box(140, 44, 10, 134), Box(424, 44, 10, 134)};
    for (int i = 0; i < 16; ++i)
        u.toggles.push_back(Box(6 + (i % 4) * 33, 44 + (i / 4) * 34, 32, 32));
    for (int i = 0; i < 32; ++i)
        u.toggles.push_back(Box(156 + (i % 8) * 33, 44 + (i / 8) * 34, 32, 32));
    for (int i = 0; i < 4; ++i)
        u.toggles.push_back(Box(100 + i * 36, 182, 32, 32));
    return u.Write();
}

Bytes PagePanel(const std::vector<std::string>& captions, int labels) {
    UnitLayout u;
    u.frame = {500, 330, 800, 560};
    ButtonGrid(u, captions, 8, 60, 3, 90, 24);
    u.labels.push_back({Box(8, 6, 284, 30), kText});
    for (int i = 1; i < labels; ++i)
        u.labels.push_back({Box(8, 150 + 18 * (i - 1), 284, 16), kText});
    return u.Write();
}

Bytes MarketWindow(bool food) {
    UnitLayout u;
    u.frame = {150, 100, 650, 360};
    u.title = food ? "MARKET" : "MERCHANT";
    ButtonGrid(u, {"CLOSE", "SORT", "^", "^", "v", "v"}, 4, 20, 6, 50, 18);
    // Gold, food and the merchant's store, each beside its heading; the merchant's own window
    // shows only the gold.
    const char* headings[3] = {"GOLD", "FOOD", "STORE"};
    for (int i = 0; i < 3; ++i) {
        if (i == 0 || food) u.headings.push_back({Box(10 + 160 * i, 236, 30, 18), headings[i]});
        u.labels.push_back({Box(46 + 160 * i, 236, 104, 18), kText});
    }
    u.bars = {Box(140, 46, 10, 134), Box(480, 46, 10, 134)};
    for (int n = 0; n < 32; ++n) {
        const int col = n % 8, row = n / 8;
        u.toggles.push_back(Box(6 + col * 33 + (col >= 4 ? 210 : 0), 46 + row * 34, 32, 32));
    }
    for (int k = 0; k < 4; ++k)
        u.toggles.push_back(Box(6 + (k % 2) * 36 + (k >= 2 ? 340 : 0), 190, 32, 32));
    return u.Write();
}

// The pack on the left (ten item slots, 32 soldier slots, the four bags), the city's stock window
// on the right inside label 0x200.
Bytes TransportWindow() {
    UnitLayout u;
    u.frame = {0, 40, 720, 340};
    u.title = "CONVOY";
    ButtonGrid(u, {"ITEMS", "MEN", "GOLD", "FOOD", "SEND", "CANCEL"}, 4, 20, 6, 40, 18);
    u.labels.push_back({Box(276, 44, 440, 250), kText});
    // The packed gold and food, each beside its heading.
    u.headings.push_back({Box(8, 276, 30, 18), "GOLD"});
    u.labels.push_back({Box(40, 276, 80, 18), kText});
    u.headings.push_back({Box(136, 276, 30, 18), "FOOD"});
    u.labels.push_back({Box(168, 276, 80, 18), kText});
    for (int i = 0; i < 10; ++i)
        u.toggles.push_back(Box(6 + (i % 5) * 33, 44 + (i / 5) * 34, 32, 32));
    for (int i = 0; i < 32; ++i)
        u.toggles.push_back(Box(6 + (i % 8) * 33, 114 + (i / 8) * 34, 32, 32));
    for (int i = 0; i < 4; ++i)
        u.toggles.push_back(Box(180 + (i % 2) * 34, 44 + (i / 2) * 34, 32, 32));
    return u.Write();
}

} // namespace

bool WriteDemoCityPanels(const std::string& folder, std::string& error) {
    const std::pair<const char*, Bytes> files[] = {
        {"Win98.gui", Host()},
        {"Win03.gui", StatusBar()},
        {"Win13.gui", CommandPanel()},
        {"Win18.gui", BuildingWindow()},
        {"Win16.gui", RecruitingWindow()},
        {"Win14.gui", StockWindow(60, true)},
        {"Win14_1.gui", StockWindow(80, false)},
        {"Win20.gui", PagePanel({"CITY", "MARKET", "POST", "RAID", "WATCH", "<", ">", "SORTIE", "BUY"}, 1)},
        {"Win21.gui", PagePanel({"CITY", "MARKET", "POST", "TRADE", "<", ">", "BUY", "GOODS"}, 1)},
        {"Win15.gui", PagePanel({"<", ">"}, 1)},
        {"Win15_1.gui", PagePanel({"<", ">"}, 5)},
        {"Win22.gui", MarketWindow(true)},
        {"Win22_1.gui", MarketWindow(false)},
        {"Win23.gui", TransportWindow()},
    };
    for (const auto& [name, bytes] : files)
        if (!gamefiles::WriteBytes((std::filesystem::path(folder) / name).string(), bytes)) {
            error = name;
            return false;
        }
    return true;
}
