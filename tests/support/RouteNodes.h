#pragma once

#include "world/RouteGraph.h"

#include <cstdint>

// The nodes of the route graph, counted along its list.
inline int32_t RouteNodeCount() {
    int32_t n = 0;
    for (const RouteNode* node = RouteGraphHead(); node; node = node->next)
        ++n;
    return n;
}
