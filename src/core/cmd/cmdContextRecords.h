#pragma once

#include <cstdint>

namespace morvane {

// The records of a command environment, in the order a context holds them. Each has one bit
// in the held and changed words and travels as the body of one group-0 or group-1 packet.
enum class CtxRec : std::uint8_t {
    Version,
    PaperLimits,
    TimeStamp,
    Locale,
    FileTime,
    ToolWord,
    LayerState,
    PaperTone,
    MatiereTone,
    Pattern,
    Font,
    Text,
    Color,
    Gradient,
    DensityCurve,
    TipSize,
    PenShape,
    TipOption,
    PenKind,
    PenStrength,
    PenOption,
    StrokeParam,
    Count
};

struct CtxRecInfo {
    std::uint32_t bit;
    std::uint8_t group;
    std::uint8_t code;
    std::uint8_t size;
};

inline constexpr std::uint8_t kMaxRecordSize = 74;
inline constexpr std::uint32_t kAllRecordBits = 0xFFFFFF;

// Bit, packet group and code, and body size of a record.
const CtxRecInfo &recordInfo(CtxRec rec);
// The record a group-0 or group-1 packet carries; false for a code without one (group 0 code
// 0, the definition without a body, also gives false). Group 0 codes 11 and 14 both carry the
// pattern record.
bool recordOfPacket(std::uint8_t group, std::uint8_t code, CtxRec &out);

} // namespace morvane
