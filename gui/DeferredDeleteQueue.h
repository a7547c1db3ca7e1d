#pragma once

#include <vector>

class RootObject;

// The objects waiting for deletion, oldest first.
std::vector<RootObject*>& PendingDeletes();
