#include "platform/Big5.h"
#include "platform/Dialog.h"
#include "platform/ImGuiBackend.h"
#include "platform/ImGuiFont.h"
#include "platform/ImGuiUi.h"
#include "platform/Menu.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::imgui_ui {
namespace {

constexpr int IDCANCEL = 2;
constexpr float kScrollBar = 16;

struct EditState {
    std::string seen;    // the Big5 text the buffer was last made from, or typed as
    std::string control; // the control's text as the last frame saw it
    char utf8[1024] = {};
    bool fresh = true;
    bool focused = false;
    bool live = false;
};

std::vector<DialogView> frameDialogs;
std::vector<MenuItemView> frameMenu;
std::map<std::pair<HWND, int>, EditState> edits;
bool modalShowing = false;

// Big5 texts as ImGui draws them, converted once: labels lose the '&' of their mnemonic ("&&" is
// an ampersand), plain texts keep every byte.
const std::string& Utf8Of(const std::string& big5, bool label) {
    static std::unordered_map<std::string, std::string> labels, texts;
    auto& cache = label ? labels : texts;
    if (auto it = cache.find(big5); it != cache.end()) return it->second;
    if (cache.size() > 4096) cache.clear();
    std::string utf8 = Big5ToUtf8(big5);
    if (label) {
        std::string out;
        for (size_t i = 0; i < utf8.size(); ++i) {
            if (utf8[i] == '&' && i + 1 < utf8.size()) ++i;
            out.push_back(utf8[i]);
        }
        utf8 = std::move(out);
    }
    return cache.emplace(big5, std::move(utf8)).first->second;
}

// Win32 dialog units for the template's face: a quarter of the average character width across
// (half the face's height for these faces), an eighth of its height down.
float FacePixels(int pointSize) {
    return std::round(float(pointSize > 0 ? pointSize : 9) * 96.0f / 72.0f);
}

void NoteCurrentWindow() {
    const ImVec2 p = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
    NoteWindowRect(p.x, p.y, p.x + s.x, p.y + s.y);
}

void DrawMenuItems(HWND main, const std::vector<MenuItemView>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItemView& item = items[i];
        ImGui::PushID(int(i));
        if (item.separator) {
            ImGui::Separator();
        } else if (item.id == 0 || !item.items.empty()) {
            if (ImGui::BeginMenu(Utf8Of(item.text, true).c_str())) {
                NoteCurrentWindow();
                DrawMenuItems(main, item.items);
                // Esc puts an open menu away, as a Windows menu does.
                if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
                    ImGui::CloseCurrentPopup();
                ImGui::EndMenu();
            }
        } else {
            // "Text\tShortcut": the shortcut shows at the right.
            const std::string& label = Utf8Of(item.text, true);
            const size_t tab = label.find('\t');
            char text[256];
            std::snprintf(text, sizeof text, "%.*s", int(tab == std::string::npos ? label.size() : tab),
                          label.c_str());
            if (ImGui::MenuItem(text, tab == std::string::npos ? nullptr : label.c_str() + tab + 1))
                QueueAction(Action{Action::ChooseMenu, main, int(item.id), {}, 0, 0, 0});
        }
        ImGui::PopID();
    }
}

