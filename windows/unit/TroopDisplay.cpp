/*
 * Fills the unit windows' controls from a troop's officer record: name, class, portrait, level,
 * bars, stats, item and skill icons, the 5 x 5 grid of carried troops and the order caption. Each
 * Show method looks its controls up by number in a list of screen controls and skips any that are
 * missing, and most return early for a null troop or one that OutOfPlay reports. Icons come from
 * the icon layouts of TheWin99 through IconTable, which gives a button four consecutive pictures
 * of a layout. Texts are written into strings the caller owns, so the pointers handed to the
 * controls stay valid after each call returns.
 */
#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/ScreenControls.h"
#include "engine/LinkList.h"
#include "gui/Button.h"
#include "gui/ControlDrawing.h"
#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "gui/TextButton.h"
#include "gui/TextLabel.h"
#include "gui/ToggleButton.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "windows/main/FieldText.h"
#include "windows/unit/TroopTexts.h"
#include "windows/unit/UnitDrag.h"
#include "windows/unit/UnitRecords.h"
#include "windows/unit/Win99Window.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using L = OfficerLayout;
using namespace unitrec;

// Indexed by the officer's class through Pick; ShowSkillButtons accepts classes 1 to 5, the
// table's last five entries.
const char* const kClassNames[6] = {
    "",
    "\xbc\x43\xa4\x68",         // 劍士
    "\xb0\xab\xa4\x68",         // 鬥士
    "\xa4\x7d\xbd\x62\xa4\xe2", // 弓箭手
    "\xae\xd1\xa5\xcd",         // 書生
    "\xa4\x75\xa7\x4c",         // 工兵
};
const char* const kFormationNames[8] = {
    "\xbe\xee\xa6\x43\xb0\x7d", // 橫列陣
    "\xc0\x40\xa7\xce\xb0\x7d", // 錐形陣
    "\xb0\xb3\xa4\xeb\xb0\x7d", // 偃月陣
    "\xa4\xe8\xa7\xce\xb0\x7d", // 方形陣
    "\xa5\xe6\xa4\x65\xb0\x7d", // 交叉陣
    "\xb6\xad\xa7\xce\xb0\x7d", // 雁形陣
    "\xc2\xf9\xae\x70\xb0\x7d", // 雙峰陣
    "\xb6\xea\xa4\xdf\xb0\x7d", // 圓心陣
};
const char* const kSpacingNames[3] = {"\xb1\x4b", "\xa4\xa4", "\xb2\xa8"}; // 密 中 疏
const char* const kEmphasisNames[4] = {
    "\xa7\xf0\xc0\xbb", // 攻擊
    "\xa8\xbe\xbf\x6d", // 防禦
    "\xb0\xed\xa6\x75", // 堅守
    "\xc5\x40\xa5\x44", // 護主
};
const char* const kRetreatNames[3] = {
    "\xbb\xb4\xb6\xcb\xb0\x68", // 輕傷退
    "\xad\xab\xb6\xcb\xb0\x68", // 重傷退
    "\xa6\xba\xb0\xab",         // 死鬥
};

// The colour of each side's banner bar.
constexpr uint8_t kSideColours[8][3] = {{200, 200, 200}, {220, 40, 40},  {40, 90, 220},  {40, 180, 60},
                                        {220, 200, 40},  {160, 60, 200}, {40, 200, 200}, {230, 130, 40}};

// Out-of-range values, negative ones included, give an empty name instead of reading past the
// table: a value of 3 in a three-entry table shows nothing.
const char* Pick(const char* const* names, int count, int32_t value) {
    return value >= 0 && value < count ? names[value] : "";
}

Widget* Find(LinkList* controls, int id) {
    return FindScreenControl(controls, id);
}

// The product is taken in 64 bits, so value * 100 cannot overflow before the division; 30 of 120
// gives 25, and a zero or negative maximum gives 0.
int Percent(int32_t value, int32_t maximum) {
    return maximum > 0 ? int(int64_t(value) * 100 / maximum) : 0;
}

