#pragma once

#include "engine/Tools.h"

#include <cstdint>
#include <cstring>

// How many bytes of text the input holds for its attached field. The input keeps the field
// zero-terminated at that length and never holds more than 35 bytes, so the field shows it.
inline int32_t AttachedTextLength(const Zu_Tools& tools) {
    const char* text = tools.GetBuffer();
    return text ? static_cast<int32_t>(strnlen(text, Zu_Tools::kFieldSize - 1)) : 0;
}
