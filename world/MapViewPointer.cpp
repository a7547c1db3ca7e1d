/*
 * Turns pointer movement and left clicks on the map into hover classes, cursor shapes, selections
 * and city commands. HitTest maps a pixel to a cell and searches the unit grid around it in two
 * passes for a troop under the pointer. When no troop is found it falls back to ClassifyHover. It
 * sets hoveredObject, hoverClass and hitCellX/Y, and may set currentCity and currentSubCastle, so
 * it must run before the hover and click handlers read those fields. OnControlHover follows the
 * drag box, picks a cursor shape and shows item descriptions. OnControlClick finishes a drag, or
 * runs, in this priority, command modes, item drops, placement, double clicks, move orders and
 * building selection.
 */
#include "world/MapView.h"

#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "Program/SoundEffects.h"
#include "engine/LinkList.h"
#include "engine/Point.h"
#include "gui/MouseCursor.h"
#include "net/SubCommands.h"
#include "net/TroopCommands.h"
#include "platform/CRand.h"
#include "platform/Window.h"
#include "records/City.h"
#include "records/InfoText.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "records/SubCastle.h"
#include "troops/CastleGate.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "windows/city/CityPanelSwitch.h"
#include "windows/main/Win11Window.h"
#include "windows/unit/UnitDrag.h"
#include "windows/unit/Win05Window.h"
#include "world/BattleMap.h"
#include "world/MapObject.h"
#include "world/Zu_SkillEffect.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Pixels a press may wander and still be a click.
constexpr int32_t kDragSlack = 2;
// The troop's slot for the markers of the city's commands.
constexpr int kEffectSlot = 2;

// The officer's policy value, or 0 when the troop has no officer.
int32_t Allegiance(const Troop* t) {
    return t->officer ? t->officer->Get(OfficerLayout::kPolicy) : 0;
}

// A troop counts as the player's when it is owned by the player or when its officer's policy names
// the player.
bool OwnUnit(const Troop* t, int32_t player) {
    return t->owner == player || Allegiance(t) == player;
}

// Hover class of a troop: 1 for the player's own, 2 for an unowned troop or an owner whose
// relation to the player is 3, 5 for any other side. For example, owner 4 with relation 3 gives 2.
int32_t UnitClass(const Troop* t) {
    const int32_t player = PlayerKingdom();
    if (OwnUnit(t, player)) return 1;
    if (t->owner == 0 || KingdomRelation(player, t->owner) == 3) return 2;
    return 5;
}

bool UnitsSelected(const GameController* c) {
    return c && c->selectionActive != 0;
}

void Shape(int n) {
    if (TheMouseCursor) TheMouseCursor->SetShapeChecked(n);
}

bool OwnGroundClass(int32_t k) {
    return k == 100 || k == 101 || k == 106 || k == 107 || k == 108;
}
// Classes 204 and 205 are left out here; the click handler treats them as sub-castle classes.
bool ForeignGroundClass(int32_t k) {
    return (k >= 200 && k <= 203) || (k >= 206 && k <= 210);
}

// The strength the command modes 2 and 3 weigh against: less the commanding unit's value when
// the current sub-castle has one.
int32_t WeighedStrength(const Troop* t, const SubCastle* sc) {
    // Worked case: strength 80 under a leader of strength 200 gives 80 - 10 = 70, which falls
    // under the 71 that the marker test needs.
    int32_t s = t->officer ? t->officer->Get(OfficerLayout::kStrength) : 0;
    if (sc && sc->leader && sc->leader->officer) s -= sc->leader->officer->Get(OfficerLayout::kStrength) / 20;
    return s;
}

bool Famous(const Troop* t) {
    return t->officer && t->officer->Get(OfficerLayout::kFamous) != 0;
}

// A ruler is not sent out while either of its kingdom's two state words is 0.
bool RulerHoldsOut(const Troop* t) {
    // Holds only when the troop's officer is the kingdom's own person. A missing kingdom or
    // officer gives false.
    const Kingdom* k = TroopKingdom(t->owner);
    return k && t->officer && k->PersonNumber() == t->officer->Get(OfficerLayout::kPersonNumber) &&
           (k->setterWords[0] == 0 || k->setterWords[1] == 0);
}

} // namespace

