#include "DemoStage.h"
#include "DemoRulers.h"

#include "DemoActOpenings.h"
#include "DemoArmies.h"
#include "DemoBattlePictures.h"
#include "DemoBytes.h"
#include "DemoCapture.h"
#include "DemoCaravans.h"
#include "DemoCastle.h"
#include "DemoCityList.h"
#include "DemoCityStock.h"
#include "DemoClocks.h"
#include "DemoComingOfAge.h"
#include "DemoFrontier.h"
#include "DemoGates.h"
#include "DemoGeneralStats.h"
#include "DemoGeneratedGenerals.h"
#include "DemoGround.h"
#include "DemoHillsStory.h"
#include "DemoLongWall.h"
#include "DemoMapPlans.h"
#include "DemoPanelKeys.h"
#include "DemoPlots.h"
#include "DemoPortraits.h"
#include "DemoRaid.h"
#include "DemoRecruit.h"
#include "DemoRoutes.h"
#include "DemoSkills.h"
#include "DemoStageLooks.h"
#include "DemoTalks.h"
#include "DemoTowers.h"
#include "DemoUnitItems.h"
#include "DemoWallPosts.h"

#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "events/EventFile.h"
#include "events/EventRecord.h"
#include "events/EventStep.h"
#include "fuzz/seeds/builders/RecordTableReset.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "records/SoldierTypeRecord.h"
#include "records/TemplateTables.h"
#include "troops/SoldierTypeColumns.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"
#include "world/MapCell.h"
#include "world/MapFiles.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <tuple>
#include <vector>

