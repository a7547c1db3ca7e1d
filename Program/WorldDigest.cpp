/*
 * Reduces the running battle world to one 64-bit FNV-1a number, so two runs or two moments of a
 * run can be compared through a single value. WorldDigest makes a fresh Digest, and its Of walks
 * the world through World. World feeds the date, then each kingdom's tally, field troops, generals
 * and gates, then the stage result, then each city with its generals, units, towers, garrison and
 * sub-castles. Unit, Officer, Gate and Ids turn records into words and bytes, which Word and Bytes
 * fold into the one hash field. The walk follows the lists' own order, so the same content listed
 * in another order gives another digest.
 */
#include "Program/WorldDigest.h"

#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/SubCastle.h"
#include "troops/CastleGate.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "world/BattleMap.h"

#include <vector>

namespace {

// FNV-1a over the words and bytes fed to it.
class Digest {
public:
    uint64_t Of() {
        World();
        return h_;
    }

private:
    void Word(int64_t v) {
        for (int i = 0; i < 8; ++i) {
            // Bytes go in lowest first: Word(1) feeds 01 and then seven zero bytes, and Word(-1)
            // feeds eight 0xFF bytes.
            h_ ^= static_cast<uint8_t>(v >> (8 * i));
            // This is the 64-bit FNV prime; taking the xor before the multiply is what makes this
            // the 1a variant.
            h_ *= 1099511628211ull;
        }
    }
    void Bytes(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h_ ^= p[i];
            h_ *= 1099511628211ull;
        }
    }
    template <class T>
    static std::vector<T*> Items(LinkList* list) {
        // A null list gives an empty vector, so the callers that hash a count hash zero for it.
        std::vector<T*> out;
        // Every entry is copied into the vector before any hashing starts, so Unit and Officer can
        // walk other lists while the caller loops over the copy.
        if (list)
            for (uintptr_t v = list->First(); v != 0; v = list->Next())
                out.push_back(reinterpret_cast<T*>(v));
        return out;
    }
    void Ids(LinkList* list) {
        const auto items = Items<Troop>(list);
        // The count goes in first so that the list's end is marked: two ids in this list and one
        // in the next then hash differently from one id and two ids.
        Word(static_cast<int64_t>(items.size()));
        for (Troop* t : items)
            Word(t->UnitId());
    }
    // The officer's block up to the last column, which is the station's own preference for its
    // player's troops.
    void Officer(const OfficerRecord* o) {
        // A null officer adds nothing at all to the hash, and neither does the last column.
        if (o) Bytes(o->block, OfficerLayout::kPhysiqueRest);
    }
    void Unit(Troop* t) {
        if (!t) {
            // The -1 keeps an empty slot visible in the hash, so the slots that follow it stay
            // aligned.
            Word(-1);
            return;
        }
        for (int64_t v : {int64_t(t->UnitId()),
                          int64_t(t->owner),
                          int64_t(t->homeCity),
                          int64_t(t->state),
                          int64_t(t->actionCode),
                          int64_t(t->goalX),
                          int64_t(t->goalY),
                          int64_t(t->cellX),
                          int64_t(t->cellY),
                          int64_t(t->worldX),
                          int64_t(t->worldY),
                          int64_t(t->deadFlag),
                          int64_t(t->flags),
                          int64_t(t->statusBits),
                          int64_t(t->garrison),
                          int64_t(t->pieceMode),
                          int64_t(t->returnX),
                          int64_t(t->returnY),
                          int64_t(t->currentType),
                          int64_t(t->targetTroop ? t->targetTroop->UnitId() : 0),
                          int64_t(t->leader ? t->leader->UnitId() : 0)})
            Word(v);
        // Only troops that hold an order feed these two words.
        if (t->order) {
            Word(t->order->orderState);
            Word(t->order->stormThenRoam);
        }
        Officer(t->officer);
        Ids(t->followers);
        // The carried list holds item ids.
        const auto carried = Items<void>(t->carried);
        Word(static_cast<int64_t>(carried.size()));
        for (void* item : carried)
            Word(static_cast<int64_t>(reinterpret_cast<uintptr_t>(item)));
    }
    // A gate's pieces stand off the field lists; their strength and status are the gate's.
    void Gate(const CastleGate& g) {
        for (int64_t v : {int64_t(g.ownerSide), int64_t(g.cellX), int64_t(g.cellY), int64_t(g.openState),
                          int64_t(g.strengthTotal), int64_t(g.repairFlag), int64_t(g.counter)})
            Word(v);
        for (const Troop* p : g.pieces) {
            // An empty piece slot feeds -1, 0 and 0, so every slot adds three words.
            Word(p ? p->state : -1);
            Word(p ? p->OfficerValue(OfficerLayout::kHp) : 0);
            Word(p && p->officer ? p->officer->StatusWord() : 0);
        }
    }
    void World() {
        // With no map or no stage set nothing is fed, and Of returns the starting basis unchanged.
        if (!TheBattleMap || !TheBattleMap->stageSet) return;
        Zu_StageSet& stage = *TheBattleMap->stageSet;
        if (const ScreenSettings* s = TheScreenSettings)
            for (int64_t v : {int64_t(s->year), int64_t(s->month), int64_t(s->day)})
                Word(v);
        Word(stage.daysElapsed);
        Word(stage.monthsElapsed);
        for (Kingdom* k : Items<Kingdom>(stage.kingdoms)) {
            Word(k->nationIndex);
            for (int32_t v : k->tally)
                Word(v);
            Word(k->mainCity ? k->mainCity->id : 0);
            for (Troop* t : Items<Troop>(&k->fieldUnits))
                Unit(t);
            const auto generals = Items<OfficerRecord>(&k->mapGenerals);
            Word(static_cast<int64_t>(generals.size()));
            for (OfficerRecord* o : generals)
                Officer(o);
            const auto gates = Items<CastleGate>(&k->gates);
            Word(static_cast<int64_t>(gates.size()));
            for (CastleGate* g : gates)
                Gate(*g);
        }
        Word(stage.result);
        for (int32_t i = 0; i < TheBattleMap->cityCount; ++i) {
            City* c = TheBattleMap->cities[i];
            // Empty city slots are skipped and leave no marker in the hash.
            if (!c) continue;
            Bytes(c->block, CityLayout::kSize);
            for (int64_t v : {int64_t(c->statusFlags), int64_t(c->toggleFlag), int64_t(c->sortieCount),
                              int64_t(c->emptyFlag), int64_t(c->ownerSide)})
                Word(v);
            const auto generals = Items<OfficerRecord>(&c->generals);
            Word(static_cast<int64_t>(generals.size()));
            for (OfficerRecord* o : generals)
                Officer(o);
            for (Troop* t : Items<Troop>(&c->units))
                Unit(t);
            // By slot: a tower or guard in another slot is another city.
            for (Troop* t : c->towers)
                Unit(t);
            for (Troop* t : c->garrison)
                Unit(t);
            for (SubCastle* s : Items<SubCastle>(&c->subCastles)) {
                for (Troop* t : Items<Troop>(&s->units))
                    Unit(t);
                Unit(s->keeper);
            }
        }
    }

    // This is the FNV-1a 64-bit offset basis, which every Digest starts from.
    uint64_t h_ = 14695981039346656037ull;
};

} // namespace

// A new Digest is made on each call, so no hash state carries over from one call to the next.
uint64_t WorldDigest() {
    return Digest().Of();
}
