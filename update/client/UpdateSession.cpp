/*
 * Runs one update as a state machine stepped by RunUpdateSession: Start, Opening, Receiving, then
 * either ShowingFailure or straight on to Closing and Finished, with the window able to force
 * Closing. Opening resets the run, connects, reads the registry and sends the version. Receiving
 * feeds datagrams into the file table, while control codes pass through the event queue to
 * HandleEvents. All-sent leads to FinishTransfer, which waits for late blocks and then stages
 * every changed file into one replace set that is committed together.
 */
#include "update/client/UpdateSession.h"

#include "platform/MessageBox.h"
#include "platform/ProgramLaunch.h"
#include "platform/Registry.h"
#include "platform/ReplaceKinds.h"
#include "platform/ReplaceSet.h"
#include "platform/Time.h"
#include "update/client/ClientShell.h"
#include "update/client/UpdateTransport.h"
#include "update/shared/GameFolder.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

using namespace platform;

namespace {

const char kGameKey[] = "Software\\VelmoraII";
const char kVersionKey[] = "Software\\Kardol";
// "錯誤 : 尚未安裝VelmoraII,請先安裝VelmoraII後,再執行更新程式"
const char kNotInstalled[] =
    "\xBF\xF9\xBB~ : \xA9|\xA5\xBC\xA6w\xB8\xCBVelmoraII,\xBD\xD0\xA5\xFD\xA6w\xB8\xCB"
    "VelmoraII\xAB\xE1,\xA6"
    "A\xB0\xF5\xA6\xE6\xA7\xF3\xB7s\xB5{\xA6\xA1";
// The key and message under which Dispatch posts the control codes and HandleEvents takes them.
constexpr uint32_t kEventKey = 1;
constexpr uint32_t kControlMessage = 4;
// Datagrams read in one pass at most, so a flood cannot hold the window.
constexpr int kReadsPerPass = 256;

// A case-insensitive ASCII test: "a\b.EXE" is a program, and a three-character name is not.
bool IsProgram(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ending = name.substr(name.size() - 4);
    for (char& c : ending)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ending == ".exe";
}

} // namespace

UpdateSession::UpdateSession(ClientShell& shell) : shell_(shell) {}

UpdateSession::~UpdateSession() {
    delete folder_;
}

// failed stays set until Opening clears it, and it chooses the run's last log line.
void UpdateSession::Fail(const char* line, const char* detail) {
    failed = true;
    shell_.log.PushLog(line, detail);
}

// Returns false only when the game's key is missing, after telling the player. A missing WorkPath
// leaves gameFolder as it was.
bool UpdateSession::ReadRegistry() {
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, kGameKey, &key) != ERROR_SUCCESS) {
        MessageBoxA(shell_.window, kNotInstalled, ClientShell::kTitle, MB_OK);
        return false;
    }
    char path[260] = {};
    uint32_t size = sizeof path;
    uint32_t type = 0;
    // The length is bounded by both the returned size and the buffer, so a value without a
    // terminating zero is still read only within path.
    if (RegQueryValueExA(key, "WorkPath", nullptr, &type, reinterpret_cast<uint8_t*>(path), &size) ==
        ERROR_SUCCESS)
        gameFolder.assign(path, strnlen(path, std::min<size_t>(size, sizeof path)));
    RegCloseKey(key);

    std::memset(version, 0, sizeof version);
    // When the version key is missing, it is created holding the four characters 1.01, which are
    // also used for this run.
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, kVersionKey, &key) != ERROR_SUCCESS) {
        if (RegCreateKeyA(HKEY_CLASSES_ROOT, kVersionKey, &key) == ERROR_SUCCESS) {
            RegSetValueExA(key, "GameVersion", 0, REG_SZ, reinterpret_cast<const uint8_t*>("1.01"), 4);
            RegCloseKey(key);
        }
        std::memcpy(version, "1.01", 4);
    } else {
        size = sizeof version;
        if (RegQueryValueExA(key, "GameVersion", nullptr, &type, version, &size) != ERROR_SUCCESS)
            std::memset(version, 0, sizeof version);
        RegCloseKey(key);
        // The server tells the old versions by a trailing letter.
        if (strnlen(reinterpret_cast<const char*>(version), sizeof version) != 5) {
            version[4] = 't';
            version[5] = 0;
        }
    }
    delete folder_;
    folder_ = new GameFolder(gameFolder);
    // An update cut off part-way is finished or taken back before the files are compared.
    if (folder_->IsOpen()) {
        // The update's set lives in the game folder, and only there is its journal obeyed.
        platform::replacing::SetGameFolder(folder_->Root());
        platform::RecoverReplaceSet(folder_->Root());
    }
    return true;
}

