#pragma once

#include "platform/Menu.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// The menu table behind platform/Menu.h: every live menu and the menu bar of each window.
namespace platform {

struct MenuHandle {
    struct Item {
        UINT flags = 0;
        uint32_t id = 0;
        std::string text;
        MenuHandle* popup = nullptr; // owned
    };
    std::vector<Item> items;
    MenuHandle* parent = nullptr; // a pop-up belongs to the menu it was appended to
    HWND window = nullptr;        // the window whose bar it is
};

struct MenuTable {
    std::mutex lock;
    std::set<MenuHandle*> live;
    std::map<HWND, MenuHandle*> windowMenus;
};
MenuTable& TheMenuTable();

// Under the table's lock: whether the handle is a live menu; freeing a menu with its pop-ups.
bool LiveMenu(HMENU menu);
void FreeMenuLocked(MenuHandle* menu);

} // namespace platform