namespace {

constexpr int kMapWidth = 64, kMapRows = 128;
constexpr int kBlue = 1, kRed = 2; // the two warring kingdoms' sides
constexpr int kJade = 3;           // a kingdom away from the war, to talk to
constexpr int kSpearmen = 1, kArchers = 2;
constexpr int kGatePieceType = demobattlepictures::kGatePieceType;
// The field armies' troop groups, which the events watch.
constexpr int kBlueArmy = 11, kRedArmy = 12;
// The event that holds while every listed officer leads a troop of the player's.
constexpr int32_t kPlayerLeadsOfficers = 36;
constexpr const char* kVanguard = "Shi Kang";
constexpr const char* kAmbusher = "Gu Yan";

using Bytes = std::vector<uint8_t>;

using demobytes::Put32;

bool WriteFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// The soldiers of a general's band: a battle gives a general of class 1 the template of row 419, one
// of class 2 that of row 416 (the built-in follower table's battle column).
constexpr int kSpearmanClass = 1, kArcherClass = 2;
constexpr int kSpearmanRow = 419, kArcherRow = 416;

std::array<uint8_t, OfficerLayout::kSize> FollowerTemplate(const char* name, int type, int row) {
    OfficerRecord o(0, -1);
    o.SetText(OfficerLayout::kName, OfficerLayout::kNameBytes, name);
    o.Set(OfficerLayout::kPersonNumber, row);
    o.Set(OfficerLayout::kSoldierType, type);
    o.Set(OfficerLayout::kAttribute, 2); // a plain soldier
    o.Set(OfficerLayout::kLevel, 1);
    o.Set(OfficerLayout::kStrength, 40);
    o.Set(OfficerLayout::kPhysique, 40);
    o.Set(OfficerLayout::kAgility, 30);
    o.Set(OfficerLayout::kLoyalty, 90);
    o.Set(OfficerLayout::kHp, 60);
    o.Set(OfficerLayout::kMaxHp, 60);
    o.Set(OfficerLayout::kAttack, 14);
    o.Set(OfficerLayout::kDefence, 8);
    o.Set(OfficerLayout::kHitRate, 80);
    o.Set(OfficerLayout::kEvasion, 10);
    std::array<uint8_t, OfficerLayout::kSize> block{};
    std::memcpy(block.data(), o.block, block.size());
    return block;
}

// The keeps' four garrison captains are the people of the template rows 420 to 423 in every stage; the
// walls take only archers of rows 421 to 423 waiting in a stock. Their rows give them their names, kinds and
// soldiers; a fresh stage grows their strength, wits, build and agility again from their row's by
// their level, as it does for every person of a template row.
constexpr int kFirstGarrisonRow = 420;
struct GarrisonCaptain {
    const char* name;
    int type;
};
constexpr GarrisonCaptain kGarrisons[] = {
    {"Wen Li", kSpearmen}, {"Gao Lan", kArchers}, {"Bo Han", kArchers}, {"Qiu Rong", kSpearmen}};
// The people who carry goods: the convoy a city sends (row 441) and the merchant of a market (row
// 444); both are kind 5, out of the fighting.
constexpr int kConvoyRow = 441, kMerchantRow = 444;
constexpr int kCarrierKind = 5, kGeneralKind = 1;
constexpr int kMerchantSoldiers = 32;
// The rows the game makes people of on its own: a castle's wall guards, its towers by the castle's
// size, the two summoned beasts (the lesser for the three beast skills) and a gate's pieces. The
// table ends with the largest castle's tower, and the stage's own people are numbered past it.
constexpr int kGuardRow = 452, kLesserSummonRow = 455, kSummonRow = 456, kGatePieceRow = 459;
constexpr int kGuardKind = 13, kSummonKind = 8, kPlainKind = 2;
constexpr int kTowerRows[] = {453, 462, 463, 489}; // castle sizes 1 to 4
constexpr int kLastTemplateRow = 489;

std::array<uint8_t, OfficerLayout::kSize> WithKind(std::array<uint8_t, OfficerLayout::kSize> block, int kind,
                                                   int type, int cls) {
    demobytes::Set32(block, OfficerLayout::kAttribute, uint32_t(kind));
    demobytes::Set32(block, OfficerLayout::kSoldierType, uint32_t(type));
    demobytes::Set32(block, OfficerLayout::kClass, uint32_t(cls));
    return block;
}

// Rows past the followers: the garrison captains, the soldiers of the special recruits (424-431),
// the convoy, the merchant, the guards, towers, summoned beasts and gate pieces; the rows between
// stay blank.
std::array<uint8_t, OfficerLayout::kSize> TemplateRow(int row) {
    if (row >= kFirstGarrisonRow && row < kFirstGarrisonRow + int(std::size(kGarrisons))) {
        const GarrisonCaptain& g = kGarrisons[row - kFirstGarrisonRow];
        auto block = WithKind(FollowerTemplate(g.name, g.type, row), kGeneralKind, g.type,
                              g.type == kArchers ? kArcherClass : kSpearmanClass);
        demobytes::Set32(block, OfficerLayout::kControllable, 1);
        demobytes::Set32(block, OfficerLayout::kTroopCapacity, 60);
        return block;
    }
    if (row >= 424 && row <= 431) return FollowerTemplate("Recruit", kSpearmen, row);
    if (row == kConvoyRow || row == kMerchantRow) {
        auto block = WithKind(FollowerTemplate(row == kConvoyRow ? "Convoy" : "Merchant", kSpearmen, row),
                              kCarrierKind, kSpearmen, kSpearmanClass);
        // The convoy's soldiers ride along as its load, bounded by the pack, not by a capacity of its
        // own: it leads none, which is what lets the map take it away once it has unloaded.
        if (row == kMerchantRow) demobytes::Set32(block, OfficerLayout::kTroopCapacity, kMerchantSoldiers);
        if (row == kConvoyRow) demobytes::Set32(block, OfficerLayout::kControllable, 1);
        return block;
    }
    if (row == kGuardRow) {
        auto block =
            WithKind(FollowerTemplate("Guard", kSpearmen, row), kGuardKind, kSpearmen, kSpearmanClass);
        // Its strength comes from its castle's size when it is posted, and its attack grows by that
        // size from nothing: a guard holds its post by its strength, and the demo's battles are
        // played against guards of no fighting values of their own.
        demobytes::Set32(block, OfficerLayout::kHp, 0);
        demobytes::Set32(block, OfficerLayout::kMaxHp, 0);
        for (uint32_t at : {OfficerLayout::kAttack, OfficerLayout::kDefence, OfficerLayout::kHitRate,
                            OfficerLayout::kEvasion})
            demobytes::Set32(block, at, 0);
        return block;
    }
    for (int size = 1; size <= int(std::size(kTowerRows)); ++size)
        if (row == kTowerRows[size - 1]) return demotowers::TowerTemplate(row, size, kArchers);
    if (row == kLesserSummonRow || row == kSummonRow) {
        const bool lesser = row == kLesserSummonRow;
        auto block = WithKind(FollowerTemplate(lesser ? "Wild Beast" : "Spirit", kSpearmen, row), kSummonKind,
                              kSpearmen, kSpearmanClass);
        demobytes::Set32(block, OfficerLayout::kHp, lesser ? 80 : 120);
        demobytes::Set32(block, OfficerLayout::kMaxHp, lesser ? 80 : 120);
        demobytes::Set32(block, OfficerLayout::kAttack, lesser ? 18 : 24);
        return block;
    }
    if (row == kGatePieceRow) {
        // A piece is made a plain soldier and the gate makes it of its own kind after: its
        // strength is all it fights with, and its look is the gate's stake.
        auto block = WithKind(FollowerTemplate("Gate", kGatePieceType, row), kPlainKind, kGatePieceType, 0);
        for (uint32_t at : {OfficerLayout::kAttack, OfficerLayout::kDefence, OfficerLayout::kHitRate,
                            OfficerLayout::kEvasion})
            demobytes::Set32(block, at, 0);
        demobytes::Set32(block, OfficerLayout::kHp, 100);
        demobytes::Set32(block, OfficerLayout::kMaxHp, 100);
        return block;
    }
    return {};
}

// The soldier types' records.
std::array<uint8_t, SoldierTypeRecord::kSize> SoldierTypeRow(int number) {
    const struct {
        int number;
        const char* name;
        int rangeEnd, speed, sight, missile;
    } types[] = {// speed: per cent of a normal pace
                 {kSpearmen, "Spearmen", 1, 100, 6, 0},
                 {kArchers, "Archers", 5, 90, 8, kDemoArrowKind},
                 // A gate's pieces stand and are struck like spearmen; only their look is their own.
                 {kGatePieceType, "Gate", 1, 100, 6, 0}};
    std::array<uint8_t, SoldierTypeRecord::kSize> row{};
    for (const auto& t : types) {
        if (t.number != number) continue;
        std::memcpy(row.data(), t.name, std::strlen(t.name));
        auto set = [&row](uint32_t at, int32_t v) { demobytes::Set32(row, at, uint32_t(v)); };
        set(SoldierTypeLayout::kNumber, t.number);
        set(SoldierColumn::kFootprint, 40);
        set(SoldierColumn::kRangeStart, 1);
        set(SoldierColumn::kRangeEnd, t.rangeEnd);
        set(SoldierColumn::kSpeed, t.speed);
        set(SoldierColumn::kSight, t.sight);
        set(SoldierColumn::kAttackPause, 12);
        set(SoldierColumn::kMissile, t.missile);
    }
    return row;
}

// The tables the game reads at start-up: the general templates hold the follower rows, the generated
// map's people, the garrison captains, the convoy, the merchant and the rows the game makes its own
// people of (the stage brings its other people), no castle or sub-castle templates, the soldier
// types of the spearmen, the archers and the gates' pieces, and the skills.
bool WriteDataTables(std::string& error) {
    Bytes generals;
    Put32(generals, kLastTemplateRow);
    Put32(generals, OfficerLayout::kSize);
    for (int row = 1; row <= kLastTemplateRow; ++row) {
        std::array<uint8_t, OfficerLayout::kSize> block{};
        if (row == kSpearmanRow)
            block = FollowerTemplate("Spearman", kSpearmen, row);
        else if (row == kArcherRow)
            block = FollowerTemplate("Archer", kArchers, row);
        else if (row == demorecruit::kRecruitRow)
            block = FollowerTemplate("Recruit", kSpearmen, row);
        else if (row > kSpearmanRow && !DemoGeneratedGeneral(row, block))
            block = TemplateRow(row);
        else if (row <= kSpearmanRow && !demorulers::RulerTemplate(row, block) &&
                 !democomingofage::Template(row, block))
            DemoGeneratedGeneral(row, block);
        // Every person of the table shows his face in the unit windows and the stage list.
        if (demobytes::Get32(block, OfficerLayout::kPersonNumber) != 0)
            demobytes::Set32(block, OfficerLayout::kPortrait, uint32_t(demoportraits::FaceOf(row)));
        generals.insert(generals.end(), block.begin(), block.end());
    }
    if (!WriteFile("general.ini", generals)) return error = "general.ini", false;
    if (!demoportraits::WritePortraits()) return error = "head_s.pic", false;
    if (!WriteFile("castle.ini", democitylist::CityListFile())) return error = "castle.ini", false;
    Bytes subCastles;
    Put32(subCastles, 0);
    Put32(subCastles, 100);
    if (!WriteFile("SubCastle.ini", subCastles)) return error = "SubCastle.ini", false;
    Bytes soldiers;
    Put32(soldiers, 4);
    Put32(soldiers, SoldierTypeRecord::kSize);
    for (int t : {kSpearmen, kArchers, kGatePieceType}) {
        const auto row = SoldierTypeRow(t);
        soldiers.insert(soldiers.end(), row.begin(), row.end());
    }
    const auto recruits = demorecruit::RecruitTypeRow();
    soldiers.insert(soldiers.end(), recruits.begin(), recruits.end());
    if (!WriteFile("soldier.ini", soldiers)) return error = "soldier.ini", false;
    if (!WriteFile("skill.ini", demoskills::SkillTable())) return error = "skill.ini", false;
    if (!demoskills::WriteMovies()) return error = "skill movies", false;
    Bytes items = democitystock::ItemTable();
    demounititems::Outfit(items);
    democaravans::StockGoods(items);
    demofrontier::StockWhistle(items);
    if (!WriteFile("item.ini", items)) return error = "item.ini", false;
    return true;
}

// The world the stage file describes, made in the game's own objects and written by its writers.
class DemoWorld {
public:
    DemoWorld() {
        TheScreenSettings = new ScreenSettings;
        TheGameController = new GameController;
        TheBattleMap = new BattleMap;
        stage = new Zu_StageSet;
        TheBattleMap->stageSet = stage;
        // The stage's soldier file carries the types as the tables have them.
        for (int t : {kSpearmen, kArchers}) {
            typeBlocks[size_t(t)] = SoldierTypeRow(t);
            SoldierTypeTable[t] = typeBlocks[size_t(t)].data();
        }
        SoldierTypeCount = 3;
    }
    ~DemoWorld() {
        DeleteEvents(*stage->events);
        delete stage; // with its kingdoms and their field troops
        ClearRecordTables();
        SoldierTypeCount = 0;
        delete TheBattleMap;
        TheBattleMap = nullptr;
        delete TheGameController;
        TheGameController = nullptr;
        delete TheScreenSettings;
        TheScreenSettings = nullptr;
    }
    DemoWorld(const DemoWorld&) = delete;
    DemoWorld& operator=(const DemoWorld&) = delete;

