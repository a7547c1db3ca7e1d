/*
 * The base of the GUI tree: each widget holds a rect, a parent, an optional child list, a listener
 * and a DirectDraw surface. Mouse messages from the cursor enter HandleMessage and go down through
 * RouteMouse to the first enabled child under the point, ending in OnMouse and then
 * NotifyListener. Close and the destructor unlink a widget from its parent, the cursor capture and
 * the message queue, so no queued or captured reference to a gone widget remains. Surface locks
 * nest through lockCount, so every successful LockSurface needs one UnlockSurface.
 */
#include "gui/Widget.h"

#include "engine/LinkList.h"
#include "gui/DeferredDelete.h"
#include "gui/GuiMessage.h"
#include "gui/InputQueue.h"
#include "gui/MouseCursor.h"
#include "gui/Window.h"

// The widget takes the heap rect it is given and deletes it; with null, rect keeps its default.
Widget::Widget(Rect* r, Widget* p, Window* l, int addToParent, uint16_t* px)
    : pixels(px), parent(p), listener(l) {
    if (r) {
        rect = *r;
        delete r;
    }
    JoinParent(addToParent);
}

Widget::~Widget() {
    CancelDeferredDelete(this);
    // The widget leaves its parent's list only if it is still listed there and not already marked
    // as detached.
    if (parent && !detachedFromParent && parent->children &&
        parent->children->Contains(reinterpret_cast<uintptr_t>(this)))
        parent->RemoveChild(this);
    parent = nullptr;
    // Unlike Close, the destructor releases the capture only when this widget holds it.
    if (TheMouseCursor && TheMouseCursor->captured == this) TheMouseCursor->ReleaseCapture();
    if (TheGuiMessageQueue) TheGuiMessageQueue->RemoveForTarget(this);
    if (children) {
        // Children still listed outlive this list; they must not reach back to a freed parent.
        for (uintptr_t v = children->First(); v != 0; v = children->Next())
            reinterpret_cast<Widget*>(v)->parent = nullptr;
        delete children;
        children = nullptr;
    }
    if (surface) {
        // One Unlock is enough for any nesting depth, because the surface was locked only once.
        if (lockCount > 0) surface->Unlock(nullptr);
        surface->Release();
        surface = nullptr;
    }
}

void Widget::JoinParent(int addToParent) {
    if (addToParent && parent) parent->AddChild(this);
}

void Widget::HandleMessage(GuiMessage* message) {
    if (message->target && message->target != this) {
        message->target->HandleMessage(message);
        return;
    }
    // Only messages from the cursor are routed by position; any other message with a source goes
    // to the listener instead.
    if (message->source && message->source == TheMouseCursor) {
        RouteMouse(message);
        return;
    }
    if (message->source && listener) listener->OnEvent10(this, message->source);
}

void Widget::RouteMouse(GuiMessage* message) {
    // A message with param set is routed even when its point lies outside the rect.
    if (!message->param && !rect.Contains(message->point)) return;
    if (children) {
        // A disabled widget passes nothing to its children.
        for (uintptr_t v = children->First(); v != 0 && enabled; v = children->Next()) {
            auto* child = reinterpret_cast<Widget*>(v);
            Rect childRect;
            child->GetRect(&childRect);
            // A disabled child (a button's caption) lets the message through to this widget.
            if (childRect.Contains(message->point) && child->enabled) {
                child->RouteMouse(message);
                return;
            }
        }
    }
    // The widget holding the capture takes every message until it lets go, locked or not.
    if (enabled || message->param) OnMouse(message);
}

void Widget::PassDown(GuiMessage*) {}

Rect* Widget::GetRect(Rect* out) {
    *out = rect;
    return out;
}

int Widget::Close(int fromParent) {
    // The listener can refuse the close by answering 0. A child that refuses stops the loop and
    // returns 0, and the children closed before it stay closed.
    if (listener && listener->Query11(this) == 0) return 0;
    if (children) {
        // Each closed child leaves the list, so the next one is always first.
        for (uintptr_t v = children->First(); v != 0; v = children->First()) {
            auto* child = reinterpret_cast<Widget*>(v);
            // A child closed with fromParent 1 does not remove itself; the parent removes it and
            // marks it detached before deferring its delete.
            if (!child->Close(1)) return 0;
            if (children->ContainsPtr(v)) children->RemoveCurrent();
            child->detachedFromParent = true;
            DeferDelete(child);
        }
    }
    if (parent && fromParent == 0) parent->RemoveChild(this);
    // Releases the capture whether or not this widget holds it.
    if (TheMouseCursor) TheMouseCursor->ReleaseCapture();
    if (TheGuiMessageQueue) TheGuiMessageQueue->RemoveForTarget(this);
    return 1;
}

void Widget::AddChild(Widget* widget) {
    const auto v = reinterpret_cast<uintptr_t>(widget);
    if (!children || children->ContainsPtr(v)) return;
    // Moves to the end of the list, so the new child is added last.
    children->Last();
    children->Add(v);
    widget->detachedFromParent = false;
}

void Widget::RemoveChild(Widget* widget) {
    const auto v = reinterpret_cast<uintptr_t>(widget);
    // ContainsPtr also makes the widget the current node, which RemoveCurrent then removes.
    if (!children || !children->ContainsPtr(v)) return;
    children->RemoveCurrent();
    widget->detachedFromParent = true;
}

Widget* Widget::GetParent() {
    return parent;
}

int Widget::LockSurface() {
    // A widget with no surface reports success without counting a lock, and UnlockSurface ignores
    // it to match.
    if (!surface) return 1;
    if (lockCount == 0) {
        lockDesc = platform::DDSURFACEDESC2{};
        platform::HRESULT hr = platform::DDERR_GENERIC;
        for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
            hr = surface->Lock(nullptr, &lockDesc, 0);
            if (hr == platform::DD_OK) break;
            // A lost surface is restored and the lock is tried again, up to kLockAttempts times.
            if (hr == platform::DDERR_SURFACELOST) surface->Restore();
        }
        // On failure pixels is null, the count is unchanged and 0 is returned, so the caller must
        // not unlock.
        if (hr != platform::DD_OK) {
            pixels = nullptr;
            return 0;
        }
        pixels = static_cast<uint16_t*>(lockDesc.lpSurface);
    }
    ++lockCount;
    return 1;
}

void Widget::UnlockSurface() {
    if (!surface || lockCount == 0) return;
    if (--lockCount == 0) surface->Unlock(nullptr);
}

uint16_t Widget::HitTest(Point*) {
    return 1;
}

void Widget::NotifyListener(GuiMessage* message) {
    if (!listener) return;
    Point* p = &message->point;
    // The point is taken as relative to the widget; anything outside is ignored. Example: with
    // width 100, x = 100 is ignored.
    if (p->x < 0 || p->y < 0 || p->x >= rect.right - rect.left || p->y >= rect.bottom - rect.top) return;
    switch (message->kind) {
    case GuiMessage::kMouseMove:
        listener->OnControlHover(this, p);
        break;
    case GuiMessage::kLeftDown:
        listener->OnControlPress(this, p);
        break;
    case GuiMessage::kLeftUp:
        listener->OnControlClick(this, p);
        break;
    case GuiMessage::kFocusLost:
        listener->OnControlToggle(this, p);
        break;
    case GuiMessage::kRightDown:
        listener->OnControlRightPress(this, p);
        break;
    case GuiMessage::kRightUp:
        listener->OnControlRightClick(this, p);
        break;
    default:
        break;
    }
}

void Widget::OnMouse(GuiMessage* message) {
    NotifyListener(message);
}
