/*
 * Keeps a window body as an offscreen surface made from its background picture. Controls draw onto
 * that surface, and each Draw composes the visible id-0 children into it and copies the clipped
 * result to the back buffer. HitTest reads the surface pixel under a point, and OnMouse turns a
 * left press on the top strip into a drag by capturing the cursor. The refresh methods put
 * background back, or redraw controls picked by the id ranges GuiLayout::CreateControls gives
 * them.
 */
#include "gui/GuiPanel.h"

#include "Program/GameController.h"
#include "engine/DisplayDevice.h"
#include "engine/KeptValues.h"
#include "engine/LinkList.h"
#include "gui/Button.h"
#include "gui/GuiLayout.h"
#include "gui/GuiMessage.h"
#include "gui/MouseCursor.h"
#include "gui/ScreenBackdrop.h"
#include "gui/TextButton.h"
#include "gui/TextLabel.h"
#include "gui/ToggleButton.h"
#include "gui/Window.h"
#include "platform/Surface.h"
#include "records/StageEditor.h"
#include "world/MapView.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// The children of a group as a snapshot: drawing a child may walk the same list. The snapshot
// lives in a buffer kept from walk to walk, as panels redraw in the battle's frames.
KeptValues<Widget> ChildrenOf(LinkList* list) {
    return KeptValues<Widget>(list);
}

} // namespace

// The last two words are accepted but unused; id 0 is the id that a parent panel's Draw composes
// into itself.
GuiPanel::GuiPanel(GuiImage* back, Rect* r, Widget* p, Window* l, int addToParent, int, int)
    : WidgetGroup(r, p, l, 0), background(back) {
    id = 0;
    // Room for a window's controls as they are drawn: a panel's first frames ask the heap for none.
    drawOrder_.reserve(kDrawOrderKept);
    // The variant word is the title-drag word: -1 means the panel cannot be dragged; any other
    // value makes its top strip a handle.
    variant = -1;
    if (background) {
        // The surface takes the background's size, not the rectangle's; with a null background no
        // surface exists, so Draw does nothing and HitTest falls back.
        surface = CreateOffscreenSurface(background->width, background->height);
        if (surface) {
            platform::DDCOLORKEY key;
            surface->SetColorKey(platform::DDCKEY_SRCBLT, &key);
            if (background->surface)
                surface->Blt(nullptr, background->surface, nullptr, platform::DDBLT_WAIT);
            platform::DDSURFACEDESC2 desc;
            if (platform::SUCCEEDED(surface->Lock(nullptr, &desc, platform::DDLOCK_WAIT))) {
                // Pitch is kept in 16-bit pixels: a row of 1600 bytes gives 800.
                pitch = desc.lPitch / 2;
                surface->Unlock(nullptr);
            }
        }
        // An 800x600 or larger background makes this the full-screen panel; the destructor gives
        // the slot up only if it still holds this surface.
        if (background->width >= kScreenWidth && background->height >= kScreenHeight) {
            ScreenBackdropFlag = 0;
            FullScreenPanelSurface = surface;
        }
    }
    dragging = 0;
    dragArmed = 0;
    refreshPeriod = 0;
    refreshCountdown = 0;
    JoinParent(addToParent);
}

GuiPanel::GuiPanel(Rect* r, Widget* p, Window* l, int addToParent, int word1, int word2)
    : GuiPanel(nullptr, r, p, l, addToParent, word1, word2) {
    plainContainer = true;
}

GuiPanel::~GuiPanel() {
    if (surface && FullScreenPanelSurface == surface) FullScreenPanelSurface = nullptr;
}

// The 16-bit pixel value itself is the answer, so a point over a pixel of value 0 reads as a miss,
// just as a point outside the picture does.
uint16_t GuiPanel::HitTest(Point* point) {
    if (plainContainer) return 1;
    if (!surface) {
        if (TheGameController && TheGameController->gameScreen && TheGameController->gameScreen->viewWidget)
            return 1;
        return (TheStageEditor && TheStageEditor->viewWord) ? 1 : 0;
    }
    const int x = point->x - rect.left;
    const int y = point->y - rect.top;
    // Outside its picture a panel is transparent.
    if (x < 0 || y < 0 || x >= surface->width() || y >= surface->height()) return 0;
    if (!LockSurface()) return 0;
    const uint16_t value = surface->PixelAt(x, y);
    UnlockSurface();
    return value;
}

// Points are panel-local. With variant -1 the body starts at the top edge, so every point goes to
// the children. For a draggable panel the body starts at y 36 and only a left press above y 30
// starts a drag, so a press at y 33 is dropped. While dragging, every message goes to the group.
void GuiPanel::OnMouse(GuiMessage* message) {
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    const Rect body(0, variant == -1 ? 0 : kBodyTop, w, h);
    if (body.Contains(message->point) || dragging) {
        WidgetGroup::OnMouse(message);
        return;
    }
    if (message->kind != GuiMessage::kLeftDown || !Rect(0, 0, w, kDragStrip).Contains(message->point)) return;
    dragging = 1;
    if (TheMouseCursor) TheMouseCursor->panelDrag = 1;
    dragArmed = 1;
    if (TheMouseCursor) TheMouseCursor->Capture(this);
    grab = message->point;
}

