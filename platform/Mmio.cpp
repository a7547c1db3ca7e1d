/*
 * Reads RIFF files, from disk or from a caller's memory buffer, through an MmioFile that keeps a
 * single read position. mmioOpen sets the size, and mmioRead moves the position forward.
 * mmioDescend reads chunk headers from the position and skips whole padded chunks until one
 * matches, leaving the position at that chunk's data. mmioAscend moves the position to the padded
 * end of a given chunk. mmioClose frees the handle.
 */
#include "platform/Mmio.h"

#include "platform/MediaFileName.h"

#include <cstdio>
#include <cstring>

namespace platform {

// Exactly one of file and memory is set; size is fixed when the handle is opened.
struct MmioFile {
    FILE* file = nullptr;
    const uint8_t* memory = nullptr;
    uint64_t size = 0;
    uint64_t pos = 0;

    // Copies up to n bytes at pos; returns the count.
    uint64_t ReadAt(uint64_t at, void* out, uint64_t n) {
        // Reads are clamped to the size: with size 10, at 8 and n 4, two bytes are copied; at or
        // past the end, none are.
        if (at >= size) return 0;
        if (n > size - at) n = size - at;
        if (memory) {
            std::memcpy(out, memory + at, n);
            return n;
        }
        if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0) return 0;
        return std::fread(out, 1, n, file);
    }
};

namespace {

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Reads the chunk header at the current position; a RIFF or LIST chunk also gives its form type.
bool ReadHeader(HMMIO f, MMCKINFO* ck) {
    uint8_t head[8];
    if (f->ReadAt(f->pos, head, 8) != 8) return false;
    ck->ckid = Le32(head);
    ck->cksize = Le32(head + 4);
    ck->dwFlags = 0;
    ck->fccType = 0;
    uint64_t data = f->pos + 8;
    // dwDataOffset is 32-bit, so a chunk whose data starts beyond 4 GiB is not read.
    if (data > UINT32_MAX) return false;
    ck->dwDataOffset = static_cast<uint32_t>(data);
    f->pos = data;
    // For RIFF and LIST the position moves past the form type, but dwDataOffset still points at
    // it, so ChunkEnd covers the whole chunk.
    if (ck->ckid == FOURCC_RIFF || ck->ckid == FOURCC_LIST) {
        uint8_t type[4];
        if (f->ReadAt(f->pos, type, 4) != 4) return false;
        ck->fccType = Le32(type);
        f->pos += 4;
    }
    return true;
}

// Chunks are padded to an even length: offset 12 plus size 5 gives 17, rounded up to 18.
uint64_t ChunkEnd(const MMCKINFO& ck) {
    uint64_t end = static_cast<uint64_t>(ck.dwDataOffset) + ck.cksize;
    return end + (end & 1);
}

} // namespace

HMMIO mmioOpen(const char* fileName, MMIOINFO* info, uint32_t) {
    auto* f = new MmioFile;
    if (info && info->fccIOProc == FOURCC_MEM) {
        if (!info->pchBuffer || info->cchBuffer < 0) {
            info->wErrorRet = MMIOERR_INVALIDFILE;
            delete f;
            return nullptr;
        }
        // The buffer is not copied, so it must outlive the handle.
        f->memory = reinterpret_cast<const uint8_t*>(info->pchBuffer);
        f->size = static_cast<uint64_t>(info->cchBuffer);
        return f;
    }
    std::string path = ResolveMediaFileName(fileName);
    f->file = std::fopen(path.c_str(), "rb");
    if (!f->file || std::fseek(f->file, 0, SEEK_END) != 0) {
        if (f->file) std::fclose(f->file);
        if (info) info->wErrorRet = MMIOERR_FILENOTFOUND;
        delete f;
        return nullptr;
    }
    long end = std::ftell(f->file);
    // A failed ftell (-1) leaves the size at 0, so every read returns nothing.
    f->size = end > 0 ? static_cast<uint64_t>(end) : 0;
    return f;
}

MMRESULT mmioClose(HMMIO f, uint32_t) {
    if (!f) return MMIOERR_INVALIDFILE;
    if (f->file) std::fclose(f->file);
    delete f;
    return MMSYSERR_NOERROR;
}

int32_t mmioRead(HMMIO f, void* buffer, int32_t count) {
    // A count of 0 with a null buffer is allowed and reads nothing.
    if (!f || count < 0 || (!buffer && count)) return -1;
    uint64_t n = f->ReadAt(f->pos, buffer, static_cast<uint64_t>(count));
    f->pos += n;
    return static_cast<int32_t>(n);
}

MMRESULT mmioDescend(HMMIO f, MMCKINFO* ck, const MMCKINFO* parent, uint32_t flags) {
    if (!f || !ck) return MMIOERR_INVALIDFILE;
    // The search stops at the parent's padded end, clamped to the file size; with no parent the
    // whole file is searched.
    uint64_t limit = parent ? ChunkEnd(*parent) : f->size;
    if (limit > f->size) limit = f->size;
    FOURCC wantId = ck->ckid;
    FOURCC wantType = ck->fccType;
    // FINDLIST overrides FINDRIFF when both are set.
    if (flags & MMIO_FINDRIFF) wantId = FOURCC_RIFF;
    if (flags & MMIO_FINDLIST) wantId = FOURCC_LIST;
    bool search = (flags & (MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST)) != 0;
    for (;;) {
        // On failure the position stays wherever the search stopped.
        if (f->pos + 8 > limit) return MMIOERR_CHUNKNOTFOUND;
        MMCKINFO found;
        if (!ReadHeader(f, &found)) return MMIOERR_CHUNKNOTFOUND;
        // With no find flag the chunk at the position is taken whatever its id; FINDCHUNK compares
        // only the id; FINDRIFF and FINDLIST also compare the form type with ck->fccType.
        bool match =
            !search || (found.ckid == wantId && ((flags & MMIO_FINDCHUNK) || found.fccType == wantType));
        if (match) {
            *ck = found;
            return MMSYSERR_NOERROR;
        }
        f->pos = ChunkEnd(found);
    }
}

MMRESULT mmioAscend(HMMIO f, MMCKINFO* ck, uint32_t) {
    if (!f || !ck) return MMIOERR_INVALIDFILE;
    // The position comes only from ck, so ascending works from anywhere inside that chunk.
    f->pos = ChunkEnd(*ck);
    return MMSYSERR_NOERROR;
}

} // namespace platform
