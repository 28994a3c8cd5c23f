#pragma once

#include <cstdint>

namespace morvane {

// The sub-modes of Mode::kLayerTools.
namespace LayerSub {
inline constexpr std::int32_t kGradient = 0;
inline constexpr std::int32_t kTrim = 1;
inline constexpr std::int32_t kMoveLayer = 2;
inline constexpr std::int32_t kMoveSelection = 3;
inline constexpr std::int32_t kMoveSelectedLayer = 4;
inline constexpr std::int32_t kKeyMoveLayer = 5;
inline constexpr std::int32_t kKeyMoveSelection = 6;
inline constexpr std::int32_t kKeyMoveLayerAndSelection = 7;
inline constexpr std::int32_t kSplit = 8;
inline constexpr std::int32_t kKeySplit = 9;
inline constexpr std::int32_t kRectTracker = 10;
inline constexpr std::int32_t kTransform = 11;
} // namespace LayerSub

// The sub-modes of Mode::kBucket and of Mode::kText.
namespace BucketSub {
inline constexpr std::int32_t kFill = 0;
inline constexpr std::int32_t kAutoSelect = 1;
} // namespace BucketSub
namespace TextSub {
inline constexpr std::int32_t kInput = 0;
inline constexpr std::int32_t kSelect = 1;
} // namespace TextSub

} // namespace morvane