    void Build() {
        const demostagelooks::Look& look = demostagelooks::LookOf(stageNumber);
        Map();
        const char* opening = demoacts::BattleName(stageNumber);
        stage->SetText(StageBlockLayout::kName, 20, opening ? opening : look.stage);
        stage->SetColumn(StageBlockLayout::kStageNumber, stageNumber);
        stage->SetColumn(StageBlockLayout::kPlayerSide, kBlue);
        stage->SetColumn(StageBlockLayout::kStartYear, 190);
        // The stage runs one season: time over after three months, or the end of the year.
        stage->SetColumn(StageBlockLayout::kEndTime, 191);
        stage->SetColumn(StageBlockLayout::kEndMonth, 3);
        stage->SetColumn(StageBlockLayout::kStartX, 8);
        stage->SetColumn(StageBlockLayout::kStartY, 20);
        stage->SetColumn(StageBlockLayout::kOpeningTalk, demotalks::OpeningKey(stageNumber));
        stage->playerSide = kBlue;

        Kingdom* blue = AddKingdom(kBlue, look.kingdoms[0], 0);
        Kingdom* red = AddKingdom(kRed, look.kingdoms[1], 1);
        blue->relations[kRed] = red->relations[kBlue] = 3;
        stage->playerKingdom = blue;
        // A lord far off in the hills, wary of blue: peace yes, alliance not yet.
        Kingdom* jade = AddKingdom(kJade, look.kingdoms[2], 1);
        jade->SetInt(KingdomLayout::kDiplomacy, 1);
        Kingdom* const sides[] = {nullptr, blue, red, jade};

        // The four castles of the map; the first is blue's capital in every stage.
        const demomaps::Plan& plan = demomaps::PlanOf(stageNumber);
        City* cities[demostagelooks::kSites] = {};
        for (int i = 0; i < demostagelooks::kSites; ++i) {
            const demostagelooks::Site& site = look.sites[i];
            const demomaps::CastleSite& at = plan.castles[i];
            cities[i] = AddCity(sides[site.side], i + 1, site.name, at.x, at.y, at.scale, site.index);
        }
        City* blueCapital = cities[0];
        demoplots::LayPlots(*blueCapital);

        // Garrisons: generals waiting in the cities.
        Garrison(blueCapital, 0, 6);
        Garrison(blueCapital, 1, 3); // person 421: the keep's captain of the archers' row
        Garrison(cities[2], 2, 6);
        Garrison(cities[3], 3, 4);
        democitystock::Furnish(*blueCapital);
        if (stageNumber == democaravans::kStageNumber) democaravans::AskForCaravans(*stage);

        // The field armies meet in the middle: blue's bands against red's two outpost captains, too
        // junior to lead a band.
        const char* const* names = look.bands;
        demounititems::Equip(*Band(blue, names[0], kSpearmen, 14, 30, 6));
        OfficerRecord* rider = Band(blue, names[1], kArchers, 12, 28, 5);
        demoskills::Teach(*rider);
        Band(red, names[2], kSpearmen, 16, 32, 1);
        demoskills::Teach(*Band(red, names[3], kArchers, 15, 34, 1));
        // Scouts that roam the map.
        OfficerRecord* scout = nullptr;
        for (int i = 0; i < 3; ++i) {
            scout = Band(red, names[4 + i], kSpearmen, plan.scouts[i].x, plan.scouts[i].y, 1);
            demoroutes::MakeScout(*red);
        }

        // On the capture stage a company of spearmen without a general stands by: only such a
        // company can take a city.
        if (stageNumber == democapture::kStageNumber) Company(blue, "Spearmen", kSpearmen, 32, 47, 3);
        // Beside the long wall a company stands by: no general's band, so its long trips may take
        // the wall's waypoints.
        if (stageNumber == demolongwall::kStage)
            Company(blue, "Spearmen", kSpearmen, demolongwall::kCompanyX, demolongwall::kCompanyY, 3);

        OfficerRecord* hillsCaptain = Band(jade, names[7], kSpearmen, hills.x, hills.y, hills.level);
        for (const demostagelooks::ExtraBand& b : look.extra)
            if (b.side != 0) Band(sides[b.side], b.name, b.archers ? kArchers : kSpearmen, b.x, b.y, b.level);

        Events(cities[0], cities[1], cities[2], cities[3]);
        demopanelkeys::Furnish(*TheBattleMap, *stage->events, demotalks::OpeningKey(stageNumber));
        demounititems::LayGroundItem(*TheBattleMap);
        // A tower on blue's capital and on red's first castle, on the corner by which the enemy's
        // storm passes but away from the open ground above the keep where the opening is clicked
        // away. Where red storms Blue Keep first, its stormers climb the keep's upper right wall and
        // stand inside its top corner, out of the right tower's reach: there blue's tower is the top one.
        const auto blueCorner =
            stageNumber == demoraid::kStageNumber ? demotowers::Corner::kTop : demotowers::Corner::kRight;
        demotowers::RaiseTower(*blue, *blueCapital, blueCorner, TakePerson(), kArchers);
        for (City* c : cities)
            if (c->ownerSide == kRed) {
                demotowers::RaiseTower(*red, *c, demotowers::Corner::kRight, TakePerson(), kArchers);
                break;
            }
        // The first two stages' vanguard, sent ahead across the middle: the general who takes the
        // ferry goes inside it and holds it, and this band carries the war on to red's fort.
        // Placed last, so every person numbered before keeps his number.
        if (stageNumber == 1 || stageNumber == 2) Band(blue, kVanguard, kSpearmen, 44, 44, 6);
        if (stageNumber == democapture::kStageNumber) {
            // Hill men hidden in the rocks for red, who turn at the hill lord's word.
            OfficerRecord* ambusher =
                Band(red, kAmbusher, kSpearmen, demohills::kAmbushX, demohills::kAmbushY, 3);
            ambusher->Set(OfficerLayout::kAmbush, demohills::kAmbushMark);
            ambusher->Set(OfficerLayout::kRebel, demohills::kAmbushGroup);
            demounititems::Equip(*ambusher);
            demohills::AddStory(*stage->events,
                                {rider, hillsCaptain, ambusher, scout, cities[0], cities[1], cities[3],
                                 blue->nationIndex, red->nationIndex, jade->nationIndex});
        }
    }

