#include "DemoCampaign.h"
#include "DemoActOpenings.h"
#include "DemoBarredGate.h"
#include "DemoBytes.h"

#include "DemoPictures.h"
#include "DemoSkills.h"
#include "DemoStage.h"
#include "records/AgeTable.h"
#include "records/ItemRecord.h"
#include "tools/gamefiles/GameFileWriters.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using gamefiles::Bytes;
using gamefiles::LayoutBox;

constexpr int kCampaignStage = 23, kNextStage = 24;
constexpr const char* kChosenGeneral = "Zhao Feng";
constexpr int kLabelText = 150, kLabelPicture = 200;

const uint16_t kFace = Rgb565(90, 60, 40);
const uint16_t kGold = Rgb565(230, 190, 90);
const uint16_t kInk = Rgb565(250, 230, 180);

LayoutBox Box(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
}

struct Button {
    LayoutBox box;
    std::string caption;
};

// A layout of a background, captioned buttons (0x100 + n), labels (0x200 + n, with their draw
// mode) and scroll bars (0x300 + n).
Bytes PanelLayout(LayoutBox frame, DemoPicture back, const std::vector<Button>& buttons,
                  const std::vector<std::pair<LayoutBox, int>>& labels, const std::vector<LayoutBox>& bars) {
    // The background carries every button's normal face: a button draws itself only when its state
    // changes.
    for (const Button& b : buttons) {
        // The preparation's enter-at-once button starts hidden: it shows only its own faces.
        if (b.caption == "ENTER") continue;
        DemoPicture face(b.box.Width(), b.box.Height());
        face.pixels = gamefiles::ButtonFaces(b.box.Width(), b.box.Height(), kFace)[0];
        face.CentredText(0, 0, face.width, face.height, b.caption, 1, kInk);
        back.Paste(face, b.box.left, b.box.top);
    }
    gamefiles::LayoutWriter w;
    w.Block(0, 1).ElementPixels(frame.left, frame.top, frame.right, frame.bottom, back.width, back.height, 0,
                                back.pixels);
    w.Block(1, uint32_t(buttons.size()));
    for (const Button& b : buttons) {
        int face = 0;
        for (const std::vector<uint16_t>& pixels :
             gamefiles::ButtonFaces(b.box.Width(), b.box.Height(), kFace)) {
            DemoPicture p(b.box.Width(), b.box.Height());
            p.pixels = pixels;
            p.CentredText(0, 0, p.width, p.height, b.caption, 1, face == 3 ? Rgb565(70, 70, 70) : kInk);
            w.ElementPixels(b.box.left, b.box.top, b.box.right, b.box.bottom, p.width, p.height, 0, p.pixels);
            ++face;
        }
    }
    w.Block(2, uint32_t(labels.size()));
    for (const auto& [l, mode] : labels)
        w.Element(l.left, l.top, l.right, l.bottom, 0, 0, mode);
    if (!bars.empty()) {
        w.Block(3, uint32_t(bars.size()));
        for (const LayoutBox& b : bars)
            w.Solid(b.left, b.top, b.right, b.bottom, Rgb565(40, 40, 60));
    }
    w.End();
    return w.Bytes();
}

// The preparation window: the whole screen, the age's titles along the top, the briefing and the
// counts on the right with the five buttons.
Bytes PreparationLayout() {
    DemoPicture back(800, 600);
    back.Gradient(Rgb565(30, 40, 30), Rgb565(60, 50, 30));
    back.Frame(0, 0, 800, 600, 3, kGold);
    back.Fill(630, 270, 790, 420, Rgb565(20, 20, 24));
    back.Text(640, 250, "BRIEFING", 1, kGold);
    back.Text(640, 364, "CHOSEN  CAMP", 1, kGold);
    // How a general is taken along: the row buttons of the troop panel below say nothing of it.
    // Above the chosen generals' formation, which stands from y 250 down to the troop panel.
    back.Text(16, 150, "TO TAKE A GENERAL INTO BATTLE", 2, kInk);
    back.Text(16, 170, "CLICK THE > BESIDE HIS NAME BELOW", 2, kInk);
    back.Text(16, 190, "A FLAG MARKS EACH ONE CHOSEN", 2, kInk);
    const std::vector<Button> buttons = {{Box(630, 60, 160, 36), "GENERALS"},
                                         {Box(630, 110, 160, 36), "STOCK"},
                                         {Box(630, 160, 160, 36), "ITEMS"},
                                         {Box(630, 470, 160, 44), "READY"},
                                         {Box(630, 530, 160, 36), "ENTER"}};
    const std::vector<std::pair<LayoutBox, int>> labels = {
        {Box(16, 8, 180, 28), kLabelText},    {Box(200, 8, 180, 28), kLabelText},
        {Box(384, 8, 240, 28), kLabelText},   {Box(636, 276, 150, 20), kLabelText},
        {Box(636, 320, 150, 20), kLabelText}, {Box(636, 342, 150, 20), kLabelText},
        {Box(636, 298, 150, 20), kLabelText}, {Box(636, 380, 70, 28), kLabelText},
        {Box(716, 380, 70, 28), kLabelText}};
    return PanelLayout({0, 0, 800, 600}, back, buttons, labels, {});
}

