#include "platform/ReplaceJournal.h"

#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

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

const char kInstallerSet[] = "replace";

bool ControlByte(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// A path inside the folder as the writer spells it: plain names joined by single separators, each
// short enough to be made at all.
bool PlainRelative(std::string_view text) {
    if (text.empty() || text.size() >= PATH_MAX) return false;
    size_t begin = 0;
    while (begin <= text.size()) {
        const size_t end = std::min(text.find('/', begin), text.size());
        const std::string_view part = text.substr(begin, end - begin);
        if (part.empty() || part == "." || part == ".." || part.size() > NAME_MAX) return false;
        for (const char c : part)
            if (ControlByte(static_cast<unsigned char>(c))) return false;
        begin = end + 1;
    }
    return true;
}

std::vector<std::string_view> Split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    size_t begin = 0;
    while (true) {
        const size_t end = text.find(by, begin);
        parts.push_back(
            text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
        if (end == std::string_view::npos) return parts;
        begin = end + 1;
    }
}

std::optional<bool> Flag(std::string_view word) {
    if (word == "0") return false;
    if (word == "1") return true;
    return std::nullopt;
}

// The folders a name of the journal lies in below the set's folder are real folders: none is a
// link, a file or anything else a rename or delete would pass through to elsewhere.
bool RealFoldersOnTheWay(const fs::path& folder, const fs::path& path) {
    const fs::path relative = path.lexically_relative(folder);
    fs::path at = folder;
    for (auto part = relative.begin(); part != relative.end() && std::next(part) != relative.end(); ++part) {
        at /= *part;
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0) return errno == ENOENT;
        if (!S_ISDIR(st.st_mode)) return false;
    }
    return true;
}

bool RealFoldersOnTheWay(const fs::path& folder, const Journal& j) {
    for (const Entry& e : j.entries)
        for (const fs::path* p : {&e.target, &e.staged, &e.kept})
            if (!RealFoldersOnTheWay(folder, *p)) return false;
    return true;
}

} // namespace

fs::path BesideName(const fs::path& target, std::string_view set, std::string_view ending) {
    std::string name = ".";
    name += target.filename().string();
    if (set != kInstallerSet) {
        name += '.';
        name += set;
    }
    name += ending;
    return target.parent_path() / name;
}

namespace {

// Appended in steps: g++ 12 misreads "." + string + "..." here as an overlapping copy and warns.
fs::path HiddenFolder(const fs::path& folder, std::string_view set, std::string_view ending) {
    std::string name(1, '.');
    name.append(set);
    name.append(ending);
    return folder / name;
}

} // namespace

fs::path ScratchFolder(const fs::path& folder, std::string_view set) {
    return HiddenFolder(folder, set, ".new-files");
}

fs::path KeepFolder(const fs::path& folder, std::string_view set) {
    return HiddenFolder(folder, set, ".old-files");
}

bool OwnTarget(Kind kind, std::string_view set, const fs::path& relative, bool exact) {
    return PlainRelative(relative.string()) && KindTarget(kind, set, relative, exact);
}

namespace {

// A size in decimal and a sum in sixteen hex digits, as the writer spells them.
std::optional<Written> ParseWritten(std::string_view size, std::string_view hash) {
    Written w;
    if (size.empty() || (size.size() > 1 && size[0] == '0') || hash.size() != 16) return std::nullopt;
    for (const char c : hash)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    const auto s = std::from_chars(size.data(), size.data() + size.size(), w.size);
    const auto h = std::from_chars(hash.data(), hash.data() + hash.size(), w.hash, 16);
    if (s.ec != std::errc() || s.ptr != size.data() + size.size() || h.ec != std::errc() ||
        h.ptr != hash.data() + hash.size())
        return std::nullopt;
    return w;
}

std::string FormatWritten(const Written& w) {
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(w.hash));
    return std::to_string(w.size) + ' ' + hash;
}

bool Printable(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return ControlByte(static_cast<unsigned char>(c)); });
}

// A value as the registry gives it back: printable, its terminator perhaps kept.
bool PrintableValue(std::string_view text) {
    if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    return Printable(text);
}

} // namespace

