#include "DemoNetworkBattles.h"

#include "DemoStage.h"

bool WriteDemoNetworkBattles(const std::string& folder, std::string& error) {
    return WriteDemoStageAs(folder, "stage56", 56, nullptr, error);
}
