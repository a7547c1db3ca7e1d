// Feeds arbitrary 60-byte records to the short unit record's reader and writes the troop back.
#include "stagefiles/StageWriter.h"
#include "stagefiles/UnitRecord.h"
#include "troops/Troop.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kShortUnitRecordSize) return 0;
    // The reduced form: an order holder with a cell, not on the map.
    Troop t(-1, 0, 0, 0, 0, 0, 0, nullptr);
    UnpackShortUnitRecord(data, t);
    StageWriter out;
    WriteShortUnitRecord(out, t);
    return 0;
}
