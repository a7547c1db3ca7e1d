#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One step of the scripted input of KARDOL_INPUT, run once `after` frames have been presented (or,
// with `inMilliseconds`, once a frame has been presented and that many milliseconds have passed
// since the program started, so that programs started together share one timeline): the
// pointer moves to (x, y), a point of the window as a person's pointer is (the editor's menu bar
// stands above the picture, so the picture's points lie lower by its height); a left or right click there
// (press and release); a key pressed and released (virtual-key code), with modifier keys held around it;
// typed text (UTF-8); the program is asked to close; the script waits until the game's mark `text` has the
// value `key` (platform/ScriptMarks.h), and the steps after it count their frames and milliseconds from then;
// or the last presented frame is written to the file `text`, with what the game adds to a dump (`Census`:
// only what the game adds, no picture); or the left
// button pressed or released at (x, y) after the pointer moved there, so that the moves between them drag.
// An `If` runs the steps up to its `EndIf` only while the mark `text` has the value `key`, and skips them
// otherwise; the steps after either count from then, as after an await. A pointer step whose `text` names
// a point ("@name") takes its place from the game when it runs (platform/ScriptMarks.h). A `Focus`
// step takes the focus from the window (`key` 0), as another window brought in front does, or gives
// it back (`key` 1).
struct InputStep {
    enum Kind {
        Move,
        Click,
        RightClick,
        Key,
        Text,
        Close,
        Await,
        Dump,
        Press,
        Release,
        If,
        EndIf,
        Census,
        Focus
    };
    enum Modifier { Ctrl = 1, Shift = 2, Alt = 4 };
    Kind kind = Move;
    uint64_t after = 0;
    bool inMilliseconds = false;
    int x = 0;
    int y = 0;
    int key = 0;
    int modifiers = 0; // Modifier bits held while the key is pressed
    std::string text;
};

// Reads a script of steps separated by ";", each "N:move x,y", "N:click x,y", "N:rclick x,y",
// "N:press x,y", "N:release x,y",
// "N:key vk" (or "N:key ctrl+vk", with any of "ctrl+", "shift+" and "alt+" before the code),
// "N:text word", "N:close", "N:dump file.bmp", "N:census file.bmp", "N:focus 0" or "N:focus 1",
// "N:await name=value", "N:if name=value" or "N:endif" ("N:" may be left out of an await, an if or an endif),
// N being a number of frames or, written "Nms", of milliseconds; a pointer's "x,y" may be "@name" instead.
// Steps run in their order, each once its own N is reached, and N never decreases within a unit between two
// awaits, ifs or endifs; every if has its endif after it. Nothing when the text is not of that form.
std::optional<std::vector<InputStep>> ReadInputScript(const char* text);

// The step after the endif of the if that stands just before `next`: where a script goes on when the
// if's mark does not have its value.
size_t SkipBranch(const std::vector<InputStep>& script, size_t next);

// The program's own script, KARDOL_INPUT, read once: no steps when it is unset or not a script.
const std::vector<InputStep>& ProgramInputScript();

} // namespace platform
