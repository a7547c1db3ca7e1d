#pragma once

#include "platform/Messages.h"

#include <cstdint>
#include <string>
#include <vector>

// Window menus. Item texts are the game's Big5 bytes; choosing an item posts WM_COMMAND with the
// item's id in the low word of wParam to the window that owns the menu bar.
namespace platform {

struct MenuHandle;
using HMENU = MenuHandle*;

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// MF_POPUP: idOrPopup is the HMENU of the pop-up, which the menu then owns.
BOOL AppendMenuA(HMENU menu, UINT flags, uintptr_t idOrPopup, const char* text);
// Puts the menu bar on the window (null removes it); the window owns it from then on.
BOOL SetMenu(HWND window, HMENU menu);
HMENU GetMenu(HWND window);

// What a backend draws, and what a test reads.
struct MenuItemView {
    std::string text; // Big5
    uint32_t id = 0;  // 0 for pop-ups and separators
    bool separator = false;
    std::vector<MenuItemView> items; // a pop-up's items
};
std::vector<MenuItemView> DescribeMenu(HMENU menu);
// The same into `out`, reusing its storage (a backend that draws every frame).
void DescribeMenu(HMENU menu, std::vector<MenuItemView>& out);
// As a user's choice of the item: posts WM_COMMAND(id) to the window. 0 when the window's menu
// has no such item.
BOOL ChooseMenuItem(HWND window, uint32_t id);

} // namespace platform
