#pragma once

#include "platform/Dialog.h"

// The editor's three small modal dialogs and its about box. Each fills fields
// of the stage editor as the person types, by the stage editor's current dialog
// command.

// Registers "IDD_ABOUT", "IDD_MAPXY", "IDD_BASE" and "IDD_RESIZE".
void RegisterEditorDialogs();

// The one procedure of the four dialogs.
platform::LRESULT EditorDialogProc(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                   platform::LPARAM lParam);

// Control ids of the dialogs.
constexpr int kMapWidthEdit = 1093;
constexpr int kMapHeightEdit = 1094;
constexpr int kFirstFieldEdit = 1007; // IDD_BASE 1007-1009, IDD_RESIZE 1007-1014
// The largest number a field takes, either sign.
constexpr long kFieldLimit = 100000;
