/*
 * Builds and checks the sums text: a head line, then one line per file holding its name, decimal
 * size and hexadecimal 64-bit FNV-1a hash, separated by tabs. ParseSaveSums accepts only text in
 * the form that FormatSaveSums writes.
 */
#include "stagefiles/SaveSetSums.h"

#include <charconv>
#include <string_view>

namespace {

// The first line must equal this exactly.
constexpr std::string_view kHead = "KARDOL SAVE SUMS 1";
constexpr size_t kMostEntries = 64;
constexpr size_t kLongestName = 64;

// Rejects folder separators, drive colons, control characters and the dot names, so a name never
// points out of its folder.
bool PlainLeaf(std::string_view name) {
    if (name.empty() || name.size() > kLongestName || name == "." || name == "..") return false;
    for (const char ch : name)
        if (ch == '/' || ch == '\\' || ch == ':' || static_cast<unsigned char>(ch) < 0x20) return false;
    return true;
}

// The whole field must parse: a sign, a prefix or trailing text fails.
template <typename T>
bool Number(std::string_view text, T& out, int base) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

uint64_t SaveSumHash(std::span<const uint8_t> bytes) {
    // The FNV-1a 64-bit offset basis and prime.
    uint64_t h = 14695981039346656037ull;
    for (const uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

std::string FormatSaveSums(const std::vector<SaveSum>& sums) {
    std::string out(kHead);
    out += '\n';
    char hash[17];
    for (const SaveSum& s : sums) {
        // Lowercase hex without leading zeros; sixteen digits hold any 64-bit value.
        const auto [end, error] = std::to_chars(hash, hash + 16, s.hash, 16);
        out += s.leaf + '\t' + std::to_string(s.size) + '\t' + std::string(hash, end) + '\n';
    }
    return out;
}

std::optional<std::vector<SaveSum>> ParseSaveSums(std::span<const uint8_t> bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto nextLine = [&text](std::string_view& line) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) return false;
        line = text.substr(0, end);
        text.remove_prefix(end + 1);
        return true;
    };
    std::string_view line;
    if (!nextLine(line) || line != kHead) return std::nullopt;
    std::vector<SaveSum> sums;
    while (!text.empty()) {
        // Every line must end in a newline, so a file cut mid-line is rejected.
        if (!nextLine(line) || sums.size() >= kMostEntries) return std::nullopt;
        const size_t tab1 = line.find('\t');
        const size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) return std::nullopt;
        SaveSum s;
        s.leaf = std::string(line.substr(0, tab1));
        if (!PlainLeaf(s.leaf) || !Number(line.substr(tab1 + 1, tab2 - tab1 - 1), s.size, 10) ||
            !Number(line.substr(tab2 + 1), s.hash, 16))
            return std::nullopt;
        // A name listed twice rejects the file.
        for (const SaveSum& earlier : sums)
            if (earlier.leaf == s.leaf) return std::nullopt;
        sums.push_back(std::move(s));
    }
    return sums;
}
