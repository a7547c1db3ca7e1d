#include "stagefiles/GateFile.h"

#include "Program/GameParameters.h"
#include "Program/StageSet.h"
#include "engine/ByteReader.h"
#include "engine/LinkList.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/TemplateTables.h"
#include "stagefiles/StageReader.h"
#include "stagefiles/StageWriter.h"
#include "troops/CastleGate.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"
#include "world/FootprintPattern.h"
#include "world/GateRecord.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

constexpr char kTag[] = "Door    Data";
// Behind the kingdoms' blocks of a gate file: each gate's repair order and the days counted toward
// its next mend, gate by gate in the blocks' order. Older saves end before it and read as before.
constexpr char kRepairTag[] = "Repair  Data";
constexpr size_t kTagBytes = 12;
constexpr int32_t kPieceStatusDead = 2;
// A record must reach at least the direction word to place a gate.
constexpr uint32_t kMinRecordSize = 12;
constexpr int kPieceStatus = 4;    // eight words from record word 4
constexpr int kPieceStrength = 12; // eight words from record word 12
constexpr int kCityCell = 20;
constexpr int kRecordWords = GateRecord::kSize / 4;

// A stage's door records stop short of the map's far edges; a gate left of or above the map keeps
// its pieces off the grid, which holds only cells inside it.
bool BeforeFarEdges(int32_t x, int32_t y) {
    return TheBattleMap && x < TheBattleMap->width && y < TheBattleMap->rows / 2;
}

void WriteGate(StageWriter& out, const CastleGate& g, GateFileKind kind) {
    int32_t w[kRecordWords] = {};
    w[0] = g.cellX;
    w[1] = g.cellY;
    w[2] = g.direction;
    w[3] = g.openState;
    if (kind == GateFileKind::Gate)
        for (int i = 0; i < CastleGate::kPieces; ++i) {
            const Troop* p = g.pieces[i];
            if (!p || !p->officer) continue;
            w[kPieceStatus + i] = p->officer->StatusWord();
            w[kPieceStrength + i] = p->officer->Get(OfficerLayout::kHp);
        }
    w[kCityCell] = g.cityX;
    w[kCityCell + 1] = g.cityY;
    w[kCityCell + 2] = g.style;
    for (int32_t v : w)
        out.i32(v);
}

// The picture a gate shows in each open state, as setting the state shows it.
int32_t PictureFor(int32_t direction, int32_t state) {
    return direction + (state == 1 ? 2 : state >= 2 ? 4 : 0);
}

// The largest maximum a castle of any scale gives each piece of its gates (the first four rows of
// the site table are the castle scales).
int32_t PieceStrengthBound() {
    int32_t top = 0;
    for (int scale = 0; scale < 4; ++scale)
        top = std::max(top, GameParams().siteRows[scale][1]);
    return top;
}

void RestoreState(CastleGate& g, const int32_t* w) {
    // A state the gate does not know leaves it closed.
    const int32_t state = w[3] >= 0 && w[3] <= 3 ? w[3] : 0;
    g.openState = state;
    g.pictureIndex = PictureFor(g.direction, state);
    for (int i = 0; i < CastleGate::kPieces; ++i) {
        Troop* p = g.pieces[i];
        if (!p || !p->officer) continue;
        // Bounded as the game keeps them: a piece never grows past its maximum, which its castle
        // gives it only once the stage is bound, so here the largest any castle can give. One far
        // stronger overflowed the gate's summed strength at the first blow. A status the game does
        // not know is a standing piece.
        const int32_t status = w[kPieceStatus + i];
        p->officer->StatusWord() = status >= 0 && status <= kPieceStatusDead ? status : 0;
        // Eight of them sum within the int range.
        const int32_t top = std::min(std::max({PieceStrengthBound(), p->officer->Get(OfficerLayout::kMaxHp),
                                               p->officer->Get(OfficerLayout::kHp)}),
                                     INT32_MAX / CastleGate::kPieces);
        p->officer->Set(OfficerLayout::kHp, std::clamp(w[kPieceStrength + i], 0, top));
        if (!TheBattleMap) continue;
        // A gate is built off its cells; shut, its pieces stand on them and bar the way, as closing
        // it puts them there. A shut gate loaded with its cells empty let every troop walk in.
        if (state == 0)
            TheBattleMap->AddObjectAt(g.gateCells[i][0], g.gateCells[i][1], uintptr_t(p));
        else
            TheBattleMap->RemoveObjectAt(g.gateCells[i][0], g.gateCells[i][1], uintptr_t(p));
    }
}

