#pragma once

// The game started in this process on a demo folder that the demo's own writers write, for the
// test programs that link them.

#include "DemoBattleStart.h"
#include "DemoFolder.h"
#include "DemoGenerator.h"
#include "DemoStage.h"

#include "support/HeadlessGame.h"

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

namespace testsupport {

using DemoWriter = bool (*)(const std::string& folder, std::string& error);

// Writes the demo folder, its generator and its stage into `folder`, then the writers of `more`;
// `add` puts the suite's own files there; then the game's start-up objects are made as the
// program's start makes them. "" or what failed.
inline std::string StartGameInDemoFolder(const std::filesystem::path& folder,
                                         std::initializer_list<DemoWriter> more,
                                         const std::function<void()>& add = {}) {
    UseHeadlessGame(folder);
    std::string error;
    const std::string where = folder.string();
    bool written =
        WriteDemoFolder(where, error) && WriteDemoGenerator(where, error) && WriteDemoStage(where, error);
    for (DemoWriter write : more)
        written = written && write(where, error);
    if (!written) return error.empty() ? "a demo writer failed" : error;
    if (add) add();
    return StartDemoGame(error) ? "" : error;
}

} // namespace testsupport
