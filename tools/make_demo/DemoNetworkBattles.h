#pragma once

#include <string>

// The first battle of the network battle rooms ("stage56.stg"): the demo battle with its three
// kingdoms, one for each player of the room; once its opening has been told, its script lifts one of
// red's generals a level. False with `error` naming the file not written.
// `hillsInTheFight` is for the tests that play such a battle to a kingdom's fall: the hills' only
// general, a junior, stands beside red's field army instead of far off in the hills.
bool WriteDemoNetworkBattles(const std::string& folder, std::string& error, bool hillsInTheFight = false);
