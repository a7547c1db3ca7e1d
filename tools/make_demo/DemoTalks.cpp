#include "DemoTalks.h"

#include "DemoHillsStory.h"

#include "tools/gamefiles/GameFileWriters.h"

#include <cstring>

namespace demotalks {

namespace {

// The speech box's page: 15 characters to a line, three lines.
constexpr int kLine = 15, kPage = 3;

// "藍旗眾將聽令：渡河奪取紅軍的兩座城池！"
constexpr const char* kTakeReds =
    "\xC2\xC5\xBA\x58\xB2\xB3\xB1\x4E\xC5\xA5\xA5\x4F\xA1\x47\xB4\xE7\xAA\x65\xB9\xDC"
    "\xA8\xFA\xAC\xF5\xAD\x78\xAA\xBA\xA8\xE2\xAE\x79\xAB\xB0\xA6\xC0\xA1\x49";
// "藍旗眾將聽令：渡河奪取南岸的兩座城池！" (the castles south of the river, whoever holds them)
constexpr const char* kTakeSouth =
    "\xC2\xC5\xBA\x58\xB2\xB3\xB1\x4E\xC5\xA5\xA5\x4F\xA1\x47\xB4\xE7\xAA\x65\xB9\xDC"
    "\xA8\xFA\xAB\x6E\xA9\xA4\xAA\xBA\xA8\xE2\xAE\x79\xAB\xB0\xA6\xC0\xA1\x49";
// "眾將聽令：渡河奪取紅軍的兩城！": one line of the box, so the English fits on the same page.
constexpr const char* kTakeRedsLine = "\xB2\xB3\xB1\x4E\xC5\xA5\xA5\x4F\xA1\x47\xB4\xE7\xAA\x65\xB9\xDC"
                                      "\xA8\xFA\xAC\xF5\xAD\x78\xAA\xBA\xA8\xE2\xAB\xB0\xA1\x49";
// "或擊敗紅軍所有武將。"
constexpr const char* kOrBeat =
    "\xA9\xCE\xC0\xBB\xB1\xD1\xAC\xF5\xAD\x78\xA9\xD2\xA6\xB3\xAA\x5A\xB1\x4E\xA1\x43";
// Every battle is lost the same way, by its script's defeats: blue's field army routed, which
// counts only its generals out in the field or inside a castle (one gone into a market or a post
// is neither), its kingdom fallen (which leaves it no such general either), or the season over.
// Kept to the lines, full lines and glyphs it had: the box types it out by itself, and the stages'
// battles, seeded, start when it is done.
constexpr const char* kLossEnglish = " LOST IF NO GENERAL IS OUT OR IN CASTLE OR IN 3 MONTHS";

struct Speech {
    int stage; // 1: the list's first battle, its clock and town stages, and the first and third acts
    const char* chinese[2];
    const char* english;
    // The speech is one page: a line of Chinese and the aim in two lines beneath it, clicked away
    // with as few clicks as a Chinese-only page.
    bool onePage = false;
};

// The list's first battle and the acts keep to one page: many recorded runs are timed by it, and
// while a speech is open no other event of the stage can fire; what loses the battle is left to
// the acts' briefings there. The others are kept to four pages for the same reason. Stage 3 no
// longer ends when red's field army falls; the others do, and a campaign act, where a beaten
// general is routed rather than killed, once each of red's field generals has fallen.
constexpr Speech kSpeeches[] = {
    {1, {kTakeRedsLine, nullptr}, "TAKE RED FORT AND RED FERRY", true},
    {3, {kTakeReds, nullptr}, "TAKE STONE FORT AND SOUTH FERRY. SOUTH FERRY HAS NO CAPTAIN."},
    {4, {kTakeReds, kOrBeat}, "TAKE RED FORT AND MARSH FERRY, OR BEAT EVERY RED GENERAL."},
    {5, {kTakeSouth, kOrBeat}, "TAKE RIVER FORT AND JADE FERRY, OR BEAT EVERY RED GENERAL."},
    {6, {kTakeSouth, kOrBeat}, "TAKE CLIFF FORT AND HILL FERRY, OR BEAT EVERY RED GENERAL."},
    {23, {kTakeRedsLine, nullptr}, "TAKE TIDE FORT AND TIDE FERRY", true},
};

// Each act's last stage (the demo's acts have two) closes it with a word on what comes next.
constexpr Speech kActEnds[] = {
    // "第一幕戰役勝利！第二幕開啟。"
    {12,
     {"\xB2\xC4\xA4\x40\xB9\xF5\xBE\xD4\xA7\xD0\xB3\xD3\xA7\x51\xA1\x49\xB2\xC4\xA4\x47\xB9\xF5\xB6\x7D\xB1"
      "\xD2"
      "\xA1\x43",
      nullptr},
     "ACT I IS WON. ACT II IS NEXT.",
     true},
    // "第二幕戰役勝利！第三幕開啟。"
    {24,
     {"\xB2\xC4\xA4\x47\xB9\xF5\xBE\xD4\xA7\xD0\xB3\xD3\xA7\x51\xA1\x49\xB2\xC4\xA4\x54\xB9\xF5\xB6\x7D\xB1"
      "\xD2"
      "\xA1\x43",
      nullptr},
     "ACT II IS WON. ACT III IS NEXT",
     true},
    // "第三幕戰役勝利！戰役全部完成。"
    {36,
     {"\xB2\xC4\xA4\x54\xB9\xF5\xBE\xD4\xA7\xD0\xB3\xD3\xA7\x51\xA1\x49\xBE\xD4\xA7\xD0\xA5\xFE\xB3\xA1\xA7"
      "\xB9"
      "\xA6\xA8\xA1\x43",
      nullptr},
     "ACT III IS WON. THE WAR IS WON.",
     true},
};

// The battle that runs out of time: the words the network game uses for it, "限定時間已到，戰役結束。",
// and in English that it is lost.
constexpr Speech kTimeUp = {
    0,
    {"\xAD\xAD\xA9\x77\xAE\xC9\xB6\xA1\xA4\x77\xA8\xEC\xA1\x41\xBE\xD4\xA7\xD0\xB5\xB2\xA7\xF4\xA1\x43",
     nullptr},
    "TIME IS UP: THE BATTLE IS LOST.",
    true};

const Speech& SpeechOf(int stageNumber) {
    // The acts' second stages are their first ones' battles; the third act's is the first act's.
    const int first = stageNumber == 12 || stageNumber == 35 || stageNumber == 36 ? 11
                      : stageNumber == 24                                         ? 23
                                                                                  : stageNumber;
    for (const Speech& s : kSpeeches)
        if (s.stage == first) return s;
    return kSpeeches[0];
}

// Full-width Big5 of one ASCII character; a character without one is left out.
void PutFullWidth(std::string& out, char c) {
    int code = 0;
    if (c >= 'A' && c <= 'Z')
        code = 0xA2CF + (c - 'A');
    else if (c >= '0' && c <= '9')
        code = 0xA2AF + (c - '0');
    else if (c == ' ')
        code = 0xA140;
    else if (c == ',')
        code = 0xA141;
    else if (c == '.')
        code = 0xA144;
    else if (c == ':')
        code = 0xA147;
    else if (c == '!')
        code = 0xA149;
    else if (c == '\'')
        code = 0xA1A6;
    if (!code) return;
    out += char(code >> 8);
    out += char(code & 0xFF);
}

// Appends line feeds up to the end of the page begun by `lines` lines.
void FillPage(std::string& out, int& lines) {
    while (lines % kPage != 0) {
        out += '\n';
        ++lines;
    }
}

// Big5 text in lines of the box's width: a line of 15 characters breaks by itself and takes the line
// feed after it, so every line is ended by one.
void PutBig5Lines(std::string& out, const char* big5, int& lines) {
    int glyphs = 0;
    for (const char* p = big5; *p; p += 2) {
        out.append(p, 2);
        if (++glyphs == kLine) {
            out += '\n';
            ++lines;
            glyphs = 0;
        }
    }
    if (glyphs) {
        out += '\n';
        ++lines;
    }
}

std::string Utterance(const Speech& s) {
    std::string out;
    int lines = 0;
    if (s.onePage) {
        // The Chinese line breaks by itself; the English's last line ends the text, not a line feed.
        PutBig5Lines(out, s.chinese[0], lines);
        out += FullWidthPages(s.english);
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    for (const char* part : s.chinese)
        if (part) PutBig5Lines(out, part, lines);
    FillPage(out, lines);
    out += FullWidthPages((std::string(s.english) + kLossEnglish).c_str());
    return out;
}

} // namespace

int OpeningKey(int stageNumber) {
    return 1000 + SpeechOf(stageNumber).stage;
}

int ActEndKey(int stageNumber) {
    for (const Speech& s : kActEnds)
        if (s.stage == stageNumber) return 2000 + stageNumber;
    return 0;
}

std::string FullWidthPages(const char* ascii) {
    std::string out;
    int lines = 0;
    std::string line; // ASCII of the line being filled
    auto endLine = [&] {
        for (char c : line)
            PutFullWidth(out, c);
        out += '\n';
        ++lines;
        line.clear();
    };
    const char* p = ascii;
    while (*p) {
        if (*p == '|') {
            if (!line.empty()) endLine();
            FillPage(out, lines);
            ++p;
            continue;
        }
        if (*p == ' ') {
            ++p;
            continue;
        }
        const char* end = p;
        while (*end && *end != ' ' && *end != '|')
            ++end;
        const std::string word(p, end);
        if (!line.empty() && line.size() + 1 + word.size() > size_t(kLine)) endLine();
        if (!line.empty()) line += ' ';
        line += word.substr(0, kLine);
        p = end;
    }
    if (!line.empty()) endLine();
    FillPage(out, lines);
    return out;
}

bool WriteTalkTexts(std::string& error) {
    std::string talk;
    for (const Speech& s : kSpeeches) {
        talk += '#';
        talk += std::to_string(OpeningKey(s.stage));
        talk += "\r\n";
        talk += Utterance(s);
        talk += "#\r\n";
    }
    for (const Speech& s : kActEnds)
        talk += '#' + std::to_string(ActEndKey(s.stage)) + "\r\n" + Utterance(s) + "#\r\n";
    talk += '#' + std::to_string(kTimeUpKey) + "\r\n" + Utterance(kTimeUp) + "#\r\n";
    demohills::AppendTalks(talk, FullWidthPages);
    if (!gamefiles::WriteBytes("Talk01.txt", gamefiles::Bytes(talk.begin(), talk.end())))
        return error = "Talk01.txt", false;
    // The common file holds what every stage may say whatever its own file: the end of time.
    const std::string common = '#' + std::to_string(kTimeUpKey) + "\r\n" + Utterance(kTimeUp) + "#\r\n";
    if (!gamefiles::WriteBytes(kCommonTalkFile, gamefiles::Bytes(common.begin(), common.end())))
        return error = kCommonTalkFile, false;
    return true;
}

} // namespace demotalks
