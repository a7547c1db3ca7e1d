#pragma once

// Disk faults and kills in a save's own file steps, injected from the test's side: this test
// program is linked with rename, unlink, rmdir, link, mkdir, mkstemp, open and fopen wrapped
// (tests/CMakeLists.txt), and the plan armed here decides what each call under its folder (a
// "Save" folder unless told) does. Disarmed, every call goes through.
namespace savefaults {

struct Plan {
    // The folder whose files (and the files of its "~" folders) the plan acts on, by its name; ""
    // for the working folder.
    const char* folder = "Save";
    // The n-th rename onto a file of the folder's own fails (the moves, then the putting back, numbered on).
    int failMove = 0;
    int failAgainMove = 0;
    // From the first failure on every rename under "Save" fails.
    bool lasting = false;
    // With `lasting`, every other write under "Save" fails as well (deleting, linking, making a
    // file or a folder), as on a save folder remounted read-only.
    bool everyWrite = false;
    // The n-th rename into a staging or keep folder fails (the staged files, the keep's list).
    int failStagedWrite = 0;
    // The child process ends with 9 just before its n-th rename, unlink, rmdir, link, mkdir or
    // file made after the first failure.
    int killAtStep = 0;
    // The child process ends with 9 just before its n-th step under "Save" since the arming, with or
    // without a failure.
    int killAtAnyStep = 0;
    // The child process ends with 9 just before its n-th delete of a file under "Save" since the
    // arming.
    int killAtDelete = 0;
    // The first n deletes of a keep's undo mark fail, as while another program holds the file.
    int refuseUndoDeletes = 0;
    // Called once, at the first failure.
    void (*atFailure)() = nullptr;
};

void Arm(const Plan& plan);
void Disarm();
// Whether a failure has been injected since the plan was armed.
bool Failed();

} // namespace savefaults
