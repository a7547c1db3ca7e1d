#include "platform/Window.h"

#include "platform/WindowTable.h"

#include "platform/ImGuiBackend.h"
#include "platform/InputScript.h"
#include "platform/ScriptMarks.h"
#include "platform/WindowExtras.h"

#include <algorithm>
#include <cstdio>

// The scripted steps of a run: each as a person's input would arrive.
namespace platform {

namespace {
const std::pair<int, int> kScriptModifierKeys[] = {
    {InputStep::Ctrl, VK_CONTROL}, {InputStep::Shift, VK_SHIFT}, {InputStep::Alt, VK_MENU}};
} // namespace

void RunInputStep(HWND main, const InputStep& given) {
    InputStep step = given;
    const bool pointer = step.kind == InputStep::Move || step.kind == InputStep::Click ||
                         step.kind == InputStep::RightClick || step.kind == InputStep::Press ||
                         step.kind == InputStep::Release;
    // A point the game names is where the game shows it now; a point it cannot show is not clicked.
    if (pointer && !step.text.empty() && !ScriptPoint(step.text.c_str(), step.x, step.y)) {
        std::fprintf(stderr, "KARDOL_INPUT: no point \"%s\" to be found\n", step.text.c_str());
        return;
    }
    // Scripted input meets the editor's menus and dialogs as a person's would.
    const bool taken = ImGuiTakesScriptedStep(step);
    if (step.kind == InputStep::Move || step.kind == InputStep::Click || step.kind == InputStep::RightClick)
        TheWindowTable().pointerRest.away = taken;
    if (taken) return;
    // A step's point is the window's, as a person's pointer is: under a menu bar the picture
    // starts lower.
    RawInputEvent e;
    e.x = step.x;
    e.y = std::max(0, step.y - MenuBarHeight());
    switch (step.kind) {
    case InputStep::Move:
    case InputStep::Click:
    case InputStep::RightClick:
    case InputStep::Press:
    case InputStep::Release:
        e.kind = RawInputEvent::MouseMove;
        HandleRawInput(main, e);
        if (step.kind == InputStep::Move) break;
        e.button = step.kind == InputStep::RightClick ? 3 : 1;
        if (step.kind != InputStep::Release) {
            e.kind = RawInputEvent::MouseDown;
            HandleRawInput(main, e);
        }
        if (step.kind != InputStep::Press) {
            e.kind = RawInputEvent::MouseUp;
            HandleRawInput(main, e);
        }
        break;
    case InputStep::Key: {
        RawInputEvent held;
        held.kind = RawInputEvent::KeyDown;
        for (const auto& [bit, vk] : kScriptModifierKeys)
            if (step.modifiers & bit) {
                held.virtualKey = vk;
                HandleRawInput(main, held);
            }
        e.virtualKey = step.key;
        e.altDown = (step.modifiers & InputStep::Alt) != 0;
        e.kind = RawInputEvent::KeyDown;
        HandleRawInput(main, e);
        e.kind = RawInputEvent::KeyUp;
        HandleRawInput(main, e);
        // The modifiers come up at once, as a quick hand's do: the key's handler still finds them
        // held (the keyboard state moves with the messages taken).
        held.kind = RawInputEvent::KeyUp;
        for (const auto& [bit, vk] : kScriptModifierKeys)
            if (step.modifiers & bit) {
                held.virtualKey = vk;
                HandleRawInput(main, held);
            }
        break;
    }
    case InputStep::Text:
        e.kind = RawInputEvent::Text;
        e.text = step.text;
        HandleRawInput(main, e);
        break;
    case InputStep::Close:
        // As the desktop asks: through the same way as the window's own close request.
        e.kind = RawInputEvent::Close;
        HandleRawInput(main, e);
        break;
    case InputStep::Focus:
        // As the desktop tells the window that another one came in front, or that it is in front again.
        e.kind = step.key ? RawInputEvent::FocusGained : RawInputEvent::FocusLost;
        HandleRawInput(main, e);
        break;
    case InputStep::Await:
    case InputStep::If:
    case InputStep::EndIf:
        break;
    case InputStep::Dump:
        RunScriptDump(step.text.c_str());
        break;
    case InputStep::Census:
        RunScriptCensus(step.text.c_str());
        break;
    }
}

PointerScript ReadPointerScript(const char* text) {
    PointerScript p;
    if (!text || !*text) return p;
    int x = 0, y = 0, n = 1, used = 0;
    const int got = std::sscanf(text, "%d,%d%n,%d%n", &x, &y, &used, &n, &used);
    if (got < 2 || text[used] != 0 || x < 0 || y < 0 || n < 0) return p;
    p.valid = true;
    p.x = x;
    p.y = y;
    p.afterFrames = n;
    return p;
}

} // namespace platform
