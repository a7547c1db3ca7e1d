#pragma once

class Zu_StageSet;

// Loads at a stage's start what a battle frame would otherwise load the first time it is needed:
// the skill movies the stage's generals can cast, the effect animations and the glyphs of the
// names and city lines shown. A frame of the running
// battle then reads no file and asks the heap for nothing.
void WarmUpStage(Zu_StageSet& stage);
