#pragma once

// An item table of a few items for the map tests: per item its icon number ("圖對應") and level;
// and the icon host with a set of two icons.

#include "engine/DisplayDevice.h"
#include "fuzz/seeds/builders/RecordTableReset.h"
#include "gui/GuiLayout.h"
#include "platform/Surface.h"
#include "records/ItemRecord.h"
#include "records/RecordTables.h"
#include "support/TempFolder.h"
#include "windows/WindowHosts.h"

#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace worldtest {

class Items {
public:
    // Items 1..n, item i with icons[i - 1] and levels[i - 1].
    Items(const std::vector<std::pair<int32_t, int32_t>>& iconAndLevel) : blocks_(iconAndLevel.size() + 1) {
        ClearRecordTables();
        for (size_t i = 1; i < blocks_.size(); ++i) {
            blocks_[i].fill(0);
            Put(i, ItemLayout::kNumber, int32_t(i));
            Put(i, 24, iconAndLevel[i - 1].first);
            Put(i, ItemLayout::kLevel, iconAndLevel[i - 1].second);
            ItemTable[i] = blocks_[i].data();
        }
        ItemCount = int32_t(blocks_.size());
    }
    ~Items() { ClearRecordTables(); }
    Items(const Items&) = delete;
    Items& operator=(const Items&) = delete;

private:
    void Put(size_t item, uint32_t offset, int32_t v) { std::memcpy(blocks_[item].data() + offset, &v, 4); }
    std::vector<std::array<uint8_t, ItemRecord::kSize>> blocks_;
};

// The icon host with a "Win97.gui" set of two icons: image 0 of 30 x 20, image 1 of 10 x 10.
struct IconHost {
    testsupport::TempFolder folder;
    std::unique_ptr<GuiLayout> layout = std::make_unique<GuiLayout>("Win97.gui");
    // Its elements are read through the host from here on.
    GuiLayout* icons() const { return host.iconLayout; }
    Win99Window host;
    IconHost() {
        layout->elements[0] = Icon(30, 20, 0x1234);
        layout->elements[1] = Icon(10, 10, 0x4321);
        // The host owns its sets: the one it loaded gives way to this one.
        delete host.iconLayout;
        host.iconLayout = layout.release();
        TheWin99 = &host;
    }
    ~IconHost() { TheWin99 = nullptr; }
    static GuiImage* Icon(int w, int h, uint16_t colour) {
        auto* image = new GuiImage;
        image->width = int16_t(w);
        image->height = int16_t(h);
        image->surface = CreateOffscreenSurface(w, h);
        if (!image->surface) return image;
        platform::DDSURFACEDESC2 desc;
        image->surface->Lock(nullptr, &desc, platform::DDLOCK_WAIT);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                static_cast<uint16_t*>(desc.lpSurface)[y * desc.lPitch / 2 + x] =
                    x == 1 && y == 1 ? 0 : colour;
        image->surface->Unlock(nullptr);
        return image;
    }
};

} // namespace worldtest
