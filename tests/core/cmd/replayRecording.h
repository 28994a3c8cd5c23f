#pragma once

#include "core/cmd/cmdMngr.h"
#include "core/cmd/cmdPlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace morvane {

// Plays the source's recording, closed by the end marker as a saved one is, into target
// command by command until the end.
inline void replayRecording(const CmdMngr &source, CmdMngr &target) {
    std::vector<std::uint8_t> all(source.writePosition());
    source.readAcross(0, all.data(), all.size());
    all.push_back(kGroupPaper);
    all.push_back(255);
    CmdPlayer player;
    ASSERT_EQ(player.append(0, all.data(), all.size()), all.size());
    player.setLastPacketStart(static_cast<std::uint32_t>(all.size()));
    player.setManager(&target);
    std::uint8_t header[2];
    std::int32_t result = 0;
    for (int guard = 0; guard < 1000 && (result = player.playCmd(header)) > 0; ++guard) {
    }
    ASSERT_EQ(result, CmdPlayer::kEnd);
}

} // namespace morvane
