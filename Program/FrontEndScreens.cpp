/*
 * Builds the front-end screens from layout files and hands them to the scene machine. ScreenWindow
 * reads a layout, builds a panel from its first element, and creates the layout's controls on it;
 * the menu screens derive from it. The main menu turns clicks into fields of TheGameController
 * (menuChoice, saveLoadScreen) or into the CreditsFrame global, and the single screen sets
 * singleChoice. The services class, installed by InstallFrontEndScreens, builds each screen, and
 * when its layout cannot be read it reports the file and returns null.
 */
#include "Program/FrontEndScreens.h"

#include "Program/CampaignWindows.h"
#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "Program/SaveLoadScreen.h"
#include "Program/SceneMachine.h"
#include "Program/SoundEffects.h"
#include "Program/StageListWindow.h"
#include "Program/Startup.h"
#include "engine/ErrorList.h"
#include "engine/LinkList.h"
#include "engine/PumpMessages.h"
#include "engine/Rect.h"
#include "engine/ResourceStore.h"
#include "engine/SurfaceText.h"
#include "engine/Tools.h"
#include "gui/DeferredDelete.h"
#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "gui/RootWidget.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"

#include <cstdio>

// Non-null while the credits animation is shown; the main menu's next click only frees it.
AniFrame* CreditsFrame = nullptr;

// "版本 2.02T"
const char MenuVersionText[] = "\xaa\xa9\xa5\xbb 2.02T";

// A non-negative originX places the background there at its own size, so origin (100, 50) with a
// 200 x 150 background gives the rect (100, 50, 300, 200). A negative one takes the background's
// own rect. A missing first element logs an open error and uses an empty rect; the panel is still
// built, and Loaded() then reports false.
ScreenWindow::ScreenWindow(const char* layoutFile, Widget* parent, Window* owner, int originX, int originY)
    : owner(owner), parentWidget(parent) {
    layout = new GuiLayout(layoutFile);
    GuiImage* background = layout->elements[0];
    Rect* rect = nullptr;
    if (!background) {
        Zu_ErrorList::Global().Add(layoutFile ? layoutFile : "", __LINE__, Zu_ErrorList::KindOpen, 0);
        rect = new Rect(0, 0, 0, 0);
    } else if (originX >= 0) {
        rect = new Rect(originX, originY, originX + background->width, originY + background->height);
    } else {
        rect = new Rect(background->left, background->top, background->right, background->bottom);
    }
    panel = new GuiPanel(background, rect, parent, this, 1, 1, 0);
    controls = layout->CreateControls(panel, this);
}

// Only the layout is deleted here; the panel goes through Close or ClosePanel.
ScreenWindow::~ScreenWindow() {
    delete layout;
}

void ScreenWindow::AddToDrawList() {
    if (TheResourceStore && TheResourceStore->drawList && panel)
        TheResourceStore->drawList->Add(reinterpret_cast<uintptr_t>(panel));
}

// The fields are cleared before the panel is closed, so this screen no longer reaches it
// afterwards.
int ScreenWindow::Close(int result) {
    GuiPanel* p = panel;
    panel = nullptr;
    controls = nullptr;
    return CloseWindowAndPanel(p, result);
}

// The draw-list entry goes first, whatever the panel is. The panel is then handed to DeferDelete
// rather than deleted at once; with no panel, nothing else happens.
void ScreenWindow::ClosePanel(int result) {
    if (TheResourceStore && TheResourceStore->drawList)
        TheResourceStore->drawList->RemoveValue(reinterpret_cast<uintptr_t>(panel));
    if (panel) {
        panel->result = result;
        panel->Close(0);
        DeferDelete(panel);
        panel = nullptr;
        controls = nullptr;
    }
}

Widget* ScreenWindow::Control(int id) const {
    return FindScreenControl(controls, id);
}

// The same test the constructor uses: the background element must exist.
bool ScreenWindow::Loaded() const {
    return layout && layout->elements[0];
}

// A null name counts as empty. snprintf cuts the text to the buffer, so a very long name is
// truncated rather than overflowing.
void ReportUnreadableFile(const char* fileName) {
    const char* name = fileName ? fileName : "";
    Zu_Tools::WriteErrorLog(name, "cannot be read", 0, 0, 0, 0, 1);
    char text[512];
    std::snprintf(text, sizeof text, "Could not read file %s!", name);
    platform::MessageBoxA(AppWindow.window, text, "Kardol", 0x30);
}

MainMenuScreen::MainMenuScreen(Widget* parent, Window* owner) : ScreenWindow("mainmenu.gui", parent, owner) {
    if (TheGameController) TheGameController->networked = 0;
    CreditsFrame = nullptr;
    // The version text is drawn once onto the panel's surface at size 16, before the panel joins
    // the draw list.
    if (TheBig5Font && panel && panel->surface) {
        TheBig5Font->fontSize = 16;
        TheBig5Font->DrawSurfaceText(360, 303, MenuVersionText, panel->surface, 240);
    }
    AddToDrawList();
    PumpMessages();
}

