/*
 * Scores the running stage's kingdoms after a battle and fills the record screen's rows with them.
 * The constructor sets the cursor, joins the draw list and runs Compute when a stage set exists.
 * Compute first moves the battle map's extra kingdoms into the stage's list. A first pass gives
 * each ordinary kingdom a swatch, seven tally columns and a score, tracking the best. A second
 * pass stars the best rows, names and draws every row and, in session play, shows merit and
 * uploads the local lobby record; in single play a won stage's campaign record is updated and the
 * records are written.
 */
#include "Program/BattleRecordScreen.h"

#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/HeldOfficers.h"
#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "Program/Startup.h"
#include "engine/SurfaceText.h"
#include "gui/GuiPanel.h"
#include "gui/MouseCursor.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// "功勳", "電腦"
const char MeritWord[] = "\xa5\x5c\xbe\xb1";
const char ComputerName[] = "\xb9\x71\xb8\xa3";

// Only nation kinds 0 and 1 get a row; Compute turns any other returned kingdom into kind 7 so
// that it is skipped here.
bool Listed(const Kingdom* k) {
    return k && (k->NationKind() == 0 || k->NationKind() == 1);
}

// The ruler's name from its general template, within the name column; empty when the number
// names no template.
std::string RulerName(int32_t person) {
    // A missing template gives an empty name, which the row then shows as is.
    const uint8_t* t = GeneralTemplate(person);
    if (!t) return std::string();
    const char* text = reinterpret_cast<const char*>(t + OfficerLayout::kName);
    // strnlen bounds the read to the name column, so a name filling every byte without a
    // terminator is still cut at kNameBytes.
    return std::string(text, strnlen(text, OfficerLayout::kNameBytes));
}

// A kingdom's win flag is its end in a network game: set on the winners by the end of the battle
// (the host's decision and the record that carries it to the others).
int32_t WinFlag(const Kingdom& k) {
    // Only a team result of exactly 1 counts as a win; every other value gives 0.
    return k.teamResult == 1 ? 1 : 0;
}

