/*
 * Shows an in-game file picker, drawn with ImGui over the picture, for an open or save request
 * given as an `OPENFILENAMEA`. `RunFilePicker` resets the single global `picker` from the request,
 * lists the start folder and steps the modal loop until `done` is set. `DrawFilePicker` draws the
 * folder, a name field, the list and the buttons each frame. OK, Enter and a double click all go
 * through `Accept`, which enters folders, keeps to the game folder and asks before replacing a
 * file. The chosen path is copied back into the request's buffer only if `chosen` was set and it
 * fits.
 */
#include "platform/ImGuiUi.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace platform::imgui_ui {
namespace {

namespace fs = std::filesystem;

// One row of the list: `folder` rows are drawn with a trailing slash and are entered on a double
// click, not chosen.
struct Entry {
    std::string name;
    bool folder = false;
};

// The state of the one picker run. `done` ends `RunFilePicker`'s loop, and `chosen` says whether
// `chosenPath` is the answer or the picker was left.
struct Picker {
    bool open = false;
    bool save = false;
    bool done = false;
    bool chosen = false;
    // While set, the OK and Cancel buttons give way to a Yes/No question about replacing
    // `chosenPath`.
    bool confirmReplace = false;
    uint32_t flags = 0;
    std::string title;
    std::string extension;
    std::string folder;
    std::vector<std::string> patterns;
    std::vector<Entry> entries;
    // The name field's text: 1023 characters and the terminator at most, since `snprintf` cuts
    // longer names.
    char path[1024] = {};
    std::string chosenPath;
    std::string note; // why the last OK chose nothing
};

// A single global, so only one picker can run: `RunFilePicker` turns down a second request while
// `open` is set.
Picker picker;

// Lowers ASCII letters only; every other byte is left as it is, so non-ASCII names compare byte
// for byte.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// '*' and '?' as the desktop's pickers take them, without regard to case.
bool Matches(const char* pattern, const char* name) {
    if (!*pattern) return !*name;
    // A star first matches nothing, then swallows one name character and tries again; "*.stg"
    // against "A.STG" fails on '.' vs 'A', then matches after the star takes 'A'.
    if (*pattern == '*') return Matches(pattern + 1, name) || (*name && Matches(pattern, name + 1));
    if (!*name) return false;
    return (*pattern == '?' || Lower(*pattern) == Lower(*name)) && Matches(pattern + 1, name + 1);
}

// The patterns of the chosen filter ("Stage\0*.stg;*.STG\0\0": pairs of name and patterns).
std::vector<std::string> FilterPatterns(const char* filter, uint32_t index) {
    std::vector<std::string> out;
    if (!filter) return out;
    const uint32_t wanted = index > 0 ? index : 1;
    const char* p = filter;
    for (uint32_t n = 1; *p; ++n) {
        const char* patterns = p + std::strlen(p) + 1;
        if (n == wanted || out.empty()) {
            out.clear();
            std::string all = patterns;
            size_t start = 0;
            // Splits on ';': "*.stg;*.STG" gives "*.stg" and "*.STG". Empty pieces from ";;" or a
            // trailing ';' are skipped, and `start <= size` lets the last piece through.
            while (start <= all.size()) {
                const size_t end = std::min(all.find(';', start), all.size());
                if (end > start) out.push_back(all.substr(start, end - start));
                start = end + 1;
            }
        }
        // An empty patterns string is the list's end, so the loop stops there as well as at the
        // wanted pair.
        if (n == wanted || !*patterns) break;
        p = patterns + std::strlen(patterns) + 1;
    }
    return out;
}

// Rebuilds `entries` from `picker.folder`. ".." always comes first, so a folder that cannot be
// read still leaves a way up.
void List() {
    picker.entries.clear();
    picker.entries.push_back(Entry{"..", true});
    std::error_code ec;
    std::vector<Entry> found;
    // The `error_code` form makes a folder that cannot be opened an empty range instead of an
    // exception.
    for (const auto& e : fs::directory_iterator(picker.folder, ec)) {
        const std::string name = e.path().filename().string();
        std::error_code kind;
        // An entry whose type cannot be read is treated as a file and goes through the pattern
        // test.
        if (e.is_directory(kind)) {
            if (!HiddenFromFilePicker(name)) found.push_back(Entry{name, true});
            continue;
        }
        // With no patterns every file is listed.
        const bool wanted =
            picker.patterns.empty() ||
            std::any_of(picker.patterns.begin(), picker.patterns.end(),
                        [&](const std::string& p) { return Matches(p.c_str(), name.c_str()); });
        if (wanted) found.push_back(Entry{name, false});
    }
    // Folders sort before files, and names within each group by byte value.
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        return a.folder != b.folder ? a.folder : a.name < b.name;
    });
    picker.entries.insert(picker.entries.end(), found.begin(), found.end());
}

