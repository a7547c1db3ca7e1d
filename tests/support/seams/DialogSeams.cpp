/*
 * Test-side reads and queues on the shared dialog store, each under the store's lock. A control is
 * found through its dialog, and a scroll bar through the window's entry, with zero or null
 * returned when it is missing. ResetDialogsForTest empties the store, then clears the old dialogs'
 * window procedures once the lock is let go.
 */
#include "tests/support/seams/DialogSeams.h"

#include "platform/DialogStore.h"
#include "platform/Messages.h"

namespace platform {

namespace {

// Only these two bar kinds index the per-bar position and range arrays; any other value is turned
// away before the store is touched.
bool IsBar(int bar) {
    return bar == SB_HORZ || bar == SB_VERT;
}

} // namespace

HWND GetDlgItem(HWND dialog, int id) {
    std::lock_guard lock(TheDialogStore().lock);
    DialogControlRecord* c = FindControl(FindDialog(dialog), id);
    return c ? c->handle : nullptr;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    std::lock_guard lock(TheDialogStore().lock);
    DialogControlRecord* c = FindControl(FindDialog(dialog), id);
    // A missing control reads as unchecked (0).
    return c && c->checked ? 1 : 0;
}

int GetScrollPos(HWND window, int bar) {
    if (!IsBar(bar)) return 0;
    std::lock_guard lock(TheDialogStore().lock);
    auto it = TheDialogStore().scrollBars.find(window);
    return it == TheDialogStore().scrollBars.end() ? 0 : it->second.position[bar];
}

BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum) {
    if (!IsBar(bar) || !minimum || !maximum) return 0;
    std::lock_guard lock(TheDialogStore().lock);
    auto it = TheDialogStore().scrollBars.find(window);
    // The outputs are written only once the window is found, so a failed call leaves them as they
    // were.
    if (it == TheDialogStore().scrollBars.end()) return 0;
    *minimum = it->second.minimum[bar];
    *maximum = it->second.maximum[bar];
    return 1;
}

void QueueModalDialogScript(std::function<void(HWND dialog)> script) {
    std::lock_guard lock(TheDialogStore().lock);
    TheDialogStore().modalScripts.push_back(std::move(script));
}

void ResetDialogsForTest() {
    // Handles are gathered under the lock and their procedures cleared only after it is released,
    // so RegisterWindowProc never runs while the store is held.
    std::vector<HWND> handles;
    {
        DialogStore& store = TheDialogStore();
        std::lock_guard lock(store.lock);
        for (auto& d : store.dialogs)
            handles.push_back(d->handle);
        store.dialogs.clear();
        store.templatesById.clear();
        store.templatesByName.clear();
        store.scrollBars.clear();
        store.modalScripts.clear();
        store.focusWindow = nullptr;
    }
    for (HWND h : handles)
        RegisterWindowProc(h, nullptr);
}

} // namespace platform