// The repairs behind the blocks, when the file has them. A record skipped above leaves the pairs
// out of step with the gates: then no gate takes a repair it may not have had.
void ReadRepairs(StageReader& in, const std::vector<CastleGate*>& gates) {
    char tag[kTagBytes];
    if (in.remaining() < kTagBytes + 8 * gates.size()) return;
    if (!in.Bytes(tag, kTagBytes) || std::memcmp(tag, kRepairTag, kTagBytes) != 0) return;
    if (in.remaining() != 8 * gates.size()) return;
    for (CastleGate* g : gates) {
        const int32_t flag = in.i32();
        const int32_t counter = in.i32();
        // A repair mark is the number of pieces mended last, at most the gate's eight.
        g->repairFlag = std::clamp(flag, 0, int32_t(CastleGate::kPieces));
        g->counter = std::max(counter, 0);
    }
}

} // namespace

void WriteGates(StageWriter& out, Zu_StageSet& stage, GateFileKind kind) {
    out.Bytes(kTag, kTagBytes);
    out.u32(GateRecord::kSize);
    if (!stage.kingdoms) return;
    const auto kingdoms = ListValues<Kingdom>(*stage.kingdoms);
    for (Kingdom* k : kingdoms) {
        const auto gates = ListValues<CastleGate>(k->gates);
        out.i32(int32_t(gates.size()));
        for (const CastleGate* g : gates)
            WriteGate(out, *g, kind);
    }
    // A stage's doors stand unordered; only a saved game has repairs under way.
    if (kind != GateFileKind::Gate) return;
    out.Bytes(kRepairTag, kTagBytes);
    for (Kingdom* k : kingdoms)
        for (const CastleGate* g : ListValues<CastleGate>(k->gates)) {
            out.i32(g->repairFlag);
            out.i32(g->counter);
        }
}

bool ReadGates(StageReader& in, Zu_StageSet& stage, GateFileKind kind) {
    in.Skip(12);
    const uint32_t size = in.u32();
    if (!in.ok()) return false;
    if (size < kMinRecordSize) {
        in.Fail();
        return false;
    }
    if (!stage.kingdoms) return true;
    std::vector<CastleGate*> read; // in file order, for the repairs behind the blocks
    for (Kingdom* k : ListValues<Kingdom>(*stage.kingdoms)) {
        int32_t count = 0;
        if (!in.Count(count, size)) return false;
        for (int32_t i = 0; i < count; ++i) {
            // Zeroed for every record: a short record never keeps the one before's tail.
            int32_t w[kRecordWords];
            uint8_t body[GateRecord::kSize];
            if (!in.Block(body, sizeof body, size)) return false;
            ByteReader r(body, sizeof body);
            for (int32_t& v : w)
                v = r.i32();
            GateRecord record;
            record.centreX = w[0];
            record.centreY = w[1];
            record.direction = w[2];
            record.openState = w[3];
            record.cityX = w[kCityCell];
            record.cityY = w[kCityCell + 1];
            record.style = w[kCityCell + 2];
            // No map reaches this far either way; such a record is damage, not a gate.
            if (record.centreX < -0x8000 || record.centreX > 0x8000 || record.centreY < -0x8000 ||
                record.centreY > 0x8000)
                continue;
            if (kind == GateFileKind::Door && !BeforeFarEdges(record.centreX, record.centreY)) continue;
            // Only styles the door pattern table can hold are tried against it.
            if (record.style < 0 || record.style >= FootprintTables::kDoor) continue;
            CastleGate* gate = CastleGate::FromRecord(record, k->nationIndex);
            if (!gate) continue;
            if (kind == GateFileKind::Gate) RestoreState(*gate, w);
            k->gates.Add(uintptr_t(gate));
            read.push_back(gate);
        }
    }
    if (kind == GateFileKind::Gate) ReadRepairs(in, read);
    return true;
}

namespace {

int SaveFile(const char* name, GateFileKind kind) {
    if (!TheBattleMap || !TheBattleMap->stageSet) return 0;
    StageWriter out;
    WriteGates(out, *TheBattleMap->stageSet, kind);
    return out.Save(name) ? 1 : 0;
}

int LoadFile(const char* name, GateFileKind kind) {
    if (!TheBattleMap || !TheBattleMap->stageSet) return 0;
    const auto bytes = StageReader::ReadFile(name);
    if (!bytes) return 0;
    StageReader in(*bytes, CurrentStageLoadMode());
    return ReadGates(in, *TheBattleMap->stageSet, kind) ? 1 : 0;
}

} // namespace

int TemplateTables::SaveDoorFile(const char* name) {
    return SaveFile(name, GateFileKind::Door);
}

int TemplateTables::LoadDoorFile(const char* name) {
    return LoadFile(name, GateFileKind::Door);
}

int TemplateTables::SaveGateFile(const char* name) {
    return SaveFile(name, GateFileKind::Gate);
}

int TemplateTables::LoadGateFile(const char* name) {
    return LoadFile(name, GateFileKind::Gate);
}