// `weakly_canonical` folds "x/.." into the parent, so entering ".." climbs. On failure the path is
// kept as given. The name field is cleared for the new folder.
void EnterFolder(const fs::path& folder) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(folder, ec);
    picker.folder = (ec ? folder : canonical).string();
    picker.path[0] = 0;
    List();
}

// OK: a folder is entered, a file chosen (a save over an existing one asks first).
void Accept() {
    // An empty name field makes OK do nothing.
    if (!picker.path[0]) return;
    fs::path p = picker.path;
    // A relative name is taken against the shown folder, so "sub/a.stg" works as well as "a.stg".
    if (p.is_relative()) p = fs::path(picker.folder) / p;
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
        EnterFolder(p);
        return;
    }
    // A save asks about the file it will write: the name with the default extension.
    if (picker.save && !picker.extension.empty() && !p.has_extension()) p += "." + picker.extension;
    // The game reads and writes its own folder's files only; one elsewhere is not taken, rather
    // than failing after the picker has gone.
    if (!GameFolderName(p.string())) {
        // The note stays under the list until a later OK gets past this test.
        picker.note = "Only the game folder's files can be used: " + fs::current_path(ec).string();
        return;
    }
    picker.note.clear();
    // Set before the replace question so that its Yes button can finish with this path.
    picker.chosenPath = p.string();
    // The replace question comes only if the request carried `OFN_OVERWRITEPROMPT` and the file
    // exists.
    if (picker.save && (picker.flags & OFN_OVERWRITEPROMPT) && fs::exists(p, ec)) {
        picker.confirmReplace = true;
        return;
    }
    // An open request naming a missing file leaves the picker as it is, with no note.
    if (!picker.save && !fs::exists(p, ec)) return; // the open picker takes only files that are there
    picker.chosen = true;
    picker.done = true;
}

} // namespace

bool FilePickerOpen() {
    return picker.open;
}

