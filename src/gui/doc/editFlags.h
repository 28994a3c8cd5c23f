#pragma once

#include <cstdint>

namespace morvane {

// The bits of the can-edit-now test's flags. The test reads kDraws, kFolderOk,
// kNoSingleColour and kSkipDrawChecks; kStroke, kText and kAnyLayer tell which kind of edit
// asks and change nothing of the answer.
namespace EditFlag {
// Draws on the current layer: a layer protected in colour and alpha, or hidden, refuses.
inline constexpr std::uint32_t kDraws = 0x1;
inline constexpr std::uint32_t kStroke = 0x10;
inline constexpr std::uint32_t kText = 0x20;
// A folder may be the current layer.
inline constexpr std::uint32_t kFolderOk = 0x40;
inline constexpr std::uint32_t kAnyLayer = 0x1000;
// A single-colour layer refuses (without a refusal code).
inline constexpr std::uint32_t kNoSingleColour = 0x2000;
// Drawing, but without the protection and visibility checks.
inline constexpr std::uint32_t kSkipDrawChecks = 0x4000;
} // namespace EditFlag

} // namespace morvane