void DrawEdit(const DialogView& dialog, const DialogControlView& view, ImVec2 size) {
    EditState& edit = edits[{dialog.handle, view.control.id}];
    edit.live = true;
    // Typing reaches the control only after the frame; only a change the program made to the text
    // is shown in the field, or keys typed meanwhile would be lost.
    if (edit.fresh || edit.control != view.control.text) {
        edit.control = view.control.text;
        if (edit.fresh || edit.seen != view.control.text) {
            edit.seen = view.control.text;
            std::snprintf(edit.utf8, sizeof edit.utf8, "%s", Utf8Of(view.control.text, false).c_str());
        }
        edit.fresh = false;
    }
    const float pad = std::max(0.0f, (size.y - ImGui::GetFontSize()) / 2 - 1);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3, pad));
    ImGui::SetNextItemWidth(size.x);
    // SetFocus on the field gives it the keyboard once.
    if (view.focused && !edit.focused) GiveNextFieldTheKeyboard();
    edit.focused = view.focused;
    const bool typed = ImGui::InputText("##edit", edit.utf8, sizeof edit.utf8);
    NoteFieldHeld(ImGui::IsItemActive());
    // A text longer than its field shows whole under the pointer.
    if (ImGui::IsItemHovered() && !ImGui::IsItemActive() &&
        ImGui::CalcTextSize(edit.utf8).x > size.x - 2 * ImGui::GetStyle().FramePadding.x)
        ImGui::SetTooltip("%s", edit.utf8);
    if (typed) {
        // What the person typed, in the game's bytes; characters Big5 lacks are not typed at all.
        edit.seen = Utf8ToBig5(edit.utf8, true);
        QueueAction(Action{Action::Type, dialog.handle, view.control.id, edit.seen, 0, 0, 0});
    }
    ImGui::PopStyleVar();
}

void DrawGroup(const std::string& text, ImVec2 pos, ImVec2 size) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float half = ImGui::GetFontSize() / 2;
    const ImU32 line = ImGui::GetColorU32(ImGuiCol_Border);
    draw->AddRect(ImVec2(pos.x, pos.y + half), ImVec2(pos.x + size.x, pos.y + size.y), line);
    if (text.empty()) return;
    const ImVec2 at(pos.x + 6, pos.y);
    const ImVec2 extent = ImGui::CalcTextSize(text.c_str());
    draw->AddRectFilled(ImVec2(at.x - 2, at.y), ImVec2(at.x + extent.x + 2, at.y + extent.y),
                        ImGui::GetColorU32(ImGuiCol_WindowBg));
    draw->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), text.c_str());
}

void DrawControl(const DialogView& dialog, const DialogControlView& view, ImVec2 origin, float ux, float uy) {
    const DialogControl& c = view.control;
    // A control with no width or height shows nothing and takes no clicks, as on the desktop.
    if (c.width <= 0 || c.height <= 0) return;
    const ImVec2 pos(origin.x + float(c.x) * ux, origin.y + float(c.y) * uy);
    const ImVec2 size(std::max(1.0f, float(c.width) * ux), std::max(1.0f, float(c.height) * uy));
    ImGui::SetCursorScreenPos(pos);
    switch (c.kind) {
    case ControlKind::Button:
    case ControlKind::DefaultButton: {
        // The default button wears the heavier frame, as on the desktop.
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize,
                            c.kind == ControlKind::DefaultButton ? 2.0f : 1.0f);
        if (ImGui::Button(Utf8Of(c.text, true).c_str(), size))
            QueueAction(Action{Action::Click, dialog.handle, c.id, {}, 0, 0, 0});
        ImGui::PopStyleVar();
        break;
    }
    case ControlKind::Radio: {
        // The circle, and the caption only as far as the control's own width goes: a caption
        // running on would lie over its neighbours and take their clicks.
        ImGui::PushClipRect(pos, ImVec2(pos.x + size.x, pos.y + size.y), true);
        const float circle = std::min(ImGui::GetFrameHeight(), std::min(size.x, size.y));
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                            ImVec2(0, std::max(0.0f, (circle - ImGui::GetFontSize()) / 2)));
        if (ImGui::RadioButton("##radio", view.checked))
            QueueAction(Action{Action::Click, dialog.handle, c.id, {}, 0, 0, 0});
        ImGui::PopStyleVar();
        const std::string& caption = Utf8Of(c.text, true);
        const float textX = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemInnerSpacing.x;
        if (!caption.empty() && textX < pos.x + size.x) {
            ImGui::SetCursorScreenPos(
                ImVec2(textX, pos.y + std::max(0.0f, (size.y - ImGui::GetFontSize()) / 2)));
            ImGui::TextUnformatted(caption.c_str());
        }
        ImGui::PopClipRect();
        break;
    }
    case ControlKind::Edit:
        DrawEdit(dialog, view, size);
        break;
    case ControlKind::Static:
        ImGui::PushClipRect(pos, ImVec2(pos.x + size.x, pos.y + size.y), true);
        ImGui::TextUnformatted(Utf8Of(c.text, true).c_str());
        ImGui::PopClipRect();
        break;
    case ControlKind::Group:
        DrawGroup(Utf8Of(c.text, true), pos, size);
        break;
    }
}

