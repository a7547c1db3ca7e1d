#pragma once

#include <cstdint>

// The nodes the last search expanded.
int32_t& PathSearchExpansionCount();
