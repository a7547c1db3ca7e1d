#pragma once

#include "gui/Button.h"
#include "gui/Widget.h"

// 1 when a picture button shows its pressed picture, 0 another one, -1 not a button.
inline int ButtonShownPressed(const Widget* button) {
    if (auto* b = dynamic_cast<const Button*>(button)) return b->current == b->pressedIndex ? 1 : 0;
    return -1;
}
