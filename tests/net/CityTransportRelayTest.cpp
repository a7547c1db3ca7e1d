// A host and a client pack, send, cancel and receive city convoys in random order through the game's
// own city event and city value commands: gold, food, items and soldiers are never made or lost,
// and both stations end with one world.
#include "RelayPair.h"
#include "troops/TroopFixture.h"

#include "net/CityValueCommand.h"
#include "net/SubCommands.h"
#include "net/TroopCommandCodec.h"
#include "net/room/GameCommandTable.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "troops/Troop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace nettest;
using trooptest::Battle;

namespace {

// The person number that marks a troop as a convoy: Convoys keeps only field units whose officer
// carries it. The test installs a template at this index and raises GeneralTemplateCount to at
// least 442, which is 441 + 1, so the index is in range.
constexpr int32_t kConvoyTemplate = 441;
// The item ids the sending city starts with. The test gives each of them an ItemTable entry for
// the length of the run.
constexpr int32_t kSword = 5, kShield = 6, kBow = 7;
// A code no game command takes: the test's end-of-step mark.
constexpr uint8_t kStepMark = 40;

// One station's copy of the world. Both stations build it the same way under GlobalsLock. The
// globals are then taken for the station, so every later read or action swaps them in through In.
struct StationStage {
    std::unique_ptr<Battle> battle;
    Globals globals;
    Kingdom* side = nullptr;
    City* from = nullptr; // sends
    City* to = nullptr;   // the marked city

