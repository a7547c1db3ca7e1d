/*
 * Checks Zu_ErrorList and Zu_Tools::WriteErrorLog. Zu_ErrorList keeps error records and shows each
 * through a message-box function the caller passes. WriteErrorLog appends comma-separated lines to
 * Error.lst in the working folder. Report hands each record's formatted line to the callback;
 * RecordBox collects them in `shown`. The log tests rely on StartErrorLogRun beginning a new run,
 * because the first enabled write of a run empties the file.
 */
#include "engine/ErrorList.h"
#include "engine/Tools.h"
#include "support/ErrorLogRun.h"
#include "support/ErrorRecords.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Texts handed to RecordBox, in order; each list test clears it first.
std::vector<std::string> shown;

int RecordBox(void* owner, const char* text, const char* caption, unsigned style) {
    EXPECT_EQ(owner, reinterpret_cast<void*>(0x1234));
    EXPECT_STREQ(caption, "Errors");
    EXPECT_EQ(style, 0u);
    shown.push_back(text);
    return 1;
}

TEST(ErrorList, ReportShowsEachRecordInOrderAndAddAppendsAfterTheLast) {
    shown.clear();
    Zu_ErrorList list;
    list.Add("Zu_DataC.Rom", 34, Zu_ErrorList::KindOpen, 0);
    list.Add("Zu_DataS.Rom", 46, Zu_ErrorList::KindVersion, 0);
    list.Report(reinterpret_cast<void*>(0x1234), "Errors", RecordBox);
    list.Add("Zu_DataS.Rom", 100, Zu_ErrorList::KindRead, 7);
    EXPECT_EQ(list.GetCount(), 3);

    // Report leaves the list as it was, so this second report repeats the first two records before
    // the new one.
    list.Report(reinterpret_cast<void*>(0x1234), "Errors", RecordBox);
    const std::vector<std::string> expected = {
        "Error file=Zu_DataC.Rom,kind=Open,line=34,param=0",
        "Error file=Zu_DataS.Rom,kind=Version,line=46,param=0",
        "Error file=Zu_DataC.Rom,kind=Open,line=34,param=0",
        "Error file=Zu_DataS.Rom,kind=Version,line=46,param=0",
        "Error file=Zu_DataS.Rom,kind=Read,line=100,param=7",
    };
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(list.GetCurrent()->line, 100);
}

TEST(ErrorList, RecordsKeepACopyOfTheTextAndTheCallersPointer) {
    Zu_ErrorList list;
    char path[] = "a.Rom";
    list.Add(path, 1, Zu_ErrorList::KindOpen, 5);
    path[0] = 'b';
    const ErrorRecord* r = testsupport::FirstErrorRecord(list);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->fileText.get(), "a.Rom");
    // The file text is copied, so changing path after Add leaves it as a.Rom. callerText keeps the
    // caller's own pointer.
    EXPECT_EQ(r->callerText, path);
    EXPECT_EQ(r->extra[0] | r->extra[1] | r->extra[2], 0);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(testsupport::FirstErrorRecord(list), nullptr);
    list.Add("c", 2, 1, 0); // a cleared list starts again at its first record
    EXPECT_EQ(testsupport::FirstErrorRecord(list)->line, 2);
}

TEST(ErrorList, KindsAreNamedByTheirRemainderOfSixAndNegativeOnesReadAsNull) {
    struct {
        int kind;
        const char* name;
    } cases[] = {{0, "NULL"}, {1, "Open"}, {2, "Version"}, {3, "Read"},  {4, "Malloc"}, {5, "Init"},
                 {6, "NULL"}, {7, "Open"}, {11, "Init"},   {-1, "NULL"}, {-7, "NULL"}};
    // Kind modulo 6 picks the name, so 7 reads Open and 11 reads Init. Every negative kind reads
    // NULL.
    for (const auto& c : cases)
        EXPECT_STREQ(Zu_ErrorList::KindName(c.kind), c.name) << c.kind;
}

TEST(ErrorList, ReportLineIsCutToItsBuffer) {
    shown.clear();
    Zu_ErrorList list;
    const std::string longPath(1000, 'x');
    list.Add(longPath.c_str(), 1, -3, 0);
    list.Report(reinterpret_cast<void*>(0x1234), "Errors", RecordBox);
    ASSERT_EQ(shown.size(), 1u);
    // The 1000-character path is cut so the shown line is 255 characters, with the start of the
    // format kept.
    EXPECT_EQ(shown[0].size(), 255u);
    EXPECT_EQ(shown[0].rfind("Error file=xxx", 0), 0u);
}

// The log lives in the working folder; each test gets its own. It is a text file of the game's
// platform: lines end in CR LF.
class ErrorLog : public testing::Test {
protected:
    // Each test starts a new run, so its first enabled write empties the log.
    void SetUp() override { StartErrorLogRun(); }
    testsupport::TempFolder folder;
    std::string Log() const { return testsupport::TempFolder::Read(folder.path() / "Error.lst"); }
};

