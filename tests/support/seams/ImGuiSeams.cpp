#include "tests/support/seams/ImGuiSeams.h"

#include "platform/ImGuiUi.h"

namespace platform {

bool ImGuiDialogPlace(HWND dialog, ImGuiDialogPlacement* place) {
    for (const imgui_ui::DialogPlace& p : imgui_ui::DialogPlaces())
        if (p.dialog == dialog) {
            if (place) *place = ImGuiDialogPlacement{p.x, p.y, p.unitX, p.unitY};
            return true;
        }
    return false;
}

} // namespace platform
