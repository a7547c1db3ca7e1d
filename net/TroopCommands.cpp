/*
 * Issues and receives the troop orders, codes 1 to 14. Each entry applies the order through the
 * troop's Apply method only when DecidesHere(), then, when the game is networked, builds a
 * TroopCommand keyed by the troop's unit id and passes the packed bytes to the installed sender.
 * ReceiveTroopCommand unpacks a command, resolves unit ids with FindTroopById, checks cells, world
 * positions, city keys and kinds, and only then calls the same Apply method. On the wire a city is
 * its map-table index in the low 16 bits, with bit 16 marking a sub-castle; locally the troop
 * keeps the city's id instead. Roam and wander targets are drawn only on the deciding station, and
 * the chosen cell is carried, so receivers never draw.
 */
#include "net/TroopCommands.h"

#include "Program/StageSet.h"
#include "net/CommandLookups.h"
#include "net/TroopCommandCodec.h"
#include "platform/CRand.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "troops/TroopWorld.h"
#include "world/BattleMap.h"

namespace {
// Installed by SetGameCommandSender; while it is null, Send drops every command.
GameCommandSender sender = nullptr;

// Eight (dx, dy) steps: indices 0 to 3 are the orthogonal ones, used by RandomWanderA, and indices
// 4 to 7 are the diagonals, used by RandomWanderB.
constexpr int8_t kDirection[8][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
// For each orthogonal direction, the two directions at right angles to it; for example, direction
// 0 ({0,1}) maps to 1 ({-1,0}) and 3 ({1,0}).
constexpr uint8_t kPerpendicular[4][2] = {{1, 3}, {0, 2}, {1, 3}, {0, 2}};
// A wander target near a corner or on a small map may never land on the map.
constexpr int kWanderAttempts = 64;

// Does nothing while no sender is installed; otherwise the code travels beside the packed bytes.
void Send(const TroopCommand& c) {
    if (!sender) return;
    const std::vector<uint8_t> bytes = PackTroopCommand(c);
    sender(c.code, bytes.data(), bytes.size());
}

// Only the code and the commanding troop's unit id are filled in; each entry sets the rest.
TroopCommand For(uint8_t code, const Troop* troop) {
    TroopCommand c;
    c.code = code;
    c.troop = troop->UnitId();
    return c;
}

// False when there is no battle map, so nothing is accepted before one exists.
bool CellOnMap(int32_t x, int32_t y) {
    return TheBattleMap && x >= 0 && y >= 0 && x < TheBattleMap->unitGridWidth &&
           y < TheBattleMap->unitGridRows;
}

// A world position from a peer names a point on the map or nothing.
bool WorldOnMap(int32_t wx, int32_t wy) {
    // A world position maps to a cell by dividing by 40000 horizontally and 20000 vertically; for
    // example, wx 85000 falls in column 2.
    return TheBattleMap && wx >= 0 && wy >= 0 && wx / 40000 < TheBattleMap->unitGridWidth &&
           wy / 20000 < TheBattleMap->unitGridRows;
}

// What a troop keeps of its target city; on the wire a city is its index in the map's table.
uint32_t CityKey(const City* city) {
    return static_cast<uint32_t>(city->id);
}
// The 16-bit mask leaves bit 16 free for the sub-castle flag that NetCmdFollowTarget ORs in.
uint32_t WireKey(const City* city) {
    return static_cast<uint32_t>(CityIndexOf(city)) & 0xFFFFu;
}

// The world position of a command is taken over only by a troop standing on the field.
void TakeWorldPosition(Troop* t, int32_t wx, int32_t wy) {
    // A garrisoned troop keeps its own position and ignores the carried one.
    if (t->garrison != 0) return;
    t->worldX = wx;
    t->worldY = wy;
    t->SyncPixelPosition();
}

// Callers reach this only on the deciding station, so peers never consume draws for these orders.
int32_t Draw() {
    return platform::rand();
}
} // namespace

void SetGameCommandSender(GameCommandSender s) {
    sender = s;
}

GameCommandSender CurrentGameCommandSender() {
    return sender;
}

// Id 0 never matches. Only each kingdom's fieldUnits list is searched, so a troop held only in a
// city or sub-castle list is not found.
Troop* FindTroopById(uint32_t id) {
    if (id == 0 || !TheBattleMap || !TheBattleMap->stageSet || !TheBattleMap->stageSet->kingdoms)
        return nullptr;
    LinkList& kingdoms = *TheBattleMap->stageSet->kingdoms;
    for (uintptr_t k = kingdoms.First(); k != 0; k = kingdoms.Next()) {
        LinkList& units = reinterpret_cast<Kingdom*>(k)->fieldUnits;
        for (uintptr_t u = units.First(); u != 0; u = units.Next()) {
            auto* t = reinterpret_cast<Troop*>(u);
            if (t->UnitId() == id) return t;
        }
    }
    return nullptr;
}

void NetCmdHalt(Troop* troop) {
    if (!troop) return;
    // A client does not apply the order; it waits for the host's copy. The current world position
    // is carried so that receivers take it over through TakeWorldPosition.
    if (DecidesHere()) troop->ApplyHalt();
    if (!GameNetworked()) return;
    TroopCommand c = For(1, troop);
    c.worldX = troop->worldX;
    c.worldY = troop->worldY;
    Send(c);
}

void NetCmd02(Troop* troop, int32_t x, int32_t y) {
    if (!troop) return;
    if (DecidesHere()) troop->ApplyCmd02(x, y);
    if (!GameNetworked()) return;
    TroopCommand c = For(2, troop);
    // Coordinates are truncated to 16 bits on the wire.
    c.x = static_cast<uint16_t>(x);
    c.y = static_cast<uint16_t>(y);
    Send(c);
}

void RandomRoam(Troop* troop, int32_t inner, int32_t outer) {
    // Refused off the deciding station, for an empty or inverted band, or while flag 0x08 is set.
    // Otherwise a roam happens on one call in 30.
    if (!troop || !DecidesHere() || inner >= outer || (troop->flags & 0x08)) return;
    if (Draw() % 30 != 0) return;
    const int32_t r = outer - inner;
    // Each offset is drawn in [-r, r] and pushed away from zero by inner, while zero stays zero;
    // for example, inner 2 and outer 5 give r 3, a draw of 2 becomes 4 and a draw of -3 becomes
    // -5.
    auto offset = [&] {
        int32_t d = r - Draw() % (2 * r + 1);
        if (d < 0) d -= inner;
        if (d > 0) d += inner;
        return d;
    };
    const int32_t dx = offset();
    const int32_t dy = offset();
    int16_t x = troop->cellX, y = troop->cellY;
    int16_t fx = x, fy = y;
    // If no cell is found near the target, or the found cell is off the map, the troop roams to
    // its own cell, and that cell is what is sent.
    if (troop->FindBestCellAround(troop->cellX + dx, troop->cellY + dy, troop->cellX, troop->cellY, fx, fy, 0,
                                  20, true) &&
        CellOnMap(fx, fy)) {
        x = fx;
        y = fy;
    }
    troop->ApplyRoam(x, y);
    if (!GameNetworked()) return;
    TroopCommand c = For(3, troop);
    c.x = static_cast<uint16_t>(x);
    c.y = static_cast<uint16_t>(y);
    Send(c);
}

bool NetCmdTargetTroop(Troop* troop, Troop* target) {
    // All refusals happen before anything is applied or sent; flag 0x02 blocks new targets.
    if (!troop || !target || target->IsGone() || target->outOfPlay || (troop->flags & 0x02)) return false;
    bool ok = true;
    // On a client ok stays true, so the followers are still handed the target there.
    if (DecidesHere()) ok = troop->ApplyTarget(target);
    if (GameNetworked()) {
        TroopCommand c = For(4, troop);
        c.target = target->UnitId();
        Send(c);
    }
    // The band takes on the same enemy.
    if (ok) troop->PassTargetToFollowers();
    return ok;
}

void NetCmd05(Troop* troop, Troop* target, int32_t x, int32_t y, uint8_t kind) {
    // Host-only order. When the troop has no skill selected (below 0) and a wait counter under 3,
    // it engages the target at once before the goal is set.
    if (!troop || !DecidesHere()) return;
    if (target && troop->skill < 0 && troop->waitCounter < 3) {
        target->ConsiderTarget(troop, 0);
        troop->targetTroop = target;
        troop->PassTargetToFollowers();
        troop->Engage(target);
    }
    if (target) troop->targetTroop = target;
    troop->goalX = static_cast<int16_t>(x);
    troop->goalY = static_cast<int16_t>(y);
    troop->ApplyCmd05(kind);
    if (!GameNetworked()) return;
    TroopCommand c = For(5, troop);
    // Unit id 0 means no target; the receiver accepts 0 and rejects any other id it cannot find.
    c.target = target ? target->UnitId() : 0;
    c.x = static_cast<uint16_t>(x);
    c.y = static_cast<uint16_t>(y);
    c.kind = kind;
    c.worldX = troop->worldX;
    c.worldY = troop->worldY;
    Send(c);
}

void NetCmdFollowTarget(Troop* troop, City* city, int32_t subCastleKind) {
    if (!troop || !city) return;
    RootObject* target = city;
    // Kind 0 means the city itself; otherwise the sub-castle is looked up and may be null.
    if (subCastleKind != 0) target = city->FindSubCastleOfKind(subCastleKind);
    const uint32_t sub = subCastleKind != 0 ? 0x10000u : 0u;
    // The local key is the city id with bit 16 set for a sub-castle. Without a found target
    // nothing is applied here, but the command is still sent, and the receiver drops it when it
    // cannot find the sub-castle either.
    if (DecidesHere() && target) troop->ApplyFollow(city, target, CityKey(city) | sub);
    if (!GameNetworked()) return;
    TroopCommand c = For(6, troop);
    c.target = WireKey(city) | sub;
    c.subKind = static_cast<uint32_t>(subCastleKind);
    Send(c);
}

void NetCmdMoveTo(Troop* troop, int32_t x, int32_t y, int32_t x2, int32_t y2) {
    if (!troop) return;
    // A negative second point becomes 0xFFFF, which the receiver treats as absent and does not
    // check against the map.
    if (x2 < 0) x2 = 0xFFFF;
    if (DecidesHere()) troop->ApplyMoveTo(x, y, x2, y2);
    if (!GameNetworked()) return;
    TroopCommand c = For(7, troop);
    c.x = static_cast<uint16_t>(x);
    c.y = static_cast<uint16_t>(y);
    c.x2 = static_cast<uint16_t>(x2);
    c.y2 = static_cast<uint16_t>(y2);
    Send(c);
}

void NetCmd08(Troop* troop, int32_t x, int32_t y) {
    if (!troop) return;
    if (DecidesHere()) troop->ApplyCmd08(x, y);
    if (!GameNetworked()) return;
    TroopCommand c = For(8, troop);
    c.x = static_cast<uint16_t>(x);
    c.y = static_cast<uint16_t>(y);
    Send(c);
}

bool NetCmd09(Troop* troop, City* city, int32_t skillSlot) {
    if (!troop || !city) return false;
    bool ok = true;
    if (DecidesHere()) {
        // The skill slot is stored only where the order is applied; a client returns true without
        // applying.
        troop->skill = skillSlot;
        ok = troop->ApplyCmd09(city, CityKey(city));
    }
    if (GameNetworked()) {
        TroopCommand c = For(9, troop);
        c.target = WireKey(city);
        c.skill = skillSlot;
        Send(c);
    }
    return ok;
}

void NetCmd10(Troop* troop, City* city, int32_t x, int32_t y, uint8_t kind) {
    // Host-only. The target fields are set before ApplyCmd10, and the band copies the order
    // afterwards.
    if (!troop || !city || !DecidesHere()) return;
    troop->targetObject = city;
    troop->targetCity = city;
    troop->targetWord = CityKey(city);
    troop->goalX = static_cast<int16_t>(x);
    troop->goalY = static_cast<int16_t>(y);
    troop->ApplyCmd10(kind);
    troop->PassOrderToFollowers();
    if (!GameNetworked()) return;
    TroopCommand c = For(10, troop);
    c.target = WireKey(city);
    c.x = static_cast<uint16_t>(x);
    c.y = static_cast<uint16_t>(y);
    c.kind = kind;
    c.worldX = troop->worldX;
    c.worldY = troop->worldY;
    Send(c);
}

bool NetCmdEngage(Troop* troop, Troop* target, int32_t x, int32_t y, int32_t attackKind) {
    if (!troop) return false;
    bool ok = true;
    if (DecidesHere()) ok = troop->ApplyEngage(target, x, y, attackKind);
    if (GameNetworked()) {
        TroopCommand c = For(11, troop);
        c.target = target ? target->UnitId() : 0;
        // hasTarget travels beside the id so a receiver can tell "no target" from an id it does
        // not know.
        c.hasTarget = target ? 1 : 0;
        c.x = static_cast<uint16_t>(x);
        c.y = static_cast<uint16_t>(y);
        c.skill = attackKind;
        Send(c);
    }
    return ok;
}

void NetCmd12(Troop* troop, Troop* target, int32_t x, int32_t y, int32_t skill, uint8_t kind) {
    // Host-only, and no followers are updated here, unlike NetCmd10.
    if (!troop || !DecidesHere()) return;
    troop->targetTroop = target;
    troop->goalX = static_cast<int16_t>(x);
    troop->goalY = static_cast<int16_t>(y);
    troop->skill = skill;
    troop->ApplyCmd12();
    if (!GameNetworked()) return;
    TroopCommand c = For(12, troop);
    c.target = target ? target->UnitId() : 0;
    c.hasTarget = target ? 1 : 0;
    c.worldX = troop->worldX;
    c.worldY = troop->worldY;
    c.x = static_cast<uint16_t>(x);
    c.y = static_cast<uint16_t>(y);
    c.skill = skill;
    c.kind = kind;
    Send(c);
}

namespace {
void Wander(Troop* troop, uint8_t code, int32_t x, int32_t y, uint8_t direction, int32_t argument) {
    // Code 13 passes 4 and code 14 passes 3; the receiver maps the codes the same way. The
    // argument is truncated to one byte on the wire.
    troop->ApplyWander(x, y, direction, code == 13 ? 4 : 3);
    if (!GameNetworked()) return;
    TroopCommand c = For(code, troop);
    c.x = static_cast<uint16_t>(x);
    c.y = static_cast<uint16_t>(y);
    c.direction = direction;
    c.argument = static_cast<uint8_t>(argument);
    Send(c);
}
} // namespace

void RandomWanderA(Troop* troop, int32_t argument) {
    if (!troop || !DecidesHere()) return;
    // A direction left by the diagonal wander counts as the first of the four.
    const uint8_t current = troop->order->wanderDirection < 4 ? troop->order->wanderDirection : 0;
    uint8_t direction = current;
    int32_t x = troop->cellX, y = troop->cellY;
    // Each attempt picks one of the two directions at right angles to the current one and a
    // distance of 10 to 14 cells from the gather point; for example, current 0 with d 3 and a draw
    // of 2 gives tx = gatherX + 12. If all 64 attempts fall off the map, the troop wanders to its
    // own cell with its direction unchanged.
    for (int attempt = 0; attempt < kWanderAttempts; ++attempt) {
        const uint8_t d = kPerpendicular[current][Draw() % 2];
        const int32_t tx = troop->order->gatherX + kDirection[d][0] * (10 + Draw() % 5);
        const int32_t ty = troop->order->gatherY + kDirection[d][1] * (10 + Draw() % 5);
        if (CellOnMap(tx, ty)) {
            direction = d;
            x = tx;
            y = ty;
            break;
        }
    }
    Wander(troop, 13, x, y, direction, argument);
}

void RandomWanderB(Troop* troop, int32_t argument) {
    if (!troop || !DecidesHere()) return;
    uint8_t direction = troop->order->wanderDirection;
    int32_t x = troop->cellX, y = troop->cellY;
    for (int attempt = 0; attempt < kWanderAttempts; ++attempt) {
        // A random diagonal, always 11 cells from the gather point on both axes.
        const uint8_t d = static_cast<uint8_t>(4 + Draw() % 4);
        const int32_t tx = troop->order->gatherX + kDirection[d][0] * 11;
        const int32_t ty = troop->order->gatherY + kDirection[d][1] * 11;
        if (CellOnMap(tx, ty)) {
            direction = d;
            x = tx;
            y = ty;
            break;
        }
    }
    Wander(troop, 14, x, y, direction, argument);
}

// Codes 3, 5, 10, 12, 13 and 14 are given only by the host, so a client may not send them.
bool ClientMaySendTroopCommand(uint8_t code) {
    switch (code) {
    case 1:
    case 2:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 11:
        return true;
    default:
        return false;
    }
}

int32_t TroopCommandOwner(uint8_t code, std::span<const uint8_t> payload) {
    const std::optional<TroopCommand> parsed = UnpackTroopCommand(code, payload);
    const Troop* t = parsed ? FindTroopById(parsed->troop) : nullptr;
    // -1 when the payload fails to unpack or names no troop found on the field.
    return t ? t->owner : -1;
}

TroopCommandOutcome ReceiveTroopCommand(uint8_t code, std::span<const uint8_t> payload) {
    using O = TroopCommandOutcome;
    const std::optional<TroopCommand> parsed = UnpackTroopCommand(code, payload);
    if (!parsed) return O::Drop;
    const TroopCommand& c = *parsed;
    Troop* t = FindTroopById(c.troop);
    if (!t) return O::Drop;
    // Every check below returns Drop before the troop is touched, so a rejected command changes
    // nothing.
    auto cellOk = [&] { return CellOnMap(c.x, c.y); };
    // These are the codes that carry a world position, which must fall on the map.
    if ((code == 1 || code == 5 || code == 10 || code == 12) && !WorldOnMap(c.worldX, c.worldY))
        return O::Drop;
    // Only the low 16 bits name the city; bit 16 is the sub-castle flag.
    auto city = [&]() -> City* { return CityAtIndex(c.target & 0xFFFF); };
    switch (code) {
    case 1:
        TakeWorldPosition(t, c.worldX, c.worldY);
        t->ApplyHalt();
        break;
    case 2:
        if (!cellOk()) return O::Drop;
        t->ApplyCmd02(c.x, c.y);
        break;
    case 3:
        if (!cellOk()) return O::Drop;
        t->ApplyRoam(c.x, c.y);
        break;
    case 4: {
        Troop* target = FindTroopById(c.target);
        if (!target) return O::Drop;
        // The result is ignored, so a refusal happens alike on every station and the command is
        // still relayed.
        t->ApplyTarget(target);
        break;
    }
    case 5: {
        // Kind must be 0 to 8.
        if (!cellOk() || c.kind >= 9) return O::Drop;
        Troop* target = FindTroopById(c.target);
        if (c.target != 0 && !target) return O::Drop;
        if (target) t->targetTroop = target;
        TakeWorldPosition(t, c.worldX, c.worldY);
        t->goalX = static_cast<int16_t>(c.x);
        t->goalY = static_cast<int16_t>(c.y);
        t->ApplyCmd05(c.kind);
        break;
    }
    case 6: {
        City* k = city();
        if (!k) return O::Drop;
        RootObject* target = k;
        // With bit 16 set, the named sub-castle must exist, and kinds above 16 are rejected
        // without a lookup. The stored key keeps bit 16 as the sender built it.
        if (c.target >> 16) {
            target = c.subKind <= 16 ? k->FindSubCastleOfKind(static_cast<int>(c.subKind)) : nullptr;
            if (!target) return O::Drop;
        }
        t->ApplyFollow(k, target, CityKey(k) | (c.target & 0x10000u));
        break;
    }
    case 7:
        if (!cellOk() || (c.x2 != 0xFFFF && !CellOnMap(c.x2, c.y2))) return O::Drop;
        t->ApplyMoveTo(c.x, c.y, c.x2, c.y2);
        break;
    case 8:
        if (!cellOk()) return O::Drop;
        t->ApplyCmd08(c.x, c.y);
        break;
    case 9: {
        City* k = city();
        // A sub-castle flag is not valid for this code.
        if (!k || (c.target >> 16)) return O::Drop;
        t->skill = c.skill;
        t->ApplyCmd09(k, CityKey(k));
        break;
    }
    case 10: {
        City* k = city();
        if (!k || (c.target >> 16) || !cellOk() || c.kind >= 9) return O::Drop;
        t->targetObject = k;
        t->targetCity = k;
        t->targetWord = CityKey(k);
        TakeWorldPosition(t, c.worldX, c.worldY);
        t->goalX = static_cast<int16_t>(c.x);
        t->goalY = static_cast<int16_t>(c.y);
        t->ApplyCmd10(c.kind);
        break;
    }
    case 11: {
        if (!cellOk()) return O::Drop;
        Troop* target = c.hasTarget ? FindTroopById(c.target) : nullptr;
        if (c.hasTarget && !target) return O::Drop;
        t->ApplyEngage(target, c.x, c.y, c.skill);
        break;
    }
    case 12: {
        if (!cellOk()) return O::Drop;
        Troop* target = c.hasTarget ? FindTroopById(c.target) : nullptr;
        if (c.hasTarget && !target) return O::Drop;
        t->targetTroop = target;
        TakeWorldPosition(t, c.worldX, c.worldY);
        t->goalX = static_cast<int16_t>(c.x);
        t->goalY = static_cast<int16_t>(c.y);
        t->skill = c.skill;
        t->ApplyCmd12();
        break;
    }
    case 13:
    case 14:
        if (!cellOk() || c.direction >= 8) return O::Drop;
        t->ApplyWander(c.x, c.y, c.direction, code == 13 ? 4 : 3);
        // Wander commands return Applied rather than Relay, so the host does not pass them on.
        return O::Applied;
    default:
        return O::Drop;
    }
    // Every other accepted code is relayed by the host.
    return O::Relay;
}
