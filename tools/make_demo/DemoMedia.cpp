#include "DemoMedia.h"

#include "DemoLeadIns.h"
#include "DemoMovies.h"
#include "DemoSounds.h"

#include "Program/SoundEffects.h"
#include "tools/gamefiles/GameFileWriters.h"

#include <filesystem>
#include <set>

namespace demomedia {

namespace {

// The game names its effects ".\Wav\Zs###.wav": the folder's own path of the name.
std::string LocalName(std::string name) {
    if (name.rfind(".\\", 0) == 0) name.erase(0, 2);
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

} // namespace

bool WriteMedia(const std::string& folder, std::string& error) {
    const std::filesystem::path root(folder);
    std::error_code ec;
    std::filesystem::create_directories(root / "Wav", ec);
    if (ec) return error = "Wav", false;
    auto put = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        if (!bytes.empty() && gamefiles::WriteBytes((root / name).string(), bytes)) return true;
        error = name;
        return false;
    };
    // Effects: one sound for each file the effect table names (several ids share a file).
    std::set<std::string> written;
    for (int id = 1; id < kSoundEffectCount; ++id) {
        const char* path = SoundEffectPath(id);
        if (!path || !*path) continue;
        const std::string name = LocalName(path);
        if (!written.insert(name).second) continue;
        if (!put(name, demosounds::WaveFile(demosounds::Effect(id)))) return false;
    }
    // The rotation's seven tracks, the menu's track 10 and the campaign stage's track 11: short loops.
    for (int track : {1, 2, 3, 4, 5, 6, 7, 10, 11}) {
        const std::string name =
            std::string("Track") + (track < 10 ? "0" : "") + std::to_string(track) + ".mp3";
        if (!put(name, demosounds::Mp3File(demosounds::Tune(track, 8.0)))) return false;
    }
    for (const auto& [name, bytes] : demomovies::Movies())
        if (!put(name, bytes)) return false;
    std::filesystem::create_directories(root / "skill", ec);
    if (ec) return error = "skill", false;
    for (const auto& [name, bytes] : demoleadins::LeadInClips())
        if (!put(name, bytes)) return false;
    return true;
}

} // namespace demomedia