// The dialog's own scroll bar, working as a Win32 bar does: an arrow steps a line; a press in the
// trough beside the thumb pages towards the press; the thumb dragged tracks the pointer and, let go,
// gives its position. The thumb is square, as on a bar that was given a range and no page size.
void DrawScrollBar(const DialogView& dialog, int bar, ImVec2 pos, float length) {
    const int lo = dialog.scrollMin[bar], hi = std::max(dialog.scrollMin[bar], dialog.scrollMax[bar]);
    const int at = std::clamp(dialog.scrollPos[bar], lo, hi);
    auto scroll = [&](int code, int position) {
        QueueAction(Action{Action::Scroll, dialog.handle, 0, {}, bar, code, position});
    };
    ImGui::PushID(bar);
    ImGui::BeginDisabled(hi <= lo);
    const bool vertical = bar == SB_VERT;
    ImGui::SetCursorScreenPos(pos);
    if (ImGui::ArrowButton("##less", vertical ? ImGuiDir_Up : ImGuiDir_Left)) scroll(SB_LINEUP, at);
    const float track = std::max(1.0f, length - 2 * kScrollBar);
    const ImVec2 trough = vertical ? ImVec2(pos.x, pos.y + kScrollBar) : ImVec2(pos.x + kScrollBar, pos.y);
    const ImVec2 troughSize = vertical ? ImVec2(kScrollBar, track) : ImVec2(track, kScrollBar);
    ImGui::SetCursorScreenPos(trough);
    ImGui::InvisibleButton("##trough", troughSize);
    const float thumb = std::min(kScrollBar, track), travel = track - thumb;
    const float start = vertical ? trough.y : trough.x;
    const float pointer = vertical ? ImGui::GetIO().MousePos.y : ImGui::GetIO().MousePos.x;
    const auto thumbAt = [&](int position) {
        return hi > lo ? start + travel * float(position - lo) / float(hi - lo) : start;
    };
    const auto positionAt = [&](float thumbStart) {
        if (hi <= lo || travel <= 0) return lo;
        return std::clamp(lo + int(std::lround((thumbStart - start) / travel * float(hi - lo))), lo, hi);
    };
    // While the thumb is held: where on it the press fell, and the position it was tracked to.
    ImGuiStorage* held = ImGui::GetStateStorage();
    const ImGuiID grabKey = ImGui::GetID("##grab"), trackedKey = ImGui::GetID("##tracked");
    float grab = held->GetFloat(grabKey, -1);
    if (ImGui::IsItemActivated()) {
        const float thumbStart = thumbAt(at);
        if (pointer < thumbStart) {
            scroll(SB_PAGEUP, at);
        } else if (pointer >= thumbStart + thumb) {
            scroll(SB_PAGEDOWN, at);
        } else {
            grab = pointer - thumbStart;
            held->SetFloat(grabKey, grab);
            held->SetInt(trackedKey, at);
        }
    }
    int shown = at;
    if (grab >= 0) {
        int tracked = held->GetInt(trackedKey, at);
        if (ImGui::IsItemActive()) {
            const int position = positionAt(pointer - grab);
            if (position != tracked) {
                tracked = position;
                held->SetInt(trackedKey, tracked);
                scroll(SB_THUMBTRACK, tracked);
            }
            shown = tracked;
        } else {
            scroll(SB_THUMBPOSITION, tracked);
            scroll(SB_ENDSCROLL, tracked);
            held->SetFloat(grabKey, -1);
        }
    } else if (ImGui::IsItemDeactivated()) {
        scroll(SB_ENDSCROLL, at);
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(trough, ImVec2(trough.x + troughSize.x, trough.y + troughSize.y),
                        ImGui::GetColorU32(ImGuiCol_ScrollbarBg));
    if (hi > lo) {
        const float t = thumbAt(shown);
        const ImVec2 a = vertical ? ImVec2(trough.x, t) : ImVec2(t, trough.y);
        const ImVec2 b =
            vertical ? ImVec2(trough.x + kScrollBar, t + thumb) : ImVec2(t + thumb, trough.y + kScrollBar);
        draw->AddRectFilled(
            a, b, ImGui::GetColorU32(grab >= 0 ? ImGuiCol_ScrollbarGrabActive : ImGuiCol_ScrollbarGrab));
    }
    ImGui::SetCursorScreenPos(vertical ? ImVec2(pos.x, pos.y + kScrollBar + track)
                                       : ImVec2(pos.x + kScrollBar + track, pos.y));
    if (ImGui::ArrowButton("##more", vertical ? ImGuiDir_Down : ImGuiDir_Right)) scroll(SB_LINEDOWN, at);
    ImGui::EndDisabled();
    ImGui::PopID();
}

void DrawDialog(const DialogView& dialog, int stacked, bool blocked) {
    const DialogTemplate* layout = dialog.layout;
    const int pointSize = layout ? layout->pointSize : 9;
    const float face = FacePixels(pointSize);
    const float ux = face / 2 / 4, uy = face / 8;
    const float clientW = float(layout ? layout->width : 200) * ux;
    const float clientH = float(layout ? layout->height : 100) * uy;
    const bool hBar = layout && layout->horizontalScroll, vBar = layout && layout->verticalScroll;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float titleH = ImGui::GetFontSize() + ImGui::GetStyle().FramePadding.y * 2;
    const ImVec2 outer(clientW + (vBar ? kScrollBar : 0), clientH + titleH + (hBar ? kScrollBar : 0));
    // New dialogs open centred, each later one a little lower and to the right, but never past the
    // window's right or bottom edge, where their scroll bars and close box would be lost.
    const auto place = [&](float room, float size) {
        return std::clamp((room - size) / 2 + float(stacked) * 24, 0.0f, std::max(0.0f, room - size));
    };
    ImGui::SetNextWindowPos(ImVec2(place(display.x, outer.x), place(display.y, outer.y)),
                            ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(outer, ImGuiCond_Always);
    if (dialog.modal && !blocked) ImGui::SetNextWindowFocus();
    char title[600];
    std::snprintf(title, sizeof title, "%s###dialog%p", Utf8Of(dialog.caption, false).c_str(),
                  static_cast<void*>(dialog.handle));
    bool open = true;
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                                   ImGuiWindowFlags_NoScrollWithMouse;
    const bool closeBox = !layout || layout->systemMenu;
    // A dialog waiting behind a modal one takes no input but stays opaque, as on the desktop: a
    // dimmed one lets the dialogs under it show through its cells.
    ImGui::PushStyleVar(ImGuiStyleVar_DisabledAlpha, 1.0f);
    ImGui::BeginDisabled(blocked);
    // The template's positions count from the client area's corner.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const bool drawn = ImGui::Begin(title, closeBox ? &open : nullptr, flags);
    ImGui::PopStyleVar();
    if (drawn) {
        NoteCurrentWindow();
        ImGui::SetWindowFontScale(face / float(kImGuiFontPixels));
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        DialogPlaces().push_back(DialogPlace{dialog.handle, origin.x, origin.y, ux, uy});
        for (size_t i = 0; i < dialog.controls.size(); ++i) {
            ImGui::PushID(int(i));
            DrawControl(dialog, dialog.controls[i], origin, ux, uy);
            ImGui::PopID();
        }
        if (vBar) DrawScrollBar(dialog, SB_VERT, ImVec2(origin.x + clientW, origin.y), clientH);
        if (hBar) DrawScrollBar(dialog, SB_HORZ, ImVec2(origin.x, origin.y + clientH), clientW);
        // The keyboard of a modal dialog, as on the desktop: Esc cancels, Enter presses the default
        // button.
        if (dialog.modal && !blocked) {
            if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
                QueueAction(Action{Action::Cancel, dialog.handle, IDCANCEL, {}, 0, 0, 0});
            } else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false)) {
                for (const DialogControlView& c : dialog.controls)
                    if (c.control.kind == ControlKind::DefaultButton) {
                        QueueAction(Action{Action::Click, dialog.handle, c.control.id, {}, 0, 0, 0});
                        break;
                    }
            }
        }
    }
    ImGui::End();
    ImGui::EndDisabled();
    ImGui::PopStyleVar();
    // The close box asks as the desktop's close does: the dialog hears IDCANCEL.
    if (!open) QueueAction(Action{Action::Cancel, dialog.handle, IDCANCEL, {}, 0, 0, 0});
}

} // namespace

