// The demo battle in a real window larger than the game's 800 x 600 screen, as a person plays it:
// the pointer's moves and presses arrive as the window's own events at window coordinates, and
// the platform layer brings them to the main window's procedure. What a person points at on the
// scaled picture is what the game picks.
#include "DemoBattlePlay.h"
#include "DemoUnitItems.h"

#include "Program/ScreenControls.h"
#include "gui/GuiLayout.h"
#include "gui/MouseCursor.h"
#include "platform/Present.h"
#include "platform/Surface.h"
#include "platform/Window.h"
#include "records/City.h"
#include "records/ItemRecord.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "tests/support/seams/MessageQueueSeams.h"
#include "tests/support/seams/PresentSeams.h"
#include "tests/support/seams/WindowSeams.h"
#include "troops/Troop.h"
#include "windows/WindowHosts.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win98Window.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win07Window.h"
#include "windows/unit/Win34Window.h"
#include "windows/unit/Win99Window.h"
#include "world/BattleMap.h"
#include "world/MapObject.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using namespace platform;

struct WindowSize {
    int width, height;
};

class ScaledWindowPointer : public DemoBattlePlay, public ::testing::WithParamInterface<WindowSize> {
protected:
    void SetUp() override {
        DemoBattlePlay::SetUp();
        if (HasFatalFailure()) return;
        ::setenv("KARDOL_HEADLESS", "0", 1);
        ResetPresenterForTest();
        WNDCLASSA wc;
        wc.lpfnWndProc = MainWndProc;
        wc.lpszClassName = "KardolScaledWindow";
        ASSERT_NE(RegisterClassA(&wc), 0);
        window = CreateWindowExA(0, wc.lpszClassName, "Kardol", 0, 0, 0, GetParam().width, GetParam().height,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        sdl = static_cast<SDL_Window*>(SdlWindowOf(window));
        ASSERT_NE(sdl, nullptr) << "no window from the SDL video driver";
        ShowWindow(window, 1);
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl, &w, &h);
        ASSERT_EQ(w, GetParam().width);
        ASSERT_EQ(h, GetParam().height);
        Frames(2); // the first frames set the picture's scale in the window
        routed = true;
    }
    void TearDown() override {
        DemoBattlePlay::TearDown();
        ResetPresenterForTest();
        ResetWindowsForTest();
        ResetMessageQueue();
        ::setenv("KARDOL_HEADLESS", "1", 1);
    }

    // The month-long battle: no side can win it before the month is out, so the pointer's long
    // walks round the window's edges never meet its end.
    int StageNumber() const override { return 2; }
    void Frame() override {
        DemoBattlePlay::Frame();
        if (routed) Deliver();
    }
    // The game point (x, y) as the window shows it: scaled, and centred where the window's shape
    // differs from the game's.
    void Pointer(UINT message, int x, int y) override {
        if (!routed) return DemoBattlePlay::Pointer(message, x, y);
        const double scale = std::min(GetParam().width / 800.0, GetParam().height / 600.0);
        const int left = (GetParam().width - int(800 * scale)) / 2;
        const int top = (GetParam().height - int(600 * scale)) / 2;
        const int wx = left + int((x + 0.5) * scale), wy = top + int((y + 0.5) * scale);
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(sdl);
        e.motion.x = wx;
        e.motion.y = wy;
        SDL_PushEvent(&e);
        if (message != WM_MOUSEMOVE) {
            SDL_Event b{};
            const bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
            b.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            b.button.windowID = e.motion.windowID;
            b.button.button =
                message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
            b.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            b.button.clicks = 1;
            b.button.x = wx;
            b.button.y = wy;
            SDL_PushEvent(&b);
        }
        Deliver();
    }
    // A move of the pointer to the window pixel (wx, wy), wherever the picture lies in the window.
    void WindowPointer(int wx, int wy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(sdl);
        e.motion.x = wx;
        e.motion.y = wy;
        SDL_PushEvent(&e);
        Deliver();
    }
    // The view origin a few frames after the pointer came to rest at the window pixel.
    std::pair<int, int> ViewAfterRestingAt(int wx, int wy) {
        const MapView* v = TheGameController->gameScreen;
        WindowPointer(wx, wy);
        Frames(40);
        return {v->viewX, v->viewY};
    }

