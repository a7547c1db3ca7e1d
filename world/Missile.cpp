/*
 * Flies one missile from a shooter's cell to a target cell and applies its hit. The constructor
 * works out power from the shooter's officer and turns cells into pixels at 40 per column and 20
 * per row. It also sets up a straight path whose slope picks one of 12 image directions. Step
 * moves the missile 32 pixels a call, or 24 for a ballistic one, which is also lifted by an arc
 * height that re-picks the direction. Reaching the end sets landed to 1; the next call sets 2 and
 * calls Hit, which strikes troops of a side the missile's kingdom holds at relation 3, then the
 * city given by id.
 */
#include "world/Missile.h"

#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/SoundEffects.h"
#include "engine/NumberTable.h"
#include "engine/ResourceStore.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"
#include "world/Coordinates.h"

#include <cmath>
#include <cstdlib>

namespace {

// Each kind's first image set, spaced 12 sets apart with one per direction; kinds 0 and 1 share
// set 0.
constexpr int16_t kFirstSets[Missile::kKinds] = {0, 0, 12, 24, 36, 48, 60, 72, 84, 96, 108, 120};

uint8_t SignOf(int32_t d) {
    // 1 for positive, 2 for negative, 0 for zero; Signed turns 2 back into a minus.
    return d > 0 ? 1 : d < 0 ? 2 : 0;
}

int32_t Signed(uint8_t sign, int32_t v) {
    return sign == 2 ? -v : v;
}

bool IsSiegeType(int32_t type) {
    return type >= 108 && type <= 110;
}

} // namespace

int16_t MissileDirection(float r, uint8_t xSign, uint8_t ySign, bool verticalOnly) {
    // r is |dy| / |dx|. Directions run clockwise from 0 to 11, with 0 up, 3 right, 6 down and 9
    // left, and ySign 0 counts as up. An r of 0.5 rising to the right gives 2.
    const bool down = ySign == 1;
    if (verticalOnly) return down ? 6 : 0;
    const bool right = xSign == 1;
    if (r < 0.286f) return right ? 3 : 9;
    if (r > 3.73f) return down ? 6 : 0;
    if (r < 1.0f) {
        if (!down) return right ? 2 : 10;
        return right ? 4 : 8;
    }
    if (!down) return right ? 1 : 11;
    return right ? 5 : 7;
}

Missile::Missile(Troop* from, int32_t k, int32_t sx, int32_t sy, int32_t tx, int32_t ty, uint8_t s,
                 uint16_t city)
    : kind(k), targetCity(city), targetX(uint16_t(tx)), targetY(uint16_t(ty)), cellX(int16_t(sx)),
      cellY(int16_t(sy)), side(s) {
    const OfficerRecord* officer = from ? from->officer : nullptr;
    // The shooter stays null when there is no troop or its officer has attribute 13, and such a
    // missile's hit scores for the kingdom instead.
    if (from && !(officer && officer->Get(OfficerLayout::kAttribute) == 13)) shooter = from;
    // A shooter's owner overrides the side passed in.
    if (from) side = uint8_t(from->owner);
    // Taken wide: the missile carries it as its 16-bit power.
    int64_t p = officer ? officer->Get(OfficerLayout::kAttack) : 0;
    shooterStamina = int16_t(officer ? officer->Get(OfficerLayout::kHp) : 0);
    if (from && IsSiegeType(from->currentType)) p *= GameParams().catapultBonus;
    // Attack 40 with a catapult bonus of 2 gives 80, and 120 from a wall; the result is cut to 16
    // bits.
    if (from && IsCellWall(from->cellX, 2 * from->cellY)) p = p * 3 / 2;
    power = int16_t(p);

    startX = sx * 40;
    // Row 10 starts at pixel 180. Siege types start 80 higher at 100, type 123 starts 90 higher at
    // 90, and anything below 1 is held at 0.
    startY = sy * 20 - 20;
    if (from && IsSiegeType(from->currentType)) startY -= 80;
    if (from && from->currentType == 123) startY -= 90;
    if (startY < 1) startY = 0;
    endX = tx * 40;
    endY = ty * 20 - 20;
    // A kind past the image table draws with the first kind's images.
    firstSet = (kind >= 0 && kind < kKinds) ? kFirstSets[kind] : 0;
    SetUpTrajectory();

    GameController* c = TheGameController;
    // Sound 34 plays only for kind 5 launched inside the controller's view; rows are doubled to
    // match its bounds.
    if (kind == 5 && c && sx >= c->viewLeft && sx <= c->viewRight && 2 * sy >= c->viewTop &&
        2 * sy <= c->viewBottom)
        PlaySoundEffect(34);
}

Missile::~Missile() {
    // The frame links are the missile's own, not the base's to free.
    frames = nullptr;
    frame = nullptr;
    frameCount = 0;
}

void Missile::SetDirection(int16_t d) {
    // Kinds 7 and 8 always use their first image set.
    if (kind == 7 || kind == 8) d = 0;
    // An unchanged direction keeps its frames.
    if (d == direction && imageSet == firstSet + d) return;
    direction = d;
    imageSet = int16_t(firstSet + d);
    LoadImageSet();
}

