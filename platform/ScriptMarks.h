#pragma once

namespace platform {

// What a scripted input run (KARDOL_INPUT) can wait for: the game posts where it stands (its
// front-end scene, the lobby's state, rooms listed, players ready) as numbered marks, and a
// script's "await name=value" step holds the steps after it until the mark has that value. Two
// programs driven together wait for each other this way rather than on a clock. Set on the main
// thread only, read on any; a mark never set reads as -1.
void SetScriptMark(const char* name, int value);
int ScriptMark(const char* name);

// A script's "dump file" step writes the last presented frame to the file, then calls the hook with
// the file's name so that the game can write what its world holds beside the picture.
void SetScriptDumpHook(void (*hook)(const char* file));
// Writes the frame and runs the hook; false when the frame could not be written.
bool RunScriptDump(const char* file);
// Runs the hook alone: what the game writes beside a dump, without the picture.
void RunScriptCensus(const char* file);

// A script's pointer step may name its point ("click @keep"): the game's hook tells where that
// point stands on the screen when the step runs, as a person looks before he clicks.
void SetScriptPointHook(bool (*hook)(const char* name, int& x, int& y));
// False when no hook is set or it knows no such point now.
bool ScriptPoint(const char* name, int& x, int& y);

} // namespace platform