int32_t MapView::HitTest(int32_t px, int32_t py) {
    GameController* c = TheGameController;
    hoveredObject = nullptr;
    hoverClass = 0;
    BattleMap* map = TheBattleMap;
    if (!map) return 0;
    const bool alternate = map->alternateMode != 0;
    // In normal mode the editor-key setting turns picking off entirely: class 0, with nothing
    // hovered.
    if (!alternate && TheScreenSettings && TheScreenSettings->editorKeys) return 0;
    // Columns are 40 px wide and rows 20 px high, and viewY counts half rows. For example, viewX
    // 10 and px 95 give cell 12; viewY 8 and py 45 give row 4 + 2 = 6.
    hitCellX = viewX + px / 40;
    hitCellY = viewY / 2 + py / 20;
    const int32_t mapX = viewX * 40 + px, mapY = viewY * 10 + py;
    const int32_t player = PlayerKingdom();
    // Rows are scanned from up to 5 below the hit row (3 in alternate mode) upward to one above
    // it. A troop in a lower row is therefore picked before one in a higher row.
    const int32_t top = hitCellY + (alternate ? 3 : 5);
    Troop* found = nullptr;
    // Pass 0 looks for other sides' troops and pass 1 for the player's own. The first troop found
    // ends both passes.
    for (int pass = 0; pass < 2 && !found; ++pass) {
        for (int32_t x = hitCellX; x <= hitCellX + 1 && !found; ++x) {
            // Only the hit column and the one to its right are searched.
            if (x < 0 || x >= map->unitGridWidth) continue;
            for (int32_t y = std::min(top, map->unitGridRows - 1); y >= std::max(0, hitCellY - 1) && !found;
                 --y) {
                if (!alternate) {
                    // In normal mode, unit-grid row y is checked against map cell row 2*y. Only
                    // cells with a sight count above 1 are searched.
                    const MapCell* cell = map->CellAt(x, 2 * y);
                    if (!cell || cell->sightCount <= 1) continue;
                }
                for (uintptr_t v = map->FirstObjectAt(x, y); v != 0; v = map->NextObjectAt()) {
                    Troop* t = reinterpret_cast<Troop*>(v);
                    // The object list of a cell may yield troops standing elsewhere; only those
                    // standing exactly in this cell count.
                    if (t->cellX != x || t->cellY != y) continue;
                    // What a unit is to the pointer goes by its officer's kind, not by what the
                    // troop is doing: a troop standing or fighting is picked as one walking.
                    const int32_t kind = t->OfficerKind();
                    if (alternate) {
                        // In alternate mode kind 17 is taken in either pass, without any pixel
                        // test.
                        if (kind == 17) {
                            found = t;
                            break;
                        }
                        if (t->state == 13 || kind == 38 || kind == 39) continue;
                        const bool wanted = pass == 0 ? t->owner != player : t->owner == player;
                        if (wanted && t->HitTest(mapX, mapY)) {
                            found = t;
                            break;
                        }
                        continue;
                    }
                    // Gone troops are skipped, as are kinds 13 and 17 and every kind above 5
                    // except 9 and 14. Kind 14 is taken without a pixel test.
                    if (t->IsGone() || kind == 13 || kind == 17 || (kind > 5 && kind != 9 && kind != 14))
                        continue;
                    if (kind == 14) {
                        found = t;
                        break;
                    }
                    const bool own = t->owner == player;
                    // First pass: foreign units, and own units only with a secret allegiance.
                    const bool preferred = pass == 0 ? !own : own;
                    // A troop with a nonzero allegiance is tested in both passes, whoever owns it.
                    if ((preferred || Allegiance(t) != 0) && t->HitTest(mapX, mapY)) {
                        found = t;
                        break;
                    }
                }
            }
        }
    }
    if (found) {
        hoveredObject = found;
        if (c) c->currentTroop = found;
        // In alternate mode the hit cell snaps to the found troop's cell, and the class ignores
        // allegiance, unlike UnitClass.
        if (alternate) {
            hitCellX = found->cellX;
            hitCellY = found->cellY;
            hoverClass = found->owner == player                                              ? 1
                         : (found->owner == 0 || KingdomRelation(player, found->owner) == 3) ? 2
                                                                                             : 5;
        } else {
            hoverClass = UnitClass(found);
        }
        return hoverClass;
    }
    // With no troop found, the class comes from the ground. Cities and sub-castles under the
    // cursor become current only when everything is selectable or the class is below 200. A null
    // under the cursor leaves the current one in place.
    hoverClass = ClassifyHover(px, py);
    if (c && (c->everythingSelectable || hoverClass < 200)) {
        if (c->cityUnderCursor) currentCity = c->cityUnderCursor;
        if (c->subCastleUnderCursor) currentSubCastle = c->subCastleUnderCursor;
    }
    return hoverClass;
}

