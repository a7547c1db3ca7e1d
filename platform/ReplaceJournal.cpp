#include "platform/ReplaceJournal.h"

#include "platform/Files.h"

#include <cerrno>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace platform::replacing {

namespace {

const char kMagic[] = "replace-set 1";
const char kJournalEnding[] = ".journal";
constexpr off_t kLargestJournal = 1 << 20;

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "x"; // never empty, so the fields always split
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::optional<std::string> Unhex(const std::string& text) {
    if (text.empty() || text[0] != 'x' || text.size() % 2 == 0) return std::nullopt;
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string out;
    for (size_t i = 1; i < text.size(); i += 2) {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

std::string Relative(const fs::path& path, const fs::path& folder) {
    return Hex(path.lexically_relative(folder).string());
}

std::optional<Journal> Parse(const fs::path& folder, const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kMagic) return std::nullopt;
    Journal j;
    if (!std::getline(in, line)) return std::nullopt;
    if (line == "state done")
        j.phase = Phase::Done;
    else if (line == "state replacing")
        j.phase = Phase::Replacing;
    else if (line != "state staging")
        return std::nullopt;
    // A path of the journal never leaves the folder.
    auto inside = [&](const std::string& hex) -> std::optional<fs::path> {
        const auto relative = Unhex(hex);
        if (!relative || relative->empty()) return std::nullopt;
        const fs::path p = fs::path(*relative).lexically_normal();
        if (p.is_absolute() || p.empty() || *p.begin() == ".." || *p.begin() == "." || !p.has_filename())
            return std::nullopt;
        return folder / p;
    };
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "record") {
            std::string key, name, oldValue, newValue;
            int had = 0;
            if (!(fields >> j.root >> key >> name >> had >> oldValue >> newValue)) return std::nullopt;
            const auto k = Unhex(key), n = Unhex(name), o = Unhex(oldValue), v = Unhex(newValue);
            if (!k || !n || !o || !v) return std::nullopt;
            j.hasRecord = true;
            j.key = *k;
            j.name = *n;
            j.hadValue = had != 0;
            j.oldValue = *o;
            j.newValue = *v;
        } else if (kind == "scratch") {
            std::string scratch, keep;
            if (!(fields >> scratch >> keep)) return std::nullopt;
            const auto s = inside(scratch), k = inside(keep);
            // Folders of the set's own, right in its folder.
            const fs::path plain = (folder / "x").parent_path();
            if (!s || !k || s->parent_path() != plain || k->parent_path() != plain || s == k)
                return std::nullopt;
            j.scratch = *s;
            j.keep = *k;
        } else if (kind == "file") {
            int had = 0;
            std::string target, staged, kept;
            if (!(fields >> had >> target >> staged >> kept)) return std::nullopt;
            Entry e;
            const auto t = inside(target), s = inside(staged), k = inside(kept);
            if (!t || !s || !k) return std::nullopt;
            // Scratch names lie beside their target, or in the set's scratch and keep folders.
            auto besideOr = [&](const fs::path& p, const fs::path& own) {
                return p != *t &&
                       (p.parent_path() == t->parent_path() || (!own.empty() && p.parent_path() == own));
            };
            if (!besideOr(*s, j.scratch) || !besideOr(*k, j.keep) || *s == *k) return std::nullopt;
            e.target = *t;
            e.staged = *s;
            e.kept = *k;
            e.hadOld = had != 0;
            j.entries.push_back(e);
        } else {
            return std::nullopt;
        }
    }
    return j;
}

} // namespace

fs::path JournalPath(const fs::path& folder, std::string_view set) {
    std::string leaf = ".";
    leaf += set;
    leaf += kJournalEnding;
    return folder / leaf;
}

std::optional<std::string> SetOfJournal(std::string_view leaf) {
    const size_t ending = sizeof kJournalEnding - 1;
    if (leaf.size() <= ending + 1 || leaf[0] != '.' || leaf.substr(leaf.size() - ending) != kJournalEnding)
        return std::nullopt;
    return std::string(leaf.substr(1, leaf.size() - ending - 1));
}

std::vector<std::string> JournalledSets(const fs::path& folder) {
    std::vector<std::string> sets;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return sets;
    while (const dirent* e = ::readdir(d)) {
        const auto set = SetOfJournal(e->d_name);
        struct stat st;
        if (set && ::lstat((folder / e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            sets.push_back(*set);
    }
    ::closedir(d);
    return sets;
}

bool WriteJournal(const fs::path& folder, std::string_view set, const Journal& j) {
    std::ostringstream out;
    const char* phase = j.phase == Phase::Done        ? "done"
                        : j.phase == Phase::Replacing ? "replacing"
                                                      : "staging";
    out << kMagic << "\nstate " << phase << "\n";
    if (j.hasRecord)
        out << "record " << j.root << ' ' << Hex(j.key) << ' ' << Hex(j.name) << ' ' << int(j.hadValue) << ' '
            << Hex(j.oldValue) << ' ' << Hex(j.newValue) << "\n";
    if (!j.scratch.empty())
        out << "scratch " << Relative(j.scratch, folder) << ' ' << Relative(j.keep, folder) << "\n";
    for (const auto& e : j.entries)
        out << "file " << int(e.hadOld) << ' ' << Relative(e.target, folder) << ' '
            << Relative(e.staged, folder) << ' ' << Relative(e.kept, folder) << "\n";
    const std::string text = out.str();
    return WriteFileAtomicAt(JournalPath(folder, set).string(), text.data(), text.size());
}

Found ReadJournal(const fs::path& folder, std::string_view set, Journal& journal) {
    const fs::path path = JournalPath(folder, set);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Found::Missing : Found::Damaged;
    // Something else standing at the journal's name is no journal.
    if (S_ISDIR(st.st_mode)) return Found::Missing;
    // A journal names a few files: one far larger is not one of ours.
    if (st.st_size > kLargestJournal) return Found::Damaged;
    std::ifstream in(path, std::ios::binary);
    if (!in) return Found::Damaged;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Found::Damaged;
    const auto parsed = Parse(folder, text);
    if (!parsed) return Found::Damaged;
    journal = *parsed;
    return Found::Whole;
}

} // namespace platform::replacing