    bool Save(std::string& error, const std::string& base = "stage01") {
        TemplateTables tables;
        auto check = [&error](int ok, const std::string& name) {
            if (!ok && error.empty()) error = name;
            return ok != 0;
        };
        // A fresh stage reads its map from "stage01" and its companions from the stage's name.
        TheGameController->freshStage = 1;
        bool ok = check(tables.SaveMainFile((base + ".stg").c_str()), base + ".stg");
        ok = ok && check(tables.WriteSoldierFile((base + ".spr").c_str()), base + ".spr");
        ok = ok && check(tables.SaveDoorFile((base + ".dor").c_str()), base + ".dor");
        ok = ok && check(tables.SaveItemFile((base + ".itm").c_str()), base + ".itm");
        ok = ok && check(tables.SaveDeadFile((base + ".dead").c_str()), base + ".dead");
        ok = ok && check(SaveEventFile((base + ".evt").c_str(), *stage->events), base + ".evt");
        ok = ok && check(SaveMapFiles(base.c_str()), base + ".m");
        return ok;
    }

    LinkList& EventList() { return *stage->events; }
    void SetMapNumber(int map) { stage->SetColumn(StageBlockLayout::kMapLink, map); }

    // The general who must go to a campaign battle whatever the player chooses.
    const char* mustAppear = nullptr;
    int stageNumber = 1;
    HillsGeneralPost hills;

private:
    void Map() {
        const demomaps::Plan& plan = demomaps::PlanOf(stageNumber);
        auto cells = std::make_unique<MapCell[]>(size_t(kMapWidth) * kMapRows);
        for (int i = 0; i < kMapWidth * kMapRows; ++i) {
            cells[size_t(i)].groundTile = plan.ground;
            cells[size_t(i)].layerTile = MapCell::kNoTile;
            cells[size_t(i)].overlayTile = MapCell::kNoTile;
            // Unseen until the player's troops and cities look over it, as a loaded game starts.
            cells[size_t(i)].sightCount = 0;
            cells[size_t(i)].seen = 0;
        }
        TheBattleMap->SetCells(std::move(cells), kMapWidth, kMapRows);
        TheBattleMap->validBounds = {0, 0, kMapWidth, kMapRows};
        TheBattleMap->AllocGrid();
        demoground::LayRiver(*TheBattleMap, plan.river);
        // The minimap's ground with the river; its city marks and the picture shown start covered,
        // as a loaded game's do, and the player's troops and cities uncover them as the battle starts.
        demoground::PaintMinimap(*TheBattleMap, TheGameController->minimapImages[0]);
        for (int layer = 1; layer < 3; ++layer)
            demoground::CoverMinimap(*TheBattleMap, TheGameController->minimapImages[layer]);
    }

