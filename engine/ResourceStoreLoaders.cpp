/*
 * Loads the store's resources from game files: each file is read whole by ReadGameFile and passed
 * to a decoder (frames, actions, images, help lines, kingdom cells), and the results are copied
 * into the store's tables. Most loaders free what a table already holds before filling it, so a
 * repeated call replaces the old data. Unit animations are instead cached per kind, and a missing
 * file is remembered so it is not opened again. Kingdom cells stay until FreeKingdomCells, with
 * cellsLoaded turning a second load into a no-op, and their sprites are copied into offscreen
 * surfaces.
 */
#include "engine/ByteReader.h"
#include "engine/DisplayDevice.h"
#include "engine/PixelFormat.h"
#include "engine/ResourceStore.h"
#include "engine/ResourceStoreFiles.h"
#include "engine/StoreImage.h"
#include "platform/Surface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// Per-kind counts filled by LoadUnitAnimation; a kind never loaded keeps 0 from static
// initialisation.
int16_t UnitFrameCounts[kUnitKinds];
int16_t UnitActionCounts[kUnitKinds];

AniFrame* ResourceStore::LoadAniFrame(const char* file, int n) {
    return LoadAniFrameFile(file, n);
}

// Only the first frame record is decoded: the three 32-bit header words are read and the count
// must be nonzero, then one record is decoded from where the reader stands.
AniFrame* ResourceStore::LoadAniFirstFrame(const char* file) {
    std::vector<uint8_t> bytes;
    if (!ReadGameFile(file, bytes)) return nullptr;
    ByteReader in(bytes);
    const uint32_t count = in.u32();
    in.u32();
    in.u32();
    if (!in.ok() || count == 0) return nullptr;
    return ReadAniFrameRecord(in);
}

// Size 0 picks head_s.pic and any other size head_m.pic; the whole file is read on every call and
// portrait n is decoded from it.
PortraitImage* ResourceStore::LoadPortrait(int size, int n) {
    std::vector<uint8_t> bytes;
    if (!ReadGameFile(size == 0 ? "head_s.pic" : "head_m.pic", bytes)) return nullptr;
    return DecodePortrait(bytes, n);
}

void ResourceStore::LoadImageSets() {
    for (StoreImage*& image : windowImages) {
        delete image;
        image = nullptr;
    }
    for (StoreImage*& image : graphicsImages) {
        delete image;
        image = nullptr;
    }
    struct Set {
        const char* name;
        StoreImage** table;
        int count;
    };
    const Set sets[] = {{"windows.dat", windowImages, kWindowImages},
                        {"graphics.dat", graphicsImages, kGraphicsImages}};
    // A set whose file fails to read is skipped, leaving its table all null from the clearing
    // above; every image of a set is decoded from the same bytes with the set's count.
    for (const Set& set : sets) {
        std::vector<uint8_t> bytes;
        if (!ReadGameFile(set.name, bytes)) continue;
        for (int i = 0; i < set.count; ++i)
            set.table[i] = DecodeIndexedImage(bytes, i, set.count, StorePictureColours);
    }
}

void ResourceStore::LoadHelpMessages() {
    for (char*& text : helpTexts) {
        delete[] text;
        text = nullptr;
    }
    std::vector<uint8_t> bytes;
    if (!ReadGameFile("HelpMsgS.txt", bytes)) return;
    const auto lines = DecodeHelpLines(bytes, kHelpTexts);
    // Each decoded line becomes a NUL-terminated new[] copy; slots past the decoded count stay
    // null from the clearing above.
    for (size_t i = 0; i < lines.size(); ++i) {
        helpTexts[i] = new char[lines[i].size() + 1];
        std::memcpy(helpTexts[i], lines[i].data(), lines[i].size());
        helpTexts[i][lines[i].size()] = 0;
    }
}

