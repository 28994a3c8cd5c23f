#pragma once

#include "core/cmd/cmdPlayer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace morvane {

// Plays at most maxCommands packets of a recording of size bytes, aborting when the player
// reads beyond it or reports a command without moving on; stops at the first packet it
// cannot use.
inline void playChecked(CmdPlayer &player, std::size_t size, int maxCommands) {
    std::uint8_t header[2];
    for (int i = 0; i < maxCommands; ++i) {
        const std::uint32_t before = player.readPos;
        const std::int32_t result = player.playCmd(header);
        if (player.readPos > size)
            std::abort();
        if (result <= 0)
            return;
        if (player.readPos <= before)
            std::abort(); // every played command moves on
    }
}

} // namespace morvane