    Kingdom* AddKingdom(int side, const char* name, int kind) {
        auto* k = new Kingdom;
        k->nationIndex = side;
        k->SetText(KingdomLayout::kName, 20, name);
        k->SetInt(KingdomLayout::kNation, side);
        k->SetInt(KingdomLayout::kNationKind, kind);
        k->SetInt(KingdomLayout::kPersonNumber, demorulers::RulerRow(side));
        k->relations[side] = 1;
        k->targetCityId = -1;
        stage->AddKingdom(k);
        TheBattleMap->kingdomTable[side] = k;
        return k;
    }

    City* AddCity(Kingdom* k, int id, const char* name, int x, int y, int scale, int index) {
        auto* c = new City(k->nationIndex);
        c->id = id;
        c->SetText(CityLayout::kName, 20, name);
        c->SetInt(CityLayout::kIndex, index);
        c->SetInt(CityLayout::kKind, 0);
        c->SetInt(CityLayout::kScale, scale);
        c->SetInt(CityLayout::kX, x);
        c->SetInt(CityLayout::kY, y);
        c->SetInt(CityLayout::kPopulation, 800 * scale);
        c->SetInt(CityLayout::kGold, 500 * scale);
        c->SetInt(CityLayout::kFood, 600 * scale);
        TheBattleMap->EnterCityById(c);
        democastle::LayCastle(*TheBattleMap, x, y, scale, k->nationIndex);
        democastle::LayForecourt(*TheBattleMap, x, y, 0);
        demowalls::LayWallPosts(*TheBattleMap, x, y / 2);
        k->AddCity(c);
        demogates::HangGate(*k, *c);
        c->SumBuildings();
        return c;
    }

