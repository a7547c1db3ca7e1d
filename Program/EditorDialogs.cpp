/*
 * Builds the editor's four dialog templates in memory, registers them by name, and serves all of
 * them with one procedure. The procedure reads the shared stage editor. Its dialog command and
 * each edit control's id pick, through FieldOf, the field a typed number lands in. OK or Cancel
 * record the person's answer in its accepted flag. Fields are written as the person types, so
 * where each number goes follows whatever dialog command the editor holds at that moment.
 */
#include "Program/EditorDialogs.h"

#include "Program/EditorCommands.h"
#include "platform/MessageBox.h"
#include "records/StageEditor.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

using namespace platform;

namespace {

// Big5 face of the editor's dialogs: "新細明體".
constexpr char kDialogFont[] = "\xb7\x73\xb2\xd3\xa9\xfa\xc5\xe9";

// Every editor dialog shares the same face and 9-point size; w and h are the template's width and
// height, in the same units as the control rectangles.
DialogTemplate Dialog(const char* caption, int w, int h) {
    DialogTemplate d;
    d.caption = caption;
    d.font = kDialogFont;
    d.pointSize = 9;
    d.width = w;
    d.height = h;
    return d;
}

// Labelled edit fields, one a row, with OK and Cancel to the right.
struct Field {
    int id;
    const char* label;
};
// Rows are 18 units apart from y 7. Each row is a label, set 2 lower to sit level with the 14-high
// edit, and an edit at x 70. The height is 14 plus 18 per row, so the three-row foundation dialog
// is 68 high and its last edit spans 43 to 57. OK and Cancel sit at x 129 and end 7 short of the
// 186 width.
DialogTemplate FieldDialog(const char* caption, std::initializer_list<Field> fields) {
    const int rows = static_cast<int>(fields.size());
    DialogTemplate d = Dialog(caption, 186, 14 + rows * 18);
    int y = 7;
    for (const Field& f : fields) {
        d.controls.push_back(DialogControl{ControlKind::Static, -1, f.label, 7, y + 2, 60, 8});
        d.controls.push_back(DialogControl{ControlKind::Edit, f.id, "", 70, y, 50, 14});
        y += 18;
    }
    d.controls.push_back(DialogControl{ControlKind::DefaultButton, IDOK, "OK", 129, 7, 50, 14});
    d.controls.push_back(DialogControl{ControlKind::Button, IDCANCEL, "Cancel", 129, 24, 50, 14});
    return d;
}

// Where an edit control's number goes, by the dialog that is up.
int32_t* FieldOf(StageEditor& e, int command, int control) {
    switch (command) {
    case kCmdNewStage:
        if (control == kMapWidthEdit) return &e.newWidth;
        if (control == kMapHeightEdit) return &e.newHeight;
        return nullptr;
    case kCmdFoundation: {
        int32_t* fields[] = {&e.foundationBank, &e.foundationGroup, &e.foundationIndex};
        const int i = control - kFirstFieldEdit;
        return i >= 0 && i < 3 ? fields[i] : nullptr;
    }
    case kCmdResize: {
        int32_t* fields[] = {&e.newWidth,   &e.newHeight,  &e.sourceStartX, &e.sourceStartY,
                             &e.sourceEndX, &e.sourceEndY, &e.copyX,        &e.copyY};
        const int i = control - kFirstFieldEdit;
        return i >= 0 && i < 8 ? fields[i] : nullptr;
    }
    default:
        return nullptr;
    }
}

} // namespace

