/*
 * Registers the fixed-size state commands and the chat command in the game command table, each
 * with an exact size and a handler that passes the bytes to the state or chat receiver.
 */
#include "net/ChatCommand.h"
#include "net/StateCommands.h"
#include "net/room/GameCommandTable.h"
#include "net/room/NetSide.h"

#include <span>

void RegisterStateCommands(GameCommandTable& table) {
    // Deaths, side switches and stand/move orders are the host's to decide.
    for (uint8_t code : {kTroopDefeatedCommand, kSkillEffectCommand, kCityActionCommand, kSwitchForceCommand,
                         kStandMoveCommand}) {
        GameCommandRule rule;
        rule.minSize = rule.maxSize = static_cast<uint32_t>(StateCommandSize(code));
        // Of the five, only skill effects and city actions may come from a client.
        rule.clientMaySend = code == kSkillEffectCommand || code == kCityActionCommand;
        rule.handler = [](GameCommandContext& c) {
            // A player's wall troops go out of its own kingdom's cities only.
            const std::span<const uint8_t> bytes(c.payload, c.size);
            // A client's command for a city its kingdom does not own is dropped; a negative owner
            // or an unknown sender kingdom skips the check.
            if (c.fromClient && c.senderKingdom != NetSide::kAnyKingdom) {
                const int32_t owner = StateCommandCityOwner(c.code, bytes);
                if (owner >= 0 && owner != c.senderKingdom) return CommandOutcome::Drop;
            }
            return ReceiveStateCommand(c.code, std::span<const uint8_t>(c.payload, c.size));
        };
        table.Register(code, std::move(rule));
    }
    GameCommandRule chat;
    chat.minSize = chat.maxSize = static_cast<uint32_t>(kChatCommandSize);
    chat.handler = &ReceiveChatCommand;
    table.Register(kChatCommand, std::move(chat));
}
