// The demo's opening speeches tell each battle's aim in English as well as in Chinese: the speech a
// stage opens with (and BRIEF replays) names the two castles its victory event asks for, in the
// full-width letters the speech box types, in lines and pages the box shows whole.
#include "DemoCampaign.h"
#include "DemoStage.h"
#include "DemoStageLooks.h"
#include "DemoTalks.h"

#include "support/TempFolder.h"

#include "stagefiles/TalkTexts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Table {
    uint8_t* texts[TalkTable::kEntries] = {};
    int32_t numbers[TalkTable::kEntries] = {};
    Table() = default;
    Table(const Table&) = delete;
    ~Table() { ClearTalkTable(ref()); }
    TalkTable ref() { return {texts, numbers}; }
    std::string Text(int32_t number) const {
        for (int i = 0; i < TalkTable::kEntries && texts[i]; ++i)
            if (numbers[i] == number) return reinterpret_cast<const char*>(texts[i]);
        return {};
    }
};

// What the speech box shows of a text: its Big5 characters line by line (a line breaks at 15
// characters or at a line feed), the full-width letters read back as ASCII.
struct Shown {
    std::vector<std::string> lines;
    std::string english;
};

Shown Show(const std::string& text) {
    Shown s;
    std::string line;
    int glyphs = 0;
    bool autoBreak = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = uint8_t(text[i]);
        if (b == '\n') {
            if (!autoBreak) s.lines.push_back(line), line.clear(), glyphs = 0;
            autoBreak = false;
            continue;
        }
        autoBreak = false;
        if (b < 0x80 || i + 1 >= text.size()) continue;
        const int code = b << 8 | uint8_t(text[++i]);
        char c = 0;
        if (code >= 0xA2CF && code <= 0xA2E8)
            c = char('A' + code - 0xA2CF);
        else if (code >= 0xA2AF && code <= 0xA2B8)
            c = char('0' + code - 0xA2AF);
        else if (code == 0xA140)
            c = ' ';
        else if (code == 0xA141)
            c = ',';
        else if (code == 0xA144)
            c = '.';
        else if (code == 0xA147)
            c = ':';
        line += c ? std::string(1, c) : std::string("#");
        if (c) s.english += c;
        if (++glyphs == 15) s.lines.push_back(line), line.clear(), glyphs = 0, autoBreak = true;
    }
    if (!line.empty()) s.lines.push_back(line);
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(uint8_t(c)));
    return s;
}

std::string Squeezed(std::string s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

} // namespace

// The demo stage's speeches, read back from the talk file it writes.
class DemoTalksRead : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteDemoStage(folder.path().string(), error)) << error;
        std::ifstream in(folder.path() / "Talk01.txt", std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_GT(ReadTalkFile(bytes, table.ref()), 0);
    }
    testsupport::TempFolder folder;
    Table table;
};

