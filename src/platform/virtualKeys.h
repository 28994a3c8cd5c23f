#pragma once

#include <cstdint>

// The codes of the keys the canvas tools act on, as virtualKeyOf gives them to the view.
namespace morvane::vk {

inline constexpr std::uint32_t kBack = 0x08;
inline constexpr std::uint32_t kReturn = 0x0D;
inline constexpr std::uint32_t kEscape = 0x1B;
inline constexpr std::uint32_t kSpace = 0x20;
inline constexpr std::uint32_t kLeft = 0x25;
inline constexpr std::uint32_t kUp = 0x26;
inline constexpr std::uint32_t kRight = 0x27;
inline constexpr std::uint32_t kDown = 0x28;

} // namespace morvane::vk
