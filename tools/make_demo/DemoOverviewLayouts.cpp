#include "DemoOverviewLayouts.h"

#include "DemoLayoutPlan.h"

using gamefiles::Bytes;
using namespace demolayout;

namespace {

constexpr int kTableWidth = 700;
constexpr int kHeaderHeight = 20;
constexpr int kRowHeight = 20;
constexpr int kTableHeight = kHeaderHeight + 10 * kRowHeight + 6;
// The cities' cells are inset from their columns' edges: a number set flush right (the size)
// stays clear of the next column's text (the kingdom).
constexpr int kCellInset = 4;

// A table of ten rows: header buttons 0x100 + c over the columns, cells 0x200 + columns * r + c.
Bytes Table(const std::vector<std::pair<const char*, int>>& columns, int inset = 0) {
    Plan p({0, 0, kTableWidth, kTableHeight}, "");
    int x = 2;
    for (const auto& [caption, width] : columns) {
        p.buttons.push_back({Box(x, 2, width - 2, kHeaderHeight - 2), caption});
        x += width;
    }
    for (int r = 0; r < 10; ++r) {
        x = 2;
        for (const auto& column : columns) {
            p.labels.push_back(Box(x + inset, kHeaderHeight + 2 + kRowHeight * r,
                                   column.second - 2 - 2 * inset, kRowHeight - 2));
            x += column.second;
        }
    }
    return p.Build();
}

} // namespace

std::vector<std::pair<std::string, Bytes>> OverviewLayouts() {
    std::vector<std::pair<std::string, Bytes>> files;
    // The overview: close, four page tabs, the rows' scroll buttons, the place of the table and the
    // scroll bar beside it.
    {
        Plan p({20, 90, 780, 420}, "OVERVIEW");
        p.buttons = {{Box(676, 6, 76, 24), "CLOSE"},        {Box(10, 34, 140, 26), "MY OFFICERS"},
                     {Box(156, 34, 140, 26), "MY CITIES"},  {Box(302, 34, 140, 26), "ALL OFFICERS"},
                     {Box(448, 34, 140, 26), "ALL CITIES"}, {Box(722, 66, 28, 22), "UP"},
                     {Box(722, 300, 28, 22), "DN"}};
        p.labels = {Box(10, 70, kTableWidth, kTableHeight)};
        p.bars = {Box(724, 92, 24, 204)};
        files.emplace_back("Win37.gui", p.Build());
    }
    // WHERE holds a city's name, wide enough for the longest ("Willow Keep"), NAME the longest general's
    // and HP "240/240": text wider than its cell is drawn past it, where the next text never erases it.
    // The cells are inset like the cities' ones: the carried-troop count, set flush right, stays clear of
    // the class name beside it.
    files.emplace_back("Win38.gui", Table({{"NAME", 84},
                                           {"LV", 26},
                                           {"STR", 36},
                                           {"INT", 36},
                                           {"PHY", 36},
                                           {"CHA", 36},
                                           {"AGI", 36},
                                           {"LOY", 36},
                                           {"ATK", 36},
                                           {"DEF", 36},
                                           {"HP", 68},
                                           {"MP", 56},
                                           {"TRP", 32},
                                           {"CLASS", 46},
                                           {"WHERE", 100}},
                                          kCellInset));
    files.emplace_back("Win39.gui", Table({{"CITY", 104},
                                           {"SZ", 40},
                                           {"KINGDOM", 122},
                                           {"PEOPLE", 54},
                                           {"GOLD", 50},
                                           {"FOOD", 50},
                                           {"DEV", 42},
                                           {"TRADE", 42},
                                           {"MOOD", 45},
                                           {"ITM", 30},
                                           {"SOLD", 40},
                                           {"GEN", 31},
                                           {"K", 25},
                                           {"G", 25}},
                                          kCellInset));
    // The diplomacy list: eight rows of nine columns with the row's alliance, peace, war and gift
    // buttons, the scroll bar beside them, close and apply below.
    {
        Plan p({20, 80, 780, 470}, "DIPLOMACY");
        const int columns[9][2] = {{10, 30},  {44, 110}, {158, 50}, {212, 40}, {256, 40},
                                   {300, 40}, {344, 50}, {398, 60}, {462, 40}};
        const char* headings[9] = {"", "RULER", "STR", "CITY", "FORT", "CAMP", "MOOD", "STANCE", "GRP"};
        for (int c = 0; c < 9; ++c)
            p.back.Text(columns[c][0] + 2, 40, headings[c], 1, kCaption);
        p.buttons = {{Box(240, 336, 120, 36), "CLOSE"},
                     {Box(400, 336, 120, 36), "APPLY"},
                     {Box(722, 30, 28, 22), "UP"}};
        const char* actions[4] = {"ALLY", "PEACE", "WAR", "GIFT"};
        for (int r = 0; r < 8; ++r) {
            const int y = 56 + 34 * r;
            for (int c = 0; c < 9; ++c)
                p.labels.push_back(Box(columns[c][0], y + 2, columns[c][1], 24));
            for (int k = 0; k < 4; ++k)
                p.buttons.push_back({Box(506 + 54 * k, y, 50, 28), actions[k]});
        }
        p.buttons.push_back({Box(722, 306, 28, 22), "DN"});
        p.bars = {Box(724, 56, 24, 246)};
        files.emplace_back("Win41.gui", p.Build());
    }
    return files;
}