void MapView::OnControlHover(Widget*, Point* point) {
    if (!point || !TheBattleMap || !TheBattleMap->HasCells()) return;
    GameController* c = TheGameController;
    if (!c) return;
    hoveredObject = nullptr;
    const int32_t px = point->x, py = point->y;
    // A move with the left button held opens the drag box; the release selects in it.
    if (c->leftHeld) {
        c->dragEndX = px;
        c->dragEndY = py;
        // Dragging starts once the press moves more than 2 px on either axis, and it stays set
        // until the click handler clears it.
        if (std::abs(px - c->dragStartX) > kDragSlack || std::abs(py - c->dragStartY) > kDragSlack)
            c->dragging = 1;
    }
    // HoveredGate reads what FindHoveredGate just found, so this order is needed.
    FindHoveredGate(px, py);
    CastleGate* gate = HoveredGate();
    if (commandMode != 0) {
        HitTest(px, py);
        // The table is indexed by command mode. Mode 0 never reaches it, and modes above 7 keep
        // the current shape.
        static constexpr int kModeShapes[8] = {1, 20, 21, 23, 24, 25, 22, 22};
        if (commandMode <= 7) Shape(kModeShapes[commandMode]);
    } else if (!UnitsSelected(c) && !c->attachPending) {
        HitTest(px, py);
        Shape(c->moveOrderMode ? 6 : 1);
    } else if (c->moveOrderMode) {
        HitTest(px, py);
        Shape(6);
    } else if (gate) {
        // One of the gate's first four pieces stands for it: chosen at random in single play,
        // by the gate's strength in a network game so every station names the same one.
        const int32_t n = c->networked ? int32_t(uint32_t(gate->strengthTotal) % 4u) : platform::rand() % 4;
        const int32_t player = PlayerKingdom();
        Shape(gate->boundUnit != 0 ? 3 : KingdomRelation(player, gate->ownerSide) == 3 ? 2 : 4);
        HitTest(px, py);
        // A troop found by HitTest takes precedence over the gate's piece.
        if (!hoveredObject) hoveredObject = gate->pieces[n];
    } else {
        const int32_t k = HitTest(px, py);
        if (c->moveOrderMode) {
            Shape(6);
        } else if (c->mapLock) {
            Shape(18);
        } else {
            const Troop* t = static_cast<const Troop*>(hoveredObject);
            const int32_t player = PlayerKingdom();
            int shape = 3;
            if (k == 1) {
                shape = 4;
            } else if (k == 2 && t) {
                // Flag bit 4 and officer kind 9 override the shape chosen by relation.
                shape = t->owner == 0 || KingdomRelation(player, t->owner) == 3 ? 2 : 4;
                if (t->flags & 4) shape = 4;
                if (t->OfficerKind() == 9) shape = 2;
            } else if (k == 5 && t) {
                shape = t->OfficerKind() == 9 ? 2 : 4;
            } else if (OwnGroundClass(k)) {
                shape = c->workMode ? 19 : 3;
            } else if (ForeignGroundClass(k)) {
                const City* city = c->cityUnderCursor;
                const int32_t side = city ? city->ownerSide : 0;
                // The player's own side and any relation other than 3 give shape 4; relation 3
                // gives shape 2.
                shape = side == player ? 4 : KingdomRelation(player, side) == 3 ? 2 : 4;
            }
            Shape(shape);
        }
    }
    if (commandMode != 0) return;
    // Items lying on the map under the pointer.
    BattleMap& map = *TheBattleMap;
    // hx is capped so that hx + 1 stays inside the width. hy starts one row above the pointer and
    // is clamped so that hy + 4 is at most mapHeight - 1. For example, mapHeight 60 scans rows 55
    // to 59 at most.
    const int32_t hx = std::min(viewX + px / 40, mapWidth - 2);
    const int32_t hy = std::clamp(viewY / 2 + py / 20 - 1, 0, std::max(0, mapHeight - 5));
    const int32_t mapX = viewX * 40 + px, mapY = viewY * 10 + py;
    // The scan runs bottom-up, and the first item hit shows its description and ends the scan.
    for (int32_t y = hy + 4; y >= hy; --y)
        for (int32_t x = hx; x <= hx + 1; ++x)
            if (MapObject* o = map.GetCellObject(x, y); o && o->HitTest(mapX, mapY)) {
                TheInfoText.anchorX = o->cellX;
                TheInfoText.anchorY = o->cellY;
                ComposeDescription(InfoText::kMapItem, ItemBlock(o->itemId), this, 0);
                return;
            }
}