std::vector<DialogPlace>& DialogPlaces() {
    static std::vector<DialogPlace> places;
    return places;
}

bool AnythingToDraw(HWND main) {
    DescribeDialogs(frameDialogs);
    if (FilePickerOpen() || MessageBoxOpen() || (main && GetMenu(main))) return true;
    for (const DialogView& d : frameDialogs)
        if (d.visible) return true;
    return false;
}

int VisibleDialogCount() {
    int n = 0;
    for (const DialogView& d : frameDialogs)
        n += d.visible ? 1 : 0;
    return n;
}

bool ModalShowing() {
    return modalShowing || FilePickerOpen() || MessageBoxOpen();
}

bool DrawMenuAndDialogs(HWND main) {
    DialogPlaces().clear();
    for (auto& [key, edit] : edits)
        edit.live = false;
    // A modal dialog (the newest) keeps every other window from input, as its owner is disabled.
    const DialogView* topModal = nullptr;
    for (const DialogView& d : frameDialogs)
        if (d.visible && d.modal) topModal = &d;
    modalShowing = topModal != nullptr;
    const bool blockAll = modalShowing || FilePickerOpen() || MessageBoxOpen();
    bool drawn = false;
    if (HMENU menu = main ? GetMenu(main) : nullptr) {
        DescribeMenu(menu, frameMenu);
        const std::vector<MenuItemView>& items = frameMenu;
        ImGui::BeginDisabled(blockAll);
        if (ImGui::BeginMainMenuBar()) {
            NoteCurrentWindow();
            DrawMenuItems(main, items);
            ImGui::EndMainMenuBar();
        }
        ImGui::EndDisabled();
        drawn = true;
    }
    int stacked = 0;
    for (const DialogView& d : frameDialogs) {
        if (!d.visible) continue;
        DrawDialog(d, stacked++, FilePickerOpen() || MessageBoxOpen() || (topModal && &d != topModal));
        drawn = true;
    }
    if (FilePickerOpen()) {
        ImGui::BeginDisabled(MessageBoxOpen());
        DrawFilePicker();
        ImGui::EndDisabled();
        drawn = true;
    }
    if (MessageBoxOpen()) {
        DrawMessageBox();
        drawn = true;
    }
    std::erase_if(edits, [](const auto& entry) { return !entry.second.live; });
    return drawn;
}

void ForgetDialogState() {
    frameDialogs.clear();
    edits.clear();
    DialogPlaces().clear();
    modalShowing = false;
}

} // namespace platform::imgui_ui