TEST_F(DemoTalksRead, EachStageOpensWithItsOwnAimInEnglish) {

    // The list's first battle and the acts keep to one page, which recorded runs are clicked through
    // by: a line of Chinese, then the aim in English on the two lines left.
    for (int stage : {11, 12, 35, 36})
        EXPECT_EQ(demotalks::OpeningKey(stage), demotalks::OpeningKey(1));
    EXPECT_EQ(demotalks::OpeningKey(24), demotalks::OpeningKey(23));
    EXPECT_NE(demotalks::OpeningKey(23), demotalks::OpeningKey(1)) << "the second act is its own battle";
    for (int stage : {1, 23}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        const Shown shown = Show(table.Text(demotalks::OpeningKey(stage)));
        ASSERT_EQ(shown.lines.size(), 3u);
        EXPECT_EQ(shown.lines[0].size(), 15u) << "a whole line of Chinese";
        EXPECT_EQ(shown.lines[0].find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos)
            << shown.lines[0];
        const demostagelooks::Look& look = demostagelooks::LookOf(stage);
        EXPECT_EQ(shown.lines[1], "TAKE " + Upper(look.sites[2].name));
        EXPECT_EQ(shown.lines[2], "AND " + Upper(look.sites[3].name));
    }

    for (int stage : {3, 4, 5, 6}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        const std::string text = table.Text(demotalks::OpeningKey(stage));
        ASSERT_FALSE(text.empty());
        EXPECT_LT(text.size(), size_t(TalkTable::kMaxTextBytes)) << "kept whole by the reader";
        const Shown shown = Show(text);
        // Whole pages of three lines, so the English starts on a page of its own; four at most, as
        // while a speech is open no other event of the stage fires.
        EXPECT_EQ(shown.lines.size() % 3, 0u);
        EXPECT_LE(shown.lines.size(), 12u);
        // The castles the stage's victory event asks for: the third and fourth of its look.
        const demostagelooks::Look& look = demostagelooks::LookOf(stage);
        const std::string aim =
            "TAKE " + Upper(look.sites[2].name) + " AND " + Upper(look.sites[3].name) + " ";
        EXPECT_NE(Squeezed(shown.english).find(Squeezed(aim)), std::string::npos) << shown.english;
        // How it is lost, as its routed event counts the army: a general in a market or a post is
        // in neither place.
        EXPECT_NE(
            Squeezed(shown.english).find(Squeezed("LOST IF NO GENERAL IS OUT OR IN CASTLE OR IN 3 MONTHS")),
            std::string::npos)
            << "the last page is kept";
        EXPECT_NE(demotalks::OpeningKey(stage), demotalks::OpeningKey(1));
    }
}

// An act's briefing, the goal and charge lines of its profile, names the castles its battle's
// victory event asks for.
TEST(DemoSpeechesTest, EachActsBriefingNamesTheCastlesItsBattleIsWonBy) {
    testsupport::TempFolder folder;
    std::string error;
    ASSERT_TRUE(WriteDemoStage(folder.path().string(), error) &&
                WriteDemoCampaign(folder.path().string(), error))
        << error;
    std::ifstream in(folder.path() / "age.ini", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GE(bytes.size(), 8u);
    const auto word = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    const uint32_t rows = word(0), size = word(4);
    for (int stage : {11, 12, 23, 24, 35, 36}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        const size_t row = size_t(stage - 11); // the profiles begin at campaign number 11
        ASSERT_LT(row, rows);
        const size_t at = 8 + row * size;
        ASSERT_LE(at + size, bytes.size());
        const auto text = [&](size_t offset) {
            return std::string(reinterpret_cast<const char*>(&bytes[at + offset]));
        };
        const demostagelooks::Look& look = demostagelooks::LookOf(stage);
        EXPECT_EQ(text(76) + " " + text(108),
                  "TAKE " + Upper(look.sites[2].name) + " AND " + Upper(look.sites[3].name));
    }
}

// The speeches that end a battle: an act's last stage, as it is won, says the act is won and what
// comes next; a battle whose time runs out says so before it is lost. Each is one page: the
// Chinese line, then the English on the two lines left.
TEST_F(DemoTalksRead, TheEndOfAnActAndTheEndOfTimeAreSaid) {

    for (int stage : {1, 11, 23, 35})
        EXPECT_EQ(demotalks::ActEndKey(stage), 0) << stage << " closes no act";
    struct Case {
        int key;
        const char* lines[2];
    };
    const Case cases[] = {
        {demotalks::ActEndKey(12), {"ACT I IS WON.", "ACT II IS NEXT."}},
        {demotalks::ActEndKey(24), {"ACT II IS WON.", "ACT III IS NEXT"}},
        {demotalks::ActEndKey(36), {"ACT III IS WON.", "THE WAR IS WON."}},
        {demotalks::kTimeUpKey, {"TIME IS UP: THE", "BATTLE IS LOST."}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        const Shown shown = Show(table.Text(k.key));
        ASSERT_EQ(shown.lines.size(), 3u);
        EXPECT_EQ(shown.lines[0].find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos)
            << shown.lines[0];
        EXPECT_EQ(shown.lines[1], k.lines[0]);
        EXPECT_EQ(shown.lines[2], k.lines[1]);
    }
}