// The window is at most 460 by 340, centred when it appears. The "###filepicker" ID keeps it the
// same ImGui window whatever the title says.
void DrawFilePicker() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImVec2 size(std::min(display.x, 460.0f), std::min(display.y, 340.0f));
    ImGui::SetNextWindowPos(ImVec2((display.x - size.x) / 2, (display.y - size.y) / 2), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    // Focus is given every frame, so the picker stays in front while it is open.
    ImGui::SetNextWindowFocus();
    char title[600];
    std::snprintf(title, sizeof title, "%s###filepicker", picker.title.c_str());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 6));
    if (ImGui::Begin(title, nullptr,
                     ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                         ImGuiWindowFlags_NoSavedSettings)) {
        const ImVec2 p = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
        NoteWindowRect(p.x, p.y, p.x + s.x, p.y + s.y);
        ImGui::TextUnformatted(picker.folder.c_str());
        ImGui::SetNextItemWidth(-1);
        // The name field has the keyboard when the picker opens, as on the desktop.
        if (ImGui::IsWindowAppearing()) GiveNextFieldTheKeyboard();
        const bool entered =
            ImGui::InputText("##path", picker.path, sizeof picker.path,
                             ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
        // Reports each frame whether the name field is being edited.
        NoteFieldHeld(ImGui::IsItemActive());
        if (entered) Accept();
        // Room kept below the list: one button row, 4 pixels and one text line while a note shows.
        const float buttons = ImGui::GetFrameHeightWithSpacing() + 4 +
                              (picker.note.empty() ? 0 : ImGui::GetTextLineHeightWithSpacing());
        if (ImGui::BeginChild("##files", ImVec2(0, -buttons), true)) {
            for (size_t i = 0; i < picker.entries.size(); ++i) {
                const Entry& e = picker.entries[i];
                char label[600];
                // "##index" makes each row's ID unique, and the trailing slash marks folders.
                std::snprintf(label, sizeof label, "%s%s##%zu", e.name.c_str(), e.folder ? "/" : "", i);
                // Only a file whose name equals the field exactly is highlighted.
                const bool selected = !e.folder && e.name == picker.path;
                if (ImGui::Selectable(label, selected, ImGuiSelectableFlags_AllowDoubleClick)) {
                    if (e.folder) {
                        if (ImGui::IsMouseDoubleClicked(0)) {
                            EnterFolder(fs::path(picker.folder) / e.name);
                            // `EnterFolder` has just rebuilt `entries`, so `e` and the loop index
                            // no longer refer to this list and the loop has to stop.
                            break;
                        }
                    } else {
                        // A single click copies the name into the field; a double click also
                        // accepts it.
                        std::snprintf(picker.path, sizeof picker.path, "%s", e.name.c_str());
                        if (ImGui::IsMouseDoubleClicked(0)) Accept();
                    }
                }
            }
        }
        ImGui::EndChild();
        // Escape leaves the picker like Cancel: `done` without `chosen`.
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) picker.done = true;
        if (!picker.note.empty()) ImGui::TextUnformatted(picker.note.c_str());
        if (picker.confirmReplace) {
            ImGui::TextUnformatted("Replace the file that is there?");
            ImGui::SameLine();
            if (ImGui::Button("Yes")) {
                picker.confirmReplace = false;
                picker.chosen = true;
                picker.done = true;
            }
            ImGui::SameLine();
            if (ImGui::Button("No")) picker.confirmReplace = false;
        } else {
            if (ImGui::Button("OK", ImVec2(80, 0))) Accept();
            ImGui::SameLine();
            if (ImGui::Button("Cancel", ImVec2(80, 0))) picker.done = true;
        }
    }
    ImGui::End();
    ImGui::PopStyleVar();
}

// Returns 0 for a null request or while a picker is already open.
BOOL RunFilePicker(OPENFILENAMEA* dialog, bool save) {
    if (!dialog || picker.open) return 0;
    // Everything is reset, including `chosen`, `note` and `confirmReplace`.
    picker = Picker{};
    picker.save = save;
    picker.flags = dialog->flags;
    picker.title = dialog->title ? dialog->title : (save ? "Save As" : "Open");
    picker.extension = dialog->defaultExtension ? dialog->defaultExtension : "";
    picker.patterns = FilterPatterns(dialog->filter, dialog->filterIndex);
    fs::path start =
        dialog->initialDir && *dialog->initialDir ? fs::path(dialog->initialDir) : fs::current_path();
    std::string name;
    if (dialog->file && dialog->file[0]) {
        const fs::path given = dialog->file;
        // A folder in the given file name becomes the start only when no `initialDir` pointer was
        // given; an empty one still counts as given.
        if (given.has_parent_path() && !dialog->initialDir) start = given.parent_path();
        name = given.filename().string();
    }
    EnterFolder(start);
    std::snprintf(picker.path, sizeof picker.path, "%s", name.c_str());
    picker.open = true;
    // Ends when the picker is answered or left, when the overlay is gone, or when a close is
    // waiting; in the last two cases `chosen` stays false.
    while (!picker.done && OverlayAttached()) {
        ModalLoopStep();
        if (CloseWaiting()) picker.done = true;
    }
    picker.open = false;
    // The common part adds the default extension and the title; a path that does not fit is no
    // answer rather than another file's name.
    if (!picker.chosen || !dialog->file || picker.chosenPath.size() + 1 > dialog->maxFile) return 0;
    std::snprintf(dialog->file, dialog->maxFile, "%s", picker.chosenPath.c_str());
    return 1;
}

} // namespace platform::imgui_ui