void RegisterEditorDialogs() {
    DialogTemplate about = Dialog("About", 180, 62);
    about.controls.push_back(DialogControl{ControlKind::Static, -1, "VelmoraII Tools", 10, 10, 110, 8});
    about.controls.push_back(DialogControl{ControlKind::Static, -1, "Version 1.0", 10, 22, 110, 8});
    about.controls.push_back(DialogControl{ControlKind::DefaultButton, IDOK, "OK", 123, 7, 50, 14});
    about.controls.push_back(DialogControl{ControlKind::Button, IDCANCEL, "Cancel", 123, 24, 50, 14});
    RegisterDialogTemplate("IDD_ABOUT", std::move(about));

    RegisterDialogTemplate(
        "IDD_MAPXY",
        FieldDialog("New", {
                               {kMapWidthEdit, "\xa6\x61\xb9\xcf\xbc\x65( X)\xad\xb6"},  // 地圖寬( X)頁
                               {kMapHeightEdit, "\xa6\x61\xb9\xcf\xbc\x65( Y)\xad\xb6"}, // 地圖寬( Y)頁
                           }));
    // These ids must stay in the order of FieldOf's foundation array. Ids 1007-1009 also fall
    // inside the resize range, so FieldOf needs the command to tell the two dialogs apart.
    RegisterDialogTemplate("IDD_BASE", FieldDialog("\xa6\x61\xb0\xf2", // 地基
                                                   {
                                                       {1007, "\xa4\xc0\xc3\xfe"
                                                              "BANK"},                     // 分類BANK
                                                       {1008, "\xb2\xc4\xb4\x58\xb2\xd5"}, // 第幾組
                                                       {1009, "\xb2\xc4\xb4\x58\xad\xd3"}, // 第幾個
                                                   }));
    RegisterDialogTemplate("IDD_RESIZE", FieldDialog("Resize", {
                                                                   {1007, "\xb7\x73\xaa\xba"
                                                                          "X-SIZE"}, // 新的X-SIZE
                                                                   {1008, "\xb7\x73\xaa\xba"
                                                                          "Y-SIZE"}, // 新的Y-SIZE
                                                                   {1009, "\xb0\x5f\xa9\x6c"
                                                                          "X"}, // 起始X
                                                                   {1010, "\xb0\x5f\xa9\x6c"
                                                                          "Y"}, // 起始Y
                                                                   {1011, "\xb5\xb2\xa7\xf4"
                                                                          "X"}, // 結束X
                                                                   {1012, "\xb5\xb2\xa7\xf4"
                                                                          "Y"}, // 結束Y
                                                                   {1013, "\xbd\xc6\xbb\x73\xb0\x5f\xa9\x6c"
                                                                          "X"}, // 複製起始X
                                                                   {1014, "\xbd\xc6\xbb\x73\xb0\x5f\xa9\x6c"
                                                                          "Y"}, // 複製起始Y
                                                               }));
}

// Returning 1 for WM_INITDIALOG lets the system set the focus. Without a stage editor the buttons
// still close the dialog, but nothing is recorded.
LRESULT EditorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return 1;
    if (message != WM_COMMAND) return 0;
    StageEditor* e = TheStageEditor;
    const int id = static_cast<int>(wParam & 0xFFFF);
    const UINT notification = static_cast<UINT>((wParam >> 16) & 0xFFFF);
    if (id == IDOK && notification == BN_CLICKED) {
        EndDialog(dialog, IDOK);
        if (e) e->dialogAccepted = 1;
        return 0;
    }
    // Cancel clears only the requested width and height. The foundation, source and copy fields
    // keep whatever was typed before it.
    if (id == IDCANCEL && notification == BN_CLICKED) {
        if (e) {
            e->dialogAccepted = 0;
            e->newWidth = 0;
            e->newHeight = 0;
        }
        EndDialog(dialog, IDCANCEL);
        return 1;
    }
    // EN_UPDATE arrives at each change of an edit's text. strtol takes the leading number and
    // stops at the first other character: "12ab" stores 12, an empty field stores 0, and "-250000"
    // is clamped to -100000.
    if (notification == EN_UPDATE && e) {
        // Taken as the person types, not when OK is pressed.
        if (int32_t* field = FieldOf(*e, e->dialogCommand, id)) {
            char text[256] = {};
            // Text past 255 characters is cut off by the 256-byte buffer.
            GetDlgItemTextA(dialog, id, text, sizeof text);
            // Any typed number is kept within what the size and copy rules can multiply safely.
            const long value = std::strtol(text, nullptr, 10);
            *field = static_cast<int32_t>(std::clamp<long>(value, -kFieldLimit, kFieldLimit));
        }
        return 0;
    }
    return 0;
}