// The bar colour of a strength share: the RGB565 colour's top bits.
void StrengthRgb(int percent, uint8_t& r, uint8_t& g) {
    // With StrengthColour's constants this gives r 0 and g 252 for 0x07E0, 248 and 252 for 0xFFE0,
    // and 248 and 0 for 0xF800; the caller supplies blue.
    const uint16_t c = Win99Window::StrengthColour(percent);
    r = uint8_t((c >> 8) & 0xF8);
    g = uint8_t((c >> 3) & 0xFC);
}

// The share of the way from this level's experience to the next one's.
int ExperiencePercent(const Troop* t) {
    const int32_t level = t->OfficerValue(L::kLevel);
    const int32_t* table = GameParams().General_Level_up_Ref;
    // The level-up table is read at level - 1 and level, so only levels 1 to 29 have a span and
    // the others show 0%. With entries 100 and 300 at level 2 and 200 experience, the share is
    // (200 - 100) * 100 / 200 = 50, clamped to 0-100.
    if (level < 1 || level >= 30) return 0;
    const int32_t lower = table[level - 1], upper = table[level];
    int64_t value = t->OfficerValue(L::kExperience), span = upper;
    // A zero entry for the next level gives 0% before any division.
    if (upper == 0) return 0;
    if (lower != 0) {
        value -= lower;
        span -= lower;
    }
    return span > 0 ? int(std::clamp<int64_t>(value * 100 / span, 0, 100)) : 0;
}

bool Preparing() {
    return false;
}

// Picture indices 0 to 3 follow the table's order; a null table leaves nothing to draw, so the
// button is erased to its background instead of keeping its old picture.
void SetButtonImages(Button* b, GuiImage** table) {
    b->table = table;
    b->normalIndex = 0;
    b->pressedIndex = 1;
    b->hoverIndex = 2;
    b->disabledIndex = 3;
    if (!table) b->EraseToBackground();
}

// Where carried troop i stands in the 5 x 5 grid: the centre first, then outwards.
constexpr int8_t kCarryCells[25] = {12, 11, 13, 7,  17, 6, 8,  16, 18, 10, 14, 2, 22,
                                    1,  3,  21, 23, 5,  9, 15, 19, 0,  4,  20, 24};

} // namespace

// Thresholds are 50% and 25%: 60 gives RGB565 green, 30 yellow, 10 red.
uint16_t Win99Window::StrengthColour(int percent) {
    if (percent >= 50) return 0x07E0;
    if (percent >= 25) return 0xFFE0;
    return 0xF800;
}

// Items of 0 or less have no icon; others read the icon column of the item's record.
int32_t ItemIconNumber(int32_t item) {
    return item > 0 ? ItemColumn(item, kItemIcon) : 0;
}

// Icon n owns layout elements 4(n - 1) + 1 to 4(n - 1) + 4, so icon 1 takes elements 1-4 and icon
// 2 takes 5-8; element 0 is never handed out. Null comes back for a missing layout, an icon below
// 1, four slots running past kSlots, or an empty first slot.
GuiImage** IconTable(GuiLayout* layout, int32_t icon) {
    if (!layout || icon < 1) return nullptr;
    const int64_t first = 4 * (int64_t(icon) - 1) + 1;
    if (first + 3 >= GuiLayout::kSlots || !layout->elements[first]) return nullptr;
    return &layout->elements[first];
}

// Carried troop i's grid cell; the cell index of a troop is what its slot number (cell + 10) names.
int CarryCell(int i) {
    // Index 0 gives cell 12, the grid's middle (row 2, column 2), and index 1 gives 11 beside it;
    // indices outside 0-24 give -1.
    return i >= 0 && i < 25 ? kCarryCells[i] : -1;
}

