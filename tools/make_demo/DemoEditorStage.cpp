/*
 * Writes the demo's battle out as "stage07", under stage number 7.
 */
#include "DemoEditorStage.h"

#include "DemoStage.h"

bool WriteDemoEditorStage(const std::string& folder, std::string& error) {
    return WriteDemoStageAs(folder, "stage07", 7, nullptr, error);
}
