#pragma once

#include "core/cmd/imageObject.h"

#include <cstdint>

namespace morvane {

class PacketPageBuffer;

// Where a recorded packet's body and extra data go when it is replayed. A definition packet's
// body is copied into the context record that its code names; the short texture form sends
// its extra data (tone parameters) into the tone record beside the texture record.
enum class PacketSlot : std::uint8_t { None, ContextRecord, ToneRecord };

// The extent of one recorded packet: 2 header bytes, then bodyLength, then extraLength bytes.
struct PacketExtent {
    std::uint8_t group = 0;
    std::uint8_t code = 0;
    PacketSlot bodySlot = PacketSlot::None;
    std::uint32_t bodyLength = 0;
    PacketSlot extraSlot = PacketSlot::None;
    std::uint32_t extraLength = 0;

    std::uint64_t total() const { return 2u + std::uint64_t{bodyLength} + extraLength; }
};

// Measures the packet whose header bytes are given, its body starting at position, by the
// reading rules of its group and code alone. Every length is computed in 64 bits and the whole
// packet must lie within the bytes the buffer holds after position; bytes are only peeked.
// False for a group or code without a rule and for a packet that cannot be measured.
bool measurePacket(const PacketPageBuffer &buffer, std::uint8_t group, std::uint8_t code,
                   std::uint32_t position, PacketExtent &out);

// Body plus extra length of such a packet, -1 when it cannot be measured.
std::int64_t packetLength(const PacketPageBuffer &buffer, std::uint8_t group, std::uint8_t code,
                          std::uint32_t position);

} // namespace morvane
