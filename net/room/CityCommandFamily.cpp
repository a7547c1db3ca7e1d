#include "net/CityValueCommand.h"
#include "net/room/GameCommandTable.h"
#include "net/room/NetSide.h"

void RegisterCityCommands(GameCommandTable& table) {
    // A city value: any station may send it, the host applies it and re-sends it to everybody.
    GameCommandRule value;
    value.minSize = value.maxSize = static_cast<uint32_t>(kCityValueCommandSize);
    value.handler = [](GameCommandContext& c) {
        // A player spends and earns in his own kingdom's cities only: a purchase in a city lost
        // meanwhile is refused here.
        if (c.fromClient && c.senderKingdom != NetSide::kAnyKingdom) {
            const int32_t owner = CityValueCommandOwner(std::span<const uint8_t>(c.payload, c.size));
            if (owner >= 0 && owner != c.senderKingdom) return CommandOutcome::Drop;
        }
        return ReceiveCityValueCommand(std::span<const uint8_t>(c.payload, c.size)) ? CommandOutcome::Relay
                                                                                    : CommandOutcome::Drop;
    };
    table.Register(kCityValueCommand, std::move(value));
}