TEST_F(ErrorLog, FirstWriteOfARunEmptiesTheFileAndEveryLineStartsWithABreak) {
    testsupport::TempFolder::Write(folder.path() / "Error.lst", "old run\n");
    Zu_Tools::WriteErrorLog("Zu_LocalControl", "Have Connect Server", 2225, 0, 0, 0, 1);
    Zu_Tools::WriteErrorLog("Zu_MultiCasting", "WSAECONNRESET", 310, 4, 0, 0, 1);
    EXPECT_EQ(Log(), "\r\nZu_LocalControl,Have Connect Server,2225,0,0,0"
                     "\r\nZu_MultiCasting,WSAECONNRESET,310,4,0,0");
}

TEST_F(ErrorLog, DisabledCallsNeverTouchTheFile) {
    testsupport::TempFolder::Write(folder.path() / "Error.lst", "old run\n");
    // Only a last argument of 1 writes. Calls with 0 or 2 do not use up the run's first write, so
    // the enabled call below still empties the file.
    Zu_Tools::WriteErrorLog("Tools", "x", 1, 2, 3, 4, 0);
    Zu_Tools::WriteErrorLog("Tools", "x", 1, 2, 3, 4, 2);
    EXPECT_EQ(Log(), "old run\n");
    Zu_Tools::WriteErrorLog("Tools", "x", 1, 2, 3, 4, 1);
    EXPECT_EQ(Log(), "\r\nTools,x,1,2,3,4");
}

TEST_F(ErrorLog, WithoutTextsTheFirstCallStillEmptiesTheFile) {
    testsupport::TempFolder::Write(folder.path() / "Error.lst", "old run\n");
    // With both texts null no line is written, but the file is emptied. A null module then prints
    // as (null).
    Zu_Tools::WriteErrorLog(nullptr, nullptr, 1, 2, 3, 4, 1);
    EXPECT_EQ(Log(), "");
    Zu_Tools::WriteErrorLog(nullptr, "peer", -1, 0, 0, 0, 1);
    EXPECT_EQ(Log(), "\r\n(null),peer,-1,0,0,0");
}

// Like every game file, the log is found whatever the case of its name on disk.
TEST_F(ErrorLog, AnExistingLogIsFoundWhateverTheCaseOfItsName) {
    testsupport::TempFolder::Write(folder.path() / "ERROR.LST", "old run\n");
    Zu_Tools::WriteErrorLog("a", "b", 1, 0, 0, 0, 1);
    EXPECT_EQ(testsupport::TempFolder::Read(folder.path() / "ERROR.LST"), "\r\na,b,1,0,0,0");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Error.lst"));
}

TEST_F(ErrorLog, AFailedFirstOpenStillMakesLaterWritesAppend) {
    // A folder in the log's place makes the first open fail. The run still counts as started, so
    // the later write appends to kept.
    std::filesystem::create_directory(folder.path() / "Error.lst"); // cannot be opened as a file
    Zu_Tools::WriteErrorLog("a", "b", 1, 0, 0, 0, 1);
    std::filesystem::remove(folder.path() / "Error.lst");
    testsupport::TempFolder::Write(folder.path() / "Error.lst", "kept");
    Zu_Tools::WriteErrorLog("a", "b", 2, 0, 0, 0, 1);
    EXPECT_EQ(Log(), "kept\r\na,b,2,0,0,0");
}

// A disk that fills part-way through a line: the log keeps what it held before, whole, and no part
// of the line; the run's first line, which starts the log afresh, leaves the old log as it was.
TEST_F(ErrorLog, ALineTheDiskCutsShortLeavesTheLogAsItWas) {
    const std::string lastRun = "\r\nTools,an earlier run,1,0,0,0";
    testsupport::TempFolder::Write(folder.path() / "Error.lst", lastRun);
    {
        // Twelve bytes cannot hold the line. The first write fails, the earlier log stays whole,
        // and no extra file is left in the folder.
        testsupport::FileSizeLimit full(12);
        Zu_Tools::WriteErrorLog("Zu_LocalControl", "Have Connect Server", 2225, 0, 0, 0, 1);
    }
    EXPECT_EQ(Log(), lastRun);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);

    StartErrorLogRun();
    Zu_Tools::WriteErrorLog("a", "b", 1, 0, 0, 0, 1);
    const std::string thisRun = "\r\na,b,1,0,0,0";
    ASSERT_EQ(Log(), thisRun);
    {
        // Ten more bytes are fewer than the next line needs. The append fails, and the log stays
        // as this run wrote it.
        testsupport::FileSizeLimit full(thisRun.size() + 10);
        Zu_Tools::WriteErrorLog("Zu_MultiCasting", "WSAECONNRESET", 310, 4, 0, 0, 1);
    }
    EXPECT_EQ(Log(), thisRun);
    Zu_Tools::WriteErrorLog("c", "d", 2, 0, 0, 0, 1);
    EXPECT_EQ(Log(), thisRun + "\r\nc,d,2,0,0,0");
}

} // namespace
