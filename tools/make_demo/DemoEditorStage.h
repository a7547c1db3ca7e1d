#pragma once

#include <string>

// The stage the editor opens when it starts ("stage07"): the demo's battle under that number.
bool WriteDemoEditorStage(const std::string& folder, std::string& error);