// Each pass handles one message, ticks the clock, steps, and then handles posted events, so a
// control code posted by Dispatch acts in the same pass. Restart runs after Finished whether or
// not the run failed.
void UpdateSession::RunUpdateSession() {
    while (state != Finished) {
        shell_.PumpOneMessage();
        clock.Tick();
        Step();
        HandleEvents();
        // Receiving waits briefly on the socket and ShowingFailure sleeps 5 ms, so the loop does
        // not spin. Other states go round again at once.
        if (state == Receiving) {
            UpdateTransport::Instance().MainSocket().WaitReadable(5);
        } else if (state == ShowingFailure) {
            Sleep(5);
        }
    }
    Restart();
}

void UpdateSession::Step() {
    UpdateTransport& transport = UpdateTransport::Instance();
    switch (state) {
    case Start:
        state = Opening;
        break;
    case Opening:
        shell_.log.CreateFont();
        shell_.log.Clear();
        files.Clear();
        events.Clear();
        clock.Reset(480.0f, 0);
        receivedAny = false;
        allSentHandled_ = false;
        failed = false;
        if (!transport.Open(0, 1, shell_.serverAddress.c_str())) {
            Fail("Error To Connect Server", shell_.serverAddress.c_str());
            state = Closing;
            break;
        }
        shell_.log.PushLog("Client Update Start", nullptr);
        if (!ReadRegistry()) {
            failed = true;
            state = Closing;
            break;
        }
        transport.Send(UpdateDatagram::EncodeVersion(version), 0);
        shell_.log.PushLog("Waiting Server", nullptr);
        clock.StartCountdown(kConnectSeconds);
        state = Receiving;
        break;
    case Receiving: {
        // Before the first datagram, the connect countdown decides failure. After it, only silence
        // longer than kSilenceMs since the last datagram fails the run.
        const bool silent = receivedAny && timeGetTime() - lastHeard_ >= kSilenceMs;
        if ((!receivedAny && clock.CountdownExpired()) || silent) {
            Fail("Error To Connect Server", nullptr);
            shell_.log.PushLog("Pass Any Key to Continue", nullptr);
            shell_.log.DrawLog();
            state = ShowingFailure;
        }
        Dispatch();
        while (transport.ResendDue()) {
        }
        shell_.log.DrawLog();
        break;
    }
    case ShowingFailure:
        // DrawLog does nothing while the log is clean, so this is what makes the failure screen
        // repaint now and then.
        if ((clock.fired & 0xF) == 0xF) shell_.log.MarkDirty();
        shell_.log.DrawLog();
        break;
    case Closing:
        // Reached after a failed start, the current-version answer, the end of a transfer, or the
        // window closing.
        transport.Close();
        files.Clear();
        shell_.log.DeleteFont();
        state = Finished;
        break;
    default:
        break;
    }
}

