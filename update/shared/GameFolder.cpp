/*
 * Maps a relative game name onto a file inside a root folder, matching each component without
 * regard to ASCII case. The constructor keeps the canonical root only when it is an existing
 * folder; otherwise root_ stays empty and every Resolve fails. Resolve checks the name's shape
 * with IsPlainRelativeName, walks its Components choosing each existing entry with FindEntry, then
 * requires the real path to lie under the root (Inside). A byte in 0x81–0xFE is kept together with
 * the byte after it, so a second byte equal to '\' or '/' does not split the name.
 */
#include "update/shared/GameFolder.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool IsBig5Lead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Splits at "\" and "/", keeping empty components so that the caller can refuse them.
std::vector<std::string> Components(std::string_view name) {
    // Starts with one empty part, so "a/b" gives {"a","b"}, "/x" gives {"","x"} and "a//b" gives
    // {"a","","b"}; the empty parts are refused later.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // A lead-range byte at the very end has no partner and is copied as an ordinary byte.
        if (IsBig5Lead(c) && i + 1 < name.size()) {
            parts.back() += name[i];
            parts.back() += name[++i];
        } else if (c == '\\' || c == '/') {
            parts.emplace_back();
        } else {
            parts.back() += name[i];
        }
    }
    return parts;
}

bool SameFolded(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters fold; a Big5 trail byte in the letter range must match exactly.
        const bool trail = i > 0 && IsBig5Lead(static_cast<unsigned char>(a[i - 1]));
        if (trail ? a[i] != b[i] : Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
}

// The entry of `folder` called `part`, in any case; the exact spelling first.
std::string FindEntry(const fs::path& folder, const std::string& part) {
    std::error_code ec;
    // The exact spelling wins when it exists, even as a link, so the folder is scanned only on a
    // miss.
    if (fs::exists(fs::symlink_status(folder / part, ec))) return part;
    // Any error while listing ends the scan.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (SameFolded(entry, part)) return entry;
    }
    // With no match, the caller's spelling is kept, so Resolve can name a file that does not exist
    // yet.
    return part;
}

// Compares whole components: root "C:/g" holds "C:/g/a" but not "C:/game", nor "C:/g" itself,
// because one more component is required.
bool Inside(const fs::path& root, const fs::path& path) {
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (p == path.end() || *r != *p) return false;
    }
    return p != path.end();
}

} // namespace

GameFolder::GameFolder(std::string root) {
    std::error_code ec;
    if (root.empty()) return;
    fs::path canonical = fs::canonical(fs::path(root), ec);
    if (ec || !fs::is_directory(canonical, ec)) return;
    root_ = canonical;
}

bool GameFolder::IsPlainRelativeName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (const auto& part : Components(name)) {
        // Rejecting empty parts also rejects names that start with a separator; ':' is what a
        // drive letter needs.
        if (part.empty() || part == "." || part == "..") return false;
        for (char ch : part) {
            const auto c = static_cast<unsigned char>(ch);
            if (c < 0x20 || c == 0x7F || c == ':') return false;
        }
    }
    return true;
}

std::optional<fs::path> GameFolder::Resolve(std::string_view name) const {
    if (!IsOpen() || !IsPlainRelativeName(name)) return std::nullopt;
    const auto parts = Components(name);
    fs::path path = root_;
    std::error_code ec;
    for (size_t i = 0; i < parts.size(); ++i) {
        path /= FindEntry(path, parts[i]);
        const bool last = i + 1 == parts.size();
        // Only folders on the way must exist; the last part may be missing.
        if (!last && !fs::is_directory(path, ec)) return std::nullopt;
    }
    // Links on the way or at the end must stay inside the folder.
    const fs::path real = fs::weakly_canonical(path, ec);
    if (ec || !Inside(root_, real)) return std::nullopt;
    // The path returned keeps the spellings found, not the resolved real path.
    if (fs::is_directory(path, ec)) return std::nullopt;
    return path;
}
