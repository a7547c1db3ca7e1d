/*
 * Walks the text once, packing bytes into rows of at most rowBytes; a byte of 0x81 or above starts
 * a two-byte character unless it is the last byte.
 */
#include "windows/main/ChatRows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

int SplitChatLine(const char* text, int rowBytes, ChatPiece* pieces, int maxPieces) {
    if (!text || !pieces || maxPieces < 1) return 0;
    const int length = int(std::strlen(text));
    // A row narrower than one double-byte character still takes one.
    rowBytes = std::max(rowBytes, 2);
    int count = 0;
    int at = 0;
    do {
        int end = at;
        int afterBlank = -1;
        while (end < length) {
            const int step = uint8_t(text[end]) >= 0x81 && end + 1 < length ? 2 : 1;
            if (end + step - at > rowBytes) break;
            if (text[end] == ' ') afterBlank = end + 1;
            end += step;
        }
        // Example with a row of 10: in "abcdef ghijkl" the blank leaves 7 bytes, more than 5, so
        // the pieces are bytes 0-7 and 7-13.
        if (end < length && afterBlank - at > rowBytes / 2) end = afterBlank;
        pieces[count++] = ChatPiece{at, end - at};
        at = end;
    } while (at < length && count < maxPieces);
    return count;
}
