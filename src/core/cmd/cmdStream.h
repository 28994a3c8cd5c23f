#pragma once

#include "core/cmd/cmdContext.h"
#include "core/cmd/packetLength.h"
#include "core/cmd/packetPageBuffer.h"

namespace morvane {

// A recording with the environment its packets build: the command manager's recorded
// context, or the one a player rebuilds from a script.
class CmdStream : public PacketPageBuffer {
public:
    // At least one page and a capacity.
    virtual bool isValid() const { return pageCount() > 0 && capacity() != 0; }
    virtual bool isRecording() const { return false; }

    // Body plus extra length of the packet whose header is given, its body at position; -1
    // when the reading rules cannot measure it.
    std::int64_t packetLength(std::uint8_t group, std::uint8_t code, std::uint32_t position) const {
        return morvane::packetLength(*this, group, code, position);
    }
    bool measure(std::uint8_t group, std::uint8_t code, std::uint32_t position,
                 PacketExtent &out) const {
        return measurePacket(*this, group, code, position, out);
    }

    CmdContext &context() { return context_; }
    const CmdContext &context() const { return context_; }

private:
    CmdContext context_;
};

} // namespace morvane