std::optional<Journal> ParseJournal(const fs::path& folder, Kind kind, std::string_view set,
                                    std::string_view text) {
    if (kind == Kind::None) return std::nullopt;
    // Lines of printable text, each ended.
    if (text.size() > size_t(kLargestJournal) || text.empty() || text.back() != '\n') return std::nullopt;
    for (const char c : text)
        if (c != '\n' && ControlByte(static_cast<unsigned char>(c))) return std::nullopt;
    std::vector<std::string_view> lines = Split(text.substr(0, text.size() - 1), '\n');
    if (lines.size() < 2 || lines[0] != kMagic) return std::nullopt;
    Journal j;
    if (lines[1] == "state done")
        j.phase = Phase::Done;
    else if (lines[1] == "state replacing")
        j.phase = Phase::Replacing;
    else if (lines[1] != "state staging")
        return std::nullopt;
    size_t at = 2;
    auto words = [&](const char* kind, size_t count) -> std::optional<std::vector<std::string_view>> {
        if (at >= lines.size()) return std::nullopt;
        auto w = Split(lines[at], ' ');
        if (w[0] != kind) return std::nullopt;
        // A file line may end with the added bytes' size and sum.
        if (w.size() != count && !(count == 5 && w.size() == 7)) return std::vector<std::string_view>{};
        ++at;
        return w;
    };
    auto path = [&](std::string_view hex) -> std::optional<fs::path> {
        const auto relative = Unhex(std::string(hex));
        if (!relative || !PlainRelative(*relative)) return std::nullopt;
        return folder / *relative;
    };
    // The writer's order: the record, the scratch folders, then one line for each target.
    if (auto w = words("record", 7)) {
        if (w->empty()) return std::nullopt;
        const auto k = Unhex(std::string((*w)[2])), n = Unhex(std::string((*w)[3]));
        const auto o = Unhex(std::string((*w)[5])), v = Unhex(std::string((*w)[6]));
        const auto had = Flag((*w)[4]);
        const std::string_view root = (*w)[1];
        if (!k || !n || !o || !v || !had || (root != "0" && root != "1" && root != "2")) return std::nullopt;
        // Only the installer's set writes a record, and only the game's version.
        if (!Printable(*k) || !Printable(*n) || !PrintableValue(*o) || !PrintableValue(*v) ||
            !KindRecord(kind, root[0] - '0', *k, *n, *v) || !KindRecord(kind, root[0] - '0', *k, *n, *o))
            return std::nullopt;
        j.hasRecord = true;
        j.root = root[0] - '0';
        j.key = *k;
        j.name = *n;
        j.hadValue = *had;
        j.oldValue = *o;
        j.newValue = *v;
    }
    if (auto w = words("scratch", 3)) {
        // Only a slot's and a stage's writers write into folders of their own.
        if (w->empty() || kind == Kind::Installer) return std::nullopt;
        const auto s = path((*w)[1]), k = path((*w)[2]);
        // The set's own folders, and no others.
        if (!s || !k || *s != ScratchFolder(folder, set) || *k != KeepFolder(folder, set))
            return std::nullopt;
        j.scratch = *s;
        j.keep = *k;
    }
    std::set<std::string> targets;
    while (at < lines.size()) {
        const auto w = words("file", 5);
        if (!w || w->empty()) return std::nullopt;
        const auto had = Flag((*w)[1]);
        const auto t = path((*w)[2]), s = path((*w)[3]), k = path((*w)[4]);
        if (!had || !t || !s || !k) return std::nullopt;
        const fs::path relative = t->lexically_relative(folder);
        // A file the set says it added is spelt exactly as its writer made it.
        const bool added = j.phase == Phase::Replacing && !*had;
        if (!OwnTarget(kind, set, relative, added) || !targets.insert(relative.string()).second)
            return std::nullopt;
        std::optional<Written> written;
        if (w->size() == 7 && !(written = ParseWritten((*w)[5], (*w)[6]))) return std::nullopt;
        // An earlier installer wrote no sums: only the files Update carries may be taken out again.
        if (added && kind == Kind::Installer && !written && !InstallerCarries(relative)) return std::nullopt;
        // Its new and old bytes under the names the set gives them: the installer's beside it, a
        // slot's and a stage's in the set's folders, as each kind's writer makes them.
        const bool beside = *s == BesideName(*t, set, ".update") && *k == BesideName(*t, set, ".old");
        const bool inScratch = !j.scratch.empty() && t->parent_path() == (folder / "x").parent_path() &&
                               *s == j.scratch / t->filename() && *k == j.keep / t->filename();
        if (kind == Kind::Installer ? !beside : !inScratch) return std::nullopt;
        Entry e;
        e.target = *t;
        e.staged = *s;
        e.kept = *k;
        e.hadOld = *had;
        e.written = written;
        j.entries.push_back(e);
    }
    return j;
}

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
        if (set && ::lstat((folder / e->d_name).c_str(), &st) == 0) sets.push_back(*set);
    }
    ::closedir(d);
    return sets;
}

std::string FormatJournal(const fs::path& folder, const Journal& j) {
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
    for (const auto& e : j.entries) {
        out << "file " << int(e.hadOld) << ' ' << Relative(e.target, folder) << ' '
            << Relative(e.staged, folder) << ' ' << Relative(e.kept, folder);
        if (e.written) out << ' ' << FormatWritten(*e.written);
        out << "\n";
    }
    return out.str();
}

bool WriteJournal(const fs::path& folder, std::string_view set, const Journal& j) {
    const std::string text = FormatJournal(folder, j);
    return WriteFileAtomicAt(JournalPath(folder, set).string(), text.data(), text.size());
}

Found ReadJournal(const fs::path& folder, std::string_view set, Journal& journal) {
    const fs::path path = JournalPath(folder, set);
    // Never through a link, never waiting on a pipe or a device.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Found::Missing : Found::Damaged;
    struct stat st;
    const bool stated = ::fstat(fd, &st) == 0;
    // A journal names a few files: one far larger is not one of ours.
    std::string text;
    bool read = stated && S_ISREG(st.st_mode) && st.st_size <= kLargestJournal;
    if (read) {
        // At most one byte past the bound, whatever the file grows to meanwhile.
        text.resize(size_t(kLargestJournal) + 1);
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                read = n == 0;
                break;
            }
            got += size_t(n);
        }
        text.resize(got);
    }
    ::close(fd);
    if (!read) return Found::Damaged;
    auto parsed = ParseJournal(folder, KindOf(PlaceOf(folder), set), set, text);
    if (!parsed || !RealFoldersOnTheWay(folder, *parsed)) return Found::Damaged;
    journal = std::move(*parsed);
    return Found::Whole;
}

} // namespace platform::replacing
