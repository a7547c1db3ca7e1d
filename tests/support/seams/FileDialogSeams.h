#pragma once

#include "platform/CommonDialogs.h"
#include "platform/FilePickerState.h"

#include <string>

// Headless file pickers for tests: the next picker answers with the queued path (empty:
// cancelled); with none queued it is cancelled. The kind of the last picker shown is kept.
namespace platform {

void QueueFileDialogAnswer(const std::string& path);
ShownFileDialog LastFileDialog();
// Drops the queued answers and the last shown picker.
void ResetFileDialogsForTest();

} // namespace platform
