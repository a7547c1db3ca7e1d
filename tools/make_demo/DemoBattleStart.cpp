#include "DemoBattleStart.h"

#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/HelpTexts.h"
#include "Program/MainWindow.h"
#include "Program/Palettes.h"
#include "Program/ScreenSettings.h"
#include "Program/Startup.h"
#include "Program/StartupHooks.h"
#include "engine/AviClipManager.h"
#include "engine/AviSystem.h"
#include "engine/Blitter16.h"
#include "engine/DisplayDevice.h"
#include "engine/KeyedTable37.h"
#include "engine/NumberFont.h"
#include "engine/NumberTable.h"
#include "engine/ResourceStore.h"
#include "engine/SurfaceText.h"
#include "gui/GuiRoot.h"
#include "records/GameDataLoader.h"
#include "records/StageEditor.h"
#include "world/BattleMap.h"

bool StartDemoGame(std::string& error) {
    GameModeFlag = 1;
    TheScreenSettings = new ScreenSettings;
    TheScreenSettings->windowed = 0;
    BindSettingsHooks(*TheScreenSettings);
    // The window's record as the start-up leaves it: a frame message still marked pending by an
    // earlier game in this process would hold back this game's first one, and with it a read of
    // the clock, so the same seed would meet another time.
    AppWindow.window = nullptr;
    AppWindow.timerId = 0;
    AppWindow.FramePending = 0;
    AppWindow.TimerRate = 0;
    if (!SetupDisplay()) return error = "no display", false;
    // The skill movies draw into the back surface, as the start-up hands it to them.
    TheAviSystem.SetTarget(GetDirectDraw(), GetBackSurface(), nullptr);
    TheAviClipManager.OpenOverlays();
    LoadPalettes();
    TheKeyedTable37 = new KeyedTable37;
    TheScreenSettings->calendarPeriod = GameParams().CalendarPeriod();
    LoadGameParameters("Cg001.wz", &TheScreenSettings->calendarPeriod);
    LoadHelpMessages();
    TheResourceStore = new ResourceStore;
    BindStoreHooks(*TheResourceStore);
    TheNumberTable = new NumberTable;
    FramePeriodMs = NumberTableValues[89];
    TheGuiRoot = new GuiRoot;
    TheBlitter16 = new Blitter16;
    TheGameController = new GameController;
    BindControllerHooks(*TheGameController);
    TheResourceStore->LoadKingdomCells();
    TheStageEditor = new StageEditor;
    TheBattleMap = new BattleMap;
    std::string damaged;
    if (LoadGameData(TheBattleMap->scenario, &damaged) == kGameDataDamaged)
        return error = "damaged " + damaged, false;
    TheResourceStore->battleMap = TheBattleMap;
    TheResourceStore->controller = TheGameController;
    TheGameController->worldRunning = 1;
    TheGameController->developerKeys = 0;
    TheBig5Font = new Big5BitmapFont;
    TheNumberFont = new NumberFont;
    StartupState = 2;
    ActiveFlag = 1;
    return true;
}
