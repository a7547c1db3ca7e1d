#include "DemoCityList.h"

#include "DemoBytes.h"

#include "records/City.h"

#include <array>
#include <cstring>
#include <string>

namespace democitylist {
namespace {

constexpr uint32_t kScenarioStage = 112; // the stage a city belongs to
constexpr int kLairKinds[3] = {2, 3, 10};

struct Row {
    std::array<uint8_t, CityLayout::kSize> block{};
    Row(const std::string& name, int index, int kind, int population, int gold, int food) {
        std::memcpy(block.data() + CityLayout::kName, name.data(), std::min<size_t>(name.size(), 19));
        demobytes::Set32(block, CityLayout::kIndex, uint32_t(index));
        demobytes::Set32(block, CityLayout::kKind, uint32_t(kind));
        demobytes::Set32(block, CityLayout::kScale, 1);
        demobytes::Set32(block, CityLayout::kPopulation, uint32_t(population));
        demobytes::Set32(block, CityLayout::kGold, uint32_t(gold));
        demobytes::Set32(block, CityLayout::kFood, uint32_t(food));
    }
};

// Keep names: a first word and a second, paired in turn so that no two rows share a name.
constexpr const char* kFirst[8] = {"Jade", "Iron", "Pine", "Stone", "Cloud", "Amber", "Ash", "Willow"};
constexpr const char* kSecond[5] = {" Keep", " Hold", " Fort", " Gate", " Watch"};
constexpr const char* kLairNames[3] = {"Bandit Lair", "Wolf Cave", "Old Tomb"};
constexpr const char* kVillageNames[kVillageRows] = {"Reed Village", "Mill Village", "Well Village",
                                                     "Elm Village"};

} // namespace

std::vector<uint8_t> CityListFile() {
    std::vector<Row> rows;
    // Each keep its own index, so that every row is a city a generated kingdom may take; the
    // villages and lairs after them, which a kingdom's pick among the first forty never reaches.
    for (int i = 0; i < kKeepRows; ++i)
        rows.emplace_back(std::string(kFirst[i % 8]) + kSecond[i / 8], i + 1, 0, 1200, 800, 1600);
    for (int i = 0; i < 3; ++i)
        rows.emplace_back(kLairNames[i], kKeepRows + 1 + i, kLairKinds[i], 200, 300, 400);
    for (int i = 0; i < kVillageRows; ++i) {
        Row& v = rows.emplace_back(kVillageNames[i], kKeepRows + 4 + i, 6, 600, 200, 900);
        demobytes::Set32(v.block, kScenarioStage, 1);
    }
    std::vector<uint8_t> out;
    demobytes::Put32(out, uint32_t(rows.size()));
    demobytes::Put32(out, CityLayout::kSize);
    for (const Row& r : rows)
        out.insert(out.end(), r.block.begin(), r.block.end());
    return out;
}

} // namespace democitylist