// Reads at most 256 datagrams, then handles every queued one. Each node is freed by its unique_ptr
// even when skipped, and any node, decodable or not, counts as hearing from the server.
void UpdateSession::Dispatch() {
    UpdateTransport& transport = UpdateTransport::Instance();
    for (int i = 0; i < kReadsPerPass && transport.Receive(); ++i) {
    }
    while (UpdateTransport::Received* node = transport.TakeReceived()) {
        std::unique_ptr<UpdateTransport::Received> owned(node);
        receivedAny = true;
        lastHeard_ = timeGetTime();
        const uint8_t* bytes = node->datagram.data();
        const size_t size = node->datagram.size();
        const auto header = UpdateDatagram::DecodeHeader(bytes, size);
        if (!header) continue;
        switch (header->type) {
        case UpdateDatagram::Control:
            if (const auto control = UpdateDatagram::DecodeControl(bytes, size)) {
                // Only the current-version and all-sent codes are posted; other codes are dropped.
                if (control->code == UpdateDatagram::kCurrent || control->code == UpdateDatagram::kAllSent)
                    events.Post(kEventKey, kControlMessage, control->code);
            }
            break;
        case UpdateDatagram::FileHeader:
            OnFileHeader(bytes, size);
            break;
        case UpdateDatagram::FileData:
            OnFileData(bytes, size);
            break;
        default:
            break;
        }
    }
}

void UpdateSession::OnFileHeader(const uint8_t* bytes, size_t size) {
    const auto header = UpdateDatagram::DecodeFileHeader(bytes, size);
    // A resent header for a known file is ignored. A refused file gets no record, so its data
    // blocks are dropped in OnFileData.
    if (!header || files.Find(header->name)) return;
    if (files.Add(*header, *folder_)) {
        shell_.log.PushLog(header->name.c_str(), nullptr);
    } else {
        Fail("Refused File", header->name.c_str());
    }
}

void UpdateSession::OnFileData(const uint8_t* bytes, size_t size) {
    const auto data = UpdateDatagram::DecodeFileData(bytes, size);
    if (!data) return;
    UpdateFileRecord* record = files.Find(data->name);
    if (!record) return;
    // Data for a file that is already current is not stored. Each such block is answered with
    // kHaveFile and the announced checksum.
    if (record->Current()) {
        UpdateTransport::Instance().Send(
            UpdateDatagram::EncodeControl(UpdateDatagram::kHaveFile,
                                          static_cast<uint32_t>(record->remoteChecksum)),
            0);
        return;
    }
    bool fresh = false;
    if (!UpdateFileTable::Store(*record, data->offset, data->data, data->count, &fresh) || !fresh) return;
    // Example: a 2500-byte travel size with offset 2000 and count 500 shows 100%. When
    // TravelSize() is 0, the only block Store accepts has count 0, which brings no fresh byte, so
    // this never divides by zero.
    const uint64_t percent = (uint64_t(data->offset) + data->count) * 100 / record->TravelSize();
    if (data->offset == 0) {
        shell_.log.PushLog(("Start Receive " + record->name).c_str(), nullptr);
    } else {
        shell_.log.PopLog(1);
    }
    shell_.log.PushLog((record->name + "--" + std::to_string(percent) + "%").c_str(), nullptr);
}

void UpdateSession::HandleEvents() {
    uint32_t message = 0;
    uint32_t value = 0;
    while (events.Take(kEventKey, &message, &value)) {
        if (message != kControlMessage) continue;
        // A current-version answer shows a blocking message box before closing. It is ignored once
        // the session is already closing.
        if (value == UpdateDatagram::kCurrent && state != Closing && state != Finished) {
            MessageBoxA(shell_.window, "Version Check Ok", ClientShell::kTitle, MB_OK);
            state = Closing;
        } else if (value == UpdateDatagram::kAllSent && !allSentHandled_) {
            allSentHandled_ = true;
            FinishTransfer();
            state = Closing;
        }
    }
}