void MapView::OnControlClick(Widget*, Point* point) {
    GameController* c = TheGameController;
    if (!point || !c) return;
    const int32_t px = point->x, py = point->y;
    // A release that ends a drag only box-selects; nothing else in the click runs.
    if (c->dragging) {
        c->dragEndX = px;
        c->dragEndY = py;
        BoxSelect();
        c->dragging = 0;
        c->leftHeld = 0;
        return;
    }
    c->leftHeld = 0;
    if (commandMode != 0) {
        const int32_t k = HitTest(px, py);
        Troop* t = static_cast<Troop*>(hoveredObject);
        SubCastle* sc = currentSubCastle;
        // The hovered troop is the current sub-castle's leader; such a troop gets no mode 2, 3 or
        // 4–7 command.
        const bool commanding = t && sc && sc->leader == t;
        const int32_t player = PlayerKingdom();
        auto marker = [&](int lesser) {
            // The greater kind is chosen for a foreign troop with weighed strength of 71 or more,
            // and for marker 6 also for a famous troop or a ruler holding out. For example,
            // marker(16) on a foreign troop of weighed strength 75 plays kind 17 with sound 25.
            const bool greater = !(WeighedStrength(t, sc) < 71 || t->owner == player) ||
                                 (lesser == 6 && (Famous(t) || RulerHoldsOut(t)));
            const int kind = greater ? lesser + 1 : lesser;
            PlaySoundEffect(greater ? 25 : 24);
            // The marker carries the unit: once played, the lesser kinds carry out the operation.
            // It sits in the unit's effect slot, which steps it and lets it go when it ends.
            delete t->attachedEffects[kEffectSlot];
            t->attachedEffects[kEffectSlot] =
                new Zu_SkillEffect(3, int16_t(kind), t->pixelX + 82, t->pixelY + 70, 0, 0, t);
        };
        auto operate = [&] {
            // Without a current city the operation does nothing.
            if (currentCity) NetCmdCheckAndSend(currentCity, commandMode, t);
        };
        // A click on the player's own class hands out operations and markers by mode. A click on a
        // class 2 or 5 troop gives marker 16 in mode 2 and the operation in every other mode.
        if (t && k == 1) {
            if (commandMode == 1 && t->owner == player)
                operate();
            else if (commandMode >= 4 && commandMode <= 7 && !commanding)
                operate();
            else if (commandMode == 2 && !commanding && t->owner == player)
                marker(16);
            else if (commandMode == 3 && !commanding)
                marker(6);
        } else if (t && (k == 2 || k == 5)) {
            if (commandMode == 2)
                marker(16);
            else
                operate();
        }
        // Clearing the last order cell lets the next right click on the same cell through, since
        // IssueRightClickOrder ignores a repeat of that cell.
        c->lastOrderX = c->lastOrderY = -1;
        return;
    }
    if (DropUnitItemOnMap()) return;
    if (placingBuilding) {
        ClickPlacement();
        return;
    }
    const int32_t k = HitTest(px, py);
    Troop* t = static_cast<Troop*>(hoveredObject);
    // A click count above one is handled here and reset to 0. None of the single-click handling
    // below runs.
    if (c->clickCount.load() > 1) {
        c->clickCount = 0;
        if (!c->selectedCity) {
            if (k == 1 && t && t->owner == PlayerKingdom())
                if (Win05Window* panel = UnitPanel()) panel->ShowUnits(c->selection, 0, 0, 0, 0);
        } else if (k == 1 && t && t->specialKind == 1 && currentCity && CanSelectTroop(t, false)) {
            // A carrier double-clicked while a city is open takes the city, and its page opens.
            if (AttachToCarrier(t)) MarkAttached(t);
            OpenCityPanel(currentCity);
        } else if (k == 2 && t && t->specialKind == 2 && currentSubCastle && !SubCastleRefuses(t)) {
            // Another side's carrier may take the sub-castle: not a selection, so not the selection's test.
            if (AttachToCarrier(t)) MarkAttached(t);
            OpenSubCastlePanel(currentSubCastle);
        }
        c->lastOrderX = c->lastOrderY = -1;
        return;
    }
    // A click in move-order mode sends every selected field unit of every stage kingdom to the hit
    // cell. The units are all collected before any move command is sent.
    if (c->moveOrderMode && UnitsSelected(c)) {
        Shape(1);
        c->moveOrderMode = 0;
        std::vector<Troop*> marked;
        if (LinkList* kingdoms = StageKingdoms())
            for (uintptr_t kv = kingdoms->First(); kv != 0; kv = kingdoms->Next()) {
                LinkList& units = reinterpret_cast<Kingdom*>(kv)->fieldUnits;
                for (uintptr_t v = units.First(); v != 0; v = units.Next())
                    if (reinterpret_cast<Troop*>(v)->selected) marked.push_back(reinterpret_cast<Troop*>(v));
            }
        for (Troop* u : marked)
            NetCmdMoveTo(u, hitCellX, hitCellY, -1, -1);
        return;
    }
    // On a single click class 1 selects the troop, while classes 2 and 5 do nothing.
    if (k == 1) {
        if (t && CanSelectTroop(t, false)) SelectUnit(t);
    } else if (k == 2 || k == 5) {
    } else if (OwnGroundClass(k) || ForeignGroundClass(k)) {
        // Classes 100, 101 and 106 are always allowed. Other ground classes need everything
        // selectable, or a team network game with a relation-1 city of kind 0, 1 or 6.
        const bool allowed =
            c->everythingSelectable || k == 100 || k == 101 || k == 106 ||
            (c->networked && c->teamMode && currentCity &&
             KingdomRelation(PlayerKingdom(), currentCity->ownerSide) == 1 &&
             (currentCity->Kind() == 0 || currentCity->Kind() == 1 || currentCity->Kind() == 6));
        // A click on the already selected city with its units shown changes nothing.
        if (allowed && currentCity && !(c->selectedCity == currentCity && currentCity->unitsShown)) {
            DeselectBuilding(c->selectedCity);
            DeselectSubCastle(c->selectedSubCastle);
            SelectBuilding(currentCity);
            c->selectedCity = currentCity;
        } else if (!allowed && c->selectedCity) {
            DeselectBuilding(c->selectedCity);
            DeselectSubCastle(c->selectedSubCastle);
            c->selectedCity = nullptr;
            c->selectedSubCastle = nullptr;
            currentCity = nullptr;
            currentSubCastle = nullptr;
        }
    } else if (k == 104 || k == 105 || ((k == 204 || k == 205) && c->everythingSelectable)) {
        if (currentSubCastle && !(c->selectedSubCastle == currentSubCastle && currentSubCastle->unitsShown)) {
            DeselectBuilding(c->selectedCity);
            DeselectSubCastle(c->selectedSubCastle);
            SelectSubCastle(currentSubCastle);
            c->selectedSubCastle = currentSubCastle;
        }
    } else if (c->selectedCity) {
        DeselectBuilding(c->selectedCity);
        DeselectSubCastle(c->selectedSubCastle);
        c->selectedCity = nullptr;
        c->selectedSubCastle = nullptr;
        currentCity = nullptr;
        currentSubCastle = nullptr;
        // Carriers let go of the closed building with the whole selection.
        const Troop* first = c->selection && c->selection->GetCount() > 0
                                 ? reinterpret_cast<Troop*>(c->selection->GetAt(0))
                                 : nullptr;
        // Only a selection whose first troop has a nonzero special kind is dropped with the
        // building, and that also clears the current hotkey group.
        if (first && first->specialKind != 0) {
            DeselectAll();
            c->currentGroup = -1;
            RefreshGroupRows();
        }
    }
    // Any single click that gets this far also ends the map lock.
    if (c->mapLock) {
        c->mapLock = 0;
        Shape(1);
    }
}
