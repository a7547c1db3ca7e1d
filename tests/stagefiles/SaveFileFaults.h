#pragma once

// Disk faults and kills in a save's own file steps, injected from the test's side: this test
// program is linked with rename, unlink and rmdir wrapped (tests/CMakeLists.txt), and the plan
// armed here decides what each call under a "Save" folder does. Disarmed, every call goes through.
namespace savefaults {

struct Plan {
    // The n-th rename onto a slot file fails (the moves, then the putting back, numbered on).
    int failMove = 0;
    int failAgainMove = 0;
    // From the first failure on every rename under "Save" fails, as on a disk turned read-only.
    bool lasting = false;
    // The n-th rename into a staging or keep folder fails (the staged files, the keep's list).
    int failStagedWrite = 0;
    // The child process ends with 9 just before its n-th rename, unlink or rmdir after the first
    // failure.
    int killAtStep = 0;
    // Called once, at the first failure.
    void (*atFailure)() = nullptr;
};

void Arm(const Plan& plan);
void Disarm();
// Whether a failure has been injected since the plan was armed.
bool Failed();

} // namespace savefaults