// Fields 1 to 15 use the same number for the text slot, the font slot and the control, so the
// caller's TroopTexts must hold at least 16 of each.
void Win99Window::ShowTroopInfo(Troop* t, LinkList* controls, TroopTexts& x, bool full) {
    if (!t || !t->officer) return;
    // Only the owner's low three bits pick the banner colour, so owners 0 and 8 share the grey
    // entry.
    const auto& side = kSideColours[uint8_t(t->owner) & 7];
    ShowFieldColor(100, side[0], side[1], side[2], controls, 0, 0);
    const bool dim = Preparing() && t->OfficerValue(L::kMustAppear) == 0;
    const uint8_t grey = dim ? 150 : 255, blue = dim ? 150 : 200;
    // Keeping the string in x.texts leaves the returned pointer valid after the lambda returns,
    // until that slot is written again.
    const auto text = [&](int n, std::string value) -> const char* {
        x.texts[n] = std::move(value);
        return x.texts[n].c_str();
    };
    ShowFieldTextColored(text(1, std::string(t->officer->Name())), &x.fonts[1], controls, 1, 2, 18, 1, grey,
                         grey, blue);
    ShowFieldTextColored(text(2, Pick(kClassNames, 6, t->OfficerValue(L::kClass))), &x.fonts[2], controls, 2,
                         2, 18, 1, grey, grey, blue);
    ShowPortrait(t, controls, 3, 500);
    // A troop out of play shows only its name, class and portrait.
    if (OutOfPlay(t)) return;
    const int32_t level = t->OfficerValue(L::kLevel);
    // Levels below 10 get a leading zero: 7 becomes "07".
    std::string levelText = level < 10 ? "0" : "";
    levelText += std::to_string(level);
    ShowFieldTextColored(text(4, levelText), &x.fonts[4], controls, 4, 0, 18, 0, 248, 240, 250);
    const int exp = ExperiencePercent(t);
    ShowFieldColorText(exp, 210, 210, 210, text(5, std::to_string(exp) + "%"), &x.fonts[5], controls, 5, 0,
                       12);
    const int32_t hp = t->OfficerValue(L::kHp), maxHp = t->OfficerValue(L::kMaxHp);
    // Without a maximum there is no HP bar; the MP bar below is drawn anyway, at 0% through
    // Percent when its maximum is 0.
    if (maxHp > 0) {
        const int percent = Percent(hp, maxHp);
        uint8_t r = 0, g = 0;
        StrengthRgb(percent, r, g);
        ShowFieldColorText(percent, r, g, 0, text(6, std::to_string(hp) + "/" + std::to_string(maxHp)),
                           &x.fonts[6], controls, 6, 0, 12);
    }
    const int32_t mp = t->OfficerValue(L::kMp), maxMp = t->OfficerValue(L::kMaxMp);
    ShowFieldColorText(Percent(mp, maxMp), 0, 0, 255,
                       text(7, std::to_string(mp) + "/" + std::to_string(maxMp)), &x.fonts[7], controls, 7, 0,
                       12);
    const auto number = [&](int n, int32_t v) {
        ShowFieldText(text(n, std::to_string(v)), &x.fonts[n], controls, n, 0, 12);
    };
    number(8, t->OfficerValue(L::kAttack));
    number(9, t->OfficerValue(L::kDefence));
    // The short form stops after attack and defence.
    if (!full) return;
    number(10, t->OfficerValue(L::kStrength));
    number(11, t->OfficerValue(L::kIntelligence));
    number(12, t->OfficerValue(L::kPhysique));
    number(13, t->OfficerValue(L::kCharm));
    number(14, t->OfficerValue(L::kAgility));
    const int32_t loyalty = t->OfficerValue(L::kLoyalty);
    // Loyalty is shown as it is for the player's kingdom and reversed for any other owner: 30
    // shows as 70.
    number(15, t->owner == PlayerKingdom() ? loyalty : 100 - loyalty);
}

