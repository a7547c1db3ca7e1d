/*
 * Turns SelectPlayerObject into a yes or no and greys the two cycle buttons when there is nothing
 * to cycle to.
 */
#include "windows/city/CitySelection.h"

#include "Program/ScreenControls.h"
#include "windows/SidePanels.h"

bool SelectCityObject(int mode, int32_t kind, bool test) {
    return SelectPlayerObject(mode, kind, test ? 1 : 0) != 0;
}

void TestCycleButtons(LinkList* controls, int32_t kind, int firstId) {
    // Test mode changes nothing; with no previous city, both firstId and firstId+1 are disabled.
    if (SelectCityObject(1, kind, true)) return;
    DisableButton(FindScreenControl(controls, firstId));
    DisableButton(FindScreenControl(controls, firstId + 1));
}