    // The window's events, through the platform layer, to the main window's procedure.
    void Deliver() {
        PumpWindowEvents();
        MSG m;
        while (PeekMessage(&m, window, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
    }

    // The troop's picture in the game screen.
    static bool Covers(const Troop* t, int x, int y) {
        const auto [cx, cy] = OnScreen(t);
        return std::abs(x - cx) * 2 < t->frameGeometry[2] && std::abs(y - cy) * 2 < t->frameGeometry[3];
    }
    // The side's generals drawn in the open part of the map view (clear of the panels), each with
    // no other troop's picture over the middle of his own.
    static std::vector<Troop*> PlainlyDrawn(int side) {
        std::vector<Troop*> all;
        for (int s = 0; s <= 8; ++s)
            for (Troop* t : Units(s, false))
                all.push_back(t);
        std::vector<Troop*> out;
        for (Troop* t : Generals(side)) {
            const auto [x, y] = OnScreen(t);
            if (x < 160 || x > 580 || y < 40 || y > 420 || t->IsGone()) continue;
            bool covered = false;
            for (Troop* o : all)
                covered = covered || (o != t && Covers(o, x, y));
            if (!covered) out.push_back(t);
        }
        return out;
    }

    // A point of ground in view with no troop within a box's reach of it; (-1, -1) when there is none.
    static std::pair<int, int> EmptyGround() {
        for (int y = 80; y <= 360; y += 20)
            for (int x = 200; x <= 560; x += 20) {
                bool clear = true;
                for (int s = 0; s <= 8; ++s)
                    for (Troop* t : Units(s, false)) {
                        const auto [tx, ty] = OnScreen(t);
                        clear = clear && (std::abs(tx - x) > 100 || std::abs(ty - y) > 120);
                    }
                if (clear) return {x, y};
            }
        return {-1, -1};
    }
    // The window's focus taken by another window, or given back, as the desktop reports it.
    void Focus(bool gained) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(sdl);
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&e);
        Deliver();
    }

    // The view's origin and the controller's view rectangle put at (x0, y0) at once.
    static void SetView(int x0, int y0) {
        GameController& c = *TheGameController;
        c.gameScreen->SetViewOrigin(x0, y0);
        c.viewLeft = x0;
        c.viewRight = x0 + MapView::kViewColumns;
        c.viewTop = y0;
        c.viewBottom = y0 + MapView::kViewRows;
    }
    // The side's first city.
    static City* FirstCity(int side) {
        Zu_StageSet* stage = CurrentStageSet();
        for (uintptr_t k = stage->kingdoms->First(); k != 0; k = stage->kingdoms->Next()) {
            Kingdom* kingdom = reinterpret_cast<Kingdom*>(k);
            if (kingdom->nationIndex == side && kingdom->cities.GetCount() > 0)
                return reinterpret_cast<City*>(kingdom->cities.GetAt(0));
        }
        return nullptr;
    }
    // A point of the game screen on the city's own ground, clear of the panels and of every
    // troop's picture, with the view on the city; (-1, -1) when there is none.
    std::pair<int, int> CityGround(const City* city) {
        MapView* v = TheGameController->gameScreen;
        const int x0 = std::clamp(city->CellX() - 10, v->scrollMinX, v->scrollMaxX);
        const int y0 = std::clamp(city->CellY() - 10, v->scrollMinY, v->scrollMaxY) & ~1;
        SetView(x0, y0);
        Frames(2);
        std::vector<Troop*> all;
        for (int s = 0; s <= 8; ++s)
            for (Troop* t : Units(s, false))
                all.push_back(t);
        for (int y = city->CellY(); y < city->CellY() + 24; ++y)
            for (int x = city->CellX() - 6; x <= city->CellX() + 6; ++x) {
                const MapCell* cell = TheBattleMap->CellAt(x, y);
                if (!cell || cell->cityId != city->id) continue;
                // A cell's middle: odd rows sit half a cell to the right of even ones.
                const int px = (x - v->viewX) * 40 + (y % 2 ? 20 : 0), py = (y - v->viewY) * 10;
                if (px < 160 || px > 580 || py < 40 || py > 420) continue;
                bool covered = false;
                for (Troop* t : all)
                    covered = covered || (!t->IsGone() &&
                                          std::abs(t->pixelX + t->frameGeometry[0] + t->frameGeometry[2] / 2 -
                                                   v->viewX * 40 - px) < t->frameGeometry[2] &&
                                          std::abs(t->pixelY + t->frameGeometry[1] + t->frameGeometry[3] / 2 -
                                                   v->viewY * 10 - py) < t->frameGeometry[3]);
                if (!covered) return {px, py};
            }
        return {-1, -1};
    }

