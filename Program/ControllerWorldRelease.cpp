#include "Program/GameController.h"
#include "engine/LinkList.h"
#include "net/PendingValues.h"
#include "world/MapView.h"

void GameController::ForgetWorld() {
    cityUnderCursor = nullptr;
    subCastleUnderCursor = nullptr;
    selectedCity = nullptr;
    selectedSubCastle = nullptr;
    currentTroop = nullptr;
    hoveredGate = nullptr;
    groupTargetA = groupTargetB = nullptr;
    if (selection) selection->RemoveAll();
    selectionActive = 0;
    selectionInCities = 0;
    for (int i = 0; i < 10; ++i) {
        if (groups[i]) groups[i]->RemoveAll();
        if (groupHeaders[i]) *groupHeaders[i] = GroupHeader{};
    }
    if (focusList) focusList->RemoveAll();
    currentGroup = -1;
    groupsTouched = 0;
    groupCommandMode = 0;
    cityPanelMode = 0;
    // Orders and modes half given in the old world name its cells and objects.
    moveOrderMode = secondOrderMode = workMode = 0;
    attachPending = 0;
    placementState = 0;
    lastOrderX = lastOrderY = -1;
    floatingKind = -1;
    floatingFrames = 0;
    leftHeld = leftHeldFrames = dragging = 0;
    rightHeld = 0;
    tileRedraws.clear();
    deploymentCount = 0;
    deploymentNotice = 0;
    noticeText[0] = 0;
    if (gameScreen) gameScreen->ForgetWorld();
    // Values still in flight name the old world's cities and troops.
    ClientPendingValues().Clear();
}
