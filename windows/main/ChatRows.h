#pragma once

// A chat line laid out over the rows of the chat page: a line longer than a row goes on in the rows
// below it rather than being cut at the page's edge.
struct ChatPiece {
    int begin = 0;
    int length = 0;
};

// Splits the text into pieces of at most rowBytes bytes each, never inside a double-byte character,
// breaking after a blank when one lets the piece fill at least half its row. An empty text is one
// empty piece. Returns the number of pieces (at most maxPieces).
int SplitChatLine(const char* text, int rowBytes, ChatPiece* pieces, int maxPieces);
