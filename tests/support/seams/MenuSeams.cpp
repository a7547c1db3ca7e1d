#include "tests/support/seams/MenuSeams.h"

#include "platform/MenuTable.h"

namespace platform {

BOOL DestroyMenu(HMENU menu) {
    MenuTable& table = TheMenuTable();
    std::lock_guard lock(table.lock);
    // Destroying a pop-up alone would leave its parent pointing at nothing.
    if (!LiveMenu(menu) || menu->parent) return 0;
    if (menu->window) table.windowMenus.erase(menu->window);
    FreeMenuLocked(menu);
    return 1;
}

} // namespace platform