    OfficerRecord* Officer(int side, const char* name, int type, int kind, int level) {
        auto* o = new OfficerRecord(side, -1);
        o->SetText(OfficerLayout::kName, OfficerLayout::kNameBytes, name);
        const int person = TakePerson();
        o->Set(OfficerLayout::kPersonNumber, person);
        o->Set(OfficerLayout::kPortrait, demoportraits::FaceOf(person));
        o->Set(OfficerLayout::kSoldierType, type);
        o->Set(OfficerLayout::kClass, type == kArchers ? kArcherClass : kSpearmanClass);
        o->Set(OfficerLayout::kAttribute, kind);
        o->Set(OfficerLayout::kLevel, level);
        demogenerals::SetLevelledFigures(*o, level);
        o->serial = uint32_t(nextPerson);
        o->UpdateRank(0);
        return o;
    }

    // Garrison captain n, as the person of his template row.
    void Garrison(City* city, int n, int level) {
        const int stagePerson = nextPerson;
        nextPerson = kFirstGarrisonRow + n;
        city->generals.Add(
            uintptr_t(Officer(city->ownerSide, kGarrisons[n].name, kGarrisons[n].type, 1, level)));
        nextPerson = stagePerson;
    }

    // A general standing at (x, y) in his kingdom's field army; the battle's start gives him his
    // band, by his level, and the band joins his army.
    OfficerRecord* Band(Kingdom* k, const char* name, int type, int x, int y, int level) {
        OfficerRecord* general = Officer(k->nationIndex, name, type, 1, level);
        general->Set(OfficerLayout::kRebel, k->nationIndex == kBlue  ? kBlueArmy
                                            : k->nationIndex == kRed ? kRedArmy
                                                                     : 0);
        if (mustAppear && general->Name() == mustAppear) general->Set(OfficerLayout::kMustAppear, 2);
        if (k->nationIndex == kRed) redGenerals.push_back(general->Get(OfficerLayout::kPersonNumber));
        auto* leader = new Troop(0, 10, int16_t(x), int16_t(y), int8_t(k->nationIndex), 0, 0, general);
        leader->outgoingMark = 1;
        k->fieldUnits.Add(uintptr_t(leader));
        return general;
    }