    // The sending city gets 3000 gold, 40000 food, twelve items (four each of sword, shield and
    // bow) and forty reserve troops. The receiving city gets 500 gold, which is the floor that the
    // final delivered check compares against.
    StationStage(NetSession& session, bool host) {
        std::lock_guard guard(GlobalsLock());
        battle = std::make_unique<Battle>();
        side = battle->AddKingdom(1, true);
        from = battle->AddCity(side, 30, 20);
        to = battle->AddCity(side, 10, 35);
        side->mainCity = to;
        from->SetInt(CityLayout::kGold, 3000);
        from->SetInt(CityLayout::kFood, 40000);
        to->SetInt(CityLayout::kGold, 500);
        for (int32_t item :
             {kSword, kShield, kBow, kSword, kShield, kBow, kSword, kShield, kBow, kSword, kShield, kBow})
            from->ItemStock().Add(uintptr_t(item));
        // Forty soldiers give the pack, unpack and send actions something to move. Count lists
        // their unit ids sorted, so losing or duplicating any of them changes the totals text.
        for (int i = 0; i < 40; ++i)
            from->reserve.Add(
                uintptr_t(new Troop(0, 10, 0, 0, 1, int16_t(from->id), 0, battle->Officer(1, 1, 2, 415))));
        // Taken only after the whole world is built, on both stations, in the same order.
        globals = TakeStationGlobals(session, host);
    }
    // Teardown swaps this station's globals back in before the battle is destroyed, then clears
    // TheNetSession. It ends with Use({}) so that no station's globals stay active for the next
    // stage or test.
    ~StationStage() {
        std::lock_guard guard(GlobalsLock());
        Use(globals);
        TheNetSession = nullptr;
        battle.reset();
        Use({});
    }
};

// Walks the side's field units with First/Next until a zero entry. Matches keep list order, which
// Signature depends on when it compares the two stations convoy by convoy.
std::vector<Troop*> Convoys(StationStage& st) {
    std::vector<Troop*> out;
    for (uintptr_t v = st.side->fieldUnits.First(); v != 0; v = st.side->fieldUnits.Next()) {
        auto* t = reinterpret_cast<Troop*>(v);
        if (t->OfficerValue(OfficerLayout::kPersonNumber) == kConvoyTemplate) out.push_back(t);
    }
    return out;
}

// Everything the two cities, their packs and the convoys hold, by kind: the sums must not move.
struct Goods {
    // Sums of city, pack and convoy values for both cities are held in 64 bits.
    int64_t gold = 0, food = 0;
    // A sorted map, so Text writes item counts in id order whatever order they were found in.
    std::map<int32_t, int> items;
    std::vector<uint32_t> soldiers;
    // With nothing packed or sent, for example, the host's start reads "gold 3500 food 40000 items
    // 5x4 6x4 7x4 soldiers 1 2 ...". That is 3000 + 500 gold and four of each item.
    std::string Text() const {
        std::ostringstream out;
        out << "gold " << gold << " food " << food << " items";
        for (const auto& [item, n] : items)
            out << " " << item << "x" << n;
        out << " soldiers";
        for (uint32_t id : soldiers)
            out << " " << id;
        return out.str();
    }
};

// Adds up the goods of both cities (stock plus packed) and every convoy. A convoy's gold is read
// from its officer's kHp value, its food from kMp, its items from ten weapon slots and its
// soldiers from followers. Soldier ids are sorted, so moving goods leaves the text unchanged and
// only making or losing them changes it.
std::string Count(StationStage& st) {
    Goods g;
    // Tolerates a null list because a convoy's followers can be null.
    auto soldiers = [&](LinkList* list) {
        if (!list) return;
        for (uintptr_t v = list->First(); v != 0; v = list->Next())
            g.soldiers.push_back(reinterpret_cast<Troop*>(v)->UnitId());
    };
    for (City* c : {st.from, st.to}) {
        g.gold += c->Int(CityLayout::kGold) + c->packedGold;
        g.food += c->Int(CityLayout::kFood) + c->packedFood;
        for (LinkList* list : {&c->ItemStock(), &c->packedItems})
            for (uintptr_t v = list->First(); v != 0; v = list->Next())
                ++g.items[int32_t(v)];
        soldiers(&c->reserve);
        soldiers(&c->packedTroops);
    }
    for (Troop* t : Convoys(st)) {
        g.gold += t->OfficerValue(OfficerLayout::kHp);
        g.food += t->OfficerValue(OfficerLayout::kMp);
        // Ten slots 4 bytes apart from kWeapon. A zero slot is empty and not counted. Act never
        // packs more than ten items.
        for (uint32_t slot = 0; slot < 10; ++slot)
            if (int32_t item = t->OfficerValue(OfficerLayout::kWeapon + 4 * slot)) ++g.items[item];
        soldiers(t->followers);
    }
    std::sort(g.soldiers.begin(), g.soldiers.end());
    return g.Text();
}

// The order of every list, the values and the convoys: what both stations must share.
std::string Signature(StationStage& st) {
    std::ostringstream out;
    auto list = [&](LinkList& l, bool troops) {
        for (uintptr_t v = l.First(); v != 0; v = l.Next())
            out << (troops ? reinterpret_cast<Troop*>(v)->UnitId() : uint32_t(v)) << ",";
        out << ";";
    };
    for (City* c : {st.from, st.to}) {
        out << c->Int(CityLayout::kGold) << "/" << c->Int(CityLayout::kFood) << " pack " << c->packedGold
            << "/" << c->packedFood << " ";
        list(c->ItemStock(), false);
        list(c->packedItems, false);
        list(c->reserve, true);
        list(c->packedTroops, true);
        out << "\n";
    }
    for (Troop* t : Convoys(st)) {
        out << "convoy " << t->UnitId() << " at " << t->cellX << "," << t->cellY << " "
            << t->OfficerValue(OfficerLayout::kHp) << "/" << t->OfficerValue(OfficerLayout::kMp) << " ";
        for (uint32_t slot = 0; slot < 10; ++slot)
            out << t->OfficerValue(OfficerLayout::kWeapon + 4 * slot) << ",";
        // A convoy without a followers list prints nothing for it.
        if (t->followers) list(*t->followers, true);
        out << "\n";
    }
    return out.str();
}

// One player action on a station, chosen by r, through the commands a window sends.
void Act(StationStage& st, uint32_t r, std::string& what) {
    City* c = st.from;
    // Read before any command is sent, so cases 4 and 5 build their new pack totals from the
    // values as they stood when the action began.
    const int32_t gold = c->Int(CityLayout::kGold), food = c->Int(CityLayout::kFood);
    switch (r % 12) {
    case 0:
        what = "pack all items";
        NetCmdCityEvent(c, 0, 0, 0, 0, 0, 11);
        break;
    case 1:
        what = "pack all soldiers";
        NetCmdCityEvent(c, 0, 0, 0, 0, 0, 10);
        break;
    case 2:
        what = "pack one soldier";
        // With an empty reserve nothing is sent, but the step still sends its mark and waits for
        // it.
        if (c->reserve.GetCount() > 0)
            NetCmdCityEvent(c, reinterpret_cast<Troop*>(c->reserve.GetAt(0))->UnitId(), 0, 0, 0, 0, 0);
        break;
    case 3:
        what = "unpack one soldier";
        if (c->packedTroops.GetCount() > 0)
            NetCmdCityEvent(c, reinterpret_cast<Troop*>(c->packedTroops.GetAt(0))->UnitId(), 0, 0, 0, 0, 1);
        break;
    case 4:
        what = "pack all gold";
        // The event carries the new packed total and the value command takes the same amount from
        // the city, so the sum holds. For example 3000 gold with nothing packed sends 3000, then
        // -3000.
        NetCmdCityEvent(c, 0, 0, 0, gold + c->packedGold, 0, 8);
        NetCmdAddCityValue(c, -gold, kCityGold);
        break;
    case 5:
        what = "pack a food bag";
        // Only moves a 1000 bag when the city has at least that much, so its food cannot go below
        // zero.
        if (food > 999) {
            NetCmdCityEvent(c, 0, 0, 0, 0, c->packedFood + 1000, 9);
            NetCmdAddCityValue(c, -1000, kCityFood);
        }
        break;
    case 6:
        what = "unpack a gold bag";
        // Likewise only takes a 100 bag out when at least 100 is packed.
        if (c->packedGold > 99) {
            NetCmdCityEvent(c, 0, 0, 0, c->packedGold - 100, 0, 8);
            NetCmdAddCityValue(c, 100, kCityGold);
        }
        break;
    case 7:
        what = "pack one item";
        // The limit of ten packed items matches the ten weapon slots that Count and Signature read
        // on a convoy. The first stock item is named in the event and then removed from the list.
        if (c->ItemStock().GetCount() > 0 && c->packedItems.GetCount() < 10) {
            NetCmdCityEvent(c, 0, 0, uint32_t(c->ItemStock().GetAt(0)), 0, 0, 5);
            NetCmdListRemove(c, 0, 0);
        }
        break;
    case 8:
        what = "unpack one item";
        if (c->packedItems.GetCount() > 0) {
            // Unpacking runs in the reverse order: the list command first, then the event.
            NetCmdListRemove(c, -1, uint32_t(c->packedItems.GetAt(0)));
            NetCmdCityEvent(c, 0, 0, 0, 0, 0, 3);
        }
        break;
    case 9:
        what = "cancel";
        NetCmdCityEvent(c, 0, 0, 0, 0, 0, 12);
        break;
    case 10:
        // Bit 4 of r chooses between the two send variants.
        what = (r >> 4) % 2 ? "send" : "send to the marked city";
        if ((r >> 4) % 2)
            NetCmdCityEvent(c, 0, 0, 0, 0, 0, 13);
        else
            NetCmdCityEvent(c, 0, 0, 0, 0, 0, 15);
        break;
    default:
        what = "receive";
        // Unloads at most one convoy per step: the first in list order that carries gold, food,
        // followers or an item in its first weapon slot. Empty convoys are skipped. If none
        // qualifies the step sends nothing but its mark.
        for (Troop* t : Convoys(st))
            if (t->OfficerValue(OfficerLayout::kHp) || t->OfficerValue(OfficerLayout::kMp) ||
                (t->followers && t->followers->GetCount()) || t->OfficerValue(OfficerLayout::kWeapon)) {
                NetCmdCityEvent(st.to, t->UnitId(), 0, 0, 0, 0, 14);
                break;
            }
        break;
    }
}

// Stages both worlds, registers the game's commands and a step-mark command on each station, and
// joins them. It then runs 80 random actions, comparing signatures and goods after each one.
TEST(CityTransportRelay, RandomPackingSendingAndReceivingConservesGoodsOnBothStations) {
    RelayPair pair;
    auto& host = pair.host;
    auto& client = pair.client;
    {
        StationStage hostStage(host->session, true);
        StationStage clientStage(client->session, false);
        // The tables are the process's: both stations read the same.
        std::array<uint8_t, OfficerLayout::kSize> convoy{};
        // Writes a 4-byte int at a byte offset of the template record.
        auto put = [&](uint32_t at, int32_t v) { std::memcpy(convoy.data() + at, &v, 4); };
        put(OfficerLayout::kPersonNumber, kConvoyTemplate);
        put(OfficerLayout::kSoldierType, 1);
        put(OfficerLayout::kTroopCapacity, 32);
        // The table points into this stack array, so the entry is set back to nullptr before the
        // block ends.
        GeneralTemplateTable[kConvoyTemplate] = convoy.data();
        // The old count is saved and restored after the run, so later tests in the process see the
        // table as it was.
        const int32_t oldTemplates = GeneralTemplateCount;
        GeneralTemplateCount = std::max(GeneralTemplateCount, 442);
        std::array<std::array<uint8_t, 200>, 8> items{};
        const int32_t oldCount = ItemCount;
        ItemCount = 330;
        // item % 8 gives 5, 6, 7, 1, 2, 3, 4, so each id gets its own zeroed 200-byte record.
        // ItemCount 330 covers ids up to 324.
        for (int32_t item : {kSword, kShield, kBow, 321, 322, 323, 324})
            ItemTable[item] = items[size_t(item % 8)].data();

        // The last step mark each station took, written on its own thread; the host passes it on.
        uint32_t hostMark = 0, clientMark = 0;
        // Each station's mark handler writes into its own counter by reference. The counters
        // outlive the sessions because they are closed at the end of this block.
        for (Station* s : {host.get(), client.get()}) {
            RegisterTroopCommands(s->session.commands);
            RegisterCityCommands(s->session.commands);
            RegisterSubCommands(s->session.commands);
            uint32_t& last = s == host.get() ? hostMark : clientMark;
            s->session.commands.Register(kStepMark,
                                         GameCommandRule{4, 4, true, [&last](GameCommandContext& c) {
                                                             std::memcpy(&last, c.payload, 4);
                                                             return CommandOutcome::Relay;
                                                         }});
        }
        ReceiveUnder(*host, hostStage.globals, {kSubCommandCode, kCityValueCommand});
        ReceiveUnder(*client, clientStage.globals, {kSubCommandCode, kCityValueCommand});
        // Every troop command code from the first to the last, inclusive, is handed to
        // ReceiveUnder on both stations.
        for (uint8_t code = kFirstTroopCommand; code <= kLastTroopCommand; ++code) {
            ReceiveUnder(*host, hostStage.globals, {code});
            ReceiveUnder(*client, clientStage.globals, {code});
        }
        ASSERT_TRUE(pair.Join());
        auto signature = [](Station& s, StationStage& st) {
            return In(s, st.globals, [&] { return Signature(st); });
        };
        auto goods = [](Station& s, StationStage& st) {
            return In(s, st.globals, [&] { return Count(st); });
        };
        // Totals are taken once, on the host. Every step compares both stations against this one
        // string.
        const std::string start = goods(*host, hostStage);
        ASSERT_EQ(signature(*client, clientStage), signature(*host, hostStage));
        // The sorted soldier ids begin with unit 1 followed by more, so the reserve troops were
        // counted.
        ASSERT_NE(start.find(" soldiers 1 "), std::string::npos);

        // A fixed seed makes the 80 steps repeat exactly. The launched and received expectations
        // rely on the sequence it produces.
        std::mt19937 random(53);
        int launched = 0, received = 0;
        for (int step = 0; step < 80; ++step) {
            const uint32_t r = random();
            // Bit 8 picks the acting station. The low bits choose the action and bit 4 the send
            // variant.
            const bool onHost = (r >> 8) % 2 == 0;
            Station& s = onHost ? *host : *client;
            StationStage& st = onHost ? hostStage : clientStage;
            std::string what;
            const size_t before = In(s, st.globals, [&] { return Convoys(st).size(); });
            // Starts at 1 so it never equals clientMark's initial 0. A mark of 0 would end step 0
            // before anything arrived.
            const uint32_t mark = uint32_t(step) + 1;
            In(s, st.globals, [&] {
                Act(st, r, what);
                // Sent after the action's commands on the same link, so it comes back after them.
                CurrentGameCommandSender()(kStepMark, reinterpret_cast<const uint8_t*>(&mark), 4);
                return 0;
            });
            SCOPED_TRACE(std::to_string(step) + (onHost ? " host: " : " client: ") + what);
            // An action is several commands and the host may take one before the next comes in: a
            // count then sees goods half moved, and a player acting then asks again for what was
            // given. A player acts on the whole answer, so the step ends when the client has its
            // mark back from the host, after all of the step on both stations.
            if (!RunUntil({host.get(), client.get()},
                          [&] { return client->Do([&] { return clientMark; }) == mark; })) {
                // Stops the steps. The totals after the loop are still checked, on whatever state
                // was reached.
                ADD_FAILURE() << "the step's mark did not come back to the client";
                break;
            }
            EXPECT_EQ(signature(*client, clientStage), signature(*host, hostStage));
            EXPECT_EQ(goods(*host, hostStage), start);
            EXPECT_EQ(goods(*client, clientStage), start);
            const size_t after = In(s, st.globals, [&] { return Convoys(st).size(); });
            // A step counts as a launch when the acting station's convoy count rose.
            launched += int(after > before);
            // Counts every receive attempt, including those that found no loaded convoy.
            received += what == "receive";
        }
        // The sequence did send convoys and unload them.
        EXPECT_GT(launched, 1);
        EXPECT_GT(received, 1);
        const int32_t delivered =
            In(*host, hostStage.globals, [&] { return hostStage.to->Int(CityLayout::kGold); });
        // The marked city started with 500 gold, so more than that shows that gold reached it.
        EXPECT_GT(delivered, 500);

        // Sessions close before the process-wide tables are reset.
        pair.CloseSessions();
        GeneralTemplateTable[kConvoyTemplate] = nullptr;
        GeneralTemplateCount = oldTemplates;
        for (int32_t item : {kSword, kShield, kBow, 321, 322, 323, 324})
            ItemTable[item] = nullptr;
        ItemCount = oldCount;
    }
}

} // namespace