int ResourceStore::LoadWeaponAnimation() {
    std::vector<uint8_t> bytes;
    if (!ReadGameFile("Ani\\Weapon.anm", bytes)) return 0;
    // Freeing waits until Weapon.anm has been read, so a file that fails to read leaves the frames
    // already loaded in place.
    FreeWeaponAnimation();
    const auto frames = DecodeSpriteFrames(bytes, kWeaponFrames);
    std::copy(frames.begin(), frames.end(), weaponFrames);
    weaponFrameCount = int32_t(frames.size());
    // Cleared so the next FreeWeaponAnimation frees these frames; while set, a free is skipped, so
    // it runs once per load.
    weaponFreed = 0;
    // When Weapon.act fails, 0 is returned but the frames just loaded stay in place.
    if (!ReadGameFile("Ani\\Weapon.act", bytes)) return 0;
    const auto actions = DecodeSpriteActions(bytes, kWeaponActions);
    std::copy(actions.begin(), actions.end(), weaponActions);
    weaponActionCount = int32_t(actions.size());
    return 1;
}

void ResourceStore::FreeWeaponAnimation() {
    // A second call is a no-op until a load clears weaponFreed again.
    if (weaponFreed) return;
    weaponFreed = 1;
    for (SpriteFrame*& f : weaponFrames) {
        FreeSpriteFrame(f);
        f = nullptr;
    }
    for (SpriteAction& a : weaponActions)
        FreeSpriteActionSteps(a);
    weaponFrameCount = 0;
    weaponActionCount = 0;
}

void ResourceStore::LoadUnitAnimation(int kind, SpriteFrame*** frames, SpriteAction** actions) {
    if (frames) *frames = nullptr;
    if (actions) *actions = nullptr;
    // Kind 0 loads kind 1's files; kinds out of range, and kinds 122 and 123, give null outputs.
    if (kind == 0) kind = 1;
    if (kind < 0 || kind >= kUnitKinds || kind == 122 || kind == 123) return;
    // Loaded once per kind: later calls reuse unitFrames, and a kind whose .anm failed to read is
    // not looked for again.
    if (!unitFrames[kind] && !unitFileMissing[kind]) {
        // The three digits are filled in from the kind: kind 7 gives ani\007.anm and kind 215
        // gives ani\215.anm.
        char name[] = "ani\\000.anm";
        name[4] = char('0' + kind / 100);
        name[5] = char('0' + kind / 10 % 10);
        name[6] = char('0' + kind % 10);
        std::vector<uint8_t> bytes;
        if (!ReadGameFile(name, bytes)) {
            unitFileMissing[kind] = true;
            return;
        }
        const auto loaded = DecodeSpriteFrames(bytes, INT16_MAX);
        // At least one value-initialised slot is allocated, so an empty decode still leaves a
        // non-null table that marks the kind as loaded.
        unitFrames[kind] = new SpriteFrame*[loaded.empty() ? 1 : loaded.size()]();
        std::copy(loaded.begin(), loaded.end(), unitFrames[kind]);
        UnitFrameCounts[kind] = int16_t(loaded.size());
        std::memcpy(name + 8, "act", 3);
        // A missing .act leaves unitActions[kind] null, while the frames stay loaded and the kind
        // is not retried.
        if (ReadGameFile(name, bytes)) {
            const auto acts = DecodeSpriteActions(bytes, INT16_MAX);
            unitActions[kind] = new SpriteAction[acts.empty() ? 1 : acts.size()]();
            std::copy(acts.begin(), acts.end(), unitActions[kind]);
            UnitActionCounts[kind] = int16_t(acts.size());
        }
    }
    if (frames) *frames = unitFrames[kind];
    if (actions) *actions = unitActions[kind];
}