// Sums of counts a save may hold at any 32-bit value stay within the fields that show them.
int32_t Clamped(int64_t value) {
    // For example, a sum of 3,000,000,000 becomes 2,147,483,647 and one below INT32_MIN becomes
    // INT32_MIN.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

// Tallies 0, 1, 2, 3, 7, 8 and 9 add to the score and tallies 4, 5 and 6 take from it. For
// example, t[0] = 2, t[4] = 1 and a city value of 5 with all else zero give 24 - 12 + 5 = 17.
int32_t BattleScore(const int32_t t[10], int32_t cityValue) {
    // Tallies come from saves too: any 32-bit counts give a score the kingdom's 32-bit field holds.
    const int64_t score = 12 * int64_t{t[0]} + 8 * int64_t{t[1]} + 8 * int64_t{t[2]} + 2 * int64_t{t[3]} +
                          5 * int64_t{t[7]} + 5 * int64_t{t[8]} + 10 * int64_t{t[9]} + cityValue -
                          12 * int64_t{t[4]} - 8 * int64_t{t[5]} - t[6];
    // The 64-bit sum can leave the 32-bit range, so it is clamped rather than cast.
    return Clamped(score);
}

BattleRecordScreen::BattleRecordScreen(Widget* root, RecordSession* session)
    : ScreenWindow("Win42.gui", root, nullptr) {
    if (TheMouseCursor) TheMouseCursor->SetShape(1);
    AddToDrawList();
    // Without a stage set, rows stay empty and every score stays zero.
    if (Zu_StageSet* stage = CurrentStageSet()) Compute(*stage, session);
}

void BattleRecordScreen::OnControlClick(Widget* control, Point*) {
    // Only ids 0x100..0x1FF end the screen. The flag is set here, and the controller reads it to
    // close the screen.
    if (!control || (static_cast<int16_t>(control->id) & 0xFF00) != 0x100) return;
    if (TheGameController) TheGameController->recordScreenClosed = 1;
}

// Control 0x200 + k shows the number, with k = 11 * row + column; row 1, column 0 gives k = 14,
// control 0x20E. The player's row uses channels 255, 255, 0, a negative value in another row uses
// 255, 100, 0, and everything else is white.
void BattleRecordScreen::ShowNumber(int32_t value, int k, bool ownRow) {
    uint8_t g = 255, b = 255;
    if (ownRow) {
        b = 0;
    } else if (value < 0) {
        g = 100, b = 0;
    }
    labels.SetText(Control(0x200 + k), 255, g, b, 16, 1, std::to_string(value));
}

void BattleRecordScreen::ShowSwatch(int row, uint16_t colour) {
    // The row's first control holds the swatch: of its eleven controls, +1 is the star, +2 the
    // name, +3..+9 the columns and +10 the score.
    Widget* label = Control(0x200 + 11 * row);
    if (!label) return;
    const int w = label->rect.right - label->rect.left;
    const int h = label->rect.bottom - label->rect.top;
    // A label with no area gets no picture.
    if (w <= 0 || h <= 0) return;
    // Pixels outside the bar stay 0.
    std::vector<uint16_t> image(static_cast<size_t>(w) * h, 0);
    // A bar in rows 2..16 from column 2 to width - 3, with a black notch at columns 17 and 18;
    // a small label keeps what fits.
    for (int y = 2; y <= 16 && y < h; ++y)
        for (int x = 2; x <= w - 3; ++x)
            image[static_cast<size_t>(y) * w + x] = (x == 17 || x == 18) ? 0 : colour;
    labels.SetPicture(label, std::move(image), w, h);
    SetLabelTextColour(label, 255);
    DrawLabel(label);
}

// base is ten per player at the start. A win divides it among the slots that hold this player id,
// and the result is the merit. Any row given a non-zero winner count adds half of base /
// winnerCount, and game kind 3 doubles the total. For example, 4 players, a win, one slot and 2
// winners give 40 + 10 = 50, and 100 in kind 3.
int32_t BattleRecordScreen::Merit(const RecordSession* session, int32_t, int32_t win, int32_t winnerCount,
                                  const std::string& id) const {
    int32_t base = 10 * (session ? session->playersAtStart : 0);
    int32_t merit = 0;
    if (win && session) {
        const auto same = std::count(session->slotPlayerIds.begin(), session->slotPlayerIds.end(), id);
        // An id held by no slot leaves base whole.
        if (same != 0) base /= static_cast<int32_t>(same);
        merit = base;
    }
    // Integer division truncates: base 40 with 3 winners adds 13 / 2 = 6.
    if (winnerCount != 0) merit += (base / winnerCount) / 2;
    if (TheGameController && TheGameController->gameKind == 3) merit *= 2;
    return merit;
}

void BattleRecordScreen::Compute(Zu_StageSet& stage, RecordSession* session) {
    GameController* c = TheGameController;
    const int32_t gameKind = c ? c->gameKind : 0;
    const bool networked = c && c->networked;
    const Kingdom* player = stage.playerKingdom;

    // Kingdoms taken out of play come back into the list; they leave the battle map's list so that
    // one owner holds them.
    if (TheBattleMap) {
        // release() hands each kingdom to the stage's list so that only that list holds it. The
        // holders emptied by release are then cleared.
        for (auto& owned : TheBattleMap->extraKingdoms) {
            Kingdom* k = owned.release();
            if (!k) continue;
            if (k->NationKind() != 0 && k->NationKind() != 1) k->SetInt(KingdomLayout::kNationKind, 7);
            stage.kingdoms->Add(reinterpret_cast<uintptr_t>(k));
        }
        TheBattleMap->extraKingdoms.clear();
    }
    // The snapshot is taken after the additions, so the returned kingdoms are listed too.
    const std::vector<Kingdom*> kingdoms = ListValues<Kingdom>(*stage.kingdoms);

    // Index 0 prices kind-6 cities and indices 1..4 price kind-0 cities by scale; any other city
    // adds nothing.
    const int32_t* values = GameParams().placeScore;
    bestScore = 0;
    rows.clear();
    for (Kingdom* k : kingdoms) {
        if (!Listed(k)) continue;
        // r counts only listed kingdoms, so control ids follow the rows and not the list
        // positions.
        const int r = static_cast<int>(rows.size());
        Row row;
        row.kingdom = k;
        row.side = k->nationIndex;
        const int32_t units = OfficerUnitsHeld(*k, kingdoms, gameKind);
        const std::vector<City*> cities = ListValues<City>(k->cities);
        // The 64-bit sum keeps many cities from overflowing before the clamp.
        int64_t cityValue = 0;
        for (const City* city : cities) {
            if (city->Kind() == 0 && city->Scale() >= 1 && city->Scale() <= 4)
                cityValue += values[city->Scale()];
            else if (city->Kind() == 6)
                cityValue += values[0];
        }
        ShowSwatch(r, k->colour);
        const int32_t* t = k->tally;
        // The columns are the sum of tallies 0..2, tally 3, the sum of 7..9, the sum of 4..5,
        // tally 6, the units and the city count.
        const int32_t columns[7] = {
            Clamped(int64_t{t[0]} + t[1] + t[2]), t[3], Clamped(int64_t{t[7]} + t[8] + t[9]),
            Clamped(int64_t{t[4]} + t[5]),        t[6], units,
            static_cast<int32_t>(cities.size())};
        const bool own = k == player;
        for (int i = 0; i < 7; ++i) {
            row.columns[i] = columns[i];
            ShowNumber(columns[i], 11 * r + 3 + i, own);
        }
        row.score = BattleScore(t, Clamped(cityValue));
        // The score is also kept on the kingdom.
        k->score = row.score;
        if (own) playerScore = row.score;
        // In network play the player's own score is skipped here; the second pass writes it, with
        // merit, only in session play.
        if (!networked || !own) ShowNumber(row.score, 11 * r + 10, false);
        // bestScore starts at 0, so when every score is negative no row reaches it: scores -5 and
        // -3 leave bestScore 0 and winners 0.
        if (row.score > bestScore) bestScore = row.score;
        rows.push_back(row);
    }

    // Ties all count: scores 20, 20 and 5 give two winners.
    winners = 0;
    for (const Row& row : rows)
        if (row.score >= bestScore) ++winners;

    const bool sessionPlay = networked && session && !session->players.empty();
    for (size_t r = 0; r < rows.size(); ++r) {
        Row& row = rows[r];
        Kingdom* k = row.kingdom;
        const int b = 0x200 + 11 * static_cast<int>(r);
        // Each row at the best score is starred in its second control.
        if (row.score >= bestScore) {
            row.best = true;
            Widget* label = Control(b + 1);
            SetLabelTextColour(label, 150);
            labels.SetText(label, 255, 255, 0, 24, 2, "*");
        }
        // The first session player with the kingdom's nation index is the one named.
        const RecordPlayer* match = nullptr;
        if (session)
            for (const RecordPlayer& p : session->players)
                if (p.nationIndex == k->nationIndex) {
                    match = &p;
                    break;
                }
        const std::string ruler = RulerName(k->PersonNumber());
        if (!sessionPlay) {
            row.name = ruler;
        } else if (gameKind == 3 && c && c->unusedByte /* the team-naming flag */) {
            row.name = match ? match->name : ComputerName;
        } else {
            row.name = ruler;
            if (match) row.name += "/" + match->name;
        }
        // The name is drawn straight onto the panel surface, with colour 48 for the player's row
        // and 240 for others, and only when every piece exists.
        if (Widget* label = Control(b + 2); label && TheBig5Font && panel && panel->surface) {
            TheBig5Font->DrawSurfaceText(label->rect.left, label->rect.top, row.name.c_str(), panel->surface,
                                         k == player ? 48 : 240);
        }
        if (!sessionPlay) continue;
        // Only best rows pass the winner count, so only they share the extra half base.
        const int32_t w = row.score >= bestScore ? winners : 0;
        // Each matching player rewrites the same score label, so the last of them stays shown.
        for (const RecordPlayer& p : session->players) {
            if (p.nationIndex != k->nationIndex) continue;
            const int32_t merit = Merit(session, row.score, WinFlag(*k), w, p.playerId);
            const uint8_t g = row.score < 0 ? 100 : 255;
            const uint8_t bl = row.score < 0 ? 0 : 255;
            // With one player only the score shows. With more, the text is score, MeritWord, a
            // sign and the merit, so 17 with merit 50 shows 17, MeritWord, +50. A negative merit
            // carries its own minus.
            if (session->players.size() < 2) {
                labels.SetText(Control(b + 10), 255, g, bl, 16, 1, std::to_string(row.score));
            } else {
                labels.SetText(Control(b + 10), 255, g, bl, 16, 0,
                               std::to_string(row.score) + MeritWord + (merit >= 0 ? "+" : "") +
                                   std::to_string(merit));
            }
        }
        // Only the local kingdom's row uploads, and only with two or more players. The copy gains
        // one game, a win when flagged and the local id's merit; localRecord itself is left
        // unchanged.
        if (k == player && session->players.size() >= 2) {
            RecordLobbyEntry copy = session->localRecord;
            copy.games += 1;
            if (WinFlag(*k)) copy.wins += 1;
            copy.merit += Merit(session, row.score, WinFlag(*k), w, session->localPlayerId);
            if (session->upload) session->upload(copy);
        }
    }

    // The campaign record is kept only in single play with a controller.
    if (!c || networked) return;
    // Only a won stage with a record number in range is updated, and its best score only ever
    // rises.
    if (stage.result == 1 && c->campaignStage < StageRecordCount) {
        StageRecord& record = c->stageRecords[c->campaignStage];
        record.won = 1;
        record.actOption = c->actOption;
        if (TheScreenSettings) {
            record.year = TheScreenSettings->year;
            record.month = TheScreenSettings->month;
        }
        if (playerScore > record.bestScore) record.bestScore = playerScore;
    }
    // The records are written even when the stage was not won.
    c->WriteStageRecords();
}