void Missile::LoadImageSet() {
    // Cleared first, so an out-of-range set or one with no steps leaves the missile with no
    // frames.
    frames = nullptr;
    frame = nullptr;
    frameCount = 0;
    currentFrame = 0;
    const ResourceStore* store = TheResourceStore;
    if (!store || imageSet < 0 || imageSet >= store->weaponActionCount) return;
    const SpriteAction& set = store->weaponActions[imageSet];
    int n = 0;
    for (int i = 0; i < set.stepCount && n < kMaxFrames; ++i) {
        const int number = set.steps[i].frame;
        // A step naming a missing frame still gets an empty record in the chain.
        const SpriteFrame* f =
            number >= 0 && number < store->weaponFrameCount ? store->weaponFrames[number] : nullptr;
        // Frames live in the missile's own arrays, kMaxFrames at most, linked in step order.
        FrameRecord& r = setFrames_[n];
        r = FrameRecord{};
        if (f) {
            r.offsetX = f->xOffset;
            r.offsetY = f->yOffset;
            r.frameWidth = int16_t(f->width);
            r.frameHeight = int16_t(f->height);
            r.data = f->pixels;
            r.dataSize = uint32_t(f->width) * f->height;
        }
        setLinks_[n] = FrameLink{nullptr, &r};
        if (n > 0) setLinks_[n - 1].next = &setLinks_[n];
        ++n;
    }
    if (n == 0) return;
    frames = &setLinks_[0];
    frameCount = uint8_t(n);
    Start(1, n);
    SetFrameDelay(1);
    SetStepDelay(1);
}

void Missile::MoveTo(int32_t x, int32_t y) {
    pixelX = x;
    pixelY = y;
    posX = int16_t(x);
    posY = int16_t(y);
}

void Missile::SetUpTrajectory() {
    const int32_t dx = endX - startX, dy = endY - startY;
    xSign = SignOf(dx);
    ySign = SignOf(dy);
    absDx = std::abs(dx);
    absDy = std::abs(dy);
    // From (0, 180) to (120, 20): dx is 120, dy is -160, length is 200 and r is 160 / 120 = 1.33,
    // rising to the right, so the direction is 1; a ballistic ratio is 120 / 200 = 0.6.
    length = int32_t(std::sqrt(double(dx) * dx + double(dy) * dy));
    travelled = 0;
    landed = 0;
    MoveTo(startX, startY);
    const float r = absDx == 0 ? 0.0f : float(absDy) / float(absDx);
    baseDirection = MissileDirection(r, xSign, ySign, absDx == 0);
    // -1 makes SetDirection load the base set even when it matches.
    direction = -1;
    SetDirection(baseDirection);
    if (Ballistic()) {
        // ratio is 0 for a zero-length or vertical shot, which is then never lifted.
        ratio = length == 0 ? 0.0f : float(absDx) / float(length);
        launchSpeed = length * NumberTableValues[5] / 48.0;
        tick = 1;
    }
}

void Missile::Fly(int32_t stepPixels) {
    // The call after arrival sets landed to 2 and hits, so a missile hits one call after it
    // reaches the end.
    if (landed != 0) {
        landed = 2;
        Hit();
        return;
    }
    // A length of 200 at 32 pixels a call moves through 32 up to 192, then snaps to the end on the
    // seventh call.
    if (length < travelled + stepPixels) {
        MoveTo(endX, endY);
        landed = 1;
        return;
    }
    travelled += stepPixels;
    // An axis with sign 0 keeps its current pixel, and the divisions round toward zero.
    MoveTo(xSign ? startX + Signed(xSign, travelled * absDx / length) : pixelX,
           ySign ? startY + Signed(ySign, travelled * absDy / length) : pixelY);
}

void Missile::Step() {
    // Dropped once gone, so Hit scores for the kingdom instead.
    if (shooter && shooter->IsGone()) shooter = nullptr;
    if (!Ballistic()) {
        Fly(32);
        return;
    }
    Fly(24);
    if (landed > 1) return;
    const double g = NumberTableValues[5];
    // height = tick x v - g x tick² / 2 rises, then falls. The missile is drawn lifted only while
    // height is 0 or more, and a negative height reads as flat in MissileDirection, giving 3 or 9.
    height = tick * launchSpeed - g * tick * tick / 2;
    if (height >= 0 && ratio != 0) MoveTo(pixelX, pixelY - int32_t(height));
    ++tick;
    // The arc's slope picks the image: the height over one step, with the flight's own signs.
    SetDirection(MissileDirection(float(height / 24.0), xSign, ySign, xSign == 0));
}

void Missile::Hit() {
    BattleMap* map = TheBattleMap;
    if (!map) return;
    Kingdom* own = map->FindKingdom(side);
    // Checks the target row and the row above it, never going below row 0.
    for (int32_t row = targetY; row >= int32_t(targetY) - 1 && row >= 0; --row) {
        Troop* victim = nullptr;
        for (uintptr_t id = map->FirstObjectAt(targetX, row); id != 0; id = map->NextObjectAt()) {
            Troop* t = reinterpret_cast<Troop*>(id);
            // The first living troop of another side in each row is the only one struck there.
            if (!t->IsGone() && t->owner != side) {
                victim = t;
                break;
            }
        }
        // Resets the map's occupancy walk after each row.
        map->occupancyCursor = nullptr;
        // An int8_t owner never passes the last side.
        if (!victim || !own || victim->owner < 0 || own->relations[victim->owner] != 3) continue;
        // With a shooter, the victim considers the shooter as a target; without one, the missile's
        // kingdom adds what the victim's CanAttack returns to its score.
        if (shooter) {
            victim->ConsiderTarget(shooter, 0);
        } else {
            own->AddScore(victim->CanAttack(power, side, nullptr));
        }
    }
    // A nonzero target city takes the attack after the troops, whether or not any troop was
    // struck.
    if (targetCity != 0)
        if (City* city = map->CityById(targetCity)) city->ResolveAttack(power, side, shooter);
}
