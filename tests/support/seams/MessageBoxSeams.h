#pragma once

#include "platform/MessageBox.h"
#include "platform/MessageBoxState.h"

#include <vector>

// Answers for the next headless message boxes, and the boxes shown so far.
namespace platform {

void QueueMessageBoxAnswer(int answer);
// The boxes shown since the last take, oldest first.
std::vector<ShownMessageBox> TakeShownMessageBoxes();

} // namespace platform
