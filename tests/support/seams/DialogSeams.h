#pragma once

#include "platform/Dialog.h"

#include <functional>

// What tests read and queue in the dialog table: a control's handle, a radio button's check,
// a scroll bar, the scripts headless modal dialogs run, and a clean table.
namespace platform {

// Null for an unknown dialog or control.
HWND GetDlgItem(HWND dialog, int id);
UINT IsDlgButtonChecked(HWND dialog, int id);
int GetScrollPos(HWND window, int bar);
// False for an unknown window or bar, or a null out-pointer.
BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum);

// Headless: a modal dialog runs the next queued script once it is up (the script types and clicks,
// and ends it by a click); with none queued it ends at once with IDCANCEL (2).
void QueueModalDialogScript(std::function<void(HWND dialog)> script);

// Drops every dialog, template and queued script.
void ResetDialogsForTest();

} // namespace platform