void GuiPanel::Draw() {
    platform::Surface* back = GetBackSurface();
    if (!background || !back) return;
    // With refreshPeriod 3 the countdown reaches 0 every third frame and the texts are redrawn;
    // period 0 never redraws.
    if (refreshPeriod != 0 && --refreshCountdown <= 0) {
        refreshCountdown = refreshPeriod;
        RedrawTexts();
    }
    int w = background->width, h = background->height;
    int sx = 0, sy = 0, dx = rect.left, dy = rect.top;
    // Here sx and sy are where the copy starts in the surface, and dx and dy are where it lands.
    // For left -100 and right 300 the copy starts 100 pixels in, lands at 0 and is 300 wide. For
    // left 600 and a right edge past 799 the width becomes 200.
    if (rect.left < 0) {
        sx = -rect.left;
        dx = 0;
        w = rect.right;
    }
    if (rect.right > kScreenWidth - 1) w = kScreenWidth - rect.left;
    if (rect.top < 0) {
        sy = -rect.top;
        dy = 0;
        h = rect.bottom;
    }
    if (rect.bottom > kScreenHeight - 1) h = kScreenHeight - rect.top;
    if (!surface) return;
    drawOrder_.clear();
    if (children)
        for (uintptr_t v = children->First(); v != 0; v = children->Next())
            drawOrder_.push_back(reinterpret_cast<Widget*>(v));
    for (Widget* child : drawOrder_) {
        // Layout controls carry the nonzero ids CreateControls gives them and are skipped here.
        if (!child->visible || child->id != 0) continue;
        Rect r;
        child->GetRect(&r);
        // A nested panel of negative size spoils the whole frame of this panel.
        if (r.right - r.left < 0 || r.bottom - r.top < 0) return;
        if (!child->surface) continue;
        const platform::RECT src{0, 0, r.right - r.left, r.bottom - r.top};
        const uint32_t key =
            child->colourKeyed ? platform::DDBLTFAST_SRCCOLORKEY : platform::DDBLTFAST_NOCOLORKEY;
        surface->BltFast(r.left, r.top, child->surface, &src, key | platform::DDBLTFAST_WAIT);
    }
    // A part-screen panel is copied colour-keyed from the clipped source, and one wholly off the
    // left (left -500, right -100) gets w -100 and draws nothing. A full-screen panel is copied
    // opaque from the surface origin.
    if (background->width < kScreenWidth || background->height < kScreenHeight) {
        if (sx < 0 || sy < 0 || w < 0 || h < 0) return;
        const platform::RECT src{sx, sy, sx + w, sy + h};
        back->BltFast(dx, dy, surface, &src, platform::DDBLTFAST_SRCCOLORKEY | platform::DDBLTFAST_WAIT);
    } else {
        const platform::RECT src{0, 0, w, h};
        back->BltFast(dx, dy, surface, &src, platform::DDBLTFAST_NOCOLORKEY | platform::DDBLTFAST_WAIT);
    }
}

void GuiPanel::NotifyOutsidePress() {
    if (listener) listener->OnPanelIdle();
}

// Blt with a destination rectangle fits the whole background into the panel's current size.
void GuiPanel::RestoreBackground() {
    if (!background || !background->surface || !surface) return;
    const platform::RECT dst{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    surface->Blt(&dst, background->surface, nullptr, platform::DDBLT_WAIT);
}

void GuiPanel::RefreshChild(Widget* child) {
    if (!background || !background->surface || !surface) return;
    for (Widget* c : ChildrenOf(children)) {
        // With a null child every id-0 child gets its background back; a named child returns after
        // its own copy. Source and destination share coordinates, as both surfaces span the panel.
        if (c->id != 0 || (child && c != child)) continue;
        const platform::RECT src{c->rect.left, c->rect.top, c->rect.right, c->rect.bottom};
        surface->BltFast(c->rect.left, c->rect.top, background->surface, &src,
                         platform::DDBLTFAST_NOCOLORKEY | platform::DDBLTFAST_WAIT);
        if (child) return;
    }
}

void GuiPanel::RefreshControl(int16_t group) {
    const KeptValues<Widget> list = ChildrenOf(children);
    // Image-less toggles erase themselves first, so the pictures of the others stay on top.
    for (Widget* c : list) {
        if (!c->visible || c->groupWord != group) continue;
        if (auto* button = dynamic_cast<Button*>(c)) {
            button->ShowNormal();
            button->enabled = 1;
        } else if (auto* toggle = dynamic_cast<ToggleButton*>(c); toggle && !toggle->GetImageTable()) {
            toggle->ShowBaseImage();
        }
    }
    for (Widget* c : list) {
        if (!c->visible || c->groupWord != group) continue;
        if (auto* toggle = dynamic_cast<ToggleButton*>(c); toggle && toggle->GetImageTable())
            toggle->ShowBaseImage();
    }
}

void GuiPanel::GreyButtons(bool on) {
    if ((greyed != 0) == on) return;
    greyed = on ? 1 : 0;
    for (Widget* c : ChildrenOf(children))
        if (auto* button = dynamic_cast<Button*>(c); button && button->visible) button->Redraw();
}

void GuiPanel::RedrawTexts() {
    for (Widget* c : ChildrenOf(children)) {
        if (!c->visible) continue;
        // The high byte of the id picks the kind from CreateControls' numbering: 0x203 is the
        // fourth label, and ids from 0x600 are text buttons.
        const int kind = c->id & 0xFF00;
        if (kind == 0x200) {
            if (auto* label = dynamic_cast<TextLabel*>(c)) label->DrawText();
        } else if (kind == 0x600) {
            if (auto* button = dynamic_cast<TextButton*>(c)) button->ShowNormal();
        }
    }
}