    HWND window = nullptr;
    SDL_Window* sdl = nullptr;
    bool routed = false;
};

// A click on each of the player's generals drawn on the scaled picture selects that general and
// no other, with the bands of both sides standing close; a box around a general selects him; a
// box over empty ground leaves nothing selected.
TEST_P(ScaledWindowPointer, ClickAndBoxPickTheTroopsDrawnUnderThePointer) {
    const int player = CurrentStageSet()->playerSide;
    const std::vector<Troop*> generals = Generals(player);
    ASSERT_FALSE(generals.empty());
    TheGameController->CentreViewOnTroop(generals.front(), false);
    Frames(2);
    const std::vector<Troop*> drawn = PlainlyDrawn(player);
    ASSERT_FALSE(drawn.empty());
    for (Troop* t : drawn) {
        const auto [x, y] = OnScreen(t);
        Click(x, y);
        EXPECT_EQ(Selected(), std::vector<Troop*>{t}) << "clicked at " << x << "," << y;
    }

    Troop* general = generals.front();
    BoxAround(general);
    EXPECT_EQ(Selected(), std::vector<Troop*>{general});

    const auto [gx, gy] = EmptyGround();
    ASSERT_GE(gx, 0) << "no empty ground in view";
    Drag(gx - 20, gy - 20, gx + 20, gy + 20);
    EXPECT_TRUE(Selected().empty());
}

