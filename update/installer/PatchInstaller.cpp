#include "update/installer/PatchInstaller.h"

#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/ReplaceJournal.h"
#include "platform/ReplaceKinds.h"
#include "platform/ReplaceSet.h"
#include "update/installer/EmbeddedResources.h"
#include "update/shared/GameFolder.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace PatchInstaller {

using namespace platform;

const PayloadEntry kPayload[kPayloadCount] = {
    {"\\Kardol.exe", 494},  {"\\stage21.evt", 498}, {"\\stage16.evt", 499},     {"\\stage30.spr", 500},
    {"\\stage14.spr", 501}, {"\\stage25.spr", 502}, {"\\stage19.evt", 503},     {"\\general.ini", 504},
    {"\\Win12.gui", 505},   {"\\Update.Ini", 506},  {"\\Patchrunner.exe", 507}, {"\\Cg001.wz", 508},
};

const char kVersion[] = "2.02T";
// "VelmoraII更新程式"
const char kCaption[] = "VelmoraII\xA7\xF3\xB7s\xB5{\xA6\xA1";
// "錯誤 : 尚未安裝VelmoraII,請先安裝VelmoraII後,再執行更新程式"
const char kNotInstalled[] =
    "\xBF\xF9\xBB~ : \xA9|\xA5\xBC\xA6w\xB8\xCBVelmoraII,\xBD\xD0\xA5\xFD\xA6w\xB8\xCB"
    "VelmoraII\xAB\xE1,\xA6"
    "A\xB0\xF5\xA6\xE6\xA7\xF3\xB7s\xB5{\xA6\xA1";
// "錯誤 : 無法開啟來源檔案!!"
const char kSourceError[] = "\xBF\xF9\xBB~ : \xB5L\xAAk\xB6}\xB1\xD2\xA8\xD3\xB7\xBD\xC0\xC9\xAE\xD7!!";
// "錯誤 : 無法開啟目的檔案!!"
const char kTargetError[] = "\xBF\xF9\xBB~ : \xB5L\xAAk\xB6}\xB1\xD2\xA5\xD8\xAA\xBA\xC0\xC9\xAE\xD7!!";

namespace {

// "版本 " and " 已更新成功!!"
const char kDonePrefix[] = "\xAA\xA9\xA5\xBB ";
const char kDoneSuffix[] = " \xA4w\xA7\xF3\xB7s\xA6\xA8\xA5\\!!";

const char kGameKey[] = "Software\\VelmoraII";
const char kClientKey[] = "Software\\Kardol";

void Message(const char* text) {
    MessageBoxA(nullptr, text, kCaption, MB_OK);
}

// A text value, cut at its first zero byte or at the bytes the registry returned.
std::optional<std::string> ReadText(HKEY key, const char* name, uint32_t capacity) {
    std::vector<uint8_t> buffer(capacity, 0);
    uint32_t type = 0;
    uint32_t size = capacity;
    if (RegQueryValueExA(key, name, nullptr, &type, buffer.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    if (size > capacity) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(buffer.data());
    return std::string(text, strnlen(text, size));
}

void WriteText(HKEY key, const char* name, const std::string& text) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const uint8_t*>(text.data()),
                   static_cast<uint32_t>(text.size()));
}

std::optional<std::string> ReadWorkPath() {
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, kGameKey, &key) != ERROR_SUCCESS) return std::nullopt;
    auto folder = ReadText(key, "WorkPath", 260);
    RegCloseKey(key);
    return folder;
}

// Where the update client lives; the version is written only once the files are in place.
void RecordClientPath(const std::string& folder) {
    HKEY key = nullptr;
    const std::string client = folder + "\\Patchrunner.exe";
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, kClientKey, &key) == ERROR_SUCCESS) {
        if (!ReadText(key, "RunFilename", 512)) {
            WriteText(key, "DestDir", folder);
            WriteText(key, "RunFilename", client);
        }
        // The client's version is written before the files, whether they are then written or not.
        WriteText(key, "GameVersion", kVersion);
        RegCloseKey(key);
    } else if (RegCreateKeyA(HKEY_LOCAL_MACHINE, kClientKey, &key) == ERROR_SUCCESS) {
        WriteText(key, "DestDir", folder);
        WriteText(key, "RunFilename", client);
        WriteText(key, "GameVersion", kVersion);
        RegCloseKey(key);
    }
}

