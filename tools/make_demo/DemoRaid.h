#pragma once

class LinkList;

namespace demoraid {

// "stage04.stg" is the demo battle in which red strikes first: red's captain Ma Tai stands just
// north of Blue Keep, watching far enough to see its ground, and storms it within seconds of the
// start, so the player learns on the status line that his keep is under attack. He is too strong
// a captain for the keep's market to recruit: its command only marks him with the red cross.
constexpr int kStageNumber = 4;

// Reworks the demo battle being written: red's watch, Ma Tai's place and his strength.
void ReworkForRaid(LinkList& events);

// The raid battle with Blue Keep's captain Wen Li waiting in Blue Mill instead: the castle with a
// prison then holds a general of its own side when red storms it.
void ReworkForRaidOnTheMill(LinkList& events);

} // namespace demoraid
