#include "net/SubCommands.h"
#include "net/room/GameCommandTable.h"
#include "net/room/NetSide.h"

#include <span>

void RegisterSubCommands(GameCommandTable& table) {
    GameCommandRule rule;
    // Each sub-command checks its own exact size.
    rule.minSize = 8;
    rule.maxSize = 36;
    rule.handler = [](GameCommandContext& c) {
        // A player works in its own kingdom's cities only.
        const std::span<const uint8_t> bytes(c.payload, c.size);
        if (c.fromClient && c.senderKingdom != NetSide::kAnyKingdom) {
            const int32_t owner = SubCommandOwner(bytes);
            if (owner != kNoCommandOwner && owner != c.senderKingdom) return CommandOutcome::Drop;
        }
        return ReceiveSubCommand(std::span<const uint8_t>(c.payload, c.size), c.fromClient, c.relayPayload);
    };
    table.Register(kSubCommandCode, std::move(rule));
}
