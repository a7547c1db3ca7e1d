/*
 * Keeps menus as heap MenuHandle objects listed in one table's live set under its mutex; each call
 * checks a handle against that set before use, so freed or foreign handles are refused.
 * AppendMenuA builds trees by giving each pop-up one parent, SetMenu ties a top-level menu to a
 * window through windowMenus, DescribeMenu copies a tree into MenuItemView values for drawing, and
 * ChooseMenuItem posts WM_COMMAND for an id found in the window's tree. ForgetWindowMenu frees the
 * attached tree.
 */
#include "platform/Menu.h"

#include "platform/ImGuiBackend.h"
#include "platform/MenuTable.h"

#include "platform/WindowExtras.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace platform {

namespace {

// Bars and pop-ups are the same kind of handle; AppendMenuA and SetMenu decide where one goes.
HMENU MakeMenu() {
    auto* menu = new MenuHandle;
    std::lock_guard lock(TheMenuTable().lock);
    TheMenuTable().live.insert(menu);
    return menu;
}

// Depth-first through pop-ups; pop-up entries and separators never match.
bool HasCommand(const MenuHandle* menu, uint32_t id) {
    for (const auto& item : menu->items) {
        if (item.popup ? HasCommand(item.popup, id) : (!(item.flags & MF_SEPARATOR) && item.id == id))
            return true;
    }
    return false;
}

// Fills `out` in place: a frame that draws the same menu again reuses its strings and vectors.
void Describe(const MenuHandle* menu, std::vector<MenuItemView>& out) {
    out.resize(menu->items.size());
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const auto& item = menu->items[i];
        MenuItemView& view = out[i];
        view.text = item.text;
        view.separator = (item.flags & MF_SEPARATOR) != 0;
        // Pop-ups and separators show id 0, which ChooseMenuItem never accepts.
        view.id = item.popup || view.separator ? 0 : item.id;
        if (item.popup)
            Describe(item.popup, view.items);
        else
            view.items.clear();
    }
}

} // namespace

MenuTable& TheMenuTable() {
    static MenuTable table;
    return table;
}

// Reads the set without locking; every caller here holds the table's lock.
bool LiveMenu(HMENU menu) {
    return menu && TheMenuTable().live.count(menu) != 0;
}

// Children are freed before their parent, each leaving the live set, with the lock already held.
void FreeMenuLocked(MenuHandle* menu) {
    for (auto& item : menu->items)
        if (item.popup) FreeMenuLocked(item.popup);
    TheMenuTable().live.erase(menu);
    delete menu;
}

HMENU CreateMenu() {
    return MakeMenu();
}

HMENU CreatePopupMenu() {
    return MakeMenu();
}

BOOL AppendMenuA(HMENU menu, UINT flags, uintptr_t idOrPopup, const char* text) {
    std::lock_guard lock(TheMenuTable().lock);
    if (!LiveMenu(menu)) return 0;
    MenuHandle::Item item;
    item.flags = flags;
    item.text = text && !(flags & MF_SEPARATOR) ? text : "";
    if (flags & MF_POPUP) {
        auto* popup = reinterpret_cast<MenuHandle*>(idOrPopup);
        // A pop-up has one place: under one menu, never its own ancestor, never a window's bar.
        if (!LiveMenu(popup) || popup->parent || popup->window) return 0;
        // Walking up from `menu` refuses cycles: with B inside A, appending A to B meets A as B's
        // parent.
        for (MenuHandle* up = menu; up; up = up->parent)
            if (up == popup) return 0;
        popup->parent = menu;
        item.popup = popup;
    } else if (!(flags & MF_SEPARATOR)) {
        // Only the low 16 bits are kept: 0x12345 becomes 0x2345.
        item.id = static_cast<uint32_t>(idOrPopup & 0xFFFF);
    }
    menu->items.push_back(std::move(item));
    return 1;
}

BOOL SetMenu(HWND window, HMENU menu) {
    if (!window) return 0;
    {
        std::lock_guard lock(TheMenuTable().lock);
        // Only a live top-level menu fits, one that no other window holds.
        if (menu && (!LiveMenu(menu) || menu->parent || (menu->window && menu->window != window))) return 0;
        auto it = TheMenuTable().windowMenus.find(window);
        if (it != TheMenuTable().windowMenus.end()) {
            // As the system does, the menu taken off stays the caller's.
            it->second->window = nullptr;
            TheMenuTable().windowMenus.erase(it);
        }
        if (menu) {
            menu->window = window;
            TheMenuTable().windowMenus[window] = menu;
        }
    }
    // Called after the lock is released.
    if (menu) NoteMenuSet(window);
    return 1;
}

HMENU GetMenu(HWND window) {
    std::lock_guard lock(TheMenuTable().lock);
    auto it = TheMenuTable().windowMenus.find(window);
    return it == TheMenuTable().windowMenus.end() ? nullptr : it->second;
}

std::vector<MenuItemView> DescribeMenu(HMENU menu) {
    std::vector<MenuItemView> out;
    DescribeMenu(menu, out);
    return out;
}

void DescribeMenu(HMENU menu, std::vector<MenuItemView>& out) {
    std::lock_guard lock(TheMenuTable().lock);
    if (!LiveMenu(menu)) {
        out.clear();
        return;
    }
    Describe(menu, out);
}

BOOL ChooseMenuItem(HWND window, uint32_t id) {
    {
        std::lock_guard lock(TheMenuTable().lock);
        auto it = TheMenuTable().windowMenus.find(window);
        // The id must lie somewhere in the window's own menu tree.
        if (id == 0 || it == TheMenuTable().windowMenus.end() || !HasCommand(it->second, id)) return 0;
    }
    // The post is outside the lock, with the id in the low word of wParam.
    return PostMessage(window, WM_COMMAND, static_cast<WPARAM>(id & 0xFFFF), 0);
}

void AttachMenuAtCreation(HWND window, MenuHandle* menu) {
    if (menu) SetMenu(window, menu);
}

void ForgetWindowMenu(HWND window) {
    std::lock_guard lock(TheMenuTable().lock);
    auto it = TheMenuTable().windowMenus.find(window);
    if (it == TheMenuTable().windowMenus.end()) return;
    MenuHandle* menu = it->second;
    TheMenuTable().windowMenus.erase(it);
    // Only the menu attached now is freed, with all its pop-ups; a menu SetMenu took off earlier
    // stays the caller's.
    FreeMenuLocked(menu);
}

} // namespace platform
