/*
 * Loads the controller's two talk tables from talk files and checks whether a talk file is
 * complete. ReadTalkFile and TalkFileWhole both turn "\r\n" into "\n" first, then walk the bytes
 * the same way: find a "#", take the rest of that line as the number, then take the text up to the
 * next "#". LoadTalkTexts fills the stage table and then, through LoadExtraTalkTexts, the common
 * table.
 */
#include "stagefiles/TalkTexts.h"

#include "Program/GameController.h"
#include "records/TemplateTables.h"
#include "stagefiles/StageReader.h"

#include <optional>
#include <vector>

namespace {
constexpr int32_t kMaxNumber = 9999999; // seven digits

// The file as the text-mode read gives it: each "\r\n" becomes "\n".
std::vector<uint8_t> TextMode(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out.push_back(bytes[i]);
    }
    return out;
}

// A byte from 0x80 up is stepped over together with the byte after it, so a "#" in that second
// byte never opens or closes an entry.
bool Lead(uint8_t c) {
    return c >= 0x80;
}

// The fallback is tried only when the first file cannot be read at all; a file that reads but
// holds no entry leaves the table empty.
void FillFromFile(const char* name, const char* fallback, TalkTable table) {
    std::optional<std::vector<uint8_t>> bytes = StageReader::ReadFile(name);
    if (!bytes) bytes = StageReader::ReadFile(fallback);
    if (bytes)
        ReadTalkFile(*bytes, table);
    else
        ClearTalkTable(table);
}

// The table holds the controller's arrays by pointer, so filling the returned copy fills the
// controller's own table.
TalkTable StageTable(GameController& c) {
    return {c.blocks, c.blockKeys};
}

TalkTable CommonTable(GameController& c) {
    return {c.textBlocks, c.textBlockKeys};
}
} // namespace

void ClearTalkTable(TalkTable table) {
    for (int i = 0; i < TalkTable::kEntries; ++i) {
        delete[] table.texts[i];
        table.texts[i] = nullptr;
        table.numbers[i] = TalkTable::kEmptyNumber;
    }
}

int ReadTalkFile(std::span<const uint8_t> raw, TalkTable table) {
    ClearTalkTable(table);
    const std::vector<uint8_t> b = TextMode(raw);
    const size_t n = b.size();
    size_t pos = 0;
    int stored = 0;
    std::vector<uint8_t> text;
    while (pos < n) {
        // Up to the "#" that opens an entry; a Big5 character is passed over whole.
        while (pos < n && b[pos] != '#')
            pos += Lead(b[pos]) ? 2 : 1;
        if (pos >= n) break;
        ++pos;
        int32_t number = 0;
        int digits = 0;
        // Every non-digit on the header line is skipped and only the first seven digits count:
        // "#12a3x" gives 123, and "#123456789" gives 1234567.
        for (; pos < n && b[pos] != '\n'; ++pos) {
            const uint8_t c = b[pos];
            if (c < '0' || c > '9') continue;
            if (digits++ < 7) number = number * 10 + (c - '0');
        }
        if (number > kMaxNumber) number = kMaxNumber;
        if (pos < n) ++pos; // the header's line end
        text.clear();
        while (pos < n) {
            const uint8_t c = b[pos];
            // The closing "#" is consumed, so the next entry needs a "#" of its own after it.
            if (c == '#') {
                ++pos;
                break;
            }
            const size_t width = Lead(c) && pos + 1 < n ? 2 : 1;
            // A long text keeps its first 1023 bytes and never half a character.
            if (text.size() + width <= TalkTable::kMaxTextBytes)
                text.insert(text.end(), &b[pos], &b[pos] + width);
            pos += width;
        }
        // An entry with no text takes no slot and its number is lost; past 300 stored texts the
        // file is still walked to its end, but nothing more is kept.
        if (text.empty() || stored >= TalkTable::kEntries) continue;
        // The extra byte is zero-initialised, so the copy ends with its terminating zero;
        // ClearTalkTable frees it with delete[].
        auto* copy = new uint8_t[text.size() + 1]();
        std::copy(text.begin(), text.end(), copy);
        table.texts[stored] = copy;
        table.numbers[stored] = number;
        ++stored;
    }
    return stored;
}

bool TalkFileWhole(std::span<const uint8_t> raw) {
    const std::vector<uint8_t> b = TextMode(raw);
    const size_t n = b.size();
    size_t pos = 0;
    bool text = false;
    while (pos < n) {
        while (pos < n && b[pos] != '#')
            pos += Lead(b[pos]) ? 2 : 1;
        if (pos >= n) break;
        ++pos;
        while (pos < n && b[pos] != '\n')
            ++pos;
        if (pos < n) ++pos;
        bool closed = false;
        size_t length = 0;
        while (pos < n && !closed) {
            closed = b[pos] == '#';
            if (!closed) ++length;
            pos += closed ? 1 : (Lead(b[pos]) && pos + 1 < n ? 2 : 1);
        }
        // One entry that runs to the end of the file without its closing "#" makes the whole file
        // incomplete, whatever the earlier entries hold.
        if (!closed) return false;
        text |= length > 0;
    }
    return text;
}

// Stage 7 gives "Talk07.txt" and stage 0 gives "Talk00.txt"; stages 1 to 4, negative numbers and
// numbers over 99 all share "Talk01.txt".
std::string StageTalkFileName(int32_t campaignStage) {
    if ((campaignStage >= 1 && campaignStage <= 4) || campaignStage < 0 || campaignStage > 99)
        return "Talk01.txt";
    std::string name = "Talk";
    name += static_cast<char>('0' + campaignStage / 10);
    name += static_cast<char>('0' + campaignStage % 10);
    return name + ".txt";
}

int TemplateTables::LoadTalkTexts() {
    GameController* c = TheGameController;
    if (!c) return 1;
    FillFromFile(StageTalkFileName(c->campaignStage).c_str(), "Talk01.txt", StageTable(*c));
    LoadExtraTalkTexts();
    c->talkTextsLoaded = 1;
    return 1;
}

int TemplateTables::LoadExtraTalkTexts() {
    GameController* c = TheGameController;
    if (!c) return 1;
    FillFromFile("Talk100", "Talk00.txt", CommonTable(*c));
    return 1;
}