void Win99Window::ShowItemIcons(Troop* t, LinkList* controls, int firstId, bool beltOnly) {
    if (!t || !t->officer || OutOfPlay(t)) return;
    GuiLayout* icons = TheWin99 ? TheWin99->GetIconLayout() : nullptr;
    // Ids count from 0x400 + firstId at the first slot drawn, so with beltOnly slot 6 takes that
    // id and slots 6-9 take the next four.
    int id = 0x400 + firstId;
    for (int slot = beltOnly ? 6 : 0; slot < 10; ++slot, ++id) {
        auto* button = dynamic_cast<ToggleButton*>(Find(controls, id));
        if (!button) continue;
        // An empty slot, or an item whose icon has no pictures, yields a null table.
        GuiImage** table = IconTable(icons, ItemIconNumber(GetSlotItem(t, slot)));
        // An icon's pictures are normal, pressed, hover, disabled.
        button->table = table;
        button->normalIndex = 0;
        button->thirdIndex = 1;
        button->hoverIndex = 2;
        button->disabledIndex = 3;
        // The dragged picture is the icon's first one, none for an empty slot.
        button->dragImage = table ? table[0] : nullptr;
        button->Enable();
        // An emptied slot has no picture to draw over the old one.
        if (!table) EraseToParentBackground(button);
    }
}

void Win99Window::ShowSkillButtons(Troop* t, LinkList* controls, int firstId) {
    if (!t || OutOfPlay(t)) return;
    const int32_t cls = t->OfficerValue(L::kClass);
    // Only classes 1 to 5 have skill buttons.
    if (cls < 1 || cls > 5) return;
    GuiLayout* icons = TheWin99 ? TheWin99->GetSkillIconLayout() : nullptr;
    const bool forced = SkillLevelOverride() != 0;
    const bool busy = (t->flags & 0x40) || t->casting;
    for (int s = 0; s < 8; ++s) {
        auto* button = dynamic_cast<Button*>(Find(controls, 0x500 + firstId + s));
        if (!button) continue;
        const int32_t learned = SkillLevel(t, s);
        // An unlearned skill still shows its level-1 icon, and learned levels above 3 show level
        // 3.
        const int32_t level = learned < 1 ? 1 : std::min(learned, 3);
        const int32_t index = SkillIndex(cls, s, level);
        const int32_t state = SkillValue(index, kSkillState);
        const uint32_t bits = t->statusBits;
        bool allowed = learned >= 1 && !busy;
        bool special = false;
        // With status bit 0x40000 only skills of state 31 stay allowed, and otherwise with bit
        // 0x2000 only state 14; such a skill is special and skips the MP check below.
        if (bits & 0x40000) {
            allowed = allowed && state == 31;
            special = state == 31;
        } else if (bits & 0x2000) {
            allowed = allowed && state == 14;
            special = state == 14;
        }
        // Each of these four bits blocks one skill state, whatever the checks above allowed.
        if (((bits & 0x1000) && state == 13) || ((bits & 0x20000) && state == 20) ||
            ((bits & 0x100) && state == 9) || ((bits & 0x80) && state == 8))
            allowed = false;
        // A skill disabled in its record shows no icon and cannot be pressed.
        if (SkillValue(index, kSkillEnabled) == 0) {
            SetButtonImages(button, nullptr);
            DisableButton(button);
            continue;
        }
        // Icon numbers run 40 per level and 8 per class: level 2, class 3, skill 4 gives 40 + 16 +
        // 4 + 1 = 61.
        SetButtonImages(button, IconTable(icons, (level - 1) * 40 + (cls - 1) * 8 + s + 1));
        // Special skills and a nonzero level override skip the cost check; otherwise an MP value
        // below the skill's cost disables the button.
        if (allowed && !special && !forced && t->OfficerValue(L::kMp) < SkillValue(index, kSkillCost))
            allowed = false;
        if (allowed)
            EnableButton(button);
        else
            DisableButton(button);
    }
}