// The credits check comes before any other test, so while the credits show, any click, even one
// with no control, only closes them.
void MainMenuScreen::OnControlClick(Widget* control, Point*) {
    if (CreditsFrame) {
        FreeAniFrame(CreditsFrame);
        CreditsFrame = nullptr;
        return;
    }
    if (!control || !TheGameController) return;
    // The low 16 bits of the id, less 0x100, pick the button: id 0x102 gives n = 2, the load
    // screen. Values outside 0..4 are ignored.
    const int n = static_cast<int16_t>(control->id) - 0x100;
    if (n < 0 || n >= 5) return;
    GameController* c = TheGameController;
    switch (n) {
    case 0:
    case 1:
    case 4:
        c->menuChoice = n;
        PlaySoundEffect(1);
        break;
    case 2:
        // One save or load screen at a time.
        if (c->saveLoadScreen) break;
        PlaySoundEffect(1);
        c->saveLoadScreen = new SaveLoadScreen(TheRootWidget, this, SaveLoadScreen::kLoad);
        if (panel) panel->visible = 0;
        break;
    case 3:
        PlaySoundEffect(1);
        // With GameModeFlag set, the credits are shown over the menu; otherwise the choice goes to
        // the controller as 3.
        if (GameModeFlag) {
            if (!CreditsFrame && TheResourceStore)
                CreditsFrame = TheResourceStore->LoadAniFrame("CREDIT.ani", 0);
        } else {
            c->menuChoice = 3;
        }
        break;
    }
}

// Only the controller's current save or load screen is heard. It is closed and forgotten, and the
// menu shows again whatever the code; code 1 also closes the menu.
void MainMenuScreen::OnNotify(Window* sender, int code) {
    GameController* c = TheGameController;
    if (!c || !sender || sender != c->saveLoadScreen) return;
    c->saveLoadScreen->Close(1);
    c->saveLoadScreen = nullptr;
    if (panel) panel->visible = 1;
    if (code == 1) {
        // The loaded game runs at once: the menu goes and the controller forgets it.
        if (c->mainMenu == this) c->mainMenu = nullptr;
        c->requestedMode = 1;
        Close(1);
    }
}

SingleScreen::SingleScreen(Widget* parent) : ScreenWindow("Single.gui", parent, nullptr) {
    AddToDrawList();
}

void SingleScreen::OnControlClick(Widget* control, Point*) {
    if (!control || !TheGameController) return;
    // The same id mapping as the main menu; n 0..2 is stored as the choice.
    const int n = static_cast<int16_t>(control->id) - 0x100;
    // The fourth button leads to no scene; it does nothing rather than close the screen.
    if (n < 0 || n >= 3) return;
    TheGameController->singleChoice = static_cast<int8_t>(n);
    PlaySoundEffect(1);
}

namespace {

// The scene machine opens the screens through these; everything else stays as built in.
class FrontEndScreenServices : public FrontEndServices {
public:
    // The int argument is not used.
    Window* NewMainMenuWindow(Widget* root, int) override {
        Window* menu = Readable(new MainMenuScreen(root, nullptr), "mainmenu.gui");
        if (!menu) {
            // Without the main menu there is no screen to stay on: the file has been named and
            // the program ends.
            StartupState = 5;
            platform::PostMessage(AppWindow.window, platform::WM_CLOSE, 0, 0);
        }
        return menu;
    }
    Window* NewSingleMenuWindow(Widget* root) override {
        return Readable(new SingleScreen(root), "Single.gui");
    }
    Window* NewHeroWindow(Widget* root, GameController*) override {
        return Readable(new HeroWindow(root), "Hero.gui");
    }
    Window* NewActSelectWindow(Widget* root, GameController*, const char* layoutFile) override {
        return layoutFile ? Readable(new ActSelectWindow(root, layoutFile), layoutFile) : nullptr;
    }
    // This window names its own missing file and is deleted directly rather than closed.
    Window* NewStageListWindow(Widget* root, GameController* owner) override {
        auto* w = new Win75Window(root, owner);
        if (w->Loaded()) return w;
        ReportUnreadableFile(w->MissingFile());
        delete w;
        return nullptr;
    }

private:
    // A screen whose layout cannot be read is reported and closed; the scene machine keeps the
    // player where he was.
    static Window* Readable(ScreenWindow* screen, const char* layoutFile) {
        if (screen->Loaded()) return screen;
        ReportUnreadableFile(layoutFile);
        screen->Close(1);
        return nullptr;
    }
};

} // namespace

// The static instance lives for the whole run, so a second call installs the same object again.
void InstallFrontEndScreens() {
    static FrontEndScreenServices services;
    SetFrontEndServices(&services);
}