// The troop list beside the unit panel: scroll buttons, six row buttons, portraits and row places
// for the "Win12.gui" rows, and the scroll bar.
Bytes TroopListLayout() {
    const LayoutBox frame{300, 300, 620, 560};
    DemoPicture back(frame.Width(), frame.Height());
    back.Gradient(Rgb565(36, 30, 58), Rgb565(58, 30, 24));
    back.Frame(0, 0, back.width, back.height, 2, kGold);
    back.Text(6, 4, "GENERALS", 1, kGold);
    std::vector<Button> buttons = {{Box(292, 16, 18, 18), "U"}};
    for (int r = 0; r < 6; ++r)
        buttons.push_back({Box(40, 38 + 32 * r, 20, 30), ">"});
    buttons.push_back({Box(292, 236, 18, 18), "D"});
    std::vector<std::pair<LayoutBox, int>> labels;
    for (int r = 0; r < 6; ++r) {
        labels.push_back({Box(6, 38 + 32 * r, 30, 30), kLabelPicture});
        labels.push_back({Box(64, 38 + 32 * r, 210, 30), kLabelText});
    }
    return PanelLayout(frame, back, buttons, labels, {Box(294, 38, 14, 194)});
}

using demobytes::Put32;
using demobytes::Set32;

void SetText(Bytes& b, size_t at, const char* text) {
    std::memcpy(b.data() + at, text, std::strlen(text));
}

// A profile's titles: the campaign, the act, the stage, the goal, the charge and the season.
void SetTitles(Bytes& row, const std::array<const char*, 6>& titles) {
    constexpr size_t kAt[6] = {4, 36, 56, 76, 108, 140};
    for (size_t i = 0; i < titles.size(); ++i)
        SetText(row, kAt[i], titles[i]);
}

// The campaign profiles: record k is campaign number 11 + k; stages 23 and 24 are filled here, the
// first and third act's openings by their own writer.
// Stage 23's camp gets 1500 gold, eight spearmen and six archers, and needs two generals; stage
// 24's camp, the one carried from stage 23, 700 gold and four archers more.
Bytes AgeTable() {
    constexpr int kRows = demoacts::kLastOpening - kFirstAgeEntry + 1;
    Bytes b;
    Put32(b, kRows);
    Put32(b, kAgeBlockBytes);
    for (int k = 0; k < kRows; ++k) {
        Bytes row(kAgeBlockBytes, 0);
        demoacts::FillOpeningProfile(row, k + kFirstAgeEntry);
        if (k + kFirstAgeEntry == kCampaignStage) {
            SetTitles(row,
                      {"THE FERRY", "ACT II", "STAGE 23", "TAKE TIDE FORT", "AND TIDE FERRY", "SPRING 190"});
            Set32(row, 160, 1500);
            Set32(row, 164 + 4 * (416 - 415), 6);
            Set32(row, 164 + 4 * (419 - 415), 8);
            Set32(row, 232, 1); // group 0: two items of level 1
            Set32(row, 236, 2);
            Set32(row, 256, 1); // one iron sword besides
            Set32(row, 260, 1);
            Set32(row, 272, 2);
        }
        if (k + kFirstAgeEntry == kNextStage) {
            // A campaign stage opens on the first day of its start year: spring, as every stage here.
            SetTitles(row, {"THE FERRY HELD", "ACT II", "STAGE 24", "TAKE TIDE FORT", "AND TIDE FERRY",
                            "SPRING 190"});
            Set32(row, 160, 700);
            Set32(row, 164 + 4 * (416 - 415), 4);
            Set32(row, 232, 2); // group 0: one item of level 2
            Set32(row, 236, 1);
            Set32(row, 272, 2);
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

} // namespace

bool WriteDemoCampaign(const std::string& folder, std::string& error) {
    const std::pair<const char*, Bytes> files[] = {
        {"Win80.gui", PreparationLayout()},
        {"Win80_1.gui", TroopListLayout()},
        {"skill.ini", demoskills::SkillTable()},
        {"age.ini", AgeTable()},
    };
    for (const auto& [name, bytes] : files)
        if (!gamefiles::WriteBytes((std::filesystem::path(folder) / name).string(), bytes)) {
            error = name;
            return false;
        }
    return WriteDemoStageAs(folder, "stage23", kCampaignStage, kChosenGeneral, error) &&
           WriteDemoStageAs(folder, "stage24", kNextStage, kChosenGeneral, error,
                            demobarredgate::ReworkFerryAsBarred);
}