void Win99Window::ShowCarryGrid(Troop* t, GuiPanel* panel, LinkList* controls, Window* window, int first,
                                int frameLabel) {
    if (!t || !panel || OutOfPlay(t)) return;
    // The grid is built once, on the first call that finds no button at 0x400 + first, inside the
    // rectangle of the frame label.
    if (!Find(controls, 0x400 + first)) {
        Widget* frame = Find(controls, 0x200 + frameLabel);
        if (!frame) return;
        const Rect area = frame->rect;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c) {
                // Cells step 18 across and 12 down but are 20 wide and 30 tall, so neighbours
                // overlap; cell (r, c) gets id 0x400 + first + 5r + c.
                auto* cell = new ToggleButton(nullptr, 0,
                                              new Rect(area.left + 18 * c, area.top + 12 * r,
                                                       area.left + 20 + 18 * c, area.top + 30 + 12 * r),
                                              panel, window, 1);
                cell->id = int16_t(0x400 + first + 5 * r + c);
                cell->groupWord = 0x400;
                cell->Enable();
            }
    }
    // Every cell is emptied before the followers are laid out again, so troops that left do not
    // stay drawn.
    for (int cell = 0; cell < 25; ++cell)
        if (auto* b = dynamic_cast<ToggleButton*>(Find(controls, 0x400 + first + cell))) {
            b->table = nullptr;
            b->dragImage = nullptr;
            EraseToParentBackground(b);
        }
    GuiLayout* icons = TheWin99 ? TheWin99->GetIconLayout() : nullptr;
    if (t->followers) {
        int i = 0;
        // The list holds Troop pointers as integer values; follower i goes to cell CarryCell(i),
        // the centre first.
        for (uintptr_t v = t->followers->First(); v != 0; v = t->followers->Next(), ++i) {
            auto* b = dynamic_cast<ToggleButton*>(Find(controls, 0x400 + first + CarryCell(i)));
            if (!b) continue;
            const int32_t person = reinterpret_cast<Troop*>(v)->OfficerValue(L::kPersonNumber);
            b->table = IconTable(icons, person - 154);
            b->dragImage = b->table ? b->table[0] : nullptr;
            b->Enable();
        }
    }
    // One refresh of the 0x400 group redraws the grid after all its cells changed.
    panel->RefreshControl(0x400);
}

void Win99Window::ShowOrderCaption(Troop* t, LinkList* controls, std::string& text, FontRecord& font) {
    if (!t) return;
    auto* button = dynamic_cast<TextButton*>(Find(controls, 0x600));
    if (!button) return;
    // The caption has four lines built from four officer values, each a name from its table or
    // blank when out of range.
    text = Pick(kFormationNames, 8, t->OfficerValue(L::kFormation));
    text += "\n\xb6\xa1\xb6\x5a"; // 間距
    text += Pick(kSpacingNames, 3, t->OfficerValue(L::kSpacing));
    text += "\n\xad\xab"; // 重
    text += Pick(kEmphasisNames, 4, t->OfficerValue(L::kAiType));
    text += "\n";
    text += Pick(kRetreatNames, 3, t->OfficerValue(L::kRetreat));
    // Font and text live in the caller's storage, so the caption's text pointer stays valid after
    // this returns.
    font = FontRecord{184, 221, 241, 0, 12, text.c_str(), 3};
    button->SetCaption(&font, 0);
    button->ShowNormal();
}

void Win99Window::ShowPortrait(Troop* t, LinkList* controls, int n, int group) {
    auto* label = dynamic_cast<TextLabel*>(Find(controls, 0x200 + n));
    if (!label || !t || !t->officer) return;
    const int32_t person = t->OfficerValue(L::kPersonNumber);
    int32_t picture = t->OfficerValue(L::kPortrait);
    // A template for the person overrides the officer's own portrait; memcpy reads the four bytes
    // without assuming alignment.
    if (const uint8_t* tmpl = GeneralTemplate(person)) std::memcpy(&picture, tmpl + kPortraitColumn, 4);
    // Mode 1 for a troop with no HP; with flag 0x40 set, mode 1 when the owner equals the policy
    // value and 2 otherwise; a troop out of play is reset to 0.
    int mode = t->OfficerValue(L::kHp) < 1 ? 1 : 0;
    if (t->flags & 0x40) mode = t->owner == t->OfficerValue(L::kPolicy) ? 1 : 2;
    if (OutOfPlay(t)) mode = 0;
    // Group 0 picks background set 0 and any other group set 1.
    label->SetBackgroundPicture(group == 0 ? 0 : 1, picture);
    label->RestoreBackground(mode);
    label->SetTextColor(TextLabel::Picture);
    label->DrawText();
    label->visible = 1;
}
