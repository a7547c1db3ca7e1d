// make_demo: writes a small, original game folder in the game's own formats.
#include "DemoBattlePictures.h"
#include "DemoCampaign.h"
#include "DemoCityPanels.h"
#include "DemoEditorStage.h"
#include "DemoExtraStages.h"
#include "DemoFolder.h"
#include "DemoGenerator.h"
#include "DemoMedia.h"
#include "DemoNetworkBattles.h"
#include "DemoStage.h"
#include "DemoStoreFiles.h"
#include "DemoUnitPanels.h"

#include <cstdio>
#include <cstring>

// Exits with 2 for a bad command line, 1 when a writer fails, and 0 when every writer succeeds.
int main(int argc, char** argv) {
    // --hills-in-the-fight: the network tests' battle room that comes to a kingdom's fall.
    const bool hillsInTheFight = argc == 3 && std::strcmp(argv[1], "--hills-in-the-fight") == 0;
    // The flag counts only as the first of exactly two arguments; any other pair of arguments
    // falls to the usage message.
    if (argc != 2 && !hillsInTheFight) {
        std::fprintf(stderr, "usage: make_demo [--hills-in-the-fight] FOLDER\n");
        return 2;
    }
    // The last argument is the folder in both accepted forms.
    const char* folder = argv[argc - 1];
    std::string error;
    // The || chain stops at the first writer that fails, so later files are not written and that
    // writer's message is printed. Only the network battles writer receives the flag.
    if (!WriteDemoFolder(folder, error) || !WriteDemoGenerator(folder, error) ||
        !WriteDemoStage(folder, error) || !WriteDemoBattlePictures(folder, error) ||
        !WriteDemoUnitPanels(folder, error) || !WriteDemoCampaign(folder, error) ||
        !WriteDemoCityPanels(folder, error) || !WriteDemoExtraStages(folder, error) ||
        !WriteDemoEditorStage(folder, error) || !WriteDemoNetworkBattles(folder, error, hillsInTheFight) ||
        !demomedia::WriteMedia(folder, error) || !demostore::WriteStoreFiles(folder, error)) {
        std::fprintf(stderr, "make_demo: cannot write %s\n", error.c_str());
        return 1;
    }
    return 0;
}