int ResourceStore::LoadKingdomCells() {
    if (TheStoreHooks.terrainGraphicsOff && *TheStoreHooks.terrainGraphicsOff) {
        // Cells loaded before the switch was turned on are freed, not dropped: nothing else could
        // free them once the tables are null.
        FreeKingdomCells();
        groundCells = nullptr;
        layerCells = nullptr;
        sprites = nullptr;
        return 0;
    }
    // cellsLoaded is set before the read, so a read that fails is not tried again by later calls.
    if (cellsLoaded) return 1;
    cellsLoaded = 1;
    std::vector<uint8_t> bytes;
    if (!ReadGameFile("kingdom.cel", bytes)) {
        groundCells = layerCells = nullptr;
        sprites = nullptr;
        return 0;
    }
    KingdomCells cells;
    DecodeKingdomCells(bytes, kSpriteIndices, cells);
    groundCount = int32_t(cells.ground.size());
    layerCount = int32_t(cells.layer.size());
    spriteCount = int32_t(cells.sprites.size());
    // Each table gets at least one slot. The decoded rows are swapped in, leaving nulls in cells,
    // and from here these tables hold the rows.
    groundCells = new uint16_t*[groundCount ? groundCount : 1]();
    layerCells = new uint16_t*[layerCount ? layerCount : 1]();
    sprites = new KingdomSprite*[spriteCount ? spriteCount : 1]();
    for (int i = 0; i < groundCount; ++i)
        std::swap(groundCells[i], cells.ground[i]);
    for (int i = 0; i < layerCount; ++i)
        std::swap(layerCells[i], cells.layer[i]);
    int nextSurface = 0;
    for (int i = 0; i < spriteCount; ++i) {
        KingdomCells::Sprite& sprite = cells.sprites[i];
        // Sprites that are absent, or that come after every kSpriteSurfaces surface is used, stay
        // null in sprites. Once one is skipped, i and the surface number differ, which
        // spriteSurfaceIndex records.
        if (!sprite.present || nextSurface >= kSpriteSurfaces) continue;
        const int w = int(sprite.head.width), h = int(sprite.head.height);
        platform::Surface* surface = CreateOffscreenSurface(w, h);
        if (!surface) continue;
        platform::DDCOLORKEY key;
        surface->SetColorKey(platform::DDCKEY_SRCBLT, &key);
        platform::DDSURFACEDESC2 desc;
        platform::HRESULT locked;
        // Lock is retried while the surface is still drawing; any other failure releases the
        // surface and skips the sprite.
        while ((locked = surface->Lock(nullptr, &desc, platform::DDLOCK_WAIT)) ==
               platform::DDERR_WASSTILLDRAWING) {
        }
        if (platform::FAILED(locked)) {
            surface->Release();
            continue;
        }
        auto* base = static_cast<uint8_t*>(desc.lpSurface);
        // Rows are copied one at a time because the surface pitch can exceed w * 2 bytes; the
        // decoded 5-6-5 pixels are converted in place when the display is 5-5-5.
        for (int y = 0; y < h; ++y)
            std::memcpy(base + size_t(y) * desc.lPitch, &sprite.pixels[size_t(y) * w], size_t(w) * 2);
        if (PixelFormat == 555)
            ConvertRgb565To555Rect(reinterpret_cast<uint16_t*>(base), w, h, desc.lPitch / 2);
        surface->Unlock(nullptr);
        // pixelField is zeroed before the header is copied into the KingdomSprite, whose pixels
        // now live in surface nextSurface.
        sprite.head.pixelField = 0;
        spriteSurfaces[nextSurface] = surface;
        spriteSurfaceIndex[i] = uint16_t(nextSurface);
        sprites[i] = new KingdomSprite(sprite.head);
        ++nextSurface;
    }
    return 1;
}

void ResourceStore::FreeKingdomCells() {
    // A null groundCells means nothing is loaded, so the call returns and cellsLoaded is left
    // alone.
    if (!groundCells) return;
    cellsLoaded = 0;
    // The recoloured-sprite cache is cleared before the sprites and surfaces are freed.
    recolouredSprites.Clear();
    for (int i = 0; i < groundCount; ++i)
        delete[] groundCells[i];
    for (int i = 0; i < layerCount; ++i)
        delete[] layerCells[i];
    for (int i = 0; i < spriteCount; ++i)
        delete sprites[i];
    for (platform::Surface*& s : spriteSurfaces) {
        if (s) s->Release();
        s = nullptr;
    }
    std::fill(std::begin(spriteSurfaceIndex), std::end(spriteSurfaceIndex), uint16_t(0));
    delete[] groundCells;
    delete[] layerCells;
    delete[] sprites;
    groundCells = layerCells = nullptr;
    sprites = nullptr;
    groundCount = layerCount = spriteCount = 0;
}
