#pragma once

#include <cstdint>

// The battle screen's input lock while a window holds a modal child: the map area, the main
// panel's panels, the unit panel and its pages (unless kept), the city command and sub-castle
// panels and the cursor stop taking the mouse until the matching unlock.
void LockSidePanels(uint8_t keepUnitPanel);
void UnlockSidePanels(uint8_t keepUnitPanel);
// The same panels but the map area, while a command mode waits for its target on the map.
void DisableSidePanelButtons();
void EnableSidePanelButtons();
// A side panel made or lit again while the lock or a command mode stands waits as the others do.
void FollowSidePanelLock();

class GuiPanel;

// Keeps the map area from taking the mouse while one message is routed. A lock or unlock made
// meanwhile (the routed click opened or closed a window) stands; otherwise the area is given back
// as it was.
class MapAreaHold {
public:
    explicit MapAreaHold(bool hold);
    ~MapAreaHold();
    MapAreaHold(const MapAreaHold&) = delete;
    MapAreaHold& operator=(const MapAreaHold&) = delete;

private:
    GuiPanel* panel_ = nullptr;
    int32_t enabled_ = 1;
    uint32_t writes_ = 0;
};