// A right click on the ground walks the selected general there over the following frames; a
// right click on an enemy sends him at that enemy.
TEST_P(ScaledWindowPointer, RightClickMovesToTheGroundAndAttacksTheEnemyPointedAt) {
    Troop* general = nullptr;
    ASSERT_NO_FATAL_FAILURE(PickFirstGeneral(&general));

    const auto [x, y] = OnScreen(general);
    const int startY = general->cellY;
    Click(x, y - 6 * 20, WM_RBUTTONDOWN, WM_RBUTTONUP);
    for (int step = 0; step < 30 && general->cellY > startY - 3; ++step)
        Frames(20);
    EXPECT_LE(general->cellY, startY - 3) << "the general did not walk up the map";

    const int player = CurrentStageSet()->playerSide;
    Troop* foe = nullptr;
    for (int side = 1; side <= 8 && !foe; ++side)
        if (side != player)
            for (Troop* g : Generals(side))
                if (!foe && !g->IsGone()) foe = g;
    ASSERT_NE(foe, nullptr);
    TheGameController->CentreViewOnTroop(foe, false);
    Frames(2);
    const auto [fx, fy] = OnScreen(foe);
    ASSERT_TRUE(fx > 0 && fx < 640 && fy > 0 && fy < 520) << fx << "," << fy;
    Click(fx, fy, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_EQ(general->targetTroop, foe);
    // The foe may walk on, and another may engage the general on the way: he heads for where the
    // foe stood when he was pointed at.
    const int foeX = foe->cellX, foeY = foe->cellY;
    const auto distance = [&] { return std::abs(general->cellX - foeX) + std::abs(general->cellY - foeY); };
    const int before = distance();
    Frames(200);
    EXPECT_LT(distance(), before);
}

// The pointer pushed against each edge and corner of the window scrolls the view that way, and
// brought back into the middle stops it; in a letterboxed window the edge is the window's own
// edge, past the black band.
TEST_P(ScaledWindowPointer, PointerAtTheWindowsEdgeScrollsTheView) {
    GameController& c = *TheGameController;
    MapView* v = c.gameScreen;
    const int W = GetParam().width, H = GetParam().height;
    struct Edge {
        const char* name;
        int wx, wy, dx, dy;
    };
    const Edge edges[] = {
        {"left", 0, H / 2, -1, 0},      {"right", W - 1, H / 2, 1, 0},
        {"top", W / 2, 0, 0, -1},       {"bottom", W / 2, H - 1, 0, 1},
        {"top left", 0, 0, -1, -1},     {"bottom right", W - 1, H - 1, 1, 1},
        {"top right", W - 1, 0, 1, -1}, {"bottom left", 0, H - 1, -1, 1},
    };
    const auto sign = [](int d) { return (d > 0) - (d < 0); };
    for (const Edge& e : edges) {
        // From the middle of the map, where every way is open.
        const int x0 = (v->scrollMinX + v->scrollMaxX) / 2, y0 = ((v->scrollMinY + v->scrollMaxY) / 2) & ~1;
        WindowPointer(W / 2, H / 2);
        Frames(8);
        SetView(x0, y0);
        Frames(4);
        const auto [x1, y1] = ViewAfterRestingAt(e.wx, e.wy);
        EXPECT_EQ(sign(x1 - x0), e.dx) << e.name << ": view x " << x0 << " -> " << x1;
        EXPECT_EQ(sign(y1 - y0), e.dy) << e.name << ": view y " << y0 << " -> " << y1;
        const auto [x2, y2] = ViewAfterRestingAt(W / 2, H / 2);
        const auto [x3, y3] = ViewAfterRestingAt(W / 2, H / 2);
        EXPECT_EQ(std::make_pair(x2, y2), std::make_pair(x3, y3))
            << e.name << ": still scrolling in the middle";
    }
}

// A left click on the minimap's picture centres the view on that spot; holding the button and
// dragging across the picture keeps the view following the pointer; a right click there sends
// the selected general to that spot.
TEST_P(ScaledWindowPointer, MinimapClickAndDragMoveTheViewAndRightClickSendsTheSelection) {
    GameController& c = *TheGameController;
    const MapView* v = c.gameScreen;
    ASSERT_GT(v->minimapWidth, 8);
    ASSERT_GT(v->minimapHeight, 8);
    const int left = c.minimapAreaX + 25 + v->minimapLeft, top = c.minimapAreaY + 27 + v->minimapTop;
    // The view origin a click at the minimap point (px, py) asks for.
    const auto expected = [&](int px, int py) {
        const int cx = (px - left) * v->mapWidth / v->minimapWidth;
        const int cy = (py - top) * v->mapHeight / v->minimapHeight;
        return std::make_pair(std::clamp(cx - 10, 0, v->mapWidth - MapView::kViewColumns),
                              std::clamp(cy - 28, 0, v->mapHeight - MapView::kViewRows) & ~1);
    };
    const auto view = [&] { return std::make_pair(v->viewX, v->viewY); };
    const int px[] = {left + 2, left + v->minimapWidth - 3, left + v->minimapWidth / 2};
    const int py[] = {top + v->minimapHeight - 3, top + 2, top + v->minimapHeight / 2};
    for (int i = 0; i < 3; ++i) {
        Click(px[i], py[i]);
        Frames(4);
        EXPECT_EQ(view(), expected(px[i], py[i])) << "click at " << px[i] << "," << py[i];
    }

    // A drag from the top left to the bottom right of the picture.
    Pointer(WM_MOUSEMOVE, px[0], py[1]);
    Frames(12);
    Pointer(WM_LBUTTONDOWN, px[0], py[1]);
    Frames(4);
    Pointer(WM_MOUSEMOVE, px[2], py[2]);
    Frames(4);
    EXPECT_EQ(view(), expected(px[2], py[2])) << "the view did not follow the drag";
    Pointer(WM_MOUSEMOVE, px[1], py[0]);
    Frames(4);
    EXPECT_EQ(view(), expected(px[1], py[0])) << "the view did not follow the drag";
    Pointer(WM_LBUTTONUP, px[1], py[0]);

    const int player = CurrentStageSet()->playerSide;
    Troop* general = Generals(player).front();
    c.CentreViewOnTroop(general, false);
    Frames(2);
    BoxAround(general);
    ASSERT_EQ(Selected().front(), general);
    // The minimap spot a third of the map away from the general.
    const int tx =
        general->cellX > v->mapWidth / 2 ? left + v->minimapWidth / 6 : left + v->minimapWidth * 5 / 6;
    const int ty = top + v->minimapHeight / 2;
    const int targetX = (tx - left) * v->mapWidth / v->minimapWidth;
    const int startDistance = std::abs(general->cellX - targetX);
    Click(tx, ty, WM_RBUTTONDOWN, WM_RBUTTONUP);
    Frames(300);
    EXPECT_LT(std::abs(general->cellX - targetX), startDistance - 3) << "the general did not set off";
}

// A click on the ground of the player's city opens its status bar and command panel; a click on
// an enemy city closes them and opens nothing of the enemy's, whichever came first.
TEST_P(ScaledWindowPointer, ClickOnTheOwnCityOpensItsPanelsAndOnAnEnemyCityClosesThem) {
    const int player = CurrentStageSet()->playerSide;
    City* own = FirstCity(player);
    City* enemy = nullptr;
    for (int side = 1; side <= 8 && !enemy; ++side)
        if (side != player) enemy = FirstCity(side);
    ASSERT_TRUE(own && enemy);
    const auto commandOpen = [] { return TheWin98 && TheWin98->command && TheWin98->command->IsOpen(); };
    for (City* city : {enemy, own, enemy, own}) {
        const bool mine = city == own;
        SCOPED_TRACE(mine ? "own city" : "enemy city");
        const auto [x, y] = CityGround(city);
        ASSERT_GE(x, 0) << "no open ground of the city in view";
        Click(x, y);
        Frames(2);
        EXPECT_EQ(TheGameController->selectedCity, mine ? own : nullptr) << "clicked at " << x << "," << y;
        EXPECT_EQ(commandOpen(), mine);
        if (mine) EXPECT_TRUE(TheWin98->statusBar && TheWin98->statusBar->Shown());
    }
}

// The left button let go while another window has the focus is let go in the game too: a box begun
// on the ground does not follow the pointer once the focus is back, and the next click picks the
// general it points at instead of ending that box.
TEST_P(ScaledWindowPointer, AButtonReleasedWhileAnotherWindowHasTheFocusIsReleasedInTheGame) {
    const int player = CurrentStageSet()->playerSide;
    const std::vector<Troop*> generals = Generals(player);
    ASSERT_FALSE(generals.empty());
    TheGameController->CentreViewOnTroop(generals.front(), false);
    Frames(2);
    const std::vector<Troop*> drawn = PlainlyDrawn(player);
    ASSERT_FALSE(drawn.empty());
    const auto [gx, gy] = EmptyGround();
    ASSERT_GE(gx, 0) << "no empty ground in view";
    GameController& c = *TheGameController;

    Pointer(WM_LBUTTONDOWN, gx, gy);
    Frames(1);
    Pointer(WM_MOUSEMOVE, gx + 30, gy + 30);
    Frames(1);
    ASSERT_EQ(c.dragging, 1) << "no box begun on the ground";
    // The button goes up in the other window: this one hears nothing of it.
    Focus(false);
    Frames(2);
    Focus(true);
    Pointer(WM_MOUSEMOVE, gx + 60, gy + 50);
    Frames(2);
    EXPECT_EQ(c.dragging, 0) << "the box follows the pointer";
    EXPECT_EQ(c.leftHeld, 0) << "the game still holds the left button";

    Troop* general = drawn.front();
    const auto [x, y] = OnScreen(general);
    Click(x, y);
    EXPECT_EQ(Selected(), std::vector<Troop*>{general}) << "the click went to the old box";
}

INSTANTIATE_TEST_SUITE_P(Windows, ScaledWindowPointer,
                         ::testing::Values(WindowSize{1024, 768}, WindowSize{1600, 1200},
                                           WindowSize{1280, 768}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// The unit pages' item drags in the scaled window: pressed on a slot, dragged and let go, through
// the window's own events. Each drag ends with the cursor's picture gone, and a slot the item left
// shows it no more.
class ScaledWindowUnitDrag : public ScaledWindowPointer {
protected:
    ScaledWindowUnitDrag() { unitWindows = true; }
};

TEST_P(ScaledWindowUnitDrag, AnItemDraggedOffASlotLeavesItAndTheCursorLetsItGo) {
    constexpr uint32_t kIconColumn = 24; // "圖對應"
    constexpr int kMap = -1;
    Troop* zhao = nullptr;
    for (Troop* t : Generals(CurrentStageSet()->playerSide))
        if (t->officer->Name() == "Zhao Feng") zhao = t;
    ASSERT_NE(zhao, nullptr);
    const auto slot = [&](int n) { return zhao->officer->Get(OfficerLayout::kWeapon + 4 * uint32_t(n)); };
    const int32_t charm = slot(3);
    ASSERT_NE(charm, 0);
    ASSERT_EQ(slot(6), demounititems::kPotion);
    GuiLayout* icons = TheWin99->GetIconLayout();
    ASSERT_NE(icons, nullptr);

    struct Case {
        const char* name;
        bool beltPage;    // else the equipment page
        int from, to;     // control ids on the page; kMap for the ground beside the general
        int emptied;      // the general's slot the item left
        int filled, item; // and the slot it went to, or -1
        bool onMap;
    };
    const Case cases[] = {
        {"potion from the belt page onto the map", true, 0x400, kMap, 6, -1, 0, true},
        {"charm from the boots slot into the belt", false, 0x403, 0x407, 3, 6, charm, false},
        {"charm from the belt back onto the weapon slot, which sends it to the boots", false, 0x406, 0x400, 6,
         3, charm, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TheGameController->CentreViewOnTroop(zhao, false);
        Frames(2);
        BoxAround(zhao);
        Frames(4);
        Win05Window* panel = UnitPanel();
        ASSERT_TRUE(panel && panel->Shown());
        ASSERT_EQ(panel->RowTroop(0), zhao);
        const auto middle = [](const Rect& r) {
            return std::make_pair((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        };
        Widget* source = nullptr;
        Widget* target = nullptr;
        if (k.beltPage) {
            if (!panel->beltPage->Shown()) {
                const auto [bx, by] = middle(ScreenRect(FindScreenControl(panel->controls, 0x102)));
                Click(bx, by);
            }
            ASSERT_TRUE(panel->beltPage->Shown());
            source = FindScreenControl(panel->beltPage->rowControls[0], k.from);
        } else {
            const auto [ex, ey] = middle(ScreenRect(FindScreenControl(panel->controls, 0x104)));
            Click(ex, ey, WM_RBUTTONDOWN, WM_RBUTTONUP);
            ASSERT_EQ(panel->equipmentPage->GetShownTroop(), zhao);
            source = FindScreenControl(panel->equipmentPage->controls, k.from);
            target = FindScreenControl(panel->equipmentPage->controls, k.to);
            ASSERT_NE(target, nullptr);
        }
        ASSERT_NE(source, nullptr);
        Frames(2);
        const int32_t moved = slot(k.emptied);
        ASSERT_NE(moved, 0);
        const GuiImage* picture = icons->elements[4 * (ItemColumn(moved, kIconColumn) - 1) + 1];
        ASSERT_TRUE(picture && picture->surface);
        // The slot's own picture as the page draws it, before and after.
        const auto shown = [&] {
            return source->parent->surface->PixelAt(source->rect.left + 3, source->rect.top + 3) ==
                   picture->surface->PixelAt(3, 3);
        };
        ASSERT_TRUE(shown());
        const size_t itemsBefore = size_t(TheBattleMap->mapItems->GetCount());

        const auto [sx, sy] = middle(ScreenRect(source));
        const auto [gx, gy] = OnScreen(zhao);
        const auto [tx, ty] = target ? middle(ScreenRect(target)) : std::make_pair(gx, gy - 60);
        Pointer(WM_MOUSEMOVE, sx, sy);
        Frames(2);
        Pointer(WM_LBUTTONDOWN, sx, sy);
        Frames(1);
        Pointer(WM_MOUSEMOVE, (sx + tx) / 2, (sy + ty) / 2);
        Frames(1);
        Pointer(WM_MOUSEMOVE, tx, ty);
        Frames(1);
        ASSERT_EQ(TheMouseCursor->dragPayload, uintptr_t(uint32_t(moved))) << "the drag did not start";
        Pointer(WM_LBUTTONUP, tx, ty);
        Frames(3);

        EXPECT_EQ(TheMouseCursor->dragPayload, 0u);
        EXPECT_EQ(TheMouseCursor->image, nullptr);
        EXPECT_EQ(slot(k.emptied), 0);
        EXPECT_FALSE(shown()) << "the emptied slot still shows the item";
        if (k.filled >= 0) EXPECT_EQ(slot(k.filled), k.item);
        ASSERT_EQ(size_t(TheBattleMap->mapItems->GetCount()), itemsBefore + (k.onMap ? 1 : 0));
        if (k.onMap) {
            auto* dropped = reinterpret_cast<MapObject*>(TheBattleMap->mapItems->GetAt(int(itemsBefore)));
            EXPECT_EQ(dropped->itemId, moved);
            EXPECT_LE(std::abs(dropped->cellX - zhao->cellX), 1);
            EXPECT_LE(std::abs(dropped->cellY - zhao->cellY), 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ScaledWindowUnitDrag, ::testing::Values(WindowSize{1280, 768}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