    void Company(Kingdom* k, const char* name, int type, int x, int y, int level) {
        auto* unit = new Troop(0, 10, int16_t(x), int16_t(y), int8_t(k->nationIndex), 0, 0,
                               Officer(k->nationIndex, name, type, 0, level));
        k->fieldUnits.Add(uintptr_t(unit));
    }

    events::EventRecord* Event(int id, int code, const char* name) {
        auto* e = new events::EventRecord;
        e->SetText(EventLayout::kName, EventLayout::kNameBytes, name);
        e->SetInt(EventLayout::kId, id);
        e->SetInt(EventLayout::kCode, code);
        stage->events->Add(uintptr_t(e));
        return e;
    }

    static void Step(events::EventRecord* e, int32_t kind, std::array<int32_t, 4> params) {
        e->NewStep();
        auto* step = reinterpret_cast<EventStep*>(e->steps.Last());
        step->SetInt(EventStepLayout::kCode, kind);
        for (int i = 0; i < 4; ++i)
            step->SetParam(i + 1, params[size_t(i)]);
    }

    // The script: the opening view and speech; victory once both red cities are blue or red's field
    // army is destroyed; defeat when the player's kingdom falls, blue's field army is destroyed or the
    // season ends. These are blue's: a player who picks red has them turned at the start, while his
    // general leads his troop, into taking both blue cities and holding his own kingdom.
    void Events(City* keep, City* mill, City* fort, City* ferry) {
        events::EventRecord* opening = Event(1, 99, "Opening");
        Step(opening, 0, {0, 0, kMapWidth, kMapRows});
        Step(opening, 2, {demotalks::OpeningKey(stageNumber), 0, 0, 0});
        if (!redGenerals.empty())
            for (const auto& [id, cancel, reopen] : {std::array{41, 5, 0}, {42, 6, 0}, {43, 2, 44}}) {
                events::EventRecord* redSide = Event(id, kPlayerLeadsOfficers, "Red plays");
                redSide->SetParam(1, redGenerals[0]);
                redSide->SetInt(EventLayout::kCancel, cancel);
                redSide->SetInt(EventLayout::kReopen, reopen);
            }
        // The last stage of an act says, as it is won, that the act is over and what comes next.
        const int actEnd = demotalks::ActEndKey(stageNumber);
        auto won = [actEnd](events::EventRecord* e) {
            if (actEnd) Step(e, 2, {actEnd, 0, 0, 0});
            Step(e, 7, {0, 0, 0, 0});
        };
        events::EventRecord* victory = Event(2, 37, "Victory");
        // The events find a city by its index.
        victory->SetInt(EventLayout::kGeneral, fort->Int(CityLayout::kIndex));
        victory->SetParam(1, ferry->Int(CityLayout::kIndex));
        won(victory);
        if (!redGenerals.empty()) {
            events::EventRecord* redVictory = Event(44, 37, "Red victory");
            redVictory->SetInt(EventLayout::kGeneral, keep->Int(CityLayout::kIndex));
            redVictory->SetParam(1, mill->Int(CityLayout::kIndex));
            redVictory->SetEndState(kEventEnded);
            Step(redVictory, 7, {0, 0, 0, 0});
        }
        Step(Event(3, 21, "Fallen"), 4, {0, 0, 0, 0});
        // Time up: the player is told so before the battle ends lost.
        events::EventRecord* seasonOver = Event(4, 22, "Season over");
        Step(seasonOver, 2, {demotalks::kTimeUpKey, 0, 0, 0});
        Step(seasonOver, 4, {0, 0, 0, 0});
        events::EventRecord* routed = Event(5, 38, "Red routed");
        routed->SetInt(EventLayout::kGeneral, kRedArmy);
        won(routed);
        // The first battle's red army is its two outpost captains, who stand within reach of blue's
        // bands at the start and fall to them with no order given: it is won as its briefing says,
        // by the two cities.
        if (stageNumber == 1) routed->SetEndState(kEventEnded);
        events::EventRecord* lost = Event(6, 38, "Blue routed");
        lost->SetInt(EventLayout::kGeneral, kBlueArmy);
        Step(lost, 4, {0, 0, 0, 0});
        // In a campaign a beaten general is routed, not killed: his officer stays in play and the
        // rout above never comes. The act is won instead once each of red's field generals has
        // fallen.
        if (stageNumber >= 11 && stageNumber <= 46 && !redGenerals.empty()) {
            events::EventRecord* beaten = Event(31, 14, "Red generals beaten");
            beaten->SetInt(EventLayout::kGeneral, redGenerals[0]);
            for (size_t i = 1; i < redGenerals.size() && i <= 6; ++i)
                beaten->SetParam(int(i), redGenerals[i]);
            won(beaten);
        }
        democlocks::AddClockEvents(*stage->events, 1, democlocks::kClocksId);
    }

