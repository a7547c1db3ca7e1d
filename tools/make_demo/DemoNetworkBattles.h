#pragma once

#include <string>

// The first battle of the network battle rooms ("stage56.stg"): the demo battle with its three
// kingdoms, one for each player of the room. False with `error` naming the file not written.
bool WriteDemoNetworkBattles(const std::string& folder, std::string& error);