void UpdateSession::FinishTransfer() {
    UpdateTransport& transport = UpdateTransport::Instance();
    transport.Send(UpdateDatagram::EncodeControl(UpdateDatagram::kClientEnd, 0), 0);
    // Blocks still under way may come after the server's last word: wait for them too.
    const uint32_t start = timeGetTime();
    // The wait ends after kFinishMs even if files are still missing. Those files then fail in
    // Contents, so WriteGameFiles stages nothing and commits nothing.
    while (timeGetTime() - start < kFinishMs && !(transport.SendQueueEmpty() && files.AllComplete())) {
        shell_.PumpOneMessage();
        Dispatch();
        while (transport.ResendDue()) {
        }
        transport.MainSocket().WaitReadable(5);
    }
    WriteGameFiles();
    shell_.log.PushLog(failed ? "Data Update Failed" : "Data Update Finish", nullptr);
    shell_.log.DrawLog();
}

void UpdateSession::WriteGameFiles() {
    // The files of one update go in together or not at all: a file that cannot be had whole, or
    // written, leaves every game file as it was, so the game never runs a mixture of two versions.
    platform::ReplaceSet set(folder_ && folder_->IsOpen() ? folder_->Root() : std::filesystem::path());
    // An earlier update that can never be put back: the log names the hidden file to remove.
    if (folder_ && folder_->IsOpen() && !platform::ReplaceSetStuckAt(folder_->Root(), "replace").empty()) {
        const std::string journal = platform::replacing::JournalPath(folder_->Root(), "replace").string();
        Fail("Remove File", journal.c_str());
        return;
    }
    // any notes that there is a file to write. whole stays true only while every such file has
    // been staged. After the first failure nothing more is staged, but the loop goes on so that
    // each bad file is logged.
    bool any = false;
    bool whole = true;
    LinkList& records = files.Records();
    for (uintptr_t v = records.First(); v != 0; v = records.Next()) {
        auto* record = reinterpret_cast<UpdateFileRecord*>(v);
        if (record->Current()) continue;
        any = true;
        const auto contents = record->Contents();
        if (!contents) {
            Fail("Incomplete File", record->name.c_str());
            whole = false;
            continue;
        }
        const auto target = folder_->Resolve(record->name);
        if (!target) {
            Fail("Refused File", record->name.c_str());
            whole = false;
            continue;
        }
        if (whole && !set.Stage(*target, contents->data(), contents->size(), IsProgram(record->name))) {
            Fail("Write File Error", record->name.c_str());
            whole = false;
        }
    }
    // The method ends here when there is nothing to write, when a failure has already been logged,
    // or when the commit succeeds. Only a failed commit goes on.
    if (!any || !whole || set.Commit(nullptr)) return;
    // Another set's journal of the folder that may name any of its files, or whose put-back can
    // never end, holds every update back: the log names it to be removed.
    namespace r = platform::replacing;
    const std::filesystem::path& held = set.Failed();
    // The blocking journal's file name gives its set's name. The update's own "replace" set falls
    // through to the plain write error.
    const auto other = r::SetOfJournal(held.filename().string());
    r::Journal journal;
    if (other && *other != "replace" &&
        (r::ReadJournal(held.parent_path(), *other, journal) == r::Found::Damaged ||
         !platform::ReplaceSetStuckAt(held.parent_path(), *other).empty())) {
        Fail("Remove File", held.string().c_str());
        return;
    }
    Fail("Write File Error", nullptr);
}

// The current folder moves to the game folder even without a restart, with errors ignored. The
// game is started only when command words were given, with the same three words. A failed start is
// logged through PushLog, which also writes it to Error.lst.
void UpdateSession::Restart() {
    std::error_code ec;
    if (!gameFolder.empty()) std::filesystem::current_path(gameFolder, ec);
    if (!shell_.restart) return;
    // Here the game folder holds the game's data and no program: the programs are built and
    // installed side by side, so the game is the Kardol program beside this one, started in the
    // game folder as before.
    const std::filesystem::path program = RunningProgramFolder() / "Kardol";
    const std::vector<std::string> words{shell_.words[0], shell_.words[1], shell_.words[2]};
    if (!LaunchProgram(program.string(), words, gameFolder)) Fail("Restart Error", program.string().c_str());
}
