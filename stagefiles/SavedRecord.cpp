/*
 * Writes and reads a building site as a length word and a 20-byte body. The reader copies the body
 * into a zeroed buffer, so a shorter record leaves the later fields at 0 and a longer one is
 * skipped past.
 */
#include "stagefiles/SavedRecord.h"

#include "engine/ByteReader.h"
#include "stagefiles/StageReader.h"
#include "stagefiles/StageWriter.h"
#include "world/Zu_SkillEffect.h"

// The dust belongs to the store's effect list, which deletes it at the battle's end.
SavedRecord::~SavedRecord() = default;

void SavedRecord::Save(ByteWriter& out) const {
    out.u32(kBodySize);
    out.i32(x);
    out.i32(y);
    out.i32(kind);
    out.i32(work);
    out.i32(shownStage);
}

void SavedRecord::Save(StageWriter& out) const {
    Save(out.raw());
}

bool SavedRecord::Load(ByteReader& in) {
    const uint32_t length = in.u32();
    if (!in.ok() || !in.has(length)) return false;
    uint8_t body[kBodySize] = {};
    // A length of 12 keeps 12 bytes and skips none, so work and shownStage read 0; a length of 28
    // keeps 20 and skips 8.
    const uint32_t keep = length < kBodySize ? length : kBodySize;
    in.bytes(body, keep);
    in.skip(length - keep);
    ByteReader r(body, kBodySize);
    x = r.i32();
    y = r.i32();
    kind = r.i32();
    work = r.i32();
    shownStage = r.i32();
    return true;
}

bool SavedRecord::Load(StageReader& in) {
    // A short file also fails the stage reader, so the load that holds it stops too.
    if (Load(in.raw())) return true;
    in.Fail();
    return false;
}