// The box names no file: the one that stopped the update is told beside it, and whether the old
// files are back already or wait for the next start.
void TellTargetFailed(const ReplaceSet& set, const std::filesystem::path& folder, const char* file) {
    const bool waiting = !folder.empty() && ReplaceSetWaiting(folder, "replace");
    const std::string where = set.Failed().empty() ? std::string(file) : set.Failed().string();
    // An earlier update that can never be put back: only removing its journal lets one be installed.
    if (const auto stuck = folder.empty() ? std::filesystem::path() : ReplaceSetStuckAt(folder, "replace");
        !stuck.empty()) {
        std::fprintf(
            stderr,
            "Update: \"%s\" of an earlier update can never be put back or taken out: nothing shows that "
            "what stands there is what that update kept or wrote. Remove the hidden file \"%s\" (the "
            "game's files stay as they are now) and run Update again\n",
            stuck.c_str(), replacing::JournalPath(folder, "replace").c_str());
        Message(kTargetError);
        return;
    }
    // Another set's journal of the game folder that may name any of its files, or can never be
    // finished: no update goes in while it lies there, and only the player can remove it.
    const auto other = replacing::SetOfJournal(set.Failed().filename().string());
    const std::filesystem::path at = set.Failed().parent_path();
    replacing::Journal journal;
    const bool damaged = other && *other != "replace" &&
                         replacing::ReadJournal(at, *other, journal) == replacing::Found::Damaged;
    const bool never = other && *other != "replace" && !damaged && !ReplaceSetStuckAt(at, *other).empty();
    if (damaged || never) {
        std::fprintf(stderr,
                     "Update: the hidden file \"%s\" in the game's folder is %s, so no update is installed "
                     "while it lies there; the game's files are as they were. Remove it (the files it names "
                     "stay as they are now), then run Update again\n",
                     set.Failed().c_str(),
                     damaged ? "a damaged record of files replaced together, which may name any of them"
                             : "the record of files replaced together that can never be put back");
        Message(kTargetError);
        return;
    }
    std::fprintf(stderr, "Update: the update stopped at \"%s\"; %s\n", where.c_str(),
                 waiting ? "the game's old files are put back at its next start"
                         : "the game's files are as they were");
    Message(kTargetError);
}

// Programs of the payload stay runnable after the replacement.
bool IsProgram(const char* name) {
    const std::string text = name;
    if (text.size() < 4) return false;
    std::string ending = text.substr(text.size() - 4);
    for (char& c : ending)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ending == ".exe";
}

} // namespace

int InstallerMain() {
    if (!ReadWorkPath()) {
        Message(kNotInstalled);
        return kExitNotInstalled;
    }
    if (auto first = ReadWorkPath()) RecordClientPath(*first);

    const GameFolder folder(ReadWorkPath().value_or(std::string()));
    // The update's set lives in the game folder, and only there is its journal obeyed.
    if (folder.IsOpen()) replacing::SetGameFolder(folder.Root());

    // Every file is written beside its target first; the targets and then the version are replaced
    // as one set, so a failure or a kill at any step leaves the installed game as it was (the next
    // start of this installer, the client or the game puts back what a kill left half done).
    ReplaceSet set(folder.IsOpen() ? folder.Root() : std::filesystem::path());
    for (const PayloadEntry& entry : kPayload) {
        HRSRC resource = FindResourceA(entry.resourceId, "IDR");
        HGLOBAL loaded = LoadResource(resource);
        const uint8_t* data = LockResource(loaded);
        if (!data) {
            // The installer's own message names no file: the missing one is told beside it, and
            // what the run did change by then (the update client's registry values).
            std::fprintf(stderr,
                         "Update: \"%s\" is not built into this installer; no game file was replaced "
                         "(the update client's registry values were written)\n",
                         entry.name + 1);
            Message(kSourceError);
            return kExitSourceMissing;
        }
        const uint32_t bytes = SizeofResource(resource);
        const auto target = folder.Resolve(entry.name + 1);
        const bool staged = target && set.Stage(*target, data, bytes, IsProgram(entry.name));
        FreeResource(loaded);
        if (!staged) {
            TellTargetFailed(set, folder.IsOpen() ? folder.Root() : std::filesystem::path(), entry.name + 1);
            return kExitTargetFailed;
        }
    }
    const VersionRecord version{HKEY_CLASSES_ROOT, kGameKey, "GameVersion", kVersion};
    if (!set.Commit(&version)) {
        TellTargetFailed(set, folder.Root(), "");
        return kExitTargetFailed;
    }

    const std::string done = std::string(kDonePrefix) + kVersion + kDoneSuffix;
    Message(done.c_str());
    return kExitSuccess;
}

} // namespace PatchInstaller
