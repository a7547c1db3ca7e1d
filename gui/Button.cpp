/*
 * A button's pictures are four consecutive entries of a layout's image table, and mouse events
 * move it between them by its mode. Push acts on release, Radio lets one member of its panel's
 * group be selected, and Check toggles. Every picture goes through DrawImage, which records it in
 * shown and substitutes the disabled picture while the parent panel is greyed. Hover is kept with
 * the mouse capture: a move takes the capture when hover starts, and Release gives it up when the
 * pointer leaves.
 */
#include "gui/Button.h"

#include "gui/ControlDrawing.h"
#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "gui/Window.h"
#include "platform/Surface.h"

Button::Button(GuiImage** imageTable, int n, Rect* r, Widget* p, Window* l, int addToParent)
    : Control(r, p, l, 0), table(imageTable) {
    // For n = 4 the pictures are 4 normal, 5 pressed, 6 hover and 7 disabled.
    normalIndex = int16_t(n);
    pressedIndex = int16_t(n + 1);
    hoverIndex = int16_t(n + 2);
    disabledIndex = int16_t(n + 3);
    current = normalIndex;
    // The id comes from picture n only when the table exists and n is a valid slot holding a
    // picture; a hot area keeps the id Control gave it.
    if (table && n >= 0 && n < GuiLayout::kSlots && table[n]) id = table[n]->value;
    JoinParent(addToParent);
}

namespace {

bool PanelGreyed(const Widget* control) {
    const auto* panel = dynamic_cast<const GuiPanel*>(control->parent);
    return panel && panel->greyed;
}

} // namespace

void Button::DrawImage(int n) {
    // The requested picture is recorded even when the greyed panel makes the disabled one show, so
    // Redraw after the panel is ungreyed draws the real state.
    shown = int16_t(n);
    BlitOntoParent(this, DrawableImage(table, PanelGreyed(this) ? disabledIndex : n));
}

void Button::Redraw() {
    if (shown >= 0)
        DrawImage(shown);
    else if (PanelGreyed(this))
        BlitOntoParent(this, DrawableImage(table, disabledIndex));
    else
        EraseToBackground();
}

void Button::Release() {
    pressed = 0;
    hover = 0;
    ReleaseMouse();
}

bool Button::Inside(const Point* p) const {
    // A null point counts as outside.
    return p && rect.Contains(*p);
}

void Button::Enable() {
    enabled = 1;
    DrawImage(normalIndex);
}

void Button::Disable() {
    enabled = 0;
    if (visible) DrawImage(disabledIndex);
    // A disabled button holding the capture would keep hearing moves, so it lets go.
    if (HoldsCapture(this)) Release();
}

void Button::ShowPressed() {
    DrawImage(pressedIndex);
    // current follows only the pressed and normal pictures; hover and disabled drawings leave it
    // alone, and Radio and Check read it as their selected state.
    current = pressedIndex;
}

void Button::ShowNormal() {
    DrawImage(normalIndex);
    current = normalIndex;
}

void Button::ShowHover() {
    DrawImage(hoverIndex);
}

void Button::ShowDisabled() {
    DrawImage(disabledIndex);
}

void Button::SetState(int newMode, int pressedValue) {
    mode = int16_t(newMode);
    if (pressedValue)
        ShowPressed();
    else
        ShowNormal();
}

void Button::EraseToBackground() {
    EraseToParentBackground(this);
}

void Button::OnLeftButtonDown(Point* p) {
    // Radio and Check only note the press here; they act on release.
    if (pressed) return;
    pressed = 1;
    if (mode != Push) return;
    ShowPressed();
    if (listener) listener->OnControlPress(this, p);
}

void Button::OnLeftButtonUp(Point* p) {
    // A release while the cursor carries something is a drop on this button, whatever its state.
    if (CursorCarriesObject()) {
        if (listener) listener->OnControlRelease(this, p);
        return;
    }
    // A release with no press before it on this button is ignored.
    if (!pressed) return;
    Release();
    switch (mode) {
    case Push:
        ShowNormal();
        if (listener) listener->OnControlClick(this, p);
        break;
    case Radio:
        // A selected member ignores the click; another one resets the group and takes its place.
        if (current != normalIndex) break;
        if (auto* panel = dynamic_cast<GuiPanel*>(parent)) panel->RefreshControl(groupWord);
        ShowHover();
        ShowPressed();
        if (listener) listener->OnControlClick(this, p);
        // The selected member stays marked not enabled without its disabled picture being drawn.
        enabled = 0;
        break;
    case Check:
        if (current == normalIndex) {
            ShowPressed();
            if (listener) listener->OnControlClick(this, p);
        } else {
            ShowNormal();
            // Unchecking is told apart from checking by the null point.
            if (listener) listener->OnControlClick(this, nullptr);
        }
        break;
    default:
        break;
    }
}

void Button::OnRightButtonDown(Point* p) {
    // Right clicks exist for Push buttons only.
    if (mode != Push || pressed) return;
    pressed = 1;
    if (listener) listener->OnControlRightPress(this, p);
}

void Button::OnRightButtonUp(Point* p) {
    if (mode != Push || !pressed) return;
    Release();
    if (listener) listener->OnControlRightClick(this, p);
}

void Button::OnMouseMove(Point* p) {
    // Check buttons take no part in hover.
    if (mode == Check) return;
    // A button that lost the capture while hovered (a window closed, a city changed hands) hears of
    // the pointer again only by where it is: it starts hovering anew, or it would never show its
    // frame and tooltip again.
    if (!hover || !HoldsCapture(this)) {
        hover = 1;
        CaptureMouse(this);
        ShowHover();
        if (listener) listener->OnControlHover(this, p);
        return;
    }
    if (Inside(p)) {
        // While the pointer stays inside, a Push button is told of every move; the other modes
        // only of the first.
        if (mode == Push && listener) listener->OnControlHover(this, p);
        return;
    }
    // On leaving, a selected Radio member keeps its pressed picture and everything else goes back
    // to normal; the null point tells the listener the pointer left.
    if (mode == Radio && current == pressedIndex)
        ShowPressed();
    else
        ShowNormal();
    Release();
    if (listener) listener->OnControlHover(this, nullptr);
}
