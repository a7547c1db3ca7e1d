#pragma once

#include "platform/Dialog.h"
#include "platform/MessageBox.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The table behind the dialog calls: every live dialog with its controls and scroll bars, the
// registered templates and the scripts headless modal dialogs run.
namespace platform {

struct DialogControlRecord {
    DialogControl control;
    HWND handle = nullptr;
    bool checked = false;
};

struct DialogScrollState {
    int minimum[2] = {0, 0};
    int maximum[2] = {100, 100}; // the system's range until a program sets one
    int position[2] = {0, 0};
};

// What a modal loop reads back once its dialog is gone.
struct ModalDialogState {
    bool ended = false;
    intptr_t result = IDCANCEL;
};

struct DialogRecord {
    HWND handle = nullptr;
    HWND owner = nullptr;
    std::shared_ptr<const DialogTemplate> layout;
    std::string caption;
    bool visible = false;
    bool destroying = false;
    std::shared_ptr<ModalDialogState> modal; // null for a modeless dialog
    std::vector<DialogControlRecord> controls;
};

// Procedures are always called with the lock released: they call back in and may destroy their own
// dialog, so nothing found under the lock is used after a call.
struct DialogStore {
    std::mutex lock;
    std::vector<std::unique_ptr<DialogRecord>> dialogs; // oldest first
    std::map<int, std::shared_ptr<const DialogTemplate>> templatesById;
    std::map<std::string, std::shared_ptr<const DialogTemplate>> templatesByName;
    std::map<HWND, DialogScrollState> scrollBars;
    std::deque<std::function<void(HWND)>> modalScripts;
    HWND focusWindow = nullptr;
};
DialogStore& TheDialogStore();

// Under the store's lock: a live dialog by handle, a control of it by id (null when none).
DialogRecord* FindDialog(HWND dialog);
DialogControlRecord* FindControl(DialogRecord* dialog, int id);

} // namespace platform