    Zu_StageSet* stage = nullptr;
    std::array<std::array<uint8_t, SoldierTypeRecord::kSize>, 3> typeBlocks{};
    int TakePerson() { return nextPerson++; }

    // The stage's people but the garrison captains are numbered past the template rows: a person
    // number that names a template row takes that row's kind, class, soldier type and name when the
    // stage is read.
    int nextPerson = kLastTemplateRow + 1;
    // Person numbers of red's field generals, in the order they were placed.
    std::vector<int32_t> redGenerals;
};

} // namespace

bool WriteDemoStage(const std::string& folder, std::string& error) {
    std::error_code ec;
    const std::filesystem::path back = std::filesystem::current_path(ec);
    std::filesystem::current_path(folder, ec);
    if (ec) return error = folder, false;
    bool ok = WriteDataTables(error) && demotalks::WriteTalkTexts(error) && WriteDemoWeapons(error);
    if (ok) {
        DemoWorld world;
        world.Build();
        ok = world.Save(error);
    }
    std::filesystem::current_path(back, ec);
    return ok && democlocks::WriteDemoClockStage(folder, error);
}

bool WriteDemoStageAs(const std::string& folder, const std::string& base, int stageNumber,
                      const char* mustAppear, std::string& error, void (*reworkEvents)(LinkList&),
                      const HillsGeneralPost& hills) {
    std::error_code ec;
    const std::filesystem::path back = std::filesystem::current_path(ec);
    std::filesystem::current_path(folder, ec);
    if (ec) return error = folder, false;
    bool ok = true;
    {
        DemoWorld world;
        world.mustAppear = mustAppear;
        world.stageNumber = stageNumber;
        world.hills = hills;
        world.Build();
        if (reworkEvents) reworkEvents(world.EventList());
        // A campaign stage's file names its place in the act.
        if (stageNumber >= 11 && stageNumber <= 46) {
            TheGameController->gameKind = 0;
            TheGameController->actIndex = (stageNumber - 11) / 12;
            TheGameController->actChoice = int8_t((stageNumber - 11) % 12);
            TheGameController->campaignStage = uint8_t(stageNumber);
            // The map number names the stage's pass file and the file it carries the officers from;
            // an act's first map starts them afresh.
            world.SetMapNumber(stageNumber);
        }
        ok = world.Save(error, base);
    }
    std::filesystem::current_path(back, ec);
    return ok;
}
