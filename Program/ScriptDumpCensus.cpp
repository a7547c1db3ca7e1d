#include "Program/ScriptDumpCensus.h"

#include "Program/AutoplaySlots.h"
#include "Program/BattleRecordScreen.h"
#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "Program/ScriptPoints.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "gui/GuiPanel.h"
#include "gui/MouseCursor.h"
#include "gui/RootWidget.h"
#include "gui/Window.h"
#include "platform/Files.h"
#include "platform/MessageBoxState.h"
#include "platform/ScriptMarks.h"
#include "platform/Time.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "windows/WindowHosts.h"
#include "windows/city/SubCastlePanels.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win98Window.h"
#include "windows/main/Win01Window.h"
#include "windows/unit/UnitDrag.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win07Window.h"
#include "windows/unit/Win29Window.h"
#include "windows/unit/Win32Window.h"
#include "windows/unit/Win34Window.h"
#include "world/BattleMap.h"
#include "world/MapView.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <mutex>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

std::string ClassName(const Window* w) {
    if (!w) return "-";
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(*w).name();
    std::free(name);
    return out;
}

// The side panels the locks and the command modes switch: main, unit and city panels.
std::vector<const GuiPanel*> SidePanels() {
    std::vector<const GuiPanel*> out;
    if (const Win01Window* main = MainPanel()) out.insert(out.end(), {main->menuPanel, main->chatPanel});
    if (const Win05Window* units = UnitPanel()) {
        out.push_back(units->panel);
        if (units->equipmentPage) out.push_back(units->equipmentPage->panel);
        if (units->corpsPage) out.push_back(units->corpsPage->panel);
        if (units->skillsPage) out.push_back(units->skillsPage->panel);
        if (units->beltPage) out.push_back(units->beltPage->panel);
    }
    if (TheWin98) {
        if (TheWin98->command) out.push_back(TheWin98->command->view);
        if (TheWin98->marketPanel) out.push_back(TheWin98->marketPanel->view);
        if (TheWin98->postPanel) out.push_back(TheWin98->postPanel->view);
    }
    return out;
}

// What holds the player's input: the player's side, the keep a script clicks and the open city, the map
// area's and the main panel's enable words, the cursor's lock, the control holding the pointer, the side
// panels greyed or locked, the command mode, a building carried and the modal word.
std::string InputHolds(const GameController& c) {
    std::ostringstream out;
    const City* keep = ScriptKeep();
    const MapView* view = c.gameScreen;
    const Win01Window* main = MainPanel();
    int greyed = 0, locked = 0;
    for (const GuiPanel* p : SidePanels())
        if (p) {
            greyed += p->greyed != 0;
            locked += p->enabled == 0;
        }
    const Widget* held = TheMouseCursor ? TheMouseCursor->captured : nullptr;
    out << " player " << PlayerKingdom() << " keep " << (keep ? keep->id : 0) << " city "
        << (c.selectedCity ? c.selectedCity->id : 0) << " maparea "
        << (view && view->panel ? int(view->panel->enabled) : -1) << " menu "
        << (main && main->menuPanel ? int(main->menuPanel->enabled) : -1) << " cursorlock "
        << (TheMouseCursor ? int(TheMouseCursor->inputLocked) : -1) << " capture "
        << (held ? ClassName(held->listener) : std::string("-")) << " greyed " << greyed << " locked "
        << locked << " command " << (view ? int(view->commandMode) : -1) << " placing "
        << (view ? int(view->placingBuilding) : -1) << " busy "
        << (TheScreenSettings ? int(TheScreenSettings->busyState.load()) : -1) << " paused "
        << int(c.pauseScreen.load() != 0) << " drag " << int(TheMouseCursor && TheMouseCursor->image)
        << " dragfrom " << (UnitDragSource ? ClassName(UnitDragSource) : std::string("-"));
    return out.str();
}

// The windows whose panels hang on the root, front-most first, each by its class ("~" before a
// hidden one): what stands on the screen, and what a battle that has ended left behind.
std::string RootWindows() {
    std::string out = "windows";
    LinkList* children = TheRootWidget ? TheRootWidget->children : nullptr;
    for (int i = 0; children && i < children->GetCount(); ++i) {
        const auto* w = reinterpret_cast<const Widget*>(children->GetAt(i));
        if (!w) continue;
        out += w->visible ? " " : " ~";
        if (!w->listener) {
            out += "-";
            continue;
        }
        out += ClassName(w->listener);
    }
    return out;
}

void WriteCensusBeside(const char* file) {
    const std::string name = std::string(file) + ".txt";
    std::ostringstream out;
    const GameController* c = TheGameController;
    out << "mode " << (c ? int(c->mode) : -1) << " scene " << (c ? int(c->scene) : -1) << " running "
        << (c ? int(c->running) : -1) << " result " << platform::ScriptMark("result");
    // The game's clock, read without moving it: two runs of one script must agree on it to the
    // millisecond, or a draw that looks at the seconds parts them later.
    out << " clock " << platform::PeekTime();
    // The battle's date as its panel shows it, the days its stage has counted and the frames of the
    // day under way: whether the battle's time moves, whatever keeps the game running.
    if (const ScreenSettings* s = TheScreenSettings)
        out << " date " << s->year << "-" << s->month << "-" << s->day << " days "
            << (CurrentStageSet() ? CurrentStageSet()->daysElapsed : -1) << " daystep "
            << s->calendarStepFrames;
    if (c) {
        // The view's corner and the hot-key groups in use, members by unit id.
        out << " view " << c->viewLeft << " " << c->viewTop << " group " << int(c->currentGroup) << " groups";
        for (int g = 0; g < 10; ++g) {
            if (!c->groups[g] || c->groups[g]->GetCount() == 0) continue;
            out << " g" << g << ":";
            const char* comma = "";
            for (Troop* t : ListValues<Troop>(*c->groups[g])) {
                out << comma << t->UnitId();
                comma = ",";
            }
        }
        out << InputHolds(*c);
    }
    out << " selected";
    if (c && c->selection)
        for (Troop* t : ListValues<Troop>(*c->selection))
            out << " " << t->UnitId();
    // The message box standing in the editor's window: what the program says there.
    if (platform::ScriptMark("box") == 1) {
        platform::MessageBoxState& boxes = platform::MessageBoxes();
        std::lock_guard lock(boxes.lock);
        if (!boxes.shown.empty())
            out << "\nbox " << boxes.shown.back().caption << ": " << boxes.shown.back().text;
    }
    out << "\n" << RootWindows();
    // The record screen's rows: each kingdom's side, its seven columns and its score.
    if (c && c->recordScreen) {
        out << "\nrecord";
        for (const BattleRecordScreen::Row& row : c->recordScreen->rows) {
            out << " " << row.side << ":";
            for (int32_t column : row.columns)
                out << column << ",";
            out << row.score;
        }
    }
    out << "\n" << WorldCensus(true);
    const std::string text = out.str();
    if (!platform::WriteFileAtomicAt(name, text.data(), text.size()))
        std::fprintf(stderr, "KARDOL_INPUT: the census \"%s\" could not be written\n", name.c_str());
}

} // namespace

void InstallScriptDumpCensus() {
    platform::SetScriptDumpHook(WriteCensusBeside);
}
