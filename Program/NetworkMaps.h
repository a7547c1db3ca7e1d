#pragma once

// The stage file of a fixed network map (the room's map row 0..5), or "" for a row past them: the
// generated-map rows carry no file.
const char* NetworkMapFile(int row);
