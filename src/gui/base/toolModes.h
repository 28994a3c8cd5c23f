#pragma once

#include <cstdint>

namespace morvane {

// The tool modes and their named sub-modes: the numbers the mode manager, the frame and the
// document all speak, kept below them so that each may compare by name.
namespace Mode {
inline constexpr std::int32_t kNone = 0;
inline constexpr std::int32_t kBrush = 1;
inline constexpr std::int32_t kZoom = 2;
inline constexpr std::int32_t kEyedropper = 3;
inline constexpr std::int32_t kViewTools = 4;
inline constexpr std::int32_t kBucket = 5;
inline constexpr std::int32_t kLayerTools = 6;
inline constexpr std::int32_t kShapes = 7;
inline constexpr std::int32_t kFillErase = 8;
inline constexpr std::int32_t kSelection = 9;
inline constexpr std::int32_t kText = 10;
} // namespace Mode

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

// The sub-modes of Mode::kZoom, Mode::kEyedropper, Mode::kViewTools, Mode::kShapes,
// Mode::kFillErase and Mode::kSelection.
namespace ZoomSub {
inline constexpr std::int32_t kZoomIn = 0;
inline constexpr std::int32_t kZoomOut = 1;
} // namespace ZoomSub
namespace EyedropperSub {
inline constexpr std::int32_t kPick = 0;
inline constexpr std::int32_t kPickWhileHeld = 1; // keeps picking while the button is held
} // namespace EyedropperSub
namespace ViewSub {
inline constexpr std::int32_t kScroll = 0;
inline constexpr std::int32_t kRotate = 1;
inline constexpr std::int32_t kPenSize = 2;
inline constexpr std::int32_t kGuide = 3;
} // namespace ViewSub
namespace ShapeSub {
inline constexpr std::int32_t kBox = 0;
inline constexpr std::int32_t kPolygon = 1;
inline constexpr std::int32_t kEllipse = 2;
inline constexpr std::int32_t kLine = 3;
inline constexpr std::int32_t kPolyline = 4;
} // namespace ShapeSub
// The fill tools, then the erase tools with the same four shapes in the same order.
namespace FillEraseSub {
inline constexpr std::int32_t kFillBox = 0;
inline constexpr std::int32_t kFillPolygon = 1;
inline constexpr std::int32_t kFillEllipse = 2;
inline constexpr std::int32_t kFillFree = 3;
inline constexpr std::int32_t kEraseBox = 4;
inline constexpr std::int32_t kErasePolygon = 5;
inline constexpr std::int32_t kEraseEllipse = 6;
inline constexpr std::int32_t kEraseFree = 7;
} // namespace FillEraseSub
namespace SelectionSub {
inline constexpr std::int32_t kBox = 0;
inline constexpr std::int32_t kPolygon = 1;
inline constexpr std::int32_t kEllipse = 2;
inline constexpr std::int32_t kFree = 3;
} // namespace SelectionSub

// The sub-modes of Mode::kBucket and of Mode::kText.
namespace BucketSub {
inline constexpr std::int32_t kFill = 0;
inline constexpr std::int32_t kAutoSelect = 1;
} // namespace BucketSub
namespace TextSub {
inline constexpr std::int32_t kInput = 0;
inline constexpr std::int32_t kSelect = 1;
} // namespace TextSub

// The pages of the tool options window: which options a tool shows (kNone: none).
namespace ToolOptPage {
inline constexpr std::int32_t kNone = 0;
inline constexpr std::int32_t kBrush = 1;
inline constexpr std::int32_t kGradient = 2;
inline constexpr std::int32_t kShapes = 3;
inline constexpr std::int32_t kFill = 4;
inline constexpr std::int32_t kErase = 5;
inline constexpr std::int32_t kTextInput = 6;
inline constexpr std::int32_t kSelection = 7;
inline constexpr std::int32_t kTextSelect = 8;
inline constexpr std::int32_t kBucket = 9;
inline constexpr std::int32_t kAutoSelect = 10;
inline constexpr std::int32_t kLayerMove = 11;
inline constexpr std::int32_t kTrim = 12;
inline constexpr std::int32_t kRectTracker = 13;
inline constexpr std::int32_t kTransform = 14;
} // namespace ToolOptPage

} // namespace morvane
