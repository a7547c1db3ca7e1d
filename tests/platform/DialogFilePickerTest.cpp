/*
 * Tests the headless file pickers GetOpenFileNameA and GetSaveFileNameA. Each call takes the next
 * queued answer, or asks a backend when one is set. The answer is then completed the same way: a
 * default extension is added when the name has none, the title is taken from the name after the
 * last slash or backslash, and both are checked against the caller's buffer sizes. LastFileDialog
 * keeps the kind and flags of the last dialog shown.
 */
#include "DialogFixture.h"
#include "tests/support/seams/FileDialogSeams.h"

#include <cstring>

using namespace platform;
using namespace dialog_fixture;

namespace {

using FilePickers = DialogFixture;

// One picker call: the answers queued before it, the sizes of the two buffers, an optional default
// extension, and the return value, path and title expected after it.
struct PickCase {
    const char* name;
    std::vector<std::string> queued;
    bool save;
    uint32_t maxFile;
    uint32_t maxTitle;
    const char* extension;
    BOOL chosen;
    std::string file;
    std::string title;
};

TEST_F(FilePickers, HeadlessAnswersComeFromTheQueueAndFitTheBuffers) {
    const std::vector<PickCase> cases = {
        {"open", {"stages/stage01.stg"}, false, 64, 32, nullptr, 1, "stages/stage01.stg", "stage01.stg"},
        {"save with the default extension",
         {"out\\mine"},
         true,
         64,
         32,
         "stg",
         1,
         "out\\mine.stg",
         "mine.stg"},
        {"an extension of its own stays", {"a.dat"}, true, 64, 32, "stg", 1, "a.dat", "a.dat"},
        {"nothing queued is a cancel", {}, false, 64, 32, nullptr, 0, "", ""},
        {"an empty answer is a cancel", {""}, true, 64, 32, nullptr, 0, "", ""},
        {"title cut to its size", {"dir/longname.stg"}, false, 64, 5, nullptr, 1, "dir/longname.stg", "long"},
        // A path cut short would name another file; the picker reports no choice instead.
        {"path longer than the buffer", {"dir/longname.stg"}, true, 16, 32, nullptr, 0, "", ""},
        {"path that just fits",
         {"dir/longname.stg"},
         true,
         17,
         32,
         nullptr,
         1,
         "dir/longname.stg",
         "longname.stg"},
    };
    // Reset gives each case an empty queue, so an answer left over from one case cannot be taken
    // by the next.
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        for (const std::string& answer : c.queued)
            QueueFileDialogAnswer(answer);
        char file[80] = "";
        char title[40] = "";
        OPENFILENAMEA ofn;
        ofn.file = file;
        ofn.maxFile = c.maxFile;
        ofn.fileTitle = title;
        ofn.maxFileTitle = c.maxTitle;
        ofn.defaultExtension = c.extension;
        ofn.flags = c.save ? OFN_OVERWRITEPROMPT : OFN_HIDEREADONLY;
        // "dir/longname.stg" is 16 characters, so with its terminator it needs a 17-byte buffer. A
        // title limit of 5 keeps 4 characters, "long", plus the terminator.
        EXPECT_EQ(c.save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn), c.chosen);
        EXPECT_EQ(std::string(file), c.file);
        EXPECT_EQ(std::string(title), c.title);
        // Each call records whether it was a save dialog and the flags it was given.
        EXPECT_EQ(LastFileDialog().save, c.save);
        EXPECT_EQ(LastFileDialog().flags, ofn.flags);
    }
}

TEST_F(FilePickers, AnswersAreTakenInTurnAndBadRequestsAreRefused) {
    QueueFileDialogAnswer("one.stg");
    QueueFileDialogAnswer("");
    QueueFileDialogAnswer("three.stg");
    char file[32] = "";
    OPENFILENAMEA ofn;
    ofn.file = file;
    ofn.maxFile = sizeof file;
    EXPECT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_STREQ(file, "one.stg");
    // The empty second answer counts as a cancel, and it is used up, so the next call gets
    // "three.stg".
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_STREQ(file, "one.stg") << "a cancel leaves the buffer";
    EXPECT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_STREQ(file, "three.stg");

    EXPECT_FALSE(GetOpenFileNameA(nullptr));
    QueueFileDialogAnswer("four.stg");
    OPENFILENAMEA noBuffer;
    EXPECT_FALSE(GetOpenFileNameA(&noBuffer));
    // save is still true from the GetSaveFileNameA call above, so no new dialog was recorded for
    // the request without a buffer.
    EXPECT_TRUE(LastFileDialog().save) << "a request without a buffer shows nothing";
    EXPECT_TRUE(GetOpenFileNameA(&ofn)) << "nor takes an answer";
    EXPECT_STREQ(file, "four.stg");
}

// Lets the test check which kind of dialog reached the backend.
bool backendSave = false;
// Answers with a name that has no extension, so the default extension has to be added afterwards.
BOOL PickingBackend(OPENFILENAMEA* dialog, bool save) {
    backendSave = save;
    std::strcpy(dialog->file, "picked/by_hand");
    return 1;
}
BOOL CancellingBackend(OPENFILENAMEA*, bool) {
    return 0;
}

TEST_F(FilePickers, ABackendAsksInsteadOfTheQueueAndItsAnswerIsCompletedTheSameWay) {
    QueueFileDialogAnswer("queued.stg");
    SetFileDialogBackend(PickingBackend);
    char file[64] = "";
    char title[16] = "";
    OPENFILENAMEA ofn;
    ofn.file = file;
    ofn.maxFile = sizeof file;
    ofn.fileTitle = title;
    ofn.maxFileTitle = sizeof title;
    ofn.defaultExtension = "stg";
    EXPECT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_TRUE(backendSave);
    EXPECT_STREQ(file, "picked/by_hand.stg");
    EXPECT_STREQ(title, "by_hand.stg");
    SetFileDialogBackend(CancellingBackend);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    // Clearing the backend sends requests back to the queue, which still holds "queued.stg".
    SetFileDialogBackend(nullptr);
    EXPECT_TRUE(GetOpenFileNameA(&ofn)) << "the queue was left alone while the backend asked";
    EXPECT_STREQ(file, "queued.stg");
}

} // namespace
